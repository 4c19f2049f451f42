// Splitting sectors with a new linedef, and merging them by deleting the
// linedefs between them.
#include "objects/sectors.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "geometry_fixture.h"
#include "objects/vertices.h"
#include "operations_fixture.h"
#include "services/settings.h"

namespace {

struct SectorsTest : ::testing::Test {
  HeadlessScreen screen;   // notices read Esc from the empty queue
  void SetUp() override { WipeScreen(); }
  void TearDown() override { ClearLevel(); }
};

// A square room of the given size, drawn clockwise so that the first sides
// face inwards: linedef 0 west (up), 1 north, 2 east (down), 3 south.
FixtureLevel Room(int size = 128) {
  FixtureLevel level;
  level.vertexes = {{0, 0}, {0, size}, {size, size}, {size, 0}};
  level.linedefs = {{0, 1, 0}, {1, 2, 1}, {2, 3, 2}, {3, 0, 3}};
  level.sidedefSectors = {0, 0, 0, 0};
  level.sectorTags = {0};
  return level;
}

// A closed loop of linedefs through the given corners, one-sided, facing
// sector s on their right.
void AddLoop(FixtureLevel* level, const std::vector<std::pair<int, int>>& corners, int s) {
  const int first = int(level->vertexes.size());
  for (auto c : corners) level->vertexes.push_back(c);
  for (int k = 0; k < int(corners.size()); k++) {
    level->sidedefSectors.push_back(s);
    level->linedefs.push_back({first + k, first + (k + 1) % int(corners.size()), int(level->sidedefSectors.size()) - 1});
  }
}

std::vector<int> SideSectors() {
  std::vector<int> out;
  for (int i = 0; i < SideDefCount; i++) out.push_back(SideDefTable[i].sector);
  return out;
}

TEST_F(SectorsTest, SplittingASquareRoomAlongItsDiagonal) {
  BuildLevel(Room());
  AddLineDefSplitSector(0, 2);
  ASSERT_EQ(SectorCount, 2);
  ASSERT_EQ(LineDefCount, 5);
  const LineDef& l = LineDefTable[4];
  EXPECT_EQ(std::vector<int>({l.start, l.end, l.flags, l.sidedef1, l.sidedef2}), std::vector<int>({0, 2, 4, 4, 5}));
  // The walk from 0 to 2 took the west and north walls: they face the new
  // sector, as does the new linedef's left side.
  EXPECT_EQ(SideSectors(), std::vector<int>({1, 1, 0, 0, 0, 1}));
  for (int sd : {4, 5}) {
    EXPECT_EQ(NameOf(SideDefTable[sd].normal), "-");
    EXPECT_EQ(NameOf(SideDefTable[sd].upper), "-");
    EXPECT_EQ(NameOf(SideDefTable[sd].lower), "-");
  }
  EXPECT_EQ(SectorTable[1].floorh, SectorTable[0].floorh);
  EXPECT_EQ(NameOf(SectorTable[1].floort), "FLAT");
  EXPECT_EQ(MapChanged, 1);
  EXPECT_EQ(BadReference(), "");
}

TEST_F(SectorsTest, PillarsFollowThePartTheyStandIn) {
  FixtureLevel level = Room(256);
  AddLoop(&level, {{32, 160}, {64, 160}, {64, 192}, {32, 192}}, 0);   // north-west of the cut
  AddLoop(&level, {{160, 32}, {192, 32}, {192, 64}, {160, 64}}, 0);   // south-east of it
  BuildLevel(level);
  AddLineDefSplitSector(0, 2);
  EXPECT_EQ(SideSectors(), std::vector<int>({1, 1, 0, 0, 1, 1, 1, 1, 0, 0, 0, 0, 0, 1}));
  EXPECT_EQ(BadReference(), "");
}

TEST_F(SectorsTest, RefusedSplitsSayWhyAndChangeNothing) {
  // The room of 128, an unused vertex inside it (4), two far outside (5, 6),
  // and a second room touching the first at one corner only (see below).
  struct Case { const char* what; int a, b; std::string line1, line2; } cases[] = {
      {"first vertex inside", 4, 2, "Cannot find a closed path from Vertex #4 to Vertex #2",
       "There is no SideDef starting from Vertex #4 on Sector #0"},
      {"second vertex inside", 0, 4, "Vertex #4 is not on the same Sector (#0) as Vertex #0", ""},
      {"outside every sector", 5, 6, "There is no Sector between Vertex #5 and Vertex #6", ""},
  };
  for (const Case& c : cases) {
    FixtureLevel level = Room();
    level.vertexes.push_back({32, 32});
    level.vertexes.push_back({512, 0});
    level.vertexes.push_back({512, 128});
    BuildLevel(level);
    WipeScreen();
    const std::string before = LevelBytes();
    AddLineDefSplitSector(c.a, c.b);
    EXPECT_TRUE(NoticeShown(c.line1, c.line2)) << c.what;
    EXPECT_EQ(LevelBytes(), before) << c.what;
    EXPECT_EQ(MapChanged, 0) << c.what;
  }
}

TEST_F(SectorsTest, AWalkRoundALoopBesideTheEndsStops) {
  // Two squares of one sector touching at vertex 2 (64,64). The walk from
  // vertex 1 reaches 2 and there takes the lower-numbered linedef, into the
  // north-east square, which leads back to 2 without passing 1 or 3.
  FixtureLevel level;
  level.vertexes = {{0, 0}, {0, 64}, {64, 64}, {64, 0}, {64, 128}, {128, 128}, {128, 64}};
  level.linedefs = {{2, 4, 0}, {4, 5, 1}, {5, 6, 2}, {6, 2, 3}, {0, 1, 4}, {1, 2, 5}, {2, 3, 6}, {3, 0, 7}};
  level.sidedefSectors = {0, 0, 0, 0, 0, 0, 0, 0};
  level.sectorTags = {0};
  BuildLevel(level);
  const std::string before = LevelBytes();
  AddLineDefSplitSector(1, 3);
  EXPECT_TRUE(NoticeShown("Cannot find a closed path from Vertex #1 to Vertex #3",
                          "Check if Sector #0 is closed (cannot go past Vertex #2)"));
  EXPECT_EQ(LevelBytes(), before);
}

TEST_F(SectorsTest, SplittingBetweenTheMidpointsOfTwoWalls) {
  BuildLevel(Room());
  HalveLineDefsSplitSector(0, 2);   // west and east walls
  // The east wall is halved first: vertex 4 is its midpoint, 5 the west's.
  ASSERT_EQ(VertexCount, 6);
  EXPECT_EQ(std::vector<int>({VertexTable[4].x, VertexTable[4].y, VertexTable[5].x, VertexTable[5].y}),
            std::vector<int>({128, 64, 0, 64}));
  ASSERT_EQ(LineDefCount, 7);
  const LineDef& l = LineDefTable[6];
  EXPECT_EQ(std::vector<int>({l.start, l.end}), std::vector<int>({5, 4}));
  // Whatever lies north of the cut faces the new sector.
  for (int i = 0; i < LineDefCount; i++) {
    const LineDef& d = LineDefTable[i];
    const int north = VertexTable[d.start].y + VertexTable[d.end].y > 128;
    if (i != 6) {
      EXPECT_EQ(SideDefTable[d.sidedef1].sector, north) << "linedef " << i;
    }
  }
  EXPECT_EQ(SideDefTable[l.sidedef1].sector, 0);
  EXPECT_EQ(SideDefTable[l.sidedef2].sector, 1);
  EXPECT_EQ(BadReference(), "");
}

TEST_F(SectorsTest, HalvingRefusedForLineDefsOfDifferentSectors) {
  BuildLevel(TwoRooms());
  const std::string before = LevelBytes();
  HalveLineDefsSplitSector(0, 5);   // the far walls of the two rooms
  EXPECT_TRUE(NoticeShown("LineDefs #0 and #5 are not adjacent to the same Sector"));
  EXPECT_EQ(LevelBytes(), before);
}

// Linedefs between three sectors; sector i has floor 8 i (the fixture's).
FixtureLevel ThreeSectors() {
  FixtureLevel level;
  level.vertexes = {{0, 0}, {0, 64}, {64, 64}, {64, 0}};
  level.linedefs = {{0, 1, 0, 1, 4}, {1, 2, 2, 3, 4}, {2, 3, 4, -1}};
  level.sidedefSectors = {0, 2, 1, 2, 0};
  level.sectorTags = {0, 0, 0};
  return level;
}

TEST_F(SectorsTest, FusingSectorsKeepsTheFirst) {
  struct Case { std::vector<int> list; std::vector<int> sides; int count, kept, keptFloor; } cases[] = {
      {{2, 0}, {1, 1, 0, 1, 1}, 2, 1, 16},   // the kept sector moves down past the removed one
      {{0, 2}, {0, 0, 1, 0, 0}, 2, 0, 0},
      {{1, 2, 0, 2}, {0, 0, 0, 0, 0}, 1, 0, 8},
      {{1, 1}, {0, 2, 1, 2, 0}, 3, 1, 8},    // named twice: nothing to merge
  };
  for (const Case& c : cases) {
    BuildLevel(ThreeSectors());
    SelectionList list = MakeList(c.list);
    FuseSectors(&list);
    EXPECT_EQ(SideSectors(), c.sides) << c.list[0];
    EXPECT_EQ(SectorCount, c.count);
    EXPECT_EQ(ListNumbers(list), std::vector<int>({c.kept}));
    EXPECT_EQ(SectorTable[c.kept].floorh, c.keptFloor);
    EXPECT_EQ(BadReference(), "");
    ClearSelectionList(&list);
  }
}

TEST_F(SectorsTest, DissolvingTheWallBetweenTwoRooms) {
  BuildLevel(TwoRooms());
  SelectionList list = MakeList({2});
  DissolveLineDefs(&list);
  EXPECT_EQ(list, nullptr);
  EXPECT_EQ(SectorCount, 1);
  EXPECT_EQ(LineDefCount, 6);
  EXPECT_EQ(SideSectors(), std::vector<int>({0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(MapChanged, 1);
  EXPECT_EQ(BadReference(), "");
}

TEST_F(SectorsTest, DissolvingTwoLineDefsBetweenTheSamePair) {
  BuildLevel(TwoRooms());
  SelectionList halves = MakeList({2});
  HalveLineDefs(halves);   // the shared wall in two: linedefs 2 and 7
  ClearSelectionList(&halves);
  SelectionList list = MakeList({2, 7});
  DissolveLineDefs(&list);
  EXPECT_EQ(SectorCount, 1);
  EXPECT_EQ(LineDefCount, 6);
  EXPECT_EQ(SideDefCount, 6);
  EXPECT_EQ(BadReference(), "");
}

TEST_F(SectorsTest, DissolvingALineDefWithOneSectorOnBothSidesOnlyDeletesIt) {
  FixtureLevel level = Room();
  level.vertexes.push_back({64, 64});
  level.sidedefSectors.push_back(0);
  level.sidedefSectors.push_back(0);
  level.linedefs.push_back({0, 4, 4, 5, 4});   // into the room, sector 0 on both sides
  BuildLevel(level);
  SelectionList list = MakeList({4});
  DissolveLineDefs(&list);
  EXPECT_EQ(SectorCount, 1);
  EXPECT_EQ(LineDefCount, 4);
  EXPECT_EQ(SideDefCount, 4);
}

TEST_F(SectorsTest, RefusedDissolvesChangeNothing) {
  struct Case { std::vector<int> list; std::string line1, line2; } cases[] = {
      {{2, 0}, "ERROR: LineDef #0 has only one side", ""},
      {{2, 7}, "ERROR: LineDef #7 has two sides, but one", "side is not bound to any Sector"},
  };
  for (const Case& c : cases) {
    FixtureLevel level = TwoRooms();
    level.vertexes.push_back({32, 32});
    level.sidedefSectors.push_back(-1);
    level.sidedefSectors.push_back(1);
    level.linedefs.push_back({0, 6, 8, 9, 4});   // linedef 7: one side without a sector
    BuildLevel(level);
    WipeScreen();
    const std::string before = LevelBytes();
    SelectionList list = MakeList(c.list);
    DissolveLineDefs(&list);
    EXPECT_TRUE(NoticeShown(c.line1, c.line2)) << c.line1;
    EXPECT_EQ(LevelBytes(), before);
    EXPECT_EQ(ListNumbers(list), c.list);
    ClearSelectionList(&list);
  }
}

}  // namespace
