// Drawn sectors: the shapes a user draws in the void, inside a sector,
// against another room and across a sector, checked by where the sectors
// are afterwards and by every sector's outline being closed.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "level/level.h"
#include "objects/drawing.h"
#include "objects/picking.h"
#include "services/settings.h"
#include "support/level_arrays.h"

namespace {

int SectorAt(int x, int y) { return PickObject(KindSector, x, y, x, y); }

// Every sector's sides make closed outlines: at each vertex as many of its
// walls (walked with the sector on the right) arrive as leave.
::testing::AssertionResult OutlinesClosed() {
  std::map<std::pair<int, int>, int> balance;   // (sector, vertex) -> out - in
  for (int l = 0; l < LineDefCount; l++) {
    const LineDef& ld = LineDefTable[l];
    if (ld.sidedef1 < 0) return ::testing::AssertionFailure() << "linedef " << l << " has no first side";
    for (bool right : {true, false}) {
      const int side = right ? ld.sidedef1 : ld.sidedef2;
      if (side < 0) continue;
      const int s = SideDefTable[side].sector;
      balance[{s, right ? ld.start : ld.end}]++;
      balance[{s, right ? ld.end : ld.start}]--;
    }
  }
  for (auto [key, b] : balance)
    if (b != 0) return ::testing::AssertionFailure() << "sector " << key.first << " open at vertex " << key.second;
  return ::testing::AssertionSuccess();
}

bool TwoSided(int l) {
  const LineDef& ld = LineDefTable[l];
  return ld.sidedef1 >= 0 && ld.sidedef2 >= 0 && (ld.flags & 4) && !(ld.flags & 1);
}

// A room of 128 x 128 at the origin, drawn clockwise: sector 0.
void OneRoom(int size = 128) {
  const int16_t s = static_cast<int16_t>(size);
  SetArrayLevel({{0, 0}, {0, s}, {s, s}, {s, 0}}, {{0, 1}, {1, 2}, {2, 3}, {3, 0}}, 1);
  for (int l = 0; l < 4; l++) LineDefTable[l].flags = 1;
  SectorTable[0].floorh = 24;
  SectorTable[0].light = 200;
}

std::vector<DrawPoint> Square(int x0, int y0, int x1, int y1) { return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}; }

TEST(Drawing, AShapeInTheVoidIsANewRoomWithTheDefaults) {
  ClearArrayLevel();
  OneRoom();
  // Drawn anticlockwise: the walls are still turned to face the inside.
  const DrawingResult r = FinishDrawing(Square(512, 0, 640, 128), true);
  ASSERT_TRUE(r.done) << r.problem;
  EXPECT_EQ(r.newSector, 1);
  EXPECT_EQ(r.newLineDefs, 4);
  EXPECT_EQ(SectorAt(576, 64), 1);
  EXPECT_EQ(SectorAt(64, 64), 0);
  EXPECT_EQ(SectorTable[1].floorh, floorheight);
  EXPECT_EQ(SectorTable[1].ceilh, ceilheight);
  for (int l = 4; l < 8; l++) {
    EXPECT_EQ(LineDefTable[l].sidedef2, -1);
    EXPECT_EQ(LineDefTable[l].flags & 1, 1);
  }
  EXPECT_TRUE(OutlinesClosed());
  EXPECT_EQ(LevelChanged, 1);
  EXPECT_EQ(MapChanged, 1);
}

TEST(Drawing, AShapeInsideASectorTakesItsPropertiesAndTwoSidedWalls) {
  ClearArrayLevel();
  OneRoom(512);
  const DrawingResult r = FinishDrawing(Square(128, 128, 256, 256), true);
  ASSERT_TRUE(r.done) << r.problem;
  EXPECT_EQ(SectorAt(192, 192), 1);
  EXPECT_EQ(SectorAt(64, 64), 0);
  EXPECT_EQ(SectorAt(400, 192), 0);
  EXPECT_EQ(SectorTable[1].floorh, 24);
  EXPECT_EQ(SectorTable[1].light, 200);
  for (int l = 4; l < 8; l++) EXPECT_TRUE(TwoSided(l)) << l;
  EXPECT_TRUE(OutlinesClosed());
}

TEST(Drawing, ARoomAgainstAnotherSharesTheWallAsADoorway) {
  ClearArrayLevel();
  OneRoom();
  // Two points on the room's east wall (x = 128) split it; the piece
  // between them becomes the opening between the rooms.
  const DrawingResult r = FinishDrawing({{128, 32}, {256, 32}, {256, 96}, {128, 96}}, true);
  ASSERT_TRUE(r.done) << r.problem;
  EXPECT_EQ(r.newLineDefs, 3);   // the fourth side is the old wall's middle piece
  EXPECT_EQ(SectorAt(192, 64), 1);
  EXPECT_EQ(SectorAt(64, 64), 0);
  int openings = 0;
  for (int l = 0; l < LineDefCount; l++) openings += TwoSided(l);
  EXPECT_EQ(openings, 1);
  EXPECT_EQ(VertexCount, 4 + 4);
  EXPECT_TRUE(OutlinesClosed());
}

TEST(Drawing, ALineAcrossASectorSplitsIt) {
  ClearArrayLevel();
  OneRoom(256);
  // From the south wall to the north wall, with a bend in the middle.
  const std::vector<DrawPoint> line = {{128, 0}, {96, 128}, {128, 256}};
  EXPECT_TRUE(DrawingEndsAcrossSector(line));
  EXPECT_FALSE(DrawingEndsAcrossSector({{128, 0}, {96, 128}}));   // not on a wall yet
  const DrawingResult r = FinishDrawing(line, false);
  ASSERT_TRUE(r.done) << r.problem;
  ASSERT_EQ(r.newSector, 1);
  const int west = SectorAt(32, 128), east = SectorAt(200, 128);
  EXPECT_NE(west, east);
  EXPECT_TRUE((west == 0 && east == 1) || (west == 1 && east == 0));
  EXPECT_EQ(SectorTable[1].floorh, 24);
  EXPECT_TRUE(OutlinesClosed());
}

TEST(Drawing, CrossedLinesAreSplitWhereTheyCross) {
  ClearArrayLevel();
  OneRoom(256);
  // Sector 0 halved by a line at x = 128 (two-sided, both sides sector 0
  // first, then the east half its own sector through a split).
  ASSERT_TRUE(FinishDrawing({{128, 0}, {128, 256}}, false).done);
  const int before = VertexCount;
  // A square across that line: the line is crossed twice without a point.
  const DrawingResult r = FinishDrawing(Square(64, 64, 192, 192), true);
  ASSERT_TRUE(r.done) << r.problem;
  EXPECT_EQ(VertexCount, before + 4 + 2);
  EXPECT_TRUE(OutlinesClosed());
}

TEST(Drawing, WhatCannotBeDrawnChangesNothing) {
  ClearArrayLevel();
  OneRoom();
  LevelChanged = MapChanged = 0;
  struct Case {
    std::vector<DrawPoint> points;
    bool closed;
    std::string problem;
  };
  const Case cases[] = {
      {{{0, 0}, {64, 64}}, true, "A shape needs three points or more"},
      {{{300, 300}, {400, 300}}, false, "A line must run across a sector, from wall to wall"},
      {{{64, 0}, {64, 64}}, false, "A line must start and end on a wall"},
      {{{200, 0}, {300, 100}, {300, 0}, {200, 100}}, true, "The drawing crosses itself"},   // a bow tie
      {{{64, 0}, {64, 100}, {32, 50}, {100, 50}, {128, 64}}, false, "The drawing crosses itself"},
  };
  for (const Case& c : cases) {
    const DrawingResult r = FinishDrawing(c.points, c.closed);
    EXPECT_FALSE(r.done);
    EXPECT_EQ(r.problem, c.problem);
  }
  EXPECT_EQ(LineDefCount, 4);
  EXPECT_EQ(VertexCount, 4);
  EXPECT_EQ(LevelChanged, 0);
}

}  // namespace
