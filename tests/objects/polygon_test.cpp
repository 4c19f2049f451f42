#include "objects/polygon.h"

#include <gtest/gtest.h>

#include "level/level.h"

TEST(Polygon, VerticesOnTheCircleRoundedToTheGrid) {
  ForgetLevel();
  int first = VertexCount;
  PlacePolygonVertices(1000, -200, 4, 100);
  ASSERT_EQ(VertexCount, first + 4);
  // 6.2832 is a little more than a full turn, so the points fall just short
  // of the axes and truncate inwards: (1100, -200), (1000, -101), (901, -200),
  // (1000, -299); then every coordinate is rounded down to the grid of 8.
  const int expected[4][2] = {{1096, -200}, {1000, -104}, {896, -200}, {1000, -304}};
  for (int i = 0; i < 4; i++) {
    EXPECT_EQ(VertexTable[first + i].x, expected[i][0]) << i;
    EXPECT_EQ(VertexTable[first + i].y, expected[i][1]) << i;
  }
  ForgetLevel();
}

