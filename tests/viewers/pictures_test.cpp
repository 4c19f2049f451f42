#include "viewers/pictures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "level/texnames.h"
#include "support/rawwad.h"
#include "support/screen.h"
#include "support/testenv.h"
#include "support/wadwriter.h"
#include "wad/wadfile.h"

namespace {

// ---- Fixture pictures ----

struct Post {
  int row;
  std::vector<uint8_t> pixels;
};
using Column = std::vector<Post>;

std::vector<uint8_t> ColumnBytes(const Column& column) {
  std::vector<uint8_t> out;
  for (const Post& p : column) {
    out.push_back(static_cast<uint8_t>(p.row));
    out.push_back(static_cast<uint8_t>(p.pixels.size()));
    out.push_back(0);
    out.insert(out.end(), p.pixels.begin(), p.pixels.end());
    out.push_back(0);
  }
  out.push_back(255);
  return out;
}

std::vector<uint8_t> PictureLump(int height, const std::vector<Column>& columns, int leftOffset = 0,
                                 int topOffset = 0) {
  std::vector<uint8_t> out;
  PutInt16(out, static_cast<int>(columns.size()));
  PutInt16(out, height);
  PutInt16(out, leftOffset);
  PutInt16(out, topOffset);
  std::vector<uint8_t> data;
  int32_t at = 8 + 4 * static_cast<int32_t>(columns.size());
  for (const Column& c : columns) {
    PutInt32(out, at + static_cast<int32_t>(data.size()));
    std::vector<uint8_t> bytes = ColumnBytes(c);
    data.insert(data.end(), bytes.begin(), bytes.end());
  }
  out.insert(out.end(), data.begin(), data.end());
  return out;
}

// A width x height picture, one post per column, every pixel colour(i, j).
std::vector<uint8_t> SolidPicture(int width, int height, const std::function<int(int, int)>& colour) {
  std::vector<Column> columns(width);
  for (int i = 0; i < width; i++) {
    Post p{0, {}};
    for (int j = 0; j < height; j++) p.pixels.push_back(static_cast<uint8_t>(colour(i, j)));
    columns[i] = {p};
  }
  return PictureLump(height, columns);
}

struct Placement {
  int x, y, patch;
};
struct TextureDef {
  std::string name;
  int width, height;
  std::vector<Placement> patches;
};

std::vector<uint8_t> TextureLump(const std::vector<TextureDef>& defs) {
  std::vector<uint8_t> out, body;
  PutInt32(out, static_cast<int32_t>(defs.size()));
  int32_t at = 4 + 4 * static_cast<int32_t>(defs.size());
  for (const TextureDef& d : defs) {
    PutInt32(out, at + static_cast<int32_t>(body.size()));
    PutName8(body, d.name);
    PutInt32(body, 0);
    PutInt16(body, d.width);
    PutInt16(body, d.height);
    PutInt32(body, 0);
    PutInt16(body, static_cast<int>(d.patches.size()));
    for (const Placement& p : d.patches) {
      PutInt16(body, p.x);
      PutInt16(body, p.y);
      PutInt16(body, p.patch);
      PutInt16(body, 1);
      PutInt16(body, 0);
    }
  }
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

std::vector<uint8_t> PNamesLump(const std::vector<std::string>& names) {
  std::vector<uint8_t> out;
  PutInt32(out, static_cast<int32_t>(names.size()));
  for (const std::string& n : names) PutName8(out, n);
  return out;
}

constexpr int Cross = 60;        // dark grey in 256-colour modes
constexpr int Untouched = 0;     // the cleared screen

class Pictures : public ScreenTest {
 protected:
  ScratchDir scratch;
  std::deque<std::string> wadNames;   // the WAD layer keeps references to them

  void TearDown() override {
    CloseAllWads();
    ScreenTest::TearDown();
  }
  void Mount(const FixtureWad& wad) {
    FixtureWad iwad = wad;
    iwad.type = "IWAD";
    std::string path = scratch.File("fixture" + std::to_string(wadNames.size()) + ".wad");
    iwad.Write(path);
    MountFile(path);
  }
  void MountFile(const std::string& path) {
    wadNames.push_back(path);
    testing::internal::CaptureStdout();
    MountMainWad(wadNames.back().c_str());
    testing::internal::GetCapturedStdout();
  }
  // The editor's own 256-colour mode (640x480): pictures keep their palette
  // indexes and the choosers need no mode switch.
  void EnterOwn256() { Enter(2); }
};

// Every pixel of the box (x1..x2, y1..y2) against want(x, y).
void ExpectPixels(int x1, int y1, int x2, int y2, const std::function<int(int, int)>& want,
                  const std::string& what) {
  int wrong = 0;
  for (int y = y1; y <= y2; y++)
    for (int x = x1; x <= x2; x++)
      if (Pixel(x, y) != want(x, y) && wrong++ < 5)
        ADD_FAILURE() << what << ": pixel (" << x << ", " << y << ") is " << Pixel(x, y)
                      << ", want " << want(x, y);
  EXPECT_EQ(wrong, 0) << what;
}

// Both diagonals of a square rectangle whose top left corner is (x0, y0).
bool OnCross(int x, int y, int x0, int y0, int y1) {
  return (x - x0 == y - y0) || (x - x0 == y1 - y);
}

}  // namespace

// ---- DrawPicture ----

TEST_F(Pictures, PostsLandAtTheirRowsInsideTheClippingRectangle) {
  // Three columns: two posts with a gap, an empty column, one post lower down.
  // The offsets in the header do not move the picture.
  std::vector<Column> columns = {
      {{0, {11, 12}}, {5, {13}}},
      {},
      {{2, {21, 22, 23}}},
  };
  FixtureWad wad;
  wad.Add("PIC", PictureLump(10, columns, 50, -30));
  Mount(wad);
  EnterOwn256();
  std::map<std::pair<int, int>, int> picture = {
      {{0, 0}, 11}, {{0, 1}, 12}, {{0, 5}, 13}, {{2, 2}, 21}, {{2, 3}, 22}, {{2, 4}, 23}};

  struct Case { int x0, y0, x1, y1; const char* what; };
  const Case cases[] = {
      {100, 50, 639, 479, "whole picture"},
      {100, 50, 101, 52, "clipped right and below"},
      {100, 50, 100, 50, "one pixel"},
      {100, 50, 99, 479, "empty rectangle"},
      {638, 476, 639, 479, "against the screen's corner"},
  };
  for (const Case& c : cases) {
    WipeScreen();
    EXPECT_EQ(DrawPicture(c.x0, c.y0, c.x1, c.y1, "PIC"), 0);
    ExpectPixels(std::max(0, c.x0 - 3), std::max(0, c.y0 - 3), std::min(639, c.x0 + 6),
                 std::min(479, c.y0 + 12), [&](int x, int y) {
                   auto it = picture.find({x - c.x0, y - c.y0});
                   bool inside = x <= c.x1 && y <= c.y1;
                   return it != picture.end() && inside ? it->second : Untouched;
                 }, c.what);
  }
}

TEST_F(Pictures, LargePictureIsDrawnWholeAndClippedByTheScreen) {
  // 400 columns of 200 rows: about 80 KB of column data, so the later
  // columns lie far beyond the first 61440 bytes.
  auto colour = [](int i, int j) { return (i * 7 + j) % 250 + 1; };
  FixtureWad wad;
  wad.Add("BIG", SolidPicture(400, 200, colour));
  Mount(wad);
  EnterOwn256();

  DrawPicture(0, 0, 639, 479, "BIG");
  ExpectPixels(0, 0, 420, 210, [&](int x, int y) { return x < 400 && y < 200 ? colour(x, y) : 0; },
               "at the origin");

  WipeScreen();
  DrawPicture(500, 400, 2000, 2000, "BIG");
  ExpectPixels(490, 390, 639, 479, [&](int x, int y) {
    return x >= 500 && y >= 400 ? colour(x - 500, y - 400) : 0;
  }, "past the screen's edges");
}

TEST_F(Pictures, MissingOrMalformedPictureShowsACrossAndNothingElse) {
  const std::vector<uint8_t> good = PictureLump(4, {{{0, {99, 99, 99, 99}}}, {{1, {99, 99}}}});
  auto patched = [&](std::function<void(std::vector<uint8_t>&)> change) {
    std::vector<uint8_t> bytes = good;
    change(bytes);
    return bytes;
  };
  auto put32 = [](std::vector<uint8_t>& b, size_t at, int32_t v) {
    for (int k = 0; k < 4; k++) b[at + k] = static_cast<uint8_t>(v >> (8 * k));
  };
  struct Case { const char* name; std::vector<uint8_t> bytes; };
  const std::vector<Case> cases = {
      {"EMPTY", {}},
      {"SHORT", {2, 0, 4, 0, 0, 0}},
      {"NEGWIDTH", patched([](auto& b) { b[0] = 0xFF; b[1] = 0xFF; })},
      {"NOTABLE", patched([](auto& b) { b[0] = 200; })},   // 200 columns, 2 offsets
      {"FARCOL", patched([&](auto& b) { put32(b, 12, 100000); })},
      {"NEGCOL", patched([&](auto& b) { put32(b, 8, -5); })},
      {"LONGPOST", patched([](auto& b) { b[b.size() - 6] = 60; })},   // count past the end
      {"NOEND", patched([](auto& b) { b.pop_back(); })},
  };
  FixtureWad wad;
  for (const Case& c : cases) wad.Add(c.name, c.bytes);
  Mount(wad);
  EnterOwn256();

  std::vector<std::string> names = {"NOSUCH"};
  for (const Case& c : cases) names.push_back(c.name);
  for (const std::string& name : names) {
    WipeScreen();
    int status = CatchExit([&] { DrawPicture(10, 10, 40, 40, name.c_str()); });
    EXPECT_EQ(status, -1) << name;
    ExpectPixels(0, 0, 50, 50, [](int x, int y) {
      bool inside = x >= 10 && x <= 40 && y >= 10 && y <= 40;
      return inside && OnCross(x, y, 10, 10, 40) ? Cross : Untouched;
    }, name);
  }
}

TEST_F(Pictures, WaitingKeyStopsDrawingBeforeItStarts) {
  FixtureWad wad;
  wad.Add("PIC", SolidPicture(4, 4, [](int, int) { return 5; }));
  Mount(wad);
  EnterOwn256();
  HeadlessPushKey('a');
  DrawPicture(0, 0, 639, 479, "PIC");
  DrawPicture(0, 0, 639, 479, "NOSUCH");
  EXPECT_EQ(PixelsNot(0, 0, 20, 20, Untouched), 0);
  EXPECT_EQ(HeadlessPendingKeys(), 1);
}

// ---- Wall textures ----

namespace {

// Patches: PA 4x4 of colour 10; PB 4x4 of colour 20 whose first column
// only covers rows 1 and 2; WIDE 100 columns of 8 rows of colour 30 with a
// second post at row 250; GONE is named in PNAMES but has no entry.
FixtureWad TextureWad() {
  std::vector<Column> pb = {{{1, {20, 20}}}};
  for (int i = 1; i < 4; i++) pb.push_back({{0, {20, 20, 20, 20}}});
  std::vector<Column> wide(100, Column{{0, std::vector<uint8_t>(8, 30)}, {250, std::vector<uint8_t>(5, 31)}});
  FixtureWad wad;
  wad.Add("PNAMES", PNamesLump({"PA", "pb", "WIDE", "GONE"}));
  wad.Add("TEXTURE1", TextureLump({
                          {"OVERLAP", 8, 4, {{0, 0, 0}, {2, 0, 1}}},
                          {"NARROW", 64, 300, {{0, 0, 2}}},
                          {"MISSING", 16, 16, {{0, 0, 3}}},
                          {"BADPATCH", 16, 16, {{0, 0, 9}}},
                          {"SHIFTED", 8, 8, {{-2, 3, 0}}},
                      }));
  wad.Add("TEXTURE2", TextureLump({{"SECOND", 4, 4, {{0, 0, 0}}}}));
  wad.Add("PA", SolidPicture(4, 4, [](int, int) { return 10; }));
  wad.Add("PB", PictureLump(4, pb));
  wad.Add("WIDE", PictureLump(8, wide));
  return wad;
}

// The chooser's preview area for walls.
constexpr int AreaX0 = 300, AreaY0 = 100, AreaX1 = 555, AreaY1 = 227;

}  // namespace

TEST_F(Pictures, WallTextureIsComposedFromItsPatchesAndClippedToItsSize) {
  Mount(TextureWad());
  EnterOwn256();
  struct Case {
    const char* name;
    const char* size;
    std::function<int(int, int)> want;   // texture column and row
  };
  const Case cases[] = {
      {"OVERLAP", "8x4", [](int i, int j) {
         if (j >= 4) return 0;
         if (i < 2) return 10;
         if (i == 2) return j == 1 || j == 2 ? 20 : 10;   // PA shows through PB's gaps
         return i < 6 ? 20 : 0;
       }},
      {"overlap", "8x4", [](int i, int j) {   // the name matches in any case
         if (j >= 4) return 0;
         if (i == 2) return j == 1 || j == 2 ? 20 : 10;
         return i < 2 ? 10 : i < 6 ? 20 : 0;
       }},
      // The patch is 100 wide, the texture 64; the post at row 250 lies
      // below the 128 rows of the area although the texture is 300 high.
      {"NARROW", "64x300", [](int i, int j) { return i < 64 && j < 8 ? 30 : 0; }},
      {"SECOND", "4x4", [](int i, int j) { return i < 4 && j < 4 ? 10 : 0; }},
      {"SHIFTED", "8x8", [](int i, int j) { return i < 2 && j >= 3 && j < 7 ? 10 : 0; }},
      {"MISSING", "16x16", [](int i, int j) { return i < 16 && j < 16 && OnCross(i, j, 0, 0, 15) ? Cross : 0; }},
      {"BADPATCH", "16x16", [](int i, int j) { return i < 16 && j < 16 && OnCross(i, j, 0, 0, 15) ? Cross : 0; }},
  };
  for (const Case& c : cases) {
    WipeScreen();
    UseColour(5);
    ScreenBox(AreaX0 - 175, AreaY0 + 36, AreaX0 - 105, AreaY0 + 54);   // something to clear
    EXPECT_EQ(PreviewWallTexture(AreaX0, AreaY0, AreaX1, AreaY1, c.name), 0);
    ExpectPixels(AreaX0 - 2, AreaY0 - 2, AreaX1 + 2, AreaY1 + 2, [&](int x, int y) {
      bool inside = x >= AreaX0 && x <= AreaX1 && y >= AreaY0 && y <= AreaY1;
      return inside ? c.want(x - AreaX0, y - AreaY0) : Untouched;
    }, c.name);
    EXPECT_TRUE(TextShown(AreaX0 - 171, AreaY0 + 40, c.size, PaletteIndexOf(0))) << c.name;
    EXPECT_EQ(Pixel(AreaX0 - 110, AreaY0 + 50), PaletteIndexOf(7)) << c.name;
  }
  // The viewport is the whole screen again.
  putpixel(0, 0, 77);
  EXPECT_EQ(Pixel(0, 0), 77);
}

TEST_F(Pictures, UnknownWallTextureClearsTheSizeAndDrawsNothing) {
  Mount(TextureWad());
  EnterOwn256();
  UseColour(5);
  ScreenBox(AreaX0 - 175, AreaY0 + 36, AreaX0 - 105, AreaY0 + 54);
  EXPECT_EQ(PreviewWallTexture(AreaX0, AreaY0, AreaX1, AreaY1, "NOPE"), 0);
  EXPECT_EQ(PixelsNot(AreaX0 - 171, AreaY0 + 40, AreaX0 - 110, AreaY0 + 50, PaletteIndexOf(7)), 0);
  EXPECT_EQ(PixelsNot(AreaX0, AreaY0, AreaX1, AreaY1, Untouched), 0);

  HeadlessPushKey('q');
  EXPECT_EQ(PreviewWallTexture(AreaX0, AreaY0, AreaX1, AreaY1, "OVERLAP"), 'q');
  EXPECT_EQ(PixelsNot(AreaX0, AreaY0, AreaX1, AreaY1, Untouched), 0);
}

TEST_F(Pictures, TextureSizeLookUp) {
  Mount(TextureWad());
  struct Case { const char* name; int width, height; };
  const Case cases[] = {{"OVERLAP", 8, 4}, {"narrow", 64, 300}, {"SECOND", 4, 4}, {"NOPE", -1, -1}, {"", -1, -1}};
  for (const Case& c : cases) {
    int16_t w = 0, h = 0;
    LookUpTextureSize(&w, &h, c.name);
    EXPECT_EQ(w, c.width) << c.name;
    EXPECT_EQ(h, c.height) << c.name;
  }
}

TEST_F(Pictures, DamagedOrAbsentTextureDirectoriesFindNothing) {
  std::vector<uint8_t> damaged = TextureLump({{"GOOD", 8, 8, {{0, 0, 0}}}});
  damaged[0] = 50;                                  // 50 definitions, one offset
  std::vector<uint8_t> farOffset = TextureLump({{"FAR", 8, 8, {}}});
  farOffset[4] = 0xF0;                              // its definition lies past the end
  std::vector<uint8_t> cutPatches = TextureLump({{"CUT", 8, 8, {{0, 0, 0}}}});
  cutPatches[4 + 4 + 20] = 200;                     // 200 patches declared, one present
  FixtureWad wad;
  wad.Add("TEXTURE1", damaged);
  wad.Add("TEXTURE2", farOffset);
  Mount(wad);
  int16_t w, h;
  LookUpTextureSize(&w, &h, "GOOD");
  EXPECT_EQ(w, 8);
  LookUpTextureSize(&w, &h, "FAR");
  EXPECT_EQ(w, -1);

  CloseAllWads();
  FixtureWad other;
  other.Add("PNAMES", PNamesLump({"PA"}));
  other.Add("TEXTURE1", cutPatches);
  other.Add("PA", SolidPicture(4, 4, [](int, int) { return 10; }));
  Mount(other);
  EnterOwn256();
  EXPECT_EQ(CatchExit([] { PreviewWallTexture(AreaX0, AreaY0, AreaX1, AreaY1, "CUT"); }), -1);
  EXPECT_EQ(PixelsNot(AreaX0, AreaY0, AreaX0 + 3, AreaY0 + 3, 10), 0);

  CloseAllWads();
  FixtureWad none;
  none.Add("PA", SolidPicture(4, 4, [](int, int) { return 10; }));
  Mount(none);
  LookUpTextureSize(&w, &h, "PA");
  EXPECT_EQ(w, -1);
  EXPECT_EQ(h, -1);
}

// ---- Flats ----

namespace {

int FlatColour(int col, int row) { return (row * 64 + col) % 250 + 1; }

FixtureWad FlatWad() {
  std::vector<uint8_t> flat(4096), flat2(4096, 77);
  for (int row = 0; row < 64; row++)
    for (int col = 0; col < 64; col++) flat[row * 64 + col] = static_cast<uint8_t>(FlatColour(col, row));
  FixtureWad wad;
  wad.Add("F_START");
  wad.Add("F1_START");
  wad.Add("FLAT1", flat);
  wad.Add("FLAT2", flat2);
  wad.Add("SHORT", std::vector<uint8_t>(100, 5));
  wad.Add("F1_END");
  wad.Add("F_END");
  return wad;
}

}  // namespace

TEST_F(Pictures, FlatPreviewShowsTheWholeFlatOrACross) {
  Mount(FlatWad());
  EnterOwn256();
  PreviewFlat(200, 100, 263, 163, "FLAT1");
  ExpectPixels(195, 95, 270, 170, [](int x, int y) {
    bool inside = x >= 200 && x < 264 && y >= 100 && y < 164;
    return inside ? FlatColour(x - 200, y - 100) : Untouched;
  }, "full area");

  WipeScreen();
  PreviewFlat(200, 100, 231, 115, "FLAT1");   // an area smaller than the flat
  ExpectPixels(195, 95, 270, 170, [](int x, int y) {
    bool inside = x >= 200 && x <= 231 && y >= 100 && y <= 115;
    return inside ? FlatColour(x - 200, y - 100) : Untouched;
  }, "small area");

  for (const char* name : {"NOSUCH", "SHORT"}) {
    WipeScreen();
    PreviewFlat(200, 100, 263, 163, name);
    ExpectPixels(195, 95, 270, 170, [](int x, int y) {
      bool inside = x >= 200 && x < 264 && y >= 100 && y < 164;
      return inside && OnCross(x, y, 200, 100, 163) ? Cross : Untouched;
    }, name);
  }
}

// ---- Choosers and the sprite viewer ----

namespace {

std::vector<char*> NameArray(std::vector<std::string>& names) {
  std::vector<char*> out;
  for (std::string& n : names) out.push_back(n.data());
  return out;
}

}  // namespace

TEST_F(Pictures, FlatChooserPreviewsAtTheCallersPlaceInTheEditorsOwnMode) {
  Mount(FlatWad());
  EnterOwn256();
  std::vector<std::string> names = {"FLAT1", "FLAT2"};
  std::vector<char*> list = NameArray(names);
  struct Case { std::vector<int> keys; const char* chosen; };
  const Case cases[] = {
      {{keys::Enter}, "FLAT1"},
      {{keys::Down, keys::Enter}, "FLAT2"},
      {{keys::Down, keys::Esc}, ""},
  };
  for (const Case& c : cases) {
    WipeScreen();
    HeadlessClearInput();
    for (int k : c.keys) HeadlessPushKey(k);
    char name[9] = "FLAT1";
    PickFlat(100, 80, "Floor texture", 2, list.data(), name);
    EXPECT_STREQ(name, c.chosen);
    EXPECT_EQ(ScreenMode, -2);
    EXPECT_EQ(HeadlessPendingKeys(), 0);
  }
  // The last preview drawn was FLAT2's, in the area right of the list:
  // (longest name 5) x 8 + 110 + 3 across, 11 down.
  ExpectPixels(253, 91, 316, 154, [](int, int) { return 77; }, "preview");
  EXPECT_EQ(Pixel(317, 92), PaletteIndexOf(0));   // the frame's shadow
}

TEST_F(Pictures, WallChooserInTheEditorsOwnModeShowsTextureAndSize) {
  Mount(TextureWad());
  EnterOwn256();
  std::vector<std::string> names = {"-", "MISSING", "NARROW", "OVERLAP", "SECOND"};
  std::vector<char*> list = NameArray(names);
  // Nothing queued: the preview is drawn (a waiting key would skip it), then
  // the read answers Esc.
  char name[9] = "OVERLAP";
  PickWallTexture(20, 30, "Sidedef normal texture", 5, list.data(), name);
  EXPECT_STREQ(name, "");
  // Longest name 7, title 22 - 12 = 10 characters: the area starts at
  // 10 x 8 + 110 + 3 = 193 across.
  int x0 = 20 + 193, y0 = 30 + 11;
  EXPECT_EQ(Pixel(x0, y0), 10);
  EXPECT_EQ(Pixel(x0 + 3, y0 + 1), 20);
  EXPECT_EQ(Pixel(x0 + 8, y0), PaletteIndexOf(0));
  EXPECT_TRUE(TextShown(x0 - 171, y0 + 40, "8x4", PaletteIndexOf(0)));
  EXPECT_TRUE(TextShown(20 + 13, 30 + 31, "OVERLAP", PaletteIndexOf(15)));
}

TEST_F(Pictures, ChoosersFromTheSixteenColourModeComeBackToIt) {
  Mount(TextureWad());
  Enter(0);
  std::vector<std::string> names = {"-", "OVERLAP", "SECOND"};
  std::vector<char*> list = NameArray(names);
  char name[9] = "-";
  PushKeys({keys::End, keys::Enter});
  PickWallTexture(-1, -1, "Texture", 3, list.data(), name);
  EXPECT_STREQ(name, "SECOND");
  EXPECT_EQ(ScreenMode, 2);
  EXPECT_EQ(ScreenMaxX, 639);
  EXPECT_EQ(ScreenMaxY, 479);

  std::strcpy(name, "SECOND");
  PickFlat(-1, -1, "Flat", 3, list.data(), name);   // Esc: no keys left
  EXPECT_STREQ(name, "");
  EXPECT_EQ(ScreenMode, 2);
}

namespace {

FixtureWad SpriteWad() {
  FixtureWad wad;
  wad.Add("ZED");   // outside the range: never listed
  wad.Add("S_START");
  wad.Add("TROOA1", SolidPicture(3, 3, [](int, int) { return 40; }));
  wad.Add("BOSSA1", SolidPicture(3, 3, [](int, int) { return 41; }));
  wad.Add("POSSB1", SolidPicture(3, 3, [](int, int) { return 42; }));
  wad.Add("HEADA2A8", SolidPicture(3, 3, [](int, int) { return 43; }));
  wad.Add("S_END");
  wad.Add("AAAA");   // after the end: never listed
  return wad;
}

}  // namespace

TEST_F(Pictures, SpriteViewerListsTheRangeSortedAndStartsWhereAsked) {
  Mount(SpriteWad());
  EnterOwn256();
  // "Sprite viewer" is 13 characters: the list is 8 x 8 + 110 wide, the
  // preview starts 177 across.
  const int x = 40, y = 20, px = x + 177, py = y + 11;
  struct Case { const char* start; const char* shown; int colour; };
  const Case cases[] = {{nullptr, "BOSSA1", 41}, {"", "BOSSA1", 41}, {"POSSB1", "POSSB1", 42},
                        {"HEADA2A8XY", "HEADA2A8", 43}};
  // Nothing queued, so that the preview is drawn; the read then answers Esc.
  for (const Case& c : cases) {
    WipeScreen();
    BrowseSprites(x, y, "Sprite viewer", c.start);
    EXPECT_TRUE(TextShown(x + 13, y + 31, c.shown, PaletteIndexOf(15))) << c.shown;
    EXPECT_EQ(Pixel(px, py), c.colour) << c.shown;
    EXPECT_EQ(Pixel(px + 2, py + 2), c.colour) << c.shown;
    EXPECT_EQ(Pixel(px + 3, py), PaletteIndexOf(0)) << c.shown;
  }
  // Typing moves on: Down from the first name previews the second.
  WipeScreen();
  HeadlessPushKey(keys::Down);
  BrowseSprites(x, y, "Sprite viewer", nullptr);
  EXPECT_TRUE(TextShown(x + 13, y + 31, "HEADA2A8", PaletteIndexOf(15)));
  EXPECT_EQ(Pixel(px, py), 43);
  // The list from the first name: every sprite, in byte order, nothing else.
  WipeScreen();
  BrowseSprites(x, y, "Sprite viewer", nullptr);
  const char* rows[] = {"BOSSA1", "HEADA2A8", "POSSB1", "TROOA1"};
  for (int r = 0; r < 4; r++) EXPECT_TRUE(TextShown(x + 110, y + 30 + r * 10, rows[r], PaletteIndexOf(0)));
  EXPECT_EQ(PixelsNot(x + 110, y + 70, x + 110 + 64, y + 30 + 110, PaletteIndexOf(7)), 0);
}

TEST_F(Pictures, SpriteViewerWithoutSpritesSaysSoAndReturns) {
  FixtureWad noStart;
  noStart.Add("TROOA1", SolidPicture(3, 3, [](int, int) { return 40; }));
  FixtureWad emptyRange;
  emptyRange.Add("S_START");
  emptyRange.Add("S_END");
  Enter(0);
  // The notice is centred on the 640 x 480 screen, as wide as its longer line.
  const std::string line1 = "The main WAD file holds no sprites";
  const std::string line2 = "(no entries between S_START and S_END).";
  const int x = (639 - int(line2.size()) * 8 - 22) / 2, y = (479 - 53) / 2;
  for (const FixtureWad* wad : {&noStart, &emptyRange}) {
    CloseAllWads();
    Mount(*wad);
    WipeScreen();
    PushKeys({'x', 'y'});
    BrowseSprites(-1, -1, "Sprite viewer", nullptr);
    EXPECT_EQ(ScreenMode, 2);
    EXPECT_EQ(HeadlessPendingKeys(), 1);   // the notice took one key, no chooser ran
    EXPECT_TRUE(TextShown(x + 10, y + 8, line1, 15));
    EXPECT_TRUE(TextShown(x + 10, y + 18, line2, 15));
    HeadlessClearInput();
  }
}

// A user driver's 256-colour mode 1 has the mode number of the temporary
// mode, but it is the editor's own screen: the chooser opens where the
// caller asks and the editor stays in its mode.
TEST_F(Pictures, ChooserInAUserDriversModeOneKeepsThePlaceAndTheMode) {
  Mount(FlatWad());
  Enter(1);
  ASSERT_EQ(ScreenMode, -1);
  ASSERT_EQ(ScreenMaxX, 639);
  ASSERT_EQ(ScreenMaxY, 399);
  std::vector<std::string> names = {"FLAT1", "FLAT2"};
  std::vector<char*> list = NameArray(names);
  char name[9] = "FLAT2";
  PickFlat(100, 80, "Floor texture", 2, list.data(), name);   // Esc: no keys
  EXPECT_STREQ(name, "");
  EXPECT_EQ(ScreenMode, -1);
  EXPECT_EQ(ScreenMaxY, 399);
  // The title at (x + 10, y + 8) and the preview 5 x 8 + 113 across.
  EXPECT_TRUE(TextShown(110, 88, "Floor texture", PaletteIndexOf(15)));
  ExpectPixels(253, 91, 316, 154, [](int, int) { return 77; }, "preview");
}

// ---- Real data ----

namespace {

// The pixels a drawing sets: drawn over two different backgrounds, the
// ones that come out alike are the drawing's.
std::vector<bool> DrawnPixels(int w, int h, const std::function<void()>& draw) {
  std::vector<std::vector<uint8_t>> shots;
  for (int background : {1, 254}) {
    setfillstyle(SOLID_FILL, background);
    bar(0, 0, w - 1, h - 1);
    draw();
    std::vector<uint8_t> shot;
    for (int y = 0; y < h; y++)
      for (int x = 0; x < w; x++) shot.push_back(static_cast<uint8_t>(Pixel(x, y)));
    shots.push_back(shot);
  }
  std::vector<bool> drawn(size_t(w) * h);
  for (size_t k = 0; k < drawn.size(); k++) drawn[k] = shots[0][k] == shots[1][k];
  return drawn;
}

int16_t LumpInt16(MasterEntry* e, int at) {
  uint8_t b[2];
  WadSeek(e->wadfile, e->dir.start + at);
  WadRead(e->wadfile, b, 2);
  return static_cast<int16_t>(b[0] | b[1] << 8);
}

}  // namespace

TEST_F(Pictures, EveryFreedoomSpriteIsDrawnWithinItsSize) {
  MountFile(FreedoomWad);
  EnterOwn256();
  MasterEntry* e = FindMasterEntry(MasterDirectory, "S_START");
  ASSERT_NE(e, nullptr);
  int sprites = 0;
  for (e = e->next; e && !EntryNameEquals(e->dir.name, "S_END"); e = e->next) {
    if (e->dir.size == 0) continue;   // inner markers
    std::string name(e->dir.name, strnlen(e->dir.name, 8));
    int width = LumpInt16(e, 0), height = LumpInt16(e, 2);
    // A margin round the sprite is enough to see a refused picture's cross
    // leave its size.
    int w = std::min(640, width + 10), h = std::min(480, height + 10);
    std::vector<bool> drawn = DrawnPixels(w, h, [&] { DrawPicture(0, 0, 639, 479, name.c_str()); });
    int inside = 0, outside = 0;
    for (int y = 0; y < h; y++)
      for (int x = 0; x < w; x++)
        if (drawn[size_t(y) * w + x]) (x < width && y < height ? inside : outside)++;
    EXPECT_GT(inside, 0) << name;
    EXPECT_EQ(outside, 0) << name;
    sprites++;
  }
  EXPECT_GT(sprites, 500);
}

TEST_F(Pictures, FreedoomWallTexturesFillNoMoreThanTheirSize) {
  MountFile(FreedoomWad);
  EnterOwn256();
  MasterEntry* t1 = FindMasterEntry(MasterDirectory, "TEXTURE1");
  ASSERT_NE(t1, nullptr);
  int32_t count = LumpInt16(t1, 0);
  int full = 0, checked = 0;
  for (int32_t i = 0; i < count; i += 4) {   // every fourth texture keeps the run short
    int32_t at = static_cast<uint16_t>(LumpInt16(t1, 4 + 4 * i)) | LumpInt16(t1, 6 + 4 * i) << 16;
    char raw[9] = {};
    WadSeek(t1->wadfile, t1->dir.start + at);
    WadRead(t1->wadfile, raw, 8);
    int width = LumpInt16(t1, at + 12), height = LumpInt16(t1, at + 14);
    int16_t w, h;
    LookUpTextureSize(&w, &h, raw);
    EXPECT_EQ(w, width) << raw;
    EXPECT_EQ(h, height) << raw;
    // The preview area at 200, 10 as a chooser in this mode would place it.
    std::vector<bool> drawn = DrawnPixels(460, 140, [&] { PreviewWallTexture(200, 10, 455, 137, raw); });
    int inside = 0, outside = 0;
    for (int y = 10; y < 138; y++)
      for (int x = 200; x < 456; x++)
        if (drawn[size_t(y) * 460 + x]) (x - 200 < width && y - 10 < height ? inside : outside)++;
    EXPECT_EQ(outside, 0) << raw;
    if (inside == std::min(width, 256) * std::min(height, 128)) full++;
    checked++;
  }
  ASSERT_GT(checked, 50);
  EXPECT_GT(full, checked * 3 / 4);   // most walls are solid pictures
}

// ---- Real data against a decoding of our own ----

namespace {

// Every pixel of (0, 0)..(w - 1, h - 1) against what want says (-1: the
// drawing leaves it alone).
void ExpectDrawing(int w, int h, const std::function<void()>& draw, const std::function<int(int, int)>& want,
                   const std::string& what) {
  std::vector<bool> drawn = DrawnPixels(w, h, draw);
  int wrong = 0;
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      int expected = want(x, y);
      bool ok = expected < 0 ? !drawn[size_t(y) * w + x] : drawn[size_t(y) * w + x] && Pixel(x, y) == expected;
      if (!ok && wrong++ < 3)
        ADD_FAILURE() << what << ": pixel (" << x << ", " << y << ") is " << Pixel(x, y)
                      << (drawn[size_t(y) * w + x] ? "" : " (not drawn)") << ", want " << expected;
    }
  EXPECT_EQ(wrong, 0) << what;
}

}  // namespace

TEST_F(Pictures, FreedoomSpritesAndPatchesMatchAnIndependentDecoding) {
  RawWad raw(FreedoomWad);
  ASSERT_FALSE(raw.dir.empty());
  MountFile(FreedoomWad);
  EnterOwn256();
  std::vector<std::string> names;
  std::vector<std::string> sprites = raw.Between("S_START", "S_END");
  ASSERT_GT(sprites.size(), 500u);
  for (size_t i = 0; i < sprites.size(); i += sprites.size() / 12) names.push_back(sprites[i]);
  // Patches by their PNAMES names, as the texture preview draws them.
  const RawWad::Entry* pnames = raw.Find("PNAMES");
  ASSERT_NE(pnames, nullptr);
  int patchCount = raw.I32(size_t(pnames->start));
  for (int k = 0; k < patchCount; k += patchCount / 8)
    if (raw.Find(PatchNameOf(raw, k))) names.push_back(PatchNameOf(raw, k));
  ASSERT_GT(names.size(), 15u);
  for (const std::string& name : names) {
    int width = 0, height = 0;
    DecodedPicture picture = DecodePicture(raw, name, &width, &height);
    ASSERT_FALSE(picture.empty()) << name;
    // Drawn at (3, 2): the header's offsets do not move it.
    const int w = std::min(640, width + 8), h = std::min(480, height + 6);
    ExpectDrawing(w, h, [&] { DrawPicture(3, 2, 639, 479, name.c_str()); }, [&](int x, int y) {
      auto it = picture.find({x - 3, y - 2});
      return it == picture.end() ? -1 : it->second;
    }, name);
  }
}

TEST_F(Pictures, FreedoomComposedTexturesMatchAnIndependentComposition) {
  RawWad raw(FreedoomWad);
  MountFile(FreedoomWad);
  EnterOwn256();
  const RawWad::Entry* t1 = raw.Find("TEXTURE1");
  ASSERT_NE(t1, nullptr);
  const size_t base = size_t(t1->start);
  const int count = raw.I32(base);
  int composed = 0;
  for (int i = 0; i < count && composed < 6; i++) {
    char texture[9] = {};
    std::memcpy(texture, &raw.file[base + size_t(raw.I32(base + 4 + 4 * size_t(i)))], 8);
    // What the game shows, cut to the 256 x 128 preview.
    int w = 0, h = 0, patches = 0;
    std::vector<int> canvas;
    ASSERT_TRUE(ComposeTexture(raw, texture, 256, 128, &w, &h, &canvas, &patches));
    if (patches < 2) continue;   // the ones whose patches meet or overlap
    const int x0 = 200, y0 = 10;
    ExpectDrawing(460, 140, [&] { PreviewWallTexture(x0, y0, x0 + 255, y0 + 127, texture); }, [&](int x, int y) {
      if (x >= x0 && x < x0 + w && y >= y0 && y < y0 + h) return canvas[size_t(y - y0) * w + (x - x0)];
      // The size text and its box lie left of the area; nothing else changes.
      if (x >= x0 - 171 && x <= x0 - 110 && y >= y0 + 40 && y <= y0 + 50) return Pixel(x, y);
      return -1;
    }, texture);
    composed++;
  }
  EXPECT_EQ(composed, 6);
}
