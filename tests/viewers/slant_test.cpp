#include "viewers/slant.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "level/level.h"
#include "objects/things.h"
#include "support/level_arrays.h"
#include "support/screen.h"
#include "support/testenv.h"
#include "wad/memory.h"
#include "wad/swap.h"
#include "wad/wadfile.h"

namespace {

constexpr int Black = 0, Blue = 1, Green = 2, LightGrey = 7, DarkGrey = 8, LightBlue = 9,
              White = 15;

// ---- Levels built straight in the arrays ----

struct Room {
  int floorh, ceilh;
};
struct Line {
  int start, end, sidedef1, sidedef2 = -1;
};
struct MiniLevel {
  std::vector<Vertex> vertexes;
  std::vector<Line> lines;
  std::vector<int> sideSectors;   // the sector each sidedef faces
  std::vector<Room> sectors;
  std::vector<Thing> things;
};

void Build(const MiniLevel& m) {
  ForgetLevel();
  LevelRecords l;
  l.vertexes = m.vertexes;
  for (const Line& line : m.lines)
    l.linedefs.push_back({int16_t(line.start), int16_t(line.end), 1, 0, 0, int16_t(line.sidedef1), int16_t(line.sidedef2)});
  for (int sector : m.sideSectors) {
    l.sidedefs.push_back(SideDef{});
    l.sidedefs.back().sector = int16_t(sector);
  }
  for (const Room& room : m.sectors) {
    l.sectors.push_back(Sector{});
    l.sectors.back().floorh = int16_t(room.floorh);
    l.sectors.back().ceilh = int16_t(room.ceilh);
  }
  l.things = m.things;
  l.Load();
  SetBoundsFromVertexes();
}

// One wall from (x1, y1) to (x2, y2) facing a sector of the given heights.
MiniLevel OneWall(int x1, int y1, int x2, int y2, Room room) {
  return {{{int16_t(x1), int16_t(y1)}, {int16_t(x2), int16_t(y2)}}, {{0, 1, 0}}, {0}, {room}, {}};
}

// A two-sided line from (300, 100) to (400, 100) between two sectors.
MiniLevel Step(Room front, Room back) {
  return {{{300, 100}, {400, 100}}, {{0, 1, 0, 1}}, {0, 1}, {front, back}, {}};
}

// A square room (0,0)-(256,256), its walls running clockwise.
MiniLevel SquareRoom(Room room) {
  return {{{0, 0}, {0, 256}, {256, 256}, {256, 0}},
          {{0, 1, 0}, {1, 2, 1}, {2, 3, 2}, {3, 0, 3}},
          {0, 0, 0, 0},
          {room},
          {}};
}

// The pixels of a colour outside the help box in the top left corner.
int CountOutsideHelp(int colour) {
  int n = 0;
  for (int y = 0; y < FramebufferHeight(); y++)
    for (int x = 0; x < FramebufferWidth(); x++)
      if ((x > 250 || y > 160) && Pixel(x, y) == colour) n++;
  return n;
}
int CountInRow(int y, int x1, int x2, int colour) {
  int n = 0;
  for (int x = x1; x <= x2; x++) n += Pixel(x, y) == colour;
  return n;
}

SlantView Plain() {   // the start state of a level whose shifts are 0
  return {1.0f, 0, 0, 80, 0, 1, true, false, true, false};
}

class SlantTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    Enter(0);
    // The editor's view: map (0, 0)..(639, 479) on screen, 1 pixel per unit.
    ZoomFactor = 1.0f;
    ViewX = 319;
    ViewY = 240;
  }
  void TearDown() override {
    ForgetLevel();
    ScreenTest::TearDown();
  }
};

// ---- State and keys ----

TEST_F(SlantTest, ProjectionOfLinesAndThings) {
  UseColour(15);
  EXPECT_EQ(DrawSlantedLine(10, 20, 5, 10, 20, 5), -1);
  EXPECT_EQ(Pixel(15, 455), 15);   // (x + z, 480 - y - z)
  WipeScreen();
  EXPECT_EQ(DrawSlantedThing(-10, 100, 10, 1, 1.0f), -1);   // sx = 0: off the view
  EXPECT_EQ(DrawSlantedThing(600, 100, 40, 1, 1.0f), -1);   // sx = 640
  EXPECT_EQ(PixelsNot(0, 0, ScreenMaxX, ScreenMaxY, 0), 0);
  DrawSlantedThing(100, 100, 0, 1, 0.5f);
  int r = static_cast<int>(ThingMapRadius(1) * 0.5f);
  EXPECT_NE(Pixel(100 + r, 380), 0);
  EXPECT_NE(Pixel(100, 380 - r), 0);
}

TEST_F(SlantTest, StartingShiftsPutTheLevelsLeftAndFarEdgesOnScreen) {
  struct Case {
    std::vector<Vertex> vertexes;
    int shiftX, shiftD;
  } cases[] = {
      {{{-1000, 2000}, {900, -500}, {0, 0}}, 1000, -1520},
      {{{10, 0}, {300, 400}}, 0, 0},
      {{{0, 480}, {-1, 0}}, 1, 0},   // exactly 480 deep still fits
      {{{5, 481}}, 0, -1},
      {{}, 0, 0},
  };
  for (const Case& c : cases) {
    Build({c.vertexes, {}, {}, {}, {}});
    SlantView v = StartSlantView();
    EXPECT_EQ(v.shiftX, c.shiftX) << c.vertexes.size();
    EXPECT_EQ(v.shiftD, c.shiftD) << c.vertexes.size();
    EXPECT_EQ(v.scale, 1.0f);
    EXPECT_EQ(v.step, 80);
    EXPECT_EQ(v.grid, 0);
    EXPECT_EQ(v.angle, 1);
    EXPECT_TRUE(v.floors && v.bars);
    EXPECT_FALSE(v.ceilings || v.things);
  }
}

TEST(SlantKeys, ArrowsMoveByTheStepAndSpaceSwitchesIt) {
  SlantView v = Plain();
  struct Case {
    int key, shiftX, shiftD;
  } cases[] = {
      {keys::Up, 0, -80},   {keys::Down, 0, 0},      {keys::Left, 80, 0}, {keys::Right, 0, 0},
      {' ', 0, 0},          {keys::Right, -20, 0},  {keys::Down, -20, 20}, {keys::Space, -20, 20},
      {keys::Up, -20, -60},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(HandleSlantKey(&v, c.key));
    EXPECT_EQ(v.shiftX, c.shiftX) << std::hex << c.key;
    EXPECT_EQ(v.shiftD, c.shiftD) << std::hex << c.key;
  }
}

TEST(SlantKeys, LettersToggleWhateverTheirCase) {
  SlantView v = Plain();
  for (int key : {'f', 'C', 'b', 'T', 'A'}) EXPECT_TRUE(HandleSlantKey(&v, key));
  EXPECT_FALSE(v.floors);
  EXPECT_TRUE(v.ceilings);
  EXPECT_FALSE(v.bars);
  EXPECT_TRUE(v.things);
  EXPECT_EQ(v.angle, 2);
  for (int key : {'F', 'c', 'B', 't', 'a'}) EXPECT_TRUE(HandleSlantKey(&v, key));
  EXPECT_TRUE(v.floors && v.bars);
  EXPECT_FALSE(v.ceilings || v.things);
  EXPECT_EQ(v.angle, 1);
  // Other keys change nothing and keep the preview going; Q in either case ends it.
  for (int key : {int('x'), keys::Esc, keys::Enter, keys::PgUp, 0}) EXPECT_TRUE(HandleSlantKey(&v, key));
  EXPECT_EQ(v, Plain());
  EXPECT_FALSE(HandleSlantKey(&v, 0x1071));   // q
  EXPECT_FALSE(HandleSlantKey(&v, 0x1051));   // Q
}

TEST(SlantKeys, ScaleStepsThroughHalvesAndUnitFractions) {
  SlantView v = Plain();
  struct Case {
    int key;
    float scale;
  } steps[] = {{'-', 0.5f}, {'_', 1.0f / 3}, {'+', 0.5f}, {'=', 1.0f}, {'+', 2.0f},
               {'+', 4.0f}, {'+', 4.0f}, {'-', 2.0f}, {'-', 1.0f}};
  for (const Case& c : steps) {
    HandleSlantKey(&v, c.key);
    EXPECT_FLOAT_EQ(v.scale, c.scale) << char(c.key);
  }
  // Down to 1/21 (1/20 is still just above 0.05), and no further.
  for (int i = 0; i < 30; i++) HandleSlantKey(&v, '-');
  EXPECT_NEAR(v.scale, 1.0 / 21, 1e-6);
}

TEST(SlantKeys, GridCyclesFromCoarseToFineAndOff) {
  SlantView v = Plain();
  std::vector<int> seen;
  for (int i = 0; i < 7; i++) {
    HandleSlantKey(&v, 'g');
    seen.push_back(v.grid);
  }
  EXPECT_EQ(seen, (std::vector<int>{256, 128, 64, 32, 16, 8, 0}));
}

// ---- What a frame draws ----

TEST_F(SlantTest, WallDrawsItsFloorLineAndBarsUpToTheCeiling) {
  // (300,100)-(400,100), floor 0, ceiling 100: the floor on row 380 from
  // column 400 to 500, the bars up to row 280.
  Build(OneWall(300, 100, 400, 100, {0, 100}));
  SlantView v = Plain();
  DrawSlantFrame(v);
  EXPECT_EQ(Pixel(450, 380), White);
  EXPECT_EQ(Pixel(400, 330), LightBlue);
  EXPECT_EQ(Pixel(500, 281), LightBlue);
  EXPECT_EQ(Pixel(500, 280), LightBlue);
  EXPECT_EQ(Pixel(500, 279), Black);
  EXPECT_EQ(CountInRow(280, 401, 499, LightGrey), 0);   // ceilings are off

  v.ceilings = true;
  DrawSlantFrame(v);
  int grey = CountInRow(280, 401, 499, LightGrey);
  EXPECT_GT(grey, 30);
  EXPECT_LT(grey, 99);   // dashed
  EXPECT_EQ(Pixel(450, 380), White);

  v.bars = false;
  DrawSlantFrame(v);
  EXPECT_EQ(CountOutsideHelp(LightBlue), 0);
  EXPECT_EQ(Pixel(450, 380), White);

  v.floors = false;
  v.ceilings = false;
  DrawSlantFrame(v);
  EXPECT_EQ(CountOutsideHelp(Black), 640 * 480 - 251 * 161);
}

TEST_F(SlantTest, TwoSidedLineDrawsOnlyTheHeightsThatDiffer) {
  SlantView all = Plain();
  all.ceilings = true;

  Build(Step({0, 100}, {0, 100}));
  DrawSlantFrame(all);
  EXPECT_EQ(CountOutsideHelp(Black), 640 * 480 - 251 * 161);

  // Floors 0 and 32, ceilings 100 and 64. Screen rows: 480 - height - 100.
  Build(Step({0, 100}, {32, 64}));
  DrawSlantFrame(all);
  EXPECT_EQ(Pixel(450, 380), White);           // front floor
  EXPECT_EQ(Pixel(450, 348), Green);           // back floor
  EXPECT_EQ(Pixel(400, 365), Blue);            // floor step bar
  EXPECT_EQ(Pixel(500, 365), Blue);
  EXPECT_GT(CountInRow(280, 401, 499, LightGrey), 30);   // front ceiling
  EXPECT_GT(CountInRow(316, 401, 499, DarkGrey), 30);    // back ceiling
  EXPECT_EQ(Pixel(400, 300), Blue);            // ceiling step bar, solid
  EXPECT_EQ(Pixel(500, 290), Blue);
  EXPECT_EQ(CountOutsideHelp(LightBlue), 0);   // no wall bars

  // Equal floors: the floor lines and their bars go, the ceilings stay.
  Build(Step({0, 100}, {0, 64}));
  DrawSlantFrame(all);
  EXPECT_EQ(CountOutsideHelp(White) + CountOutsideHelp(Green), 0);
  EXPECT_EQ(Pixel(400, 300), Blue);
  EXPECT_EQ(Pixel(400, 370), Black);
}

TEST_F(SlantTest, ScaleAngleAndShiftsPlaceTheLine) {
  // A wall from (100, 200) to (150, 200), floor 0. Its start lands on
  // column X + D and row 480 - D.
  struct Case {
    float scale;
    int angle, shiftX, shiftD;
    int column, row;   // the start of the floor line
    int towards;       // the line runs that way along the row
  } cases[] = {
      {1.0f, 1, 0, 0, 300, 280, +1},
      {0.5f, 1, 0, 0, 150, 380, +1},
      {1.0f, 2, 300, 300, 300, 380, -1},    // seen as (-100, -200)
      {2.0f, 2, 400, 600, 400, 280, -1},
      {1.0f, 1, -50, 40, 290, 240, +1},
  };
  Build(OneWall(100, 200, 150, 200, {0, 0}));
  for (const Case& c : cases) {
    SlantView v = Plain();
    v.scale = c.scale, v.angle = int16_t(c.angle), v.shiftX = int16_t(c.shiftX), v.shiftD = int16_t(c.shiftD);
    v.bars = false;
    DrawSlantFrame(v);
    EXPECT_EQ(Pixel(c.column, c.row), White) << c.scale << " " << c.angle;
    EXPECT_EQ(Pixel(c.column + 10 * c.towards, c.row), White) << c.scale << " " << c.angle;
    EXPECT_EQ(Pixel(c.column - 2 * c.towards, c.row), Black) << c.scale << " " << c.angle;
    EXPECT_EQ(CountOutsideHelp(White), int(50 * c.scale) + 1) << c.scale << " " << c.angle;
  }
}

TEST_F(SlantTest, LinesWhollyOutsideTheCullingLimitsAreNotDrawn) {
  // Each of these would still show on screen after the projection.
  struct Case {
    int x1, y1, x2, y2, floorh;
  } cases[] = {
      {0, 500, 100, 500, -100},        // both deeper than the screen is high
      {-400, 400, -350, 400, 0},       // both far left
      {-400, 400, 0, 400, 0},          // one end inside: drawn
  };
  for (const Case& c : cases) {
    Build(OneWall(c.x1, c.y1, c.x2, c.y2, {c.floorh, c.floorh + 50}));
    DrawSlantFrame(Plain());
    bool drawn = CountOutsideHelp(White) + CountOutsideHelp(LightBlue) > 0;
    EXPECT_EQ(drawn, c.x2 == 0) << c.x1 << " " << c.y1;
  }
  // Culling looks at the unprojected x: wholly right of the screen is culled.
  Build(OneWall(640, -300, 700, -300, {400, 450}));
  DrawSlantFrame(Plain());
  EXPECT_EQ(CountOutsideHelp(Black), 640 * 480 - 251 * 161);
}

TEST_F(SlantTest, GridCoversTheEditorsViewInMapUnits) {
  // The view shows map x 0..639 and y 0..479, so with spacing 256 the lines
  // run x = 0..768 and y = -256..256, at height 0.
  Build({});
  SlantView v = Plain();
  v.grid = 256;
  v.scale = 2.0f;   // the grid ignores the preview's scale, shifts and angle
  v.shiftX = 100;
  v.angle = 2;
  DrawSlantFrame(v);
  EXPECT_EQ(Pixel(400, 224), DarkGrey);   // y = 256 runs along row 224
  EXPECT_EQ(Pixel(255, 224), Black);      // ...from column 256
  EXPECT_EQ(Pixel(692, 300), Black);      // beyond the screen
  EXPECT_EQ(Pixel(512 + 180, 300), Black);
  EXPECT_EQ(Pixel(256 + 180, 300), DarkGrey);   // x = 256 at depth 180
  EXPECT_EQ(Pixel(180, 300), DarkGrey);         // x = 0 at depth 180
  EXPECT_EQ(Pixel(400, 479), Black);      // y = 0 is row 480, just off screen
  v.grid = 0;
  DrawSlantFrame(v);
  EXPECT_EQ(CountOutsideHelp(DarkGrey), 0);
}

TEST_F(SlantTest, ThingsStandOnTheFloorOfTheirSector) {
  MiniLevel m = SquareRoom({16, 128});
  const int16_t type = 1;
  m.things = {{100, 100, 0, type, 7},    // inside: floor 16
              {300, 50, 0, type, 7},     // in no sector: height 0
              {605, 5, 0, type, 7}};     // right of the thing area: skipped
  Build(m);
  SlantView v = Plain();
  v.floors = false;
  v.things = true;
  DrawSlantFrame(v);
  const int colour = ThingMapColour(type), r = ThingMapRadius(type);
  ASSERT_NE(colour, Black);
  ASSERT_GT(r, 4);
  // (100, 100) at height 16: column 200, row 364; its circle and cross.
  EXPECT_EQ(Pixel(200, 364), colour);
  EXPECT_EQ(Pixel(200 + r, 364), colour);
  EXPECT_EQ(Pixel(200, 364 - r), colour);
  EXPECT_EQ(Pixel(200, 380 + r), Black);   // where it would reach at height 0
  // (300, 50) at height 0: column 350, row 430.
  EXPECT_EQ(Pixel(350, 430), colour);
  EXPECT_EQ(CountInRow(475, 600, 639, colour), 0);

  v.things = false;
  DrawSlantFrame(v);
  EXPECT_EQ(CountOutsideHelp(colour), 0);
}

TEST_F(SlantTest, BrokenReferencesAreSkippedAndNothingIsReadOutOfRange) {
  MiniLevel m;
  m.vertexes = {{300, 100}, {400, 100}, {300, 200}, {400, 200}};
  m.sectors = {{0, 100}};
  m.sideSectors = {0, -1, 7};
  m.lines = {{0, 1, -1},       // no first sidedef
             {0, 1, 1},        // first sidedef without a sector
             {0, 1, 2},        // first sidedef with a sector out of range
             {0, 9, 0},        // vertex out of range
             {0, 1, 9},        // sidedef out of range
             {2, 3, 0, 1}};    // back side without a sector: drawn as a wall
  m.things = {{350, 150, 0, 1, 7}};
  Build(m);
  SlantView v = Plain();
  v.ceilings = v.things = true;
  DrawSlantFrame(v);
  EXPECT_EQ(CountInRow(380, 260, 639, White), 0);
  EXPECT_GT(CountInRow(280, 501, 599, White), 90);   // the last line, at depth 200
  EXPECT_EQ(Pixel(500, 230), LightBlue);
}

// ---- The whole preview ----

TEST_F(SlantTest, PreviewShowsItsStateInTheHelpBoxAndReturnsOnQ) {
  Build(OneWall(300, 100, 400, 100, {0, 100}));
  PushKeys({'-', 'f', 'c', 'b', 't', 'g', 'a', 'q'});
  SlantPreview();
  EXPECT_EQ(HeadlessPendingKeys(), 0);
  struct Row {
    int y;
    const char* text;
  } rows[] = {{5, "Map Scale: 0.500000"}, {15, "Floors:   OFF"}, {25, "Ceilings: ON"},
              {35, "Vertex bars: OFF"},   {45, "Things: ON"},     {55, "Grid Scale: 256"},
              {65, "Camera angle: 2"},    {72, "------------------------------"},
              {80, "Q    - Quit to vertex mode"}, {140, "All other keys are the same"}};
  for (const Row& r : rows) EXPECT_TRUE(TextShown(5, r.y, r.text, Black)) << r.text;
  EXPECT_EQ(Pixel(0, 0), White);        // the raised box's light edge
  EXPECT_EQ(Pixel(250, 160), DarkGrey);
  EXPECT_EQ(LevelChanged, 0);

  PushKeys({'q'});
  SlantPreview();   // a new run starts afresh
  Row fresh[] = {{5, "Map Scale: 1.000000"}, {15, "Floors:   ON"}, {25, "Ceilings: OFF"},
                 {55, "Grid Scale: 0"}, {65, "Camera angle: 1"}};
  for (const Row& r : fresh) EXPECT_TRUE(TextShown(5, r.y, r.text, Black)) << r.text;
}

TEST_F(SlantTest, RealLevelWithEverythingOnLeavesTheLevelAsItWas) {
  ScratchDir dir;
  testing::internal::CaptureStdout();
  MountMainWad(FreedoomWad);
  LoadLevel(1, 1);
  testing::internal::GetCapturedStdout();
  ASSERT_GT(LineDefCount, 100);
  auto bytes = [] {
    RequireObjects(KindThing, KindLineDef, KindSideDef, KindVertex, KindSector);
    std::string s;
    s.append(reinterpret_cast<const char*>(ThingTable), ThingCount * sizeof(Thing));
    s.append(reinterpret_cast<const char*>(LineDefTable), LineDefCount * sizeof(LineDef));
    s.append(reinterpret_cast<const char*>(SideDefTable), SideDefCount * sizeof(SideDef));
    s.append(reinterpret_cast<const char*>(VertexTable), VertexCount * sizeof(Vertex));
    s.append(reinterpret_cast<const char*>(SectorTable), SectorCount * sizeof(Sector));
    return s;
  };
  std::string before = bytes();
  // The arrays start on disk: the preview asks for what it reads.
  SwapOutAll();
  PushKeys({'c', 't', 'g', 'g', '+', '+', '+', keys::Left, keys::Up, 'a', ' ', keys::Down, '-', '-',
            '-', '-', '-', '-', '-', '-', 'a', keys::Right, 'q'});
  SlantPreview();
  EXPECT_EQ(HeadlessPendingKeys(), 0);
  // The start view with everything on shows the level's walls.
  SlantView v = StartSlantView();
  v.ceilings = v.things = true;
  v.grid = 64;
  DrawSlantFrame(v);
  EXPECT_GT(CountOutsideHelp(White), 500);
  EXPECT_GT(CountOutsideHelp(LightBlue), 500);
  EXPECT_EQ(bytes(), before);
  EXPECT_EQ(LevelChanged, 0);
  EXPECT_EQ(MapChanged, LoadRenumberedVertexes);
  ForgetLevel();
  CloseAllWads();
}

}  // namespace
