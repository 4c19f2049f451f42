#include "editor/mapdraw.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "editor/menubar.h"
#include "level/level.h"
#include "objects/things.h"
#include "platform/memory.h"
#include "support/level_arrays.h"
#include "support/screen.h"
#include "support/testenv.h"
#include "wad/swap.h"
#include "wad/wadfile.h"

namespace {

// The editor's 640 x 480 screen with the view at the map origin, one pixel
// per map unit: map (x, y) shows at (319 + x, 239 - y).
class MapDraw : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    Enter(0);
    ViewX = ViewY = 0;
    ZoomFactor = 1.0f;
    infobar = 0;
    LevelChanged = MapChanged = 0;
    std::memset(&entry, 0, sizeof entry);
    std::memcpy(entry.dir.name, "E1M1", 4);
    LevelEntry = &entry;
  }
  void TearDown() override {
    PlatformSetAllocBudget(0);
    ClearArrayLevel();
    LevelEntry = nullptr;
    LevelChanged = MapChanged = 0;
    ResetSettings();
    ScreenTest::TearDown();
  }
  static int SX(int x) { return MidScreenX + x; }
  static int SY(int y) { return MidScreenY - y; }
  MasterEntry entry;
};

// ---- Linedef colours ----

// One horizontal linedef per case, from x = -250 to 250 at its own height,
// with its sides as the case gives them, and the colour it must have in
// each edit mode.
struct LineCase {
  const char* what;
  int flags, type, tag;
  int front, back;   // sector of each sidedef; -2: no sidedef, -1: a sidedef without sector
  int thingMode, lineDefMode, sectorMode;
};
// Sectors: 0 plain, 1 type 5, 2 tag 3, 3 type 5 and tag 3.
const LineCase LineCases[] = {
    {"plain", 0, 0, 0, 0, -2, 7, 7, 7},
    {"impassable", 1, 0, 0, 0, -2, 15, 15, 15},
    {"tag only", 0, 0, 7, 0, -2, 7, 12, 7},
    {"type only", 0, 1, 0, 0, -2, 7, 10, 7},
    {"type and tag, impassable", 1, 1, 7, 0, -2, 15, 13, 15},
    {"no first sidedef", 0, 0, 0, -2, 0, 7, 7, 12},
    {"first side without sector", 0, 0, 0, -1, -2, 7, 7, 12},
    {"special sector behind", 0, 0, 0, 0, 1, 7, 7, 11},
    {"special sector in front", 0, 0, 0, 1, 0, 7, 7, 11},
    {"tagged front, special back", 0, 0, 0, 2, 1, 7, 7, 11},
    {"special front, tagged back", 0, 0, 0, 1, 2, 7, 7, 10},
    {"tag wins over type", 0, 0, 0, 3, -2, 7, 7, 10},
    {"back without sector", 0, 0, 0, 0, -1, 7, 7, 12},
    {"special front, back without sector", 0, 0, 0, 1, -1, 7, 7, 12},
    {"impassable between plain sectors", 1, 0, 0, 0, 0, 15, 15, 15},
};
constexpr int FirstLineY = 200, LineSpacing = 25, LineHalfLength = 250;

void SetLineCaseLevel() {
  std::vector<Vertex> vertexes;
  std::vector<LineDef> linedefs;
  std::vector<SideDef> sidedefs;
  auto side = [&](int sector) -> int16_t {
    if (sector == -2) return -1;
    sidedefs.push_back(SideDef{0, 0, "-", "-", "-", static_cast<int16_t>(sector)});
    return static_cast<int16_t>(sidedefs.size() - 1);
  };
  int y = FirstLineY;
  for (const LineCase& c : LineCases) {
    auto v = static_cast<int16_t>(vertexes.size());
    vertexes.push_back({-LineHalfLength, static_cast<int16_t>(y)});
    vertexes.push_back({LineHalfLength, static_cast<int16_t>(y)});
    int16_t s1 = side(c.front), s2 = side(c.back);
    linedefs.push_back({v, static_cast<int16_t>(v + 1), static_cast<int16_t>(c.flags),
                        static_cast<int16_t>(c.type), static_cast<int16_t>(c.tag), s1, s2});
    y -= LineSpacing;
  }
  std::vector<Sector> sectors = {{0, 128, "F", "C", 160, 0, 0},
                                 {0, 128, "F", "C", 160, 5, 0},
                                 {0, 128, "F", "C", 160, 0, 3},
                                 {0, 128, "F", "C", 160, 5, 3}};
  SetLevelTables({}, linedefs, sidedefs, vertexes, sectors);
}

TEST_F(MapDraw, LineDefColoursFollowTheEditMode) {
  SetLineCaseLevel();
  struct Mode { ObjectKind kind; int LineCase::*colour; };
  const Mode modes[] = {{KindThing, &LineCase::thingMode},
                        {KindLineDef, &LineCase::lineDefMode},
                        {KindSector, &LineCase::sectorMode}};
  for (int videoMode : {0, 2}) {   // 16 colours, and 256 through the palette table
    ResetGraphicsState();
    Enter(videoMode);
    for (const Mode& m : modes) {
      RenderMap(m.kind, 0, 0);
      int y = FirstLineY;
      for (const LineCase& c : LineCases) {
        EXPECT_EQ(Pixel(SX(100), SY(y)), PaletteIndexOf(c.*m.colour))
            << c.what << " in mode " << m.kind << ", video " << videoMode;
        y -= LineSpacing;
      }
    }
  }
}

// With memory for the sides or the ends of the linedefs but not both, the
// arrays are swapped in turn for every linedef, and the map is the same.
TEST_F(MapDraw, SectorModeDrawsWhenTheArraysTakeTurnsInMemory) {
  SetLineCaseLevel();
  RenderMap(KindSector, 0, 0);
  std::vector<uint8_t> expected = Snapshot();
  const size_t sides = LineDefCount * sizeof(LineDef) + SideDefCount * sizeof(SideDef) +
                       SectorCount * sizeof(Sector);
  ASSERT_GT(VertexCount * sizeof(Vertex), 64u);
  RequireObjects(0);
  SwapOutAll();
  PlatformSetAllocBudget(PlatformBytesInUse() + sides + 64);
  WipeScreen();
  RenderMap(KindSector, 0, 0);
  PlatformSetAllocBudget(0);
  EXPECT_EQ(SideDefTable, nullptr) << "the sides made room for the ends";
  EXPECT_TRUE(Snapshot() == expected);
  RequireObjects(KindThing, KindLineDef, KindSideDef, KindVertex, KindSector);
}

TEST_F(MapDraw, VertexModeDrawsArrowsAndCrosses) {
  SetLineCaseLevel();
  RenderMap(KindVertex, 0, 0);
  int y = FirstLineY;
  for (const LineCase& c : LineCases) {
    int row = SY(y), tip = SX(LineHalfLength), tail = SX(-LineHalfLength);
    EXPECT_EQ(Pixel(SX(100), row), 7) << c.what;
    // The head, 16 units back from the end vertex and 8 to either side.
    EXPECT_EQ(Pixel(tip - 16, row - 8), 7) << c.what;
    EXPECT_EQ(Pixel(tip - 16, row + 8), 7) << c.what;
    EXPECT_EQ(Pixel(tail + 16, row - 8), 0) << "no head at the start: " << c.what;
    // Both vertices carry an X 14 units wide.
    for (int x : {tail, tip}) {
      EXPECT_EQ(Pixel(x - 7, row - 7), 10) << c.what;
      EXPECT_EQ(Pixel(x + 7, row + 7), 10) << c.what;
      EXPECT_EQ(Pixel(x + 7, row - 7), 10) << c.what;
      EXPECT_EQ(Pixel(x - 8, row - 8), 0) << c.what;
    }
    y -= LineSpacing;
  }
}

// ---- Things ----

TEST_F(MapDraw, ThingsAreCirclesInThingModeAndPlusesElsewhere) {
  const int16_t known = 1, unknown = 9999;   // a player start, and a type no catalogue has
  SetLevelTables({{-100, -100, 0, known, 7}, {100, -100, 0, unknown, 7}}, {}, {}, {}, {});
  RenderMap(KindThing, 0, 0);
  for (const Thing& t : {Thing{-100, -100, 0, known, 7}, Thing{100, -100, 0, unknown, 7}}) {
    int r = ThingMapRadius(t.type), colour = ThingMapColour(t.type);
    int x = SX(t.x), y = SY(t.y);
    EXPECT_EQ(Pixel(x, y), colour) << t.type;
    EXPECT_EQ(Pixel(x + r, y), colour) << t.type;
    EXPECT_EQ(Pixel(x - r, y), colour) << t.type;
    EXPECT_EQ(Pixel(x, y - r), colour) << t.type;
    EXPECT_EQ(Pixel(x + r + 1, y), 0) << t.type;
    EXPECT_EQ(Pixel(x + r / 2, y + r / 2), 0) << "inside the circle: " << t.type;
    // The circle passes through the diagonal at r / sqrt 2.
    int d = static_cast<int>(r * 0.7071 + 0.5);
    EXPECT_GT(9 - PixelsNot(x + d - 1, y - d - 1, x + d + 1, y - d + 1, colour), 0) << t.type;
  }
  for (ObjectKind mode : {KindLineDef, KindVertex, KindSector}) {
    RenderMap(mode, 0, 0);
    for (int tx : {-100, 100}) {
      int x = SX(tx), y = SY(-100);
      EXPECT_EQ(Pixel(x + 7, y), 7) << mode;
      EXPECT_EQ(Pixel(x - 7, y), 7) << mode;
      EXPECT_EQ(Pixel(x, y + 7), 7) << mode;
      EXPECT_EQ(Pixel(x + 8, y), 0) << mode;
      EXPECT_EQ(Pixel(x + 5, y + 5), 0) << mode;
    }
  }
}

// ---- Grid ----

TEST_F(MapDraw, GridLiesOnMultiplesOfTheStepAndCoversTheMapArea) {
  SetLevelTables({}, {}, {}, {}, {});
  struct Case { int step; float zoom; int16_t viewX, viewY; };
  const Case cases[] = {{64, 1.0f, 10, -5}, {8, 1.0f, -3, 1000}, {256, 0.25f, 999, -999}, {32, 2.0f, 0, 0}};
  for (const Case& c : cases) {
    ZoomFactor = c.zoom;
    ViewX = c.viewX, ViewY = c.viewY;
    RenderMap(KindThing, c.step, 1);
    std::set<int> columns, rows;
    for (int x = -32768; x < 32768; x += c.step) {
      int sx = MapToScreenX(x), sy = MapToScreenY(x);
      if (sx >= 0 && sx <= ScreenMaxX) columns.insert(sx);
      if (sy >= 17 && sy <= ScreenMaxY) rows.insert(sy);
    }
    ASSERT_FALSE(columns.empty());
    ASSERT_FALSE(rows.empty());
    // A row and a column between grid lines show exactly the other lines.
    int freeRow = 17;
    while (rows.count(freeRow)) freeRow++;
    int freeColumn = 0;
    while (columns.count(freeColumn)) freeColumn++;
    for (int sx = 0; sx <= ScreenMaxX; sx++)
      ASSERT_EQ(Pixel(sx, freeRow), columns.count(sx) ? 1 : 0) << "column " << sx << " step " << c.step;
    for (int sy = 17; sy <= ScreenMaxY; sy++)
      ASSERT_EQ(Pixel(freeColumn, sy), rows.count(sy) ? 1 : 0) << "row " << sy << " step " << c.step;
    // Every line reaches both screen edges across it.
    int row = *rows.begin(), column = *columns.begin();
    EXPECT_EQ(Pixel(0, row), 1);
    EXPECT_EQ(Pixel(ScreenMaxX, row), 1);
    EXPECT_EQ(Pixel(column, 17), 1) << "step " << c.step;
    EXPECT_EQ(Pixel(column, ScreenMaxY), 1);
  }
}

TEST_F(MapDraw, NoGridUnlessShownWithAStep) {
  SetLevelTables({}, {}, {}, {}, {});
  for (auto [step, show] : {std::pair{64, 0}, {0, 1}, {64, 2}}) {
    RenderMap(KindThing, step, show);
    EXPECT_EQ(PixelsNot(0, 17, ScreenMaxX, ScreenMaxY, 0), 0) << step << " " << show;
  }
}

// ---- Menu bar and info bar ----

TEST_F(MapDraw, BarsAtTopAndBottom) {
  SetLevelTables({}, {}, {}, {}, {});
  RenderMap(KindThing, 0, 0);
  EXPECT_TRUE(TextShown(20, 4, "File  Edit  Search  Modes  Misc  Objects  Check", 15));
  EXPECT_EQ(PixelsNot(0, 17, ScreenMaxX, ScreenMaxY, 0), 0) << "info bar off";
  infobar = 1;
  RenderMap(KindThing, 0, 0);
  EXPECT_EQ(Pixel(0, ScreenMaxY - 11), 15);
  EXPECT_EQ(Pixel(ScreenMaxX, ScreenMaxY), 8);
  EXPECT_EQ(Pixel(2, ScreenMaxY - 1), 7);
  EXPECT_EQ(PixelsNot(0, 17, ScreenMaxX, ScreenMaxY - 12, 0), 0);
}

TEST_F(MapDraw, InfoBarShowsModeLevelAndChanges) {
  SetLevelTables({}, {}, {}, {}, {});
  infobar = 1;
  const int y = ScreenMaxY - 8;
  struct Case { ObjectKind mode; int16_t levelChanged, mapChanged; std::string text; };
  const Case cases[] = {
      {KindThing, 0, 0, "Editing Things on E1M1"},
      {KindVertex, 1, 0, "Editing Vertices on E1M1 *"},
      {KindSector, 1, 1, "Editing Sectors on E1M1 #"},
      {KindLineDef, 0, 1, "Editing LineDefs & SideDefs on E1M1 #"},
  };
  for (const Case& c : cases) {
    LevelChanged = c.levelChanged, MapChanged = c.mapChanged;
    PlatformSetAllocBudget(PlatformBytesInUse() + 100000);   // a short amount
    RenderMap(c.mode, 0, 0);
    PlatformSetAllocBudget(0);
    EXPECT_TRUE(TextShown(5, y, c.text, 0)) << c.text;
    // Nothing follows the text: no stray flag.
    int end = 5 + int(c.text.size()) * 8;
    EXPECT_EQ(PixelsNot(end, y, end + 7, y + 7, 7), 0) << c.text;
  }
}

TEST_F(MapDraw, InfoBarScaleAndGrid) {
  SetLevelTables({}, {}, {}, {}, {});
  infobar = 1;
  struct Case { float zoom; int step; std::string text; };
  const Case cases[] = {
      {1.0f / 3.0f, 64, "Scale: 1/3  Grid: 64"}, {2.0f, 8, "Scale: 2/1  Grid: 8"},
      {1.0f, 0, "Scale: 1/1  Grid: 0"},         {0.15f, 256, "Scale: 1/7  Grid: 256"},   // 6.67 rounds up
      {3.9f, 16, "Scale: 3/1  Grid: 16"},
  };
  for (const Case& c : cases) {
    ZoomFactor = c.zoom;
    RenderMap(KindThing, c.step, 0);
    EXPECT_TRUE(TextShown(ScreenMaxX - 176, ScreenMaxY - 8, c.text, 0)) << c.text;
  }
}

// The free memory is what the allocator's budget leaves; under 50000 bytes
// it turns red, under 20000 light red. Its place leaves room for the long
// name of the linedef mode.
TEST_F(MapDraw, InfoBarFreeMemoryAndItsColours) {
  SetLevelTables({}, {}, {}, {}, {});
  infobar = 1;
  struct Case { size_t free; int colour; };
  const Case cases[] = {{50000, 0}, {49999, 4}, {20000, 4}, {19999, 12}, {0, 12}};
  for (ObjectKind mode : {KindThing, KindLineDef}) {
    int x = mode == KindLineDef ? MidScreenX - 10 : MidScreenX - 50;
    for (const Case& c : cases) {
      PlatformSetAllocBudget(PlatformBytesInUse() + c.free);
      RenderMap(mode, 0, 0);
      PlatformSetAllocBudget(0);
      std::string text = "Free mem: " + std::to_string(c.free);
      EXPECT_TRUE(TextShown(x, ScreenMaxY - 8, text, c.colour)) << text << " mode " << mode;
    }
  }
  // Without a budget the system's memory shows, which is plenty.
  RenderMap(KindThing, 0, 0);
  EXPECT_TRUE(TextShown(MidScreenX - 50, ScreenMaxY - 8, "Free mem: ", 0));
  // Plenty shows as a true figure in a unit, never a wrapped or clamped
  // number, and the longest mode text and the scale stay readable beside it.
  MapChanged = 1;
  PlatformSetAllocBudget(PlatformBytesInUse() + (uint64_t(5) << 30));
  RenderMap(KindLineDef, 0, 0);
  PlatformSetAllocBudget(0);
  EXPECT_TRUE(TextShown(MidScreenX - 10, ScreenMaxY - 8, "Free mem: 5120 MB", 0));
  EXPECT_TRUE(TextShown(ScreenMaxX - 176, ScreenMaxY - 8, "Scale: 1/1  Grid: 0", 0));
  EXPECT_TRUE(TextShown(5, ScreenMaxY - 8, "Editing LineDefs & SideDefs on E1M1 #", 0));
}

TEST(FreeMemoryText, BytesWhileFewThenUnitsOfAtMostFiveDigits) {
  const std::pair<uint64_t, const char*> cases[] = {
      {0, "Free mem: 0"},
      {49999, "Free mem: 49999"},
      {999999, "Free mem: 999999"},
      {1000000, "Free mem: 976 KB"},
      {uint64_t(100000) * 1024 - 1, "Free mem: 99999 KB"},
      {uint64_t(100000) * 1024, "Free mem: 97 MB"},
      {uint64_t(4294967295), "Free mem: 4095 MB"},
      {uint64_t(24) << 30, "Free mem: 24576 MB"},
      {uint64_t(1) << 50, "Free mem: 1024 TB"},
      {UINT64_MAX, "Free mem: 16383 PB"},
  };
  for (const auto& [free, text] : cases) EXPECT_EQ(FreeMemoryText(free), text) << free;
}

// On every screen the editor has, in every edit mode, with the longest
// texts there are, no text of the info bar runs into another or off the
// screen; from 640 pixels up they are the usual texts at their usual places.
TEST_F(MapDraw, InfoBarTextsNeverOverlap) {
  MapChanged = 1;
  ZoomFactor = 1.0f / 21;
  const int16_t saved[] = {ScreenMaxX, ScreenMaxY, MidScreenX, MidScreenY};
  const int sizes[][2] = {{320, 200}, {640, 400}, {640, 480}, {800, 600}, {1024, 768}, {1280, 1024}};
  for (const auto& size : sizes) {
    ScreenMaxX = static_cast<int16_t>(size[0] - 1), ScreenMaxY = static_cast<int16_t>(size[1] - 1);
    MidScreenX = static_cast<int16_t>(ScreenMaxX / 2), MidScreenY = static_cast<int16_t>(ScreenMaxY / 2);
    for (ObjectKind mode : {KindThing, KindLineDef, KindVertex, KindSector}) {
      for (uint64_t free : {uint64_t(0), uint64_t(19999), uint64_t(999999), uint64_t(99999) << 20, UINT64_MAX}) {
        SCOPED_TRACE(std::to_string(size[0]) + " mode " + std::to_string(mode) + " free " + std::to_string(free));
        std::vector<InfoBarText> texts = InfoBarLayout(mode, 256, free);
        ASSERT_FALSE(texts.empty());
        for (size_t i = 0; i < texts.size(); i++) {
          const int end = texts[i].x + int(texts[i].text.size()) * 8;
          EXPECT_GE(texts[i].x, 0) << texts[i].text;
          EXPECT_LE(end, ScreenMaxX + 1) << texts[i].text;
          for (size_t j = i + 1; j < texts.size(); j++) {
            const int otherEnd = texts[j].x + int(texts[j].text.size()) * 8;
            EXPECT_TRUE(end < texts[j].x || otherEnd < texts[i].x) << texts[i].text << " / " << texts[j].text;
          }
        }
        if (size[0] >= 640) {
          ASSERT_EQ(texts.size(), 3u);
          EXPECT_EQ(texts[0].text.rfind("Editing ", 0), 0u);
          EXPECT_EQ(texts[1].x, ScreenMaxX - 176);
          EXPECT_EQ(texts[2].text, FreeMemoryText(free));
          EXPECT_EQ(texts[2].x, mode == KindLineDef ? MidScreenX - 10 : MidScreenX - 50);
        } else {
          // The narrow screen keeps the scale and the change marker.
          ASSERT_GE(texts.size(), 2u);
          EXPECT_EQ(texts[0].text.substr(texts[0].text.size() - 2), " #");
        }
      }
    }
  }
  ScreenMaxX = saved[0], ScreenMaxY = saved[1], MidScreenX = saved[2], MidScreenY = saved[3];
}

// ---- Real levels ----

// The colour rules written out once more as their tables read, and the map
// drawn from them with the plain primitives in the documented order: the
// editor's picture of a real level must be the same pixel for pixel.
int ExpectedColour(ObjectKind mode, const LineDef& ld) {
  int plain = (ld.flags & 1) ? 15 : 7;
  if (mode == KindThing) return plain;
  if (mode == KindVertex) return 7;
  if (mode == KindLineDef) {
    if (ld.type > 0) return ld.tag > 0 ? 13 : 10;
    return ld.tag > 0 ? 12 : plain;
  }
  auto sideColour = [](int sidedef) {
    int sector = SideDefTable[sidedef].sector;
    if (sector < 0) return 12;
    if (SectorTable[sector].tag > 0) return 10;
    return SectorTable[sector].type > 0 ? 11 : 0;
  };
  if (ld.sidedef1 < 0) return 12;
  int colour = sideColour(ld.sidedef1);
  if (colour == 12) return 12;
  if (colour == 0) colour = plain;
  if (ld.sidedef2 >= 0 && sideColour(ld.sidedef2) != 0) colour = sideColour(ld.sidedef2);
  return colour;
}

void DrawExpectedMap(ObjectKind mode) {
  WipeScreen();
  for (int n = 0; n < LineDefCount; n++) {
    const LineDef& ld = LineDefTable[n];
    UseColour(ExpectedColour(mode, ld));
    const Vertex &a = VertexTable[ld.start], &b = VertexTable[ld.end];
    if (mode == KindVertex) {
      MapVector(a.x, a.y, b.x, b.y);
    } else {
      MapLine(a.x, a.y, b.x, b.y);
    }
  }
  if (mode == KindVertex) {
    UseColour(10);
    for (int n = 0; n < VertexCount; n++) {
      const Vertex& v = VertexTable[n];
      MapLine(v.x - 7, v.y - 7, v.x + 7, v.y + 7);
      MapLine(v.x + 7, v.y - 7, v.x - 7, v.y + 7);
    }
  }
  for (int n = 0; n < ThingCount; n++) {
    const Thing& t = ThingTable[n];
    int r = mode == KindThing ? ThingMapRadius(t.type) : 7;
    UseColour(mode == KindThing ? ThingMapColour(t.type) : 7);
    MapLine(t.x - r, t.y, t.x + r, t.y);
    MapLine(t.x, t.y - r, t.x, t.y + r);
    if (mode == KindThing) MapCircle(t.x, t.y, r);
  }
  DrawMenuBar();
}

class MapDrawFreedoom : public MapDraw {
 protected:
  static void SetUpTestSuite() {
    MountMainWadQuietly(FreedoomWad);
  }
  static void TearDownTestSuite() { CloseAllWads(); }
  void TearDown() override {
    ForgetLevel();
    MapDraw::TearDown();
  }
};

TEST_F(MapDrawFreedoom, LevelsDrawnAsTheRulesSayInEveryMode) {
  struct Case { int episode, mission; float zoom; };
  // Whole levels zoomed out, and a close view where most lines leave the screen.
  const Case cases[] = {{1, 1, 0.125f}, {1, 5, 0.1f}, {2, 4, 0.5f}};
  for (const Case& c : cases) {
    LoadLevel(c.episode, c.mission);
    RequireObjects(KindThing, KindLineDef, KindSideDef, KindVertex, KindSector);
    ViewX = static_cast<int16_t>((BoundsMinX + BoundsMaxX) / 2);
    ViewY = static_cast<int16_t>((BoundsMinY + BoundsMaxY) / 2);
    ZoomFactor = c.zoom;
    for (ObjectKind mode : {KindThing, KindLineDef, KindVertex, KindSector}) {
      DrawExpectedMap(mode);
      std::vector<uint8_t> expected = Snapshot();
      RenderMap(mode, 0, 0);
      std::vector<uint8_t> got = Snapshot();
      size_t differ = 0;
      for (size_t i = 0; i < got.size(); i++) differ += got[i] != expected[i];
      EXPECT_EQ(differ, 0u) << "E" << c.episode << "M" << c.mission << " mode " << mode;
    }
    // A whole level in Sector mode shows the special colours somewhere.
    if (c.zoom < 0.2f) {
      RenderMap(KindSector, 0, 0);
      std::set<int> shown(FramebufferPixels() + 17 * 640, FramebufferPixels() + 480 * 640);
      EXPECT_TRUE(shown.count(10) && shown.count(11)) << "E" << c.episode << "M" << c.mission;
    }
    ForgetLevel();
  }
}

}  // namespace
