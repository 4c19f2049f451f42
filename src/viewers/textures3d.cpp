// The 3D view's pictures. Each entry is read whole and decoded from memory
// with every offset checked, like the pictures of the choosers, but into
// column buffers the renderer samples directly instead of onto the screen.
#include "viewers/textures3d.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <unordered_map>

#include "wad/bytes.h"
#include "wad/names.h"
#include "wad/wadfile.h"

namespace {

std::vector<uint8_t> ReadEntry(const MasterEntry* entry) {
  std::vector<uint8_t> bytes;
  if (!entry || entry->dir.size <= 0) return bytes;
  bytes.resize(static_cast<size_t>(entry->dir.size));
  WadSeek(entry->wadfile, entry->dir.start);
  WadRead(entry->wadfile, bytes.data(), entry->dir.size);
  return bytes;
}

std::vector<uint8_t> ReadNamed(const char* name) {
  return ReadEntry(FindMasterEntry(MasterDirectory, name));
}

bool Holds(const std::vector<uint8_t>& b, int64_t at, int64_t length) {
  return at >= 0 && length >= 0 && at + length <= static_cast<int64_t>(b.size());
}

// An 8-byte name field as an upper-case string.
std::string FieldName(const char* field) {
  std::string name;
  for (int i = 0; i < 8 && field[i]; i++) {
    char c = field[i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    name += c;
  }
  return name;
}

constexpr int PictureHeaderBytes = 8;
constexpr int EndOfColumn = 255;
constexpr int FlatSide = 64;

// The warning pattern: 8-pixel squares of two loud colours.
void FillWarning(Picture3D* p, int width, int height) {
  p->width = width;
  p->height = height;
  p->pixels.assign(static_cast<size_t>(width) * height, 0);
  p->opaque.assign(p->pixels.size(), 1);
  int a = NearestPaletteIndex(255, 0, 255), b = NearestPaletteIndex(0, 0, 0);
  for (int x = 0; x < width; x++)
    for (int y = 0; y < height; y++)
      p->pixels[static_cast<size_t>(x) * height + y] = static_cast<uint8_t>(((x >> 3) ^ (y >> 3)) & 1 ? a : b);
  p->missing = true;
  p->masked = false;
}

// Draws the picture in bytes with its top left corner at (x0, y0) into p.
// False when the picture is malformed anywhere (nothing is trusted).
bool DrawPatchInto(const std::vector<uint8_t>& pic, int x0, int y0, Picture3D* p) {
  if (!Holds(pic, 0, PictureHeaderBytes)) return false;
  int width = LoadInt16(pic.data());
  if (width <= 0 || !Holds(pic, PictureHeaderBytes, int64_t{width} * 4)) return false;
  for (int i = 0; i < width; i++) {
    int64_t at = LoadInt32(pic.data() + PictureHeaderBytes + i * 4);
    int x = x0 + i;
    // Vertical posts of the classic format; a tall patch's posts may start
    // at a row below the previous one's start, so rows are relative to
    // the previous post (the usual extension for pictures over 254 rows).
    int lastStart = -1;
    for (;;) {
      if (!Holds(pic, at, 1)) return false;
      int rowStart = pic[at];
      if (rowStart == EndOfColumn) break;
      if (!Holds(pic, at + 1, 1)) return false;
      int count = pic[at + 1];
      if (!Holds(pic, at + 3, count)) return false;
      if (rowStart <= lastStart) rowStart += lastStart;
      lastStart = rowStart;
      if (x >= 0 && x < p->width) {
        for (int j = 0; j < count; j++) {
          int y = y0 + rowStart + j;
          if (y < 0 || y >= p->height) continue;
          size_t k = static_cast<size_t>(x) * p->height + y;
          p->pixels[k] = pic[at + 3 + j];
          p->opaque[k] = 1;
        }
      }
      at += 4 + count;
    }
  }
  return true;
}

void NoteMasked(Picture3D* p) {
  p->masked = std::find(p->opaque.begin(), p->opaque.end(), 0) != p->opaque.end();
}

bool DecodePicture(const std::vector<uint8_t>& pic, Picture3D* p) {
  if (!Holds(pic, 0, PictureHeaderBytes)) return false;
  int width = LoadInt16(pic.data()), height = LoadInt16(pic.data() + 2);
  if (width <= 0 || height <= 0 || width > 4096 || height > 4096) return false;
  p->width = width;
  p->height = height;
  p->leftOffset = LoadInt16(pic.data() + 4);
  p->topOffset = LoadInt16(pic.data() + 6);
  p->pixels.assign(static_cast<size_t>(width) * height, 0);
  p->opaque.assign(p->pixels.size(), 0);
  if (!DrawPatchInto(pic, 0, 0, p)) return false;
  NoteMasked(p);
  return true;
}

constexpr int TextureHeaderBytes = 22;
constexpr int PatchPlacementBytes = 10;

struct Store {
  bool loaded = false;
  std::vector<uint8_t> texture1, texture2, pnames, colormap;
  std::unordered_map<std::string, std::unique_ptr<Picture3D>> textures, flats, entries;
  std::unordered_map<std::string, std::vector<std::string>> byPrefix;
  bool indexed = false;
  std::vector<uint8_t> palette;
};
Store S;

void LoadShared() {
  if (S.loaded) return;
  S.loaded = true;
  S.texture1 = ReadNamed("TEXTURE1");
  S.texture2 = ReadNamed("TEXTURE2");
  S.pnames = ReadNamed("PNAMES");
  S.colormap = ReadNamed("COLORMAP");
  S.palette = ReadNamed("PLAYPAL");
  if (S.colormap.size() < 34 * 256) {
    S.colormap.resize(34 * 256);
    for (int m = 0; m < 34; m++)
      for (int i = 0; i < 256; i++) S.colormap[m * 256 + i] = static_cast<uint8_t>(i);
  }
}

// Where a texture's definition lies in one of the two lists; -1 if not there.
int64_t FindDefinition(const std::vector<uint8_t>& list, const std::string& name) {
  if (!Holds(list, 0, 4)) return -1;
  int32_t count = LoadInt32(list.data());
  for (int32_t i = 0; i < count && Holds(list, 4 + int64_t{i} * 4, 4); i++) {
    int32_t at = LoadInt32(list.data() + 4 + i * 4);
    if (!Holds(list, at, TextureHeaderBytes)) continue;
    if (FieldName(reinterpret_cast<const char*>(list.data() + at)) == name) return at;
  }
  return -1;
}

std::string PatchName(int k) {
  if (k < 0 || !Holds(S.pnames, 0, 4) || k >= LoadInt32(S.pnames.data()) ||
      !Holds(S.pnames, 4 + int64_t{k} * 8, 8))
    return std::string();
  return FieldName(reinterpret_cast<const char*>(S.pnames.data() + 4 + k * 8));
}

void ComposeTexture(const std::string& name, Picture3D* p) {
  const std::vector<uint8_t>* list = &S.texture1;
  int64_t at = FindDefinition(S.texture1, name);
  if (at < 0) {
    list = &S.texture2;
    at = FindDefinition(S.texture2, name);
  }
  if (at < 0) return FillWarning(p, 64, 64);
  const std::vector<uint8_t>& e = *list;
  int width = LoadInt16(e.data() + at + 12), height = LoadInt16(e.data() + at + 14);
  if (width <= 0 || height <= 0 || width > 4096 || height > 4096) return FillWarning(p, 64, 64);
  p->width = width;
  p->height = height;
  p->pixels.assign(static_cast<size_t>(width) * height, 0);
  p->opaque.assign(p->pixels.size(), 0);
  int declared = std::max<int>(0, LoadInt16(e.data() + at + 20));
  for (int k = 0; k < declared; k++) {
    int64_t place = at + TextureHeaderBytes + int64_t{k} * PatchPlacementBytes;
    if (!Holds(e, place, PatchPlacementBytes)) break;
    int x = LoadInt16(e.data() + place), y = LoadInt16(e.data() + place + 2);
    std::string patch = PatchName(LoadInt16(e.data() + place + 4));
    std::vector<uint8_t> bytes = patch.empty() ? std::vector<uint8_t>() : ReadNamed(patch.c_str());
    if (!DrawPatchInto(bytes, x, y, p)) return FillWarning(p, width, height);
  }
  NoteMasked(p);
}

void IndexEntries() {
  if (S.indexed) return;
  S.indexed = true;
  for (MasterEntry* e = MasterDirectory; e; e = e->next) {
    std::string name = FieldName(e->dir.name);
    if (name.size() < 5) continue;
    std::vector<std::string>& names = S.byPrefix[name.substr(0, 4)];
    if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
  }
}

// The picture a field names, decoded by decode into the cache on first use
// and kept there for the run.
template <typename Decode>
const Picture3D* Decoded(std::unordered_map<std::string, std::unique_ptr<Picture3D>>& cache, const char* field,
                         Decode decode) {
  LoadShared();
  std::string name = FieldName(field);
  auto& slot = cache[name];
  if (!slot) {
    slot = std::make_unique<Picture3D>();
    decode(name, slot.get());
  }
  return slot.get();
}

}  // namespace

const Picture3D* WallTexture3D(const char* field) {
  return Decoded(S.textures, field, ComposeTexture);
}

const Picture3D* Flat3D(const char* field) {
  return Decoded(S.flats, field, [](const std::string& name, Picture3D* flat) {
    std::vector<uint8_t> bytes = name.empty() ? std::vector<uint8_t>() : ReadNamed(name.c_str());
    if (bytes.size() < FlatSide * FlatSide) {
      FillWarning(flat, FlatSide, FlatSide);
    } else {
      // Flats are kept row by row, as stored: the spans walk rows.
      flat->width = flat->height = FlatSide;
      flat->pixels.assign(bytes.begin(), bytes.begin() + FlatSide * FlatSide);
      flat->opaque.assign(flat->pixels.size(), 1);
    }
  });
}

bool IsSkyFlat(const char* field) { return FieldName(field) == "F_SKY1"; }

const Picture3D* PictureEntry3D(const std::string& name) {
  LoadShared();
  auto it = S.entries.find(name);
  if (it != S.entries.end()) return it->second.get();
  auto p = std::make_unique<Picture3D>();
  bool ok = DecodePicture(ReadNamed(name.c_str()), p.get());
  auto& slot = S.entries[name];
  if (ok) slot = std::move(p);
  return slot.get();
}

std::vector<std::string> EntryNamesStartingWith(const std::string& prefix) {
  IndexEntries();
  std::vector<std::string> out;
  auto it = S.byPrefix.find(prefix.substr(0, 4));
  if (it == S.byPrefix.end()) return out;
  for (const std::string& n : it->second)
    if (n.compare(0, prefix.size(), prefix) == 0) out.push_back(n);
  return out;
}

const uint8_t* LightTables3D() {
  LoadShared();
  return S.colormap.data();
}

int NearestPaletteIndex(int r, int g, int b) {
  LoadShared();
  if (S.palette.size() < 768) return 0;
  int best = 0;
  long bestDistance = -1;
  for (int i = 0; i < 256; i++) {
    long dr = S.palette[i * 3] - r, dg = S.palette[i * 3 + 1] - g, db = S.palette[i * 3 + 2] - b;
    long d = dr * dr + dg * dg + db * db;
    if (bestDistance < 0 || d < bestDistance) bestDistance = d, best = i;
  }
  return best;
}

void ForgetPictures3D() { S = Store(); }
