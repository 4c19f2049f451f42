/*
 * Checks the helpers for angles, lengths, turned points and segments against boxes with exact
 * integers worked out beforehand. Three of the four tests run a table of cases through one helper
 * and name the failing case. The expected values pin the rounding to a single unit, so rounding to
 * nearest instead would break some of them.
 */
#include "level/geometry.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(Geometry, DirectionAngleRoundsUpwards) {
  struct Case { int dx, dy; int16_t angle; };
  // Negative results sit one above the exact angle: 0,-1 is exactly -16384 but gives -16383, while
  // 1,1 gives its exact 8192.
  const Case cases[] = {
      {1, 0, 0},        {0, 1, 16384},   {-1, 0, -32768},  // 32768 read unsigned
      {0, -1, -16383},  {1, -1, -8191},  {1, 1, 8192},
      {-1, -1, -24575}, {3, 4, 9672},
  };
  for (const Case& c : cases)
    EXPECT_EQ(DirectionAngle(c.dx, c.dy), c.angle) << c.dx << "," << c.dy;
  EXPECT_EQ(static_cast<uint16_t>(DirectionAngle(0, -1)), 49153);
  EXPECT_EQ(static_cast<uint16_t>(DirectionAngle(1, -1)), 57345);
}

TEST(Geometry, VectorLengthRounds) {
  EXPECT_EQ(VectorLength(3, 4), 5);
  EXPECT_EQ(VectorLength(-3, -4), 5);
  EXPECT_EQ(VectorLength(1, 1), 1);     // 1.414
  EXPECT_EQ(VectorLength(1, 2), 2);     // 2.236
  EXPECT_EQ(VectorLength(0, 0), 0);
  EXPECT_EQ(VectorLength(20000, 20000), 28284);
}

TEST(Geometry, TurnAndScalePoint) {
  struct Case { int16_t x, y; double angle, factor; int16_t ex, ey; };
  const double quarter = std::acos(-1.0) / 2;
  // In the halving case -64 becomes -32, and adding 0.5 gives -31.5, which truncates to -31.
  const Case cases[] = {
      {10, 0, quarter, 1.0, 0, 10},
      {10, 0, 2 * quarter, 1.0, -9, 0},   // -9.99... + 0.5 truncates to -9
      {100, 50, 0.0, 2.0, 200, 100},
      {-64, 0, 0.0, 0.5, -31, 0},
      {0, 0, 1.0, 3.0, 0, 0},
  };
  for (const Case& c : cases) {
    int16_t x = c.x, y = c.y;
    TurnAndScalePoint(&x, &y, c.angle, c.factor);
    EXPECT_EQ(x, c.ex) << c.x << "," << c.y << " by " << c.angle;
    EXPECT_EQ(y, c.ey) << c.x << "," << c.y << " by " << c.angle;
  }
}

TEST(Geometry, SegmentCrossesBox) {
  struct Case { const char* what; int sx, sy, ex, ey; bool crosses; };
  // The box 0..10 x 0..10.
  const Case cases[] = {
      {"inside", 2, 2, 3, 3, true},
      {"an end on the border", 10, 5, 20, 5, true},
      {"through two sides", -5, 5, 15, 5, true},
      {"touching a corner only", -5, 25, 25, -5, true},
      {"just past a corner", -5, 26, 26, -5, false},
      {"beside", 11, -5, 11, 15, false},
      {"above", -5, 11, 15, 11, false},
  };
  // The border belongs to the box: the line x + y = 20 meets the corner 10,10 and crosses, x + y =
  // 21 misses it.
  for (const Case& c : cases) {
    EXPECT_EQ(SegmentCrossesBox(c.sx, c.sy, c.ex, c.ey, 0, 0, 10, 10), c.crosses) << c.what;
    EXPECT_EQ(SegmentCrossesBox(c.ex, c.ey, c.sx, c.sy, 0, 0, 10, 10), c.crosses) << c.what << ", reversed";
  }
}
