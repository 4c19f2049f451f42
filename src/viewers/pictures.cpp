// Game pictures: the column format of sprites and patches, wall textures
// composed from TEXTURE1/TEXTURE2 and PNAMES, flats, the choosers and the
// sprite viewer.
//
// Every entry is read whole into memory with one read and decoded from
// there with its bounds checked, so that a malformed entry (from a patch WAD,
// or a non-picture entry whose name was typed into a chooser) can never make
// us read or draw outside what we hold. Such a picture is refused as a whole
// and shown as the cross of a missing one, rather than ending the program
// with the user's unsaved level.
#include "viewers/pictures.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "toolkit/dialogs.h"
#include "toolkit/graphics.h"
#include "toolkit/mouse.h"
#include "platform/bgi.h"
#include "platform/keyboard.h"
#include "services/shell.h"
#include "wad/bytes.h"
#include "wad/memory.h"
#include "wad/wadfile.h"

namespace {

// One entry's data, held for the operation that reads it.
struct EntryData {
  uint8_t* bytes = nullptr;
  int32_t size = 0;

  explicit EntryData(const MasterEntry* entry) {
    if (!entry) return;
    size = entry->dir.size > 0 ? entry->dir.size : 0;
    bytes = static_cast<uint8_t*>(MemAlloc(size > 0 ? static_cast<size_t>(size) : 1));
    if (size > 0) {
      WadSeek(entry->wadfile, entry->dir.start);
      WadRead(entry->wadfile, bytes, size);
    }
  }
  ~EntryData() { MemFree(bytes); }
  EntryData(const EntryData&) = delete;
  EntryData& operator=(const EntryData&) = delete;

  bool Holds(int64_t offset, int64_t length) const {
    return bytes && offset >= 0 && length >= 0 && offset + length <= size;
  }
  // The callers check Holds first.
  int16_t Int16(int64_t at) const { return LoadInt16(bytes + at); }
  int32_t Int32(int64_t at) const { return LoadInt32(bytes + at); }
};

constexpr int PictureHeaderBytes = 8;
constexpr int EndOfColumn = 255;
constexpr int FlatSide = 64;
constexpr int FlatBytes = FlatSide * FlatSide;

bool KeyWaiting() { return bioskey(KEYBOARD_READY) != 0; }

// What a picture that cannot be shown looks like.
void DrawMissingCross(int x0, int y0, int x1, int y1) {
  UseColour(8);
  line(x0, y0, x1, y1);
  line(x0, y1, x1, y0);
}

// A column is fit to draw when its posts, their pixels and its end mark all
// lie inside the entry.
bool ColumnFits(const EntryData& pic, int64_t at) {
  for (;;) {
    if (!pic.Holds(at, 1)) return false;
    int rowStart = pic.bytes[at];
    if (rowStart == EndOfColumn) return true;
    if (!pic.Holds(at + 1, 1)) return false;
    int count = pic.bytes[at + 1];
    if (!pic.Holds(at + 3, count)) return false;
    at += 4 + count;   // row start, count, spare byte, pixels, spare byte
  }
}

// The picture's width when its header, its column table and every column
// are whole; -1 otherwise.
int PictureWidth(const EntryData& pic) {
  if (!pic.Holds(0, PictureHeaderBytes)) return -1;
  int width = pic.Int16(0);
  if (width < 0 || !pic.Holds(PictureHeaderBytes, int64_t{width} * 4)) return -1;
  for (int i = 0; i < width; i++)
    if (!ColumnFits(pic, pic.Int32(PictureHeaderBytes + int64_t{i} * 4))) return -1;
  return width;
}

void DrawColumn(const EntryData& pic, int64_t at, int x, int y0, int y1, int top) {
  for (int rowStart = pic.bytes[at]; rowStart != EndOfColumn; rowStart = pic.bytes[at]) {
    int count = pic.bytes[at + 1];
    const uint8_t* pixel = pic.bytes + at + 3;
    for (int j = 0; j < count; j++) {
      int y = top + rowStart + j;
      if (y >= y0 && y <= y1) putpixel(x, y, pixel[j]);
    }
    at += 4 + count;
  }
}

// Where a wall texture's definition lies in TEXTURE1 or TEXTURE2.
struct TextureDefinition {
  const EntryData* entry = nullptr;
  int32_t at = 0;
  int16_t width = 0, height = 0;
  int patchCount = 0;   // the placements that lie inside the entry
};

constexpr int TextureHeaderBytes = 22;
constexpr int PatchPlacementBytes = 10;

bool FindDefinitionIn(const EntryData& textures, const char* name, TextureDefinition* found) {
  if (!textures.Holds(0, 4)) return false;
  int32_t count = textures.Int32(0);
  for (int32_t i = 0; i < count && textures.Holds(4 + int64_t{i} * 4, 4); i++) {
    int32_t at = textures.Int32(4 + int64_t{i} * 4);
    if (!textures.Holds(at, TextureHeaderBytes)) continue;
    if (!EntryNameEqualsIgnoreCase(reinterpret_cast<const char*>(textures.bytes + at), name))
      continue;
    found->entry = &textures;
    found->at = at;
    found->width = textures.Int16(at + 12);
    found->height = textures.Int16(at + 14);
    int declared = std::max<int>(0, textures.Int16(at + 20));
    int room = static_cast<int>((textures.size - at - TextureHeaderBytes) / PatchPlacementBytes);
    found->patchCount = std::min(declared, room);
    return true;
  }
  return false;
}

// TEXTURE1 first, then TEXTURE2; either may be missing.
struct TextureEntries {
  EntryData texture1{FindMasterEntry(MasterDirectory, "TEXTURE1")};
  EntryData texture2{FindMasterEntry(MasterDirectory, "TEXTURE2")};
  bool Find(const char* name, TextureDefinition* found) const {
    return FindDefinitionIn(texture1, name, found) || FindDefinitionIn(texture2, name, found);
  }
};

// Patch k's name from PNAMES, upper-cased; false when PNAMES has none.
bool PatchName(const EntryData& pnames, int k, char name[9]) {
  if (k < 0 || !pnames.Holds(0, 4) || k >= pnames.Int32(0) || !pnames.Holds(4 + int64_t{k} * 8, 8))
    return false;
  std::memcpy(name, pnames.bytes + 4 + k * 8, 8);
  name[8] = '\0';
  for (char* c = name; *c; c++)
    if (*c >= 'a' && *c <= 'z') *c = static_cast<char>(*c - 'a' + 'A');
  return true;
}

void DrawTexturePatches(const TextureDefinition& def, int width, int height) {
  EntryData pnames(FindMasterEntry(MasterDirectory, "PNAMES"));
  const EntryData& e = *def.entry;
  for (int p = 0; p < def.patchCount; p++) {
    int64_t at = def.at + TextureHeaderBytes + int64_t{p} * PatchPlacementBytes;
    int xOrigin = e.Int16(at), yOrigin = e.Int16(at + 2), patch = e.Int16(at + 4);
    char name[9];
    if (PatchName(pnames, patch, name))
      DrawPicture(xOrigin, yOrigin, width, height, name);
    else
      DrawMissingCross(xOrigin, yOrigin, width, height);
  }
}

// The temporary 256-colour mode is a 320 x 200 screen on which the caller's
// position means nothing; there the choosers place themselves. Whether we
// are in it is what Enter256ColourMode did, not the mode number: a user
// driver's mode 1 has the same number as the temporary mode but is the
// editor's own screen, where the caller's place holds and which must not be
// left for the 16-colour mode afterwards.
void RunPictureChooser(int x, int y, const char* title, int count, char** names, char* name,
                       int rows, int previewWidth, int previewHeight, PreviewFunction preview,
                       bool centreAcross) {
  MouseHide();
  bool temporaryMode = Enter256ColourMode() != 0;
  if (temporaryMode) {
    x = centreAcross ? -1 : 0;
    y = -1;
  }
  ChooseFromList(x, y, title, count, names, rows, name, previewWidth, previewHeight, preview);
  if (temporaryMode) Leave256ColourMode();
  MouseShow();
}

constexpr int WallRows = 11, WallPreviewWidth = 256, WallPreviewHeight = 128;
constexpr int FlatRows = 5;

}  // namespace

int DrawPicture(int x0, int y0, int x1, int y1, const char* name) {
  if (KeyWaiting()) return 0;
  MasterEntry* entry = FindMasterEntry(MasterDirectory, name);
  if (!entry) {
    DrawMissingCross(x0, y0, x1, y1);
    return 0;
  }
  EntryData pic(entry);
  int width = PictureWidth(pic);
  if (width < 0) {
    DrawMissingCross(x0, y0, x1, y1);
    return 0;
  }
  // The offsets are read with the header but the picture is drawn from its
  // top left corner.
  for (int i = 0; i < width; i++) {
    int x = x0 + i;
    if (x < x0 || x > x1) continue;
    DrawColumn(pic, pic.Int32(PictureHeaderBytes + int64_t{i} * 4), x, y0, y1, y0);
  }
  return 0;
}

int PreviewWallTexture(int x0, int y0, int x1, int y1, const char* name) {
  if (int key = bioskey(KEYBOARD_READY)) return key;
  TextureEntries textures;
  TextureDefinition def;
  bool found = textures.Find(name, &def);

  // The size text lies under the chooser's name field.
  UseColour(7);
  ScreenBox(x0 - 171, y0 + 40, x0 - 110, y0 + 50);
  if (!found) return 0;
  UseColour(0);
  ScreenText(x0 - 171, y0 + 40, "%dx%d", def.width, def.height);
  if (int key = bioskey(KEYBOARD_READY)) return key;

  // The picture shows no more than the texture: the viewport clips every
  // patch to the texture's own size (x0 .. x0 + width - 1).
  if (def.width <= 0 || def.height <= 0) return 0;
  x1 = std::min({x1, x0 + def.width - 1, getmaxx()});
  y1 = std::min({y1, y0 + def.height - 1, getmaxy()});
  if (x0 < 0 || y0 < 0 || x0 > x1 || y0 > y1) return 0;
  setviewport(x0, y0, x1, y1, 1);
  DrawTexturePatches(def, x1 - x0, y1 - y0);
  setviewport(0, 0, getmaxx(), getmaxy(), 1);
  return 0;
}

int PreviewFlat(int x0, int y0, int x1, int y1, const char* name) {
  MasterEntry* entry = FindMasterEntry(MasterDirectory, name);
  if (!entry || entry->dir.size < FlatBytes) {
    DrawMissingCross(x0, y0, x1, y1);
    return 0;
  }
  // An image as putimage takes it: width - 1 and height - 1, then the rows.
  // It holds only what fits the preview area.
  int w = std::min(FlatSide, x1 - x0 + 1), h = std::min(FlatSide, y1 - y0 + 1);
  if (w <= 0 || h <= 0) return 0;
  uint8_t flat[FlatBytes];
  WadSeek(entry->wadfile, entry->dir.start);
  WadRead(entry->wadfile, flat, FlatBytes);
  uint8_t image[4 + FlatBytes];
  auto wm1 = static_cast<int16_t>(w - 1), hm1 = static_cast<int16_t>(h - 1);
  std::memcpy(image, &wm1, 2);
  std::memcpy(image + 2, &hm1, 2);
  for (int row = 0; row < h; row++) std::memcpy(image + 4 + row * w, flat + row * FlatSide, w);
  putimage(x0, y0, image, COPY_PUT);
  return 0;
}

void PickWallTexture(int x, int y, const char* title, int count, char** names, char* name) {
  RunPictureChooser(x, y, title, count, names, name, WallRows, WallPreviewWidth, WallPreviewHeight,
                    PreviewWallTexture, false);
}

void PickFlat(int x, int y, const char* title, int count, char** names, char* name) {
  RunPictureChooser(x, y, title, count, names, name, FlatRows, FlatSide, FlatSide, PreviewFlat,
                    true);
}

void BrowseSprites(int x, int y, const char* title, const char* startName) {
  MasterEntry* start = FindMasterEntry(MasterDirectory, "S_START");
  int count = 0;
  if (start)
    for (MasterEntry* e = start->next; e && !EntryNameEquals(e->dir.name, "S_END"); e = e->next)
      count++;
  // Without sprites there is nothing to browse; the user is told why
  // nothing opens.
  if (count == 0) {
    SoundBeep();
    ShowNotice(-1, -1, "The main WAD file holds no sprites", "(no entries between S_START and S_END).");
    return;
  }

  auto** names = static_cast<char**>(MemAlloc(sizeof(char*) * static_cast<size_t>(count)));
  MasterEntry* e = start->next;
  for (int n = 0; n < count; n++, e = e->next) {
    names[n] = static_cast<char*>(MemAlloc(9));
    std::memcpy(names[n], e->dir.name, 8);
    names[n][8] = '\0';
  }
  std::sort(names, names + count, [](const char* a, const char* b) { return std::strcmp(a, b) < 0; });

  char name[9] = {};
  if (startName && *startName)
    std::strncpy(name, startName, 8);
  else
    std::strcpy(name, names[0]);
  RunPictureChooser(x, y, title, count, names, name, WallRows, WallPreviewWidth, WallPreviewHeight,
                    DrawPicture, false);

  for (int n = 0; n < count; n++) MemFree(names[n]);
  MemFree(names);
}
