// Picking under the pointer, box selection, the sector beside a linedef.
#include <gtest/gtest.h>

#include "geometry_fixture.h"
#include "objects/picking.h"

namespace {

struct PickingTest : ::testing::Test {
  void TearDown() override { ClearLevel(); }
};

TEST_F(PickingTest, VertexesAndThingsInsideTheBoxIncludingItsBorder) {
  FixtureLevel level = TwoRooms();
  level.things = {{40, 40, 0, 1, 7}, {40, 40, 90, 2, 7}, {10, 10, 0, 3, 7}};
  BuildLevel(level);
  struct Case { ObjectKind kind; int x0, y0, x1, y1, expected; } cases[] = {
      {KindVertex, 64, 0, 64, 0, 1},      // degenerate box exactly on the vertex
      {KindVertex, 63, 0, 63, 0, -1},     // one unit beside it
      {KindVertex, 70, 5, 58, -5, 1},     // corners in any order
      {KindVertex, 65, 1, 127, 63, -1},   // strictly between vertexes
      {KindVertex, 128, 64, 140, 80, 5},  // on the box's corner
      {KindThing, 40, 40, 40, 40, 0},     // two things at one place: the lower number
      {KindThing, 0, 0, 10, 10, 2},       // on the border
      {KindThing, 0, 0, 9, 10, -1},
      {KindSideDef, 0, 0, 200, 200, -1},  // not a kind that can be picked
  };
  for (const Case& c : cases)
    EXPECT_EQ(PickObject(c.kind, c.x0, c.y0, c.x1, c.y1), c.expected)
        << c.kind << " (" << c.x0 << "," << c.y0 << ")-(" << c.x1 << "," << c.y1 << ")";
}

TEST_F(PickingTest, LineDefCrossesBox) {
  struct Case { int sx, sy, ex, ey; bool expected; const char* what; } cases[] = {
      {2, 2, 8, 8, true, "inside"},
      {-10, 5, 20, 5, true, "through the box, both ends outside"},
      {5, -10, 5, 20, true, "vertically through the box"},
      {-10, 10, 10, -10, true, "through the corner point only"},
      {-10, 5, 5, -10, false, "passing the corner outside"},
      {-10, 0, 20, 0, true, "along the bottom border, across the box"},
      {-20, 0, -10, 0, false, "on the bottom border's line, left of the box"},
      {11, -10, 11, 20, false, "one unit right of the box"},
  };
  for (const Case& c : cases) {
    FixtureLevel level;
    level.vertexes = {{c.sx, c.sy}, {c.ex, c.ey}};
    level.linedefs = {{0, 1}};
    BuildLevel(level);
    EXPECT_EQ(LineDefCrossesBox(0, 0, 0, 10, 10), c.expected) << c.what;
  }
}

TEST_F(PickingTest, LineDefCrossesBoxAcrossTheWholeCoordinateRange) {
  // The products of such a linedef exceed 32 bits.
  FixtureLevel level;
  level.vertexes = {{-32768, -32768}, {32767, 32767}, {-32768, 32767}};
  level.linedefs = {{0, 1}, {2, 1}};
  BuildLevel(level);
  EXPECT_TRUE(LineDefCrossesBox(0, 30000, 30000, 30010, 30010));
  EXPECT_FALSE(LineDefCrossesBox(0, 30000, 29000, 30010, 29010));
  EXPECT_TRUE(LineDefCrossesBox(1, 30000, 32760, 30010, 32767));
  EXPECT_EQ(PickObject(KindLineDef, 30000, 30000, 30010, 30010), 0);
}

TEST_F(PickingTest, LineDefPickIsTheLowestNumberTouchingTheBox) {
  BuildLevel(TwoRooms());
  EXPECT_EQ(PickObject(KindLineDef, 62, 30, 66, 34), 2);
  EXPECT_EQ(PickObject(KindLineDef, 60, 60, 68, 68), 1);   // at vertex 2: linedefs 1, 2, 4
  EXPECT_EQ(PickObject(KindLineDef, 20, 20, 40, 40), -1);
}

TEST_F(PickingTest, SectorUnderThePoint) {
  FixtureLevel level = TwoRooms();
  // Split the shared wall at (64, 32), so that a ray at that height passes
  // through a vertex: only the upper half counts as crossing.
  level.vertexes.push_back({64, 32});
  level.linedefs[2].end = 6;
  level.linedefs.push_back({6, 1, 8, 9, 4});
  level.sidedefSectors.push_back(0);
  level.sidedefSectors.push_back(1);
  BuildLevel(level);
  struct Case { int x0, y0, x1, y1, expected; } cases[] = {
      {30, 30, 34, 34, 0},
      {96, 32, 96, 32, 1},
      {32, 32, 32, 32, 0},      // the ray runs through vertex 6
      {10, 0, 10, 0, 0},        // on the south wall's height
      {32, 64, 32, 64, -1},     // on the north walls' height: nothing straddles
      {200, 32, 200, 32, -1},   // outside every sector
      {-20, 32, -20, 32, -1},   // the west wall has no sidedef facing west
      {-1, 31, 2, 34, -1},      // centre (0, 32) on the west wall: its west face
      {63, 31, 66, 34, 0},      // centre (64, 32) on the shared wall: the west room
  };
  for (const Case& c : cases)
    EXPECT_EQ(PickObject(KindSector, c.x0, c.y0, c.x1, c.y1), c.expected)
        << "(" << c.x0 << "," << c.y0 << ")-(" << c.x1 << "," << c.y1 << ")";
}

TEST_F(PickingTest, SectorOnEitherSideOfALineDef) {
  BuildLevel(TwoRooms());
  struct Case { int linedef, side, expected; } cases[] = {
      {2, 1, 0}, {2, 0, 1},     // the shared wall: horizontal rays
      {1, 1, 0}, {1, 0, -1},    // north wall of room 0: vertical rays, nothing above
      {3, 1, 0}, {3, 0, -1},    // south wall, nothing below
      {0, 1, 0}, {5, 1, 1}, {5, 0, -1},
      {9, 1, -1},               // no such linedef
  };
  for (const Case& c : cases)
    EXPECT_EQ(SectorOnSide(c.linedef, c.side), c.expected) << c.linedef << " side " << c.side;
}

TEST_F(PickingTest, SectorOnSidePrefersTheNearerMidpointOnEqualHits) {
  // Linedefs a and b cross at (32, 50), straight above the midpoint of
  // linedef 0; b's own midpoint lies lower (35 against 50), so b wins
  // whichever of the two comes first.
  const FixtureLine a{1, 2, 1}, b{3, 4, 2};
  for (bool aFirst : {true, false}) {
    FixtureLevel level;
    level.vertexes = {{0, 0}, {0, 40}, {64, 60}, {24, 60}, {64, 10}, {64, 0}};
    level.linedefs = {{0, 5, 0}, aFirst ? a : b, aFirst ? b : a};
    level.sidedefSectors = {0, 1, 2};
    level.sectorTags = {0, 0, 0};
    BuildLevel(level);
    EXPECT_EQ(SectorOnSide(0, 0), 2) << aFirst;
  }
}

TEST_F(PickingTest, CollectObjectsInBox) {
  FixtureLevel level = TwoRooms();
  level.things = {{10, 10, 0, 1, 7}, {200, 10, 0, 1, 7}, {64, 64, 0, 1, 7}};
  BuildLevel(level);
  struct Case { ObjectKind kind; int x0, y0, x1, y1; std::vector<int> expected; } cases[] = {
      {KindVertex, 0, 0, 64, 64, {3, 2, 1, 0}},
      {KindVertex, 64, 64, 0, 0, {3, 2, 1, 0}},
      {KindThing, 0, 0, 64, 64, {2, 0}},
      {KindLineDef, 0, 0, 64, 64, {3, 2, 1, 0}},
      {KindLineDef, 0, 0, 128, 63, {6, 3}},
      {KindSector, 0, 0, 64, 64, {0}},
      {KindSector, 0, 0, 128, 64, {1, 0}},
      {KindSector, 1, 0, 128, 64, {1}},
      {KindSector, 0, 0, 127, 64, {0}},
      {KindSideDef, 0, 0, 128, 64, {}},
  };
  for (const Case& c : cases) {
    SelectionList list = CollectObjectsInBox(c.kind, c.x0, c.y0, c.x1, c.y1);
    EXPECT_EQ(ListNumbers(list), c.expected) << c.kind << " (" << c.x0 << "," << c.y0 << ")-(" << c.x1 << "," << c.y1 << ")";
    ClearSelectionList(&list);
  }
}

TEST_F(PickingTest, CollectSectorsDropsASectorWhoseInnerLineSticksOut) {
  FixtureLevel level = TwoRooms();
  // A two-sided linedef inside room 0 (both sides in sector 0) reaching
  // out of the room, and one without sidedefs sticking out of room 1.
  level.vertexes.push_back({32, 32});
  level.vertexes.push_back({32, 200});
  level.vertexes.push_back({96, 32});
  level.linedefs.push_back({6, 7, 8, 9});
  level.linedefs.push_back({8, 7});
  level.sidedefSectors.push_back(0);
  level.sidedefSectors.push_back(0);
  BuildLevel(level);
  SelectionList list = CollectObjectsInBox(KindSector, 0, 0, 128, 64);
  EXPECT_EQ(ListNumbers(list), std::vector<int>{1});
  ClearSelectionList(&list);
}

TEST_F(PickingTest, BrokenReferencesAreSkipped) {
  FixtureLevel level = TwoRooms();
  level.linedefs[2].start = 40;      // no such vertex
  level.linedefs[5].sidedef1 = 30;   // no such sidedef
  level.sidedefSectors[1] = 12;      // no such sector
  BuildLevel(level);
  EXPECT_EQ(PickObject(KindLineDef, 62, 30, 66, 34), -1);
  EXPECT_EQ(PickObject(KindSector, 96, 32, 96, 32), -1);
  EXPECT_EQ(SectorOnSide(3, 1), -1);
  EXPECT_EQ(SectorOnSide(2, 1), -1);
  SelectionList list = CollectObjectsInBox(KindSector, 0, 0, 128, 64);
  EXPECT_EQ(ListNumbers(list), std::vector<int>{});   // linedef 2 cannot lie inside
  ClearSelectionList(&list);
  // Marking follows no broken reference and changes nothing of the level.
  const std::string before = LevelBytes();
  for (ObjectKind kind : {KindThing, KindLineDef, KindVertex, KindSector}) {
    MarkObject(kind, 2, 14);
    MarkObject(kind, 99, 14);
  }
  EXPECT_EQ(LevelBytes(), before);
}

}  // namespace
