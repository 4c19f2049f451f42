#include "dialogs/panel.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "level/level.h"
#include "objects/things.h"
#include "objects/typenames.h"
#include "platform/memory.h"
#include "support/level_arrays.h"
#include "support/screen.h"
#include "wad/swap.h"

namespace {

std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* format, ...) {
  char text[160];
  std::va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  return text;
}

constexpr int Yellow = 14, Black = 0, Grey = 8, Red = 4;

// Sectors: 0 floor 0 / ceiling 128; 1 floor 16 / ceiling 96, tag 5; 2 tag 5
// as well; then tags 666, 99, 999 and 12 that no linedef uses.
// Linedefs: 0 one-sided with "-" textures; 1 two-sided from sector 0 into
// the lower sector 1, tag 5; 2 tag 9 (no such sector); 3 with only a second
// sidedef.
void SetPanelLevel() {
  std::vector<Sector> sectors = {
      {0, 128, "FLOOR00", "FLOOR04", 255, 0, 0}, {16, 96, "FLAT5", "CEIL1", 144, 9, 5},
      {0, 128, "F", "C", 160, 0, 5},   {0, 128, "F", "C", 160, 0, 666},
      {0, 128, "F", "C", 160, 0, 99},  {0, 128, "F", "C", 160, 0, 999},
      {0, 128, "F", "C", 160, 0, 12},
  };
  std::vector<SideDef> sidedefs = {
      {0, 0, "-", "-", "", 0},   // a full 8-character name below
      {16, -8, "-", "STEP1", "-", 0},
      {0, 0, "-", "-", "-", 1},
      {0, 0, "-", "-", "-", 0},
  };
  std::vector<Vertex> vertexes = {{0, 0}, {30, 40}, {100, 0}, {-200, 300}};
  std::vector<LineDef> linedefs = {
      {0, 1, 1, 0, 0, 0, -1},
      {0, 2, 4, 1, 5, 1, 2},
      {2, 3, 0, 0, 9, 2, -1},
      {3, 0, 0, 0, 0, -1, 3},
  };
  std::vector<Thing> things = {{0, 0, 0, 1, 7}, {-100, 200, 90, 9999, 23}};
  SetLevelTables(things, linedefs, sidedefs, vertexes, sectors);
  std::memcpy(SideDefTable[0].normal, "WALLTEX1", 8);   // no terminator in the record
  std::memcpy(SectorTable[1].floort, "FLAT5XYZ", 8);
}

// The editor's 640 x 480 screen in 16 colours, so that colours read back as
// their standard numbers.
class Panel : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    Enter(0);
    infobar = 0;
    SetPanelLevel();
  }
  void TearDown() override {
    PlatformSetAllocBudget(0);
    RequireObjects(KindThing, KindLineDef, KindSideDef, KindVertex, KindSector);
    ClearArrayLevel();
    ResetSettings();
    ScreenTest::TearDown();
  }
  // Draws the panel on a cleared screen; returns the top of its boxes.
  int Draw(ObjectKind kind, int number, int height) {
    WipeScreen();
    DrawObjectPanel(kind, number);
    return ScreenMaxY - height - (infobar ? 13 : 0);
  }
};

TEST_F(Panel, BoxesSitOnTheLastRowOrAboveTheInfoBar) {
  struct Box { int x1, x2; };
  struct Case { ObjectKind kind; int height; std::vector<Box> boxes; };
  const Case cases[] = {
      {KindThing, 60, {{0, 300}}},
      {KindLineDef, 80, {{0, 218}, {220, 438}, {440, 640}}},
      {KindVertex, 30, {{0, 220}}},
      {KindSector, 90, {{0, 255}}},
  };
  for (int16_t bar : {0, 1}) {
    infobar = bar;
    for (const Case& c : cases)
      for (int number : {-1, 1}) {
        int t = Draw(c.kind, number, c.height);
        for (const Box& b : c.boxes) {
          EXPECT_EQ(Pixel(b.x1, t), 15) << c.kind << " bar " << bar;
          EXPECT_EQ(Pixel(b.x1, t - 1), 0) << c.kind << " bar " << bar;
          EXPECT_EQ(Pixel(b.x1 + 2, t + c.height), 8) << c.kind << " bar " << bar;
          EXPECT_EQ(t + c.height, bar ? ScreenMaxY - 13 : ScreenMaxY);
          if (b.x2 < ScreenMaxX) {
            EXPECT_EQ(Pixel(b.x2, t + 3), 8) << c.kind;
            EXPECT_EQ(Pixel(b.x2 + 1, t + 3), 0) << c.kind;
          }
        }
        // Nothing right of the boxes nor above them.
        int right = c.boxes.back().x2;
        if (right < ScreenMaxX) {
          EXPECT_EQ(PixelsNot(right + 1, 0, ScreenMaxX, ScreenMaxY, 0), 0);
        }
        EXPECT_EQ(PixelsNot(0, 0, ScreenMaxX, t - 1, 0), 0) << c.kind;
        if (bar) {
          EXPECT_EQ(PixelsNot(0, t + c.height + 1, ScreenMaxX, ScreenMaxY, 0), 0) << c.kind;
        }
      }
  }
  // With the info bar on a 480-line screen the thing box spans rows 406 to 466.
  infobar = 1;
  Draw(KindThing, 0, 60);
  EXPECT_EQ(Pixel(0, 406), 15);
  EXPECT_EQ(Pixel(5, 466), 8);
  EXPECT_EQ(PixelsNot(0, 467, ScreenMaxX, ScreenMaxY, 0), 0);
}

TEST_F(Panel, Thing) {
  int t = Draw(KindThing, 1, 60);
  EXPECT_TRUE(TextShown(5, t + 5, "Selected Thing (#1)", Yellow));
  EXPECT_TRUE(TextShown(5, t + 20, "Coordinates:  (-100, 200)", Black));
  EXPECT_TRUE(TextShown(5, t + 30, Format("Type:         %s", ThingTypeName(9999)), Black));
  EXPECT_TRUE(TextShown(5, t + 40, Format("Angle:        %s", AngleCompassName(90)), Black));
  EXPECT_TRUE(TextShown(5, t + 50, Format("Appears when: %s", ThingFlagsText(23)), Black));

  t = Draw(KindThing, -1, 60);
  EXPECT_TRUE(TextShown(60, t + 20, "Use the cursor to", Black));
  EXPECT_TRUE(TextShown(72, t + 30, "select a Thing", Black));
  EXPECT_EQ(PixelsNot(6, t + 2, 294, t + 18, 7), 0) << "no title";
}

TEST_F(Panel, OneSidedLineDef) {
  int t = Draw(KindLineDef, 0, 80);
  EXPECT_TRUE(TextShown(5, t + 5, "Selected LineDef (#0)", Yellow));
  EXPECT_TRUE(TextShown(5, t + 20, Format("Flags:%3d    %s", 1, LineDefFlagsAbbrev(1)), Black));
  EXPECT_TRUE(TextShown(5, t + 30, Format("Type: %3d %s", 0, LineDefTypeLabel(0)), Black));
  // Tag 0 has no sector even though sector 0 has tag 0.
  EXPECT_TRUE(TextShown(5, t + 40, "Sector tag:  0 (none)", Black));
  EXPECT_TRUE(TextShown(5, t + 50, "Vertexes:    (#0, #1)", Black));
  EXPECT_TRUE(TextShown(5, t + 60, "1st SideDef: #0", Black));
  EXPECT_TRUE(TextShown(5, t + 70, "2nd SideDef: #-1", Black));
  EXPECT_TRUE(TextShown(160, t + 60, "Length:", Black));
  EXPECT_TRUE(TextShown(170, t + 70, "50", Black));

  EXPECT_TRUE(TextShown(225, t + 5, "First SideDef (#0)", Yellow));
  EXPECT_TRUE(TextShown(225, t + 20, "Normal texture: WALLTEX1", Black));
  // No other side: the game shows neither upper nor lower texture.
  EXPECT_TRUE(TextShown(225, t + 30, "Upper texture:  -", Grey));
  EXPECT_TRUE(TextShown(225, t + 40, "Lower texture:  -", Grey));
  EXPECT_TRUE(TextShown(225, t + 50, "Tex. X offset:  0", Black));
  EXPECT_TRUE(TextShown(225, t + 60, "Tex. Y offset:  0", Black));
  EXPECT_TRUE(TextShown(225, t + 70, "Sector:         #0", Black));
  EXPECT_TRUE(TextShown(465, t + 35, "(No second SideDef)", Grey));
}

TEST_F(Panel, TwoSidedLineDefColoursItsTextureLines) {
  int t = Draw(KindLineDef, 1, 80);
  EXPECT_TRUE(TextShown(5, t + 20, Format("Flags:%3d    %s", 4, LineDefFlagsAbbrev(4)), Black));
  EXPECT_TRUE(TextShown(5, t + 30, Format("Type: %3d %s", 1, LineDefTypeLabel(1)), Black));
  EXPECT_TRUE(TextShown(5, t + 40, "Sector tag:  5 (#1)", Black));   // the first sector with the tag
  EXPECT_TRUE(TextShown(5, t + 70, "2nd SideDef: #2", Black));
  EXPECT_TRUE(TextShown(170, t + 70, "100", Black));
  // Front: the back ceiling is lower, so the upper texture shows and "-" is
  // missing; the back floor is higher, so the lower texture shows.
  EXPECT_TRUE(TextShown(225, t + 20, "Normal texture: -", Black));
  EXPECT_TRUE(TextShown(225, t + 30, "Upper texture:  -", Red));
  EXPECT_TRUE(TextShown(225, t + 40, "Lower texture:  STEP1", Black));
  EXPECT_TRUE(TextShown(225, t + 50, "Tex. X offset:  16", Black));
  EXPECT_TRUE(TextShown(225, t + 60, "Tex. Y offset:  -8", Black));
  // Back: seen from the lower sector neither texture is ever shown.
  EXPECT_TRUE(TextShown(445, t + 5, "Second SideDef (#2)", Yellow));
  EXPECT_TRUE(TextShown(445, t + 30, "Upper texture:  -", Grey));
  EXPECT_TRUE(TextShown(445, t + 40, "Lower texture:  -", Grey));
  EXPECT_TRUE(TextShown(445, t + 50, "Tex. X offset:  0", Black));
  EXPECT_TRUE(TextShown(445, t + 70, "Sector:         #1", Black));

  t = Draw(KindLineDef, 2, 80);
  EXPECT_TRUE(TextShown(5, t + 40, "Sector tag:  9 (none)", Black));
  t = Draw(KindLineDef, 3, 80);
  EXPECT_TRUE(TextShown(5, t + 60, "1st SideDef: #-1", Black));
  EXPECT_TRUE(TextShown(245, t + 35, "(No first SideDef)", Grey));
  EXPECT_TRUE(TextShown(445, t + 5, "Second SideDef (#3)", Yellow));
  EXPECT_TRUE(TextShown(445, t + 30, "Upper texture:  -", Grey));

  t = Draw(KindLineDef, -1, 80);
  EXPECT_TRUE(TextShown(25, t + 35, "(No LineDef selected)", Grey));
  EXPECT_TRUE(TextShown(245, t + 35, "(No first SideDef)", Grey));
  EXPECT_TRUE(TextShown(465, t + 35, "(No second SideDef)", Grey));
}

TEST_F(Panel, EqualHeightsHideTheTextures) {
  // Equal ceilings hide the upper texture, equal floors the lower one.
  SectorTable[1].ceilh = 128;
  SectorTable[1].floorh = 0;
  int t = Draw(KindLineDef, 1, 80);
  EXPECT_TRUE(TextShown(225, t + 30, "Upper texture:  -", Grey));
  EXPECT_TRUE(TextShown(225, t + 40, "Lower texture:  STEP1", Grey));
}

TEST_F(Panel, Vertex) {
  int t = Draw(KindVertex, 1, 30);
  EXPECT_TRUE(TextShown(5, t + 5, "Selected Vertex (#1)", Yellow));
  EXPECT_TRUE(TextShown(5, t + 20, "Coordinates: (30, 40)", Black));
  t = Draw(KindVertex, -1, 30);
  EXPECT_TRUE(TextShown(30, t + 12, "(No Vertex selected)", Grey));
}

TEST_F(Panel, Sector) {
  int t = Draw(KindSector, 1, 90);
  EXPECT_TRUE(TextShown(5, t + 5, "Selected Sector (#1)", Yellow));
  EXPECT_TRUE(TextShown(5, t + 20, "Floor height:    16", Black));
  EXPECT_TRUE(TextShown(5, t + 30, "Ceiling height:  96", Black));
  EXPECT_TRUE(TextShown(5, t + 40, "Floor texture:   FLAT5XYZ", Black));
  EXPECT_TRUE(TextShown(5, t + 50, "Ceiling texture: CEIL1", Black));
  EXPECT_TRUE(TextShown(5, t + 60, "Light level:     144", Black));
  EXPECT_TRUE(TextShown(5, t + 70, Format("Type: %3d        %s", 9, SectorTypeLabel(9)), Black));

  struct Case { int sector; std::string tagLine; };
  const Case cases[] = {
      {1, "LineDef tag:     5 (#1)"},       {0, "LineDef tag:     0 (none)"},   // linedef 0 has tag 0
      {3, "LineDef tag:     666 (lower@end)"}, {4, "LineDef tag:     99 (stairs?)"},
      {5, "LineDef tag:     999 (stairs?)"},  {6, "LineDef tag:     12 (none)"},
  };
  for (const Case& c : cases) {
    t = Draw(KindSector, c.sector, 90);
    EXPECT_TRUE(TextShown(5, t + 80, c.tagLine, Black)) << c.tagLine;
  }
  LineDefTable[3].tag = 666;
  t = Draw(KindSector, 3, 90);
  EXPECT_TRUE(TextShown(5, t + 80, "LineDef tag:     666 (#3)", Black));

  t = Draw(KindSector, -1, 90);
  EXPECT_TRUE(TextShown(48, t + 35, "(No Sector selected)", Grey));
}

TEST_F(Panel, OtherKindsAndNumbersPastTheTableDrawNothingOfAnObject) {
  for (ObjectKind kind : {KindSideDef, KindSeg, KindNode, KindReject}) {
    Draw(kind, 0, 0);
    EXPECT_EQ(PixelsNot(0, 0, ScreenMaxX, ScreenMaxY, 0), 0) << kind;
  }
  int t = Draw(KindVertex, VertexCount, 30);
  EXPECT_TRUE(TextShown(30, t + 12, "(No Vertex selected)", Grey));
}

// With room for only the arrays of one requirement at a time, every array
// required swaps the others out: the panel must read each record before
// it requires the next array, and show the same as with everything in
// memory.
TEST_F(Panel, ReadsEachArrayBeforeRequiringTheNext) {
  // Tables large enough that the budget decides which of them fit.
  const int n = 2000;
  std::vector<Sector> sectors(n, Sector{0, 128, "F", "C", 160, 0, 0});
  std::vector<SideDef> sidedefs(n, SideDef{0, 0, "-", "-", "-", 0});
  std::vector<Vertex> vertexes(n, Vertex{0, 0});
  std::vector<LineDef> linedefs(n, LineDef{0, 1, 0, 0, 0, 0, -1});
  sectors[7] = {16, 96, "FLAT5", "CEIL1", 144, 0, 77};
  sidedefs[5] = {3, 4, "UP", "-", "MID", 9};
  sidedefs[6] = {0, 0, "-", "LOW", "-", 7};
  vertexes[10] = {-300, 400};
  linedefs[1500] = {10, 11, 0, 0, 77, 5, 6};
  linedefs[1900].tag = 77;
  sectors[9].tag = 5;
  SetLevelTables({}, linedefs, sidedefs, vertexes, sectors);

  struct Case { ObjectKind kind; int number; int room; };
  const size_t s = 61440, c = 53248;   // the rounded sidedef and sector tables
  const Case cases[] = {{KindLineDef, 1500, static_cast<int>(s + c)},
                        {KindSector, 7, static_cast<int>(c)}};
  for (const Case& k : cases) {
    RequireObjects(KindThing, KindLineDef, KindSideDef, KindVertex, KindSector);
    WipeScreen();
    DrawObjectPanel(k.kind, k.number);
    std::vector<uint8_t> expected = Snapshot();

    RequireObjects(0);
    SwapOutAll();
    ASSERT_EQ(LineDefTable, nullptr);
    PlatformSetAllocBudget(PlatformBytesInUse() + k.room + 4096);
    WipeScreen();
    DrawObjectPanel(k.kind, k.number);
    PlatformSetAllocBudget(0);
    EXPECT_TRUE(Snapshot() == expected) << k.kind;
    if (k.kind == KindLineDef) {
      EXPECT_EQ(LineDefTable, nullptr) << "the linedefs were swapped out on the way";
    } else {
      EXPECT_EQ(SectorTable, nullptr) << "the sectors were swapped out on the way";
    }
  }
}

}  // namespace
