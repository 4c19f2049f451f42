// Tags, reversing, joining, fusing, halving and the clean-up after a move.
#include <gtest/gtest.h>

#include <set>

#include "geometry_fixture.h"
#include "objects/edit.h"
#include "objects/vertices.h"
#include "platform/headless.h"
#include "services/settings.h"

namespace {

struct VerticesTest : ::testing::Test {
  HeadlessScreen screen;   // for the notices and questions
  void SetUp() override { expert = 1; }   // questions answered yes
  void TearDown() override {
    expert = 0;
    ClearLevel();
  }
};

std::pair<int, int> At(int vertex) { return {VertexTable[vertex].x, VertexTable[vertex].y}; }

// Each linedef as the two points it joins.
std::vector<std::string> Segments() {
  std::vector<std::string> out;
  for (int i = 0; i < LineDefCount; i++) {
    auto [sx, sy] = At(LineDefTable[i].start);
    auto [ex, ey] = At(LineDefTable[i].end);
    out.push_back(std::to_string(sx) + "," + std::to_string(sy) + ">" + std::to_string(ex) + "," + std::to_string(ey));
  }
  return out;
}

TEST_F(VerticesTest, LowestFreeTag) {
  struct Case { std::vector<int> lineTags, sectorTags; int expected; } cases[] = {
      {{1, 2}, {3}, 4},
      {{}, {}, 1},
      {{0, 0}, {0}, 1},
      {{2, 5}, {1}, 3},
      {{-3, 1}, {2, 2}, 3},
  };
  for (const Case& c : cases) {
    FixtureLevel level;
    level.vertexes = {{0, 0}, {8, 8}};
    for (int t : c.lineTags) level.linedefs.push_back({0, 1, -1, -1, 1, 0, t});
    level.sectorTags = c.sectorTags;
    BuildLevel(level);
    EXPECT_EQ(LowestFreeTag(), c.expected);
  }
}

TEST_F(VerticesTest, ReversingLineDefs) {
  BuildLevel(TwoRooms());
  SelectionList list = MakeList({2, 4});
  ReverseLineDefs(list, true);
  EXPECT_EQ(std::vector<int>({LineDefTable[2].start, LineDefTable[2].end, LineDefTable[2].sidedef1, LineDefTable[2].sidedef2}),
            std::vector<int>({1, 2, 3, 2}));
  EXPECT_EQ(LineDefTable[4].sidedef2, 5);
  ReverseLineDefs(list, true);
  EXPECT_EQ(std::vector<int>({LineDefTable[2].start, LineDefTable[2].end, LineDefTable[2].sidedef1, LineDefTable[2].sidedef2}),
            std::vector<int>({2, 1, 2, 3}));
  ReverseLineDefs(list, false);   // sides change places, the direction stays
  EXPECT_EQ(std::vector<int>({LineDefTable[2].start, LineDefTable[2].end, LineDefTable[2].sidedef1, LineDefTable[2].sidedef2}),
            std::vector<int>({2, 1, 3, 2}));
  EXPECT_EQ(MapChanged, 1);
  ClearSelectionList(&list);
}

// Vertexes 0..11 along y = 0, 16 apart; linedef k runs from k to k + 1.
FixtureLevel Chain(int n = 12) {
  FixtureLevel level;
  for (int i = 0; i < n; i++) level.vertexes.push_back({16 * i, 0});
  for (int k = 0; k + 1 < n; k++) level.linedefs.push_back({k, k + 1});
  return level;
}

TEST_F(VerticesTest, JoiningAtTwoVertexesOfAChainInEitherOrder) {
  for (auto order : {std::vector<int>{4, 9}, std::vector<int>{9, 4}}) {
    BuildLevel(Chain());
    SelectionList list = MakeList(order);
    JoinLineDefsAtVertices(list);
    EXPECT_EQ(VertexCount, 10);
    EXPECT_EQ(Segments(), std::vector<std::string>({"0,0>16,0", "16,0>32,0", "32,0>48,0", "48,0>80,0", "80,0>96,0",
                                                    "96,0>112,0", "112,0>128,0", "128,0>160,0", "160,0>176,0"}));
    EXPECT_EQ(BadReference(), "");
    EXPECT_EQ(MapChanged, 1);
    ClearSelectionList(&list);
  }
}

TEST_F(VerticesTest, JoiningWhereThreeLineDefsMeetChangesNothing) {
  FixtureLevel level = Chain(4);
  level.vertexes.push_back({16, 50});
  level.linedefs.push_back({4, 1});   // a second linedef ending at vertex 1
  BuildLevel(level);
  std::vector<std::string> before = Segments();
  SelectionList list = MakeList({1, 0});   // vertex 0 only starts one
  HeadlessPushKey(keys::Space);
  HeadlessPushKey(keys::Space);
  HeadlessPushKey(keys::Space);
  JoinLineDefsAtVertices(list);
  EXPECT_EQ(HeadlessPendingKeys(), 1);   // one notice for each vertex
  EXPECT_EQ(Segments(), before);
  EXPECT_EQ(VertexCount, 5);
  EXPECT_EQ(MapChanged, 0);
  ClearSelectionList(&list);
}

TEST_F(VerticesTest, FusingVertexes3And7) {
  FixtureLevel level;
  level.vertexes = {{0, 0}, {100, 0}, {200, 0}, {48, 48}, {0, 100}, {100, 100}, {200, 100}, {56, 56}};
  level.linedefs = {
      {0, 3}, {3, 1},   // at the kept vertex
      {7, 2}, {4, 7},   // at the fused vertex: moved to 3
      {3, 7},           // between the two: removed
      {5, 6},
  };
  BuildLevel(level);
  SelectionList list = MakeList({3, 7});
  FuseVertices(&list);
  EXPECT_EQ(list, nullptr);
  EXPECT_EQ(VertexCount, 7);
  EXPECT_EQ(Segments(), std::vector<std::string>({"0,0>48,48", "48,48>100,0", "48,48>200,0", "0,100>48,48", "100,100>200,100"}));
  EXPECT_EQ(BadReference(), "");
  EXPECT_EQ(MapChanged, 1);
}

TEST_F(VerticesTest, FusingOneVertexOnlyReports) {
  BuildLevel(TwoRooms());
  SelectionList list = MakeList({3});
  HeadlessPushKey(keys::Space);
  FuseVertices(&list);
  EXPECT_EQ(HeadlessPendingKeys(), 0);
  EXPECT_EQ(VertexCount, 6);
  EXPECT_EQ(MapChanged, 0);
  ClearSelectionList(&list);
}

TEST_F(VerticesTest, HalvingALineDef) {
  FixtureLevel level;
  level.vertexes = {{0, 0}, {100, 0}, {-9, -9}, {-1, -30}};
  level.linedefs = {{0, 1, 0, 1, 5, 2, 7}, {2, 3}};
  level.sidedefSectors = {0, 0};
  level.sectorTags = {0};
  BuildLevel(level);
  SelectionList list = MakeList({0, 1});
  HalveLineDefs(list);
  EXPECT_EQ(ListNumbers(list), std::vector<int>({0, 1}));
  EXPECT_EQ(Segments(), std::vector<std::string>({"0,0>48,0", "-9,-9>-8,-24", "48,0>100,0", "-8,-24>-1,-30"}));
  EXPECT_EQ(LineDefTable[2].sidedef1, 2);
  EXPECT_EQ(LineDefTable[2].sidedef2, 3);
  EXPECT_EQ(SideDefTable[2].xoff, 0);
  EXPECT_EQ(SideDefTable[3].xoff, 1);
  EXPECT_EQ(std::vector<int>({LineDefTable[2].flags, LineDefTable[2].type, LineDefTable[2].tag}), std::vector<int>({5, 2, 7}));
  EXPECT_EQ(LineDefTable[3].sidedef1, -1);
  EXPECT_EQ(BadReference(), "");
  ClearSelectionList(&list);
}

// A vertex dragged onto another merges with it, keeping the other.
TEST_F(VerticesTest, MergeAfterMoveFusesCoincidentVertexes) {
  FixtureLevel level;
  level.vertexes = {{0, 0}, {64, 0}, {64, 64}, {200, 200}, {64, 64}};
  level.linedefs = {{0, 1}, {1, 2}, {3, 4}};
  BuildLevel(level);
  SelectionList list = MakeList({4});   // vertex 4 has just been moved onto 2
  EXPECT_TRUE(MergeAfterMove(&list));
  EXPECT_EQ(VertexCount, 4);
  EXPECT_EQ(Segments(), std::vector<std::string>({"0,0>64,0", "64,0>64,64", "200,200>64,64"}));
  EXPECT_EQ(LineDefTable[2].end, 2);
  EXPECT_EQ(ListNumbers(list), std::vector<int>({2}));
  EXPECT_EQ(BadReference(), "");
  ClearSelectionList(&list);
}

TEST_F(VerticesTest, MergeAfterMoveFindsNothingWhenNothingCoincides) {
  BuildLevel(TwoRooms());
  SelectionList list = MakeList({2});
  std::vector<std::string> before = Segments();
  EXPECT_FALSE(MergeAfterMove(&list));
  EXPECT_EQ(Segments(), before);
  ClearSelectionList(&list);
}

// Vertex 2 has been dragged onto the middle of linedef 0; linedefs 1 and 3
// already join it to vertex 0, so after the split three linedefs run
// between 0 and 2 and two between 2 and 1.
TEST_F(VerticesTest, MergeAfterMoveSplitsAndMergesSuperimposedLineDefs) {
  FixtureLevel level;
  level.vertexes = {{0, 0}, {64, 0}, {32, 1}};
  level.linedefs = {
      {0, 1, 0},         // the linedef the vertex landed on
      {0, 2, 1},         // same direction as the first half
      {2, 1, 2},         // same direction as the second half
      {2, 0, 3},         // the opposite direction
  };
  level.sidedefSectors = {0, 0, 0, 0};
  level.sectorTags = {0};
  BuildLevel(level);
  SelectionList list = MakeList({2});
  EXPECT_TRUE(MergeAfterMove(&list));
  EXPECT_EQ(LineDefCount, 2);
  EXPECT_EQ(Segments(), std::vector<std::string>({"0,0>32,1", "32,1>64,0"}));
  // The first half keeps its own side and takes the reversed linedef's first
  // side as its second: two-sided now, and only that flag is left.
  EXPECT_EQ(SideDefTable[LineDefTable[0].sidedef1].xoff, 0);
  EXPECT_EQ(SideDefTable[LineDefTable[0].sidedef2].xoff, 3);
  EXPECT_EQ(LineDefTable[0].flags, 4);
  // The second half is the old linedef 2, which already had a first side:
  // the split copy, superimposed on it, goes with its side.
  EXPECT_EQ(SideDefTable[LineDefTable[1].sidedef1].xoff, 2);
  EXPECT_EQ(LineDefTable[1].sidedef2, -1);
  EXPECT_EQ(LineDefTable[1].flags, 1);
  EXPECT_EQ(SideDefCount, 3);
  EXPECT_EQ(BadReference(), "");
  ClearSelectionList(&list);
}

// Two vertexes of a dragged linedef land on two others: one question for
// both, then one for the two linedefs now on top of each other; none for an
// expert.
FixtureLevel TwoLandings() {
  FixtureLevel level;
  level.vertexes = {{0, 0}, {64, 0}, {0, 64}, {64, 64}};
  level.linedefs = {{0, 1}, {2, 3}, {0, 2}};
  return level;
}

TEST_F(VerticesTest, MergeAfterMoveAsksOnceForAllCoincidences) {
  struct Case { bool expertOn; std::vector<int> keys; int pendingAfter, vertexes, linedefs; } cases[] = {
      {false, {keys::Y, keys::Y, keys::Y}, 1, 2, 1},
      {false, {keys::N, keys::Y}, 1, 4, 3},   // declined: nothing merged
      {true, {keys::Y}, 1, 2, 1},
  };
  for (const Case& c : cases) {
    BuildLevel(TwoLandings());
    expert = c.expertOn;
    // Linedef 1 is dragged down onto linedef 0.
    VertexTable[2] = {0, 0};
    VertexTable[3] = {64, 0};
    HeadlessClearInput();
    for (int key : c.keys) HeadlessPushKey(key);
    SelectionList list = MakeList({2, 3});
    EXPECT_TRUE(MergeAfterMove(&list));
    EXPECT_EQ(HeadlessPendingKeys(), c.pendingAfter) << c.expertOn;
    EXPECT_EQ(VertexCount, c.vertexes);
    EXPECT_EQ(LineDefCount, c.linedefs);
    EXPECT_EQ(BadReference(), "");
    ClearSelectionList(&list);
  }
}

TEST_F(VerticesTest, MergeAfterMoveStopsAtARefusedSplit) {
  FixtureLevel level = TwoLandings();
  BuildLevel(level);
  expert = 0;
  VertexTable[2] = {32, 2};   // onto the middle of linedef 0
  HeadlessPushKey(keys::N);
  SelectionList list = MakeList({2});
  EXPECT_TRUE(MergeAfterMove(&list));
  EXPECT_EQ(HeadlessPendingKeys(), 0);
  EXPECT_EQ(LineDefCount, 3);
  HeadlessPushKey(keys::Y);
  EXPECT_TRUE(MergeAfterMove(&list));
  EXPECT_EQ(LineDefCount, 4);
  EXPECT_EQ(Segments()[0], "0,0>32,2");
  EXPECT_EQ(Segments()[3], "32,2>64,0");
  ClearSelectionList(&list);
}

}  // namespace
