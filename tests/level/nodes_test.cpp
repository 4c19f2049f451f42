// The node builder on small levels built in the arrays, where every seg,
// cut and box can be worked out by hand, and against the literal reference
// on larger synthetic levels.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <random>

#include "level/level.h"
#include "level/nodes.h"
#include "objects/edit.h"
#include "platform/headless.h"
#include "platform/memory.h"
#include "services/settings.h"
#include "support/bsp_check.h"
#include "support/level_arrays.h"
#include "support/reference_nodes.h"
#include "support/testenv.h"
#include "wad/memory.h"
#include "wad/swap.h"

namespace {

struct NodesTest : ::testing::Test {
  void SetUp() override {
    UseHeadlessBackend();
    splitfactor = 8;
  }
  void TearDown() override {
    ReleaseNodeBuilderOutput();
    ClearArrayLevel();
    splitfactor = 8;
    NodeBuilderThreads = 2;
    NodeBuilderThreadsRefused = false;
    PlatformSetAllocBudget(0);
    PlatformFailNextAllocations(0);
  }
};

struct Line4 { int x1, y1, x2, y2; };

// Each line becomes two fresh vertexes and one seg in the pool.
SegList MakeSegs(const std::vector<Line4>& lines) {
  std::vector<Vertex> vertexes;
  std::vector<ArrayLine> linedefs;
  for (const Line4& l : lines) {
    vertexes.push_back({static_cast<int16_t>(l.x1), static_cast<int16_t>(l.y1)});
    vertexes.push_back({static_cast<int16_t>(l.x2), static_cast<int16_t>(l.y2)});
    linedefs.push_back({static_cast<int>(vertexes.size()) - 2, static_cast<int>(vertexes.size()) - 1});
  }
  SetArrayLevel(vertexes, linedefs);
  return CreateInitialSegs();
}

int16_t Field(const std::vector<uint8_t>& bytes, size_t record, size_t recordSize, size_t field) {
  size_t at = record * recordSize + 2 * field;
  return static_cast<int16_t>(bytes.at(at) | (bytes.at(at + 1) << 8));
}

TEST_F(NodesTest, ChoosesTheLowestScoreAndTheEarliestOfEqualScores) {
  // Five parallel walls: the second and the third from the left split the
  // others 3 : 2 and tie; a diagonal splitting 2 : 2 pays the factor once.
  const std::vector<Line4> walls = {{0, 0, 0, 10}, {10, 0, 10, 10}, {20, 0, 20, 10}, {30, 0, 30, 10}, {40, 0, 40, 10}};
  SegList list = MakeSegs(walls);
  EXPECT_EQ(ChoosePartition(list), list[2]);
  std::vector<Line4> reversed(walls.rbegin(), walls.rend());
  list = MakeSegs(reversed);
  EXPECT_EQ(ChoosePartition(list), list[1]);   // x 30: the earlier of the two in this order

  struct Case { int factor; bool diagonalFirst; int expected; };
  const Line4 diagonal = {200, 200, 210, 210}, horizontal = {-50, 0, -40, 0};
  const Line4 below = {300, -100, 301, -100}, above = {-100, 300, -101, 300};
  for (Case c : {Case{8, true, 1}, Case{8, false, 0}, Case{0, true, 0}, Case{0, false, 0}}) {
    SCOPED_TRACE(testing::Message() << "factor " << c.factor << " diagonal first " << c.diagonalFirst);
    splitfactor = static_cast<int16_t>(c.factor);
    list = MakeSegs(c.diagonalFirst ? std::vector<Line4>{diagonal, horizontal, below, above}
                                    : std::vector<Line4>{horizontal, diagonal, below, above});
    EXPECT_EQ(ChoosePartition(list), list[c.expected]);
  }
}

TEST_F(NodesTest, WithoutASplitFactorTheMostEvenSplitWinsDespiteCuts) {
  // Four short walls under a long one: x 80 cuts the long wall and splits
  // 3 : 4; x 100 touches its end and splits 1 : 5 without a cut.
  const std::vector<Line4> lines = {{0, 100, 100, 100}, {0, 0, 0, 10}, {20, 0, 20, 10},
                                    {80, 0, 80, 10}, {100, 0, 100, 10}, {50, 40, 50, 60}};
  splitfactor = 0;
  SegList list = MakeSegs(lines);
  EXPECT_EQ(ChoosePartition(list), list[3]);
  splitfactor = 8;
  list = MakeSegs(lines);
  EXPECT_EQ(ChoosePartition(list), list[4]);
}

TEST_F(NodesTest, SplitPointsNearAnEndPointOfTheCutSegAreRefused) {
  struct Case { Line4 other; bool cut; int x, y; };
  const Line4 partition = {0, 0, 100, 0};
  const Case cases[] = {
      {{50, -50, 50, 50}, true, 50, 0},
      {{30, -5, 30, 50}, false, 0, 0},       // 5 units from the cut seg's start
      {{30, -50, 30, 7}, false, 0, 0},       // 7 units from its end: still refused
      {{30, -50, 30, 8}, true, 30, 0},       // 8 units: cut
      {{31, -7, 38, 50}, false, 0, 0},       // within 7 in x and in y
      {{31, -8, 38, 50}, true, 31, 0},
      // The partition stands for its whole line: its own end points do not
      // refuse a cut, however near (the crossing says nothing about them).
      {{100, -50, 100, 50}, true, 100, 0},
      {{104, -50, 104, 50}, true, 104, 0},
      {{-7, -50, -7, 50}, true, -7, 0},
      {{500, -50, 500, 50}, true, 500, 0},
      {{10, 5, 90, 5}, false, 0, 0},         // parallel
      {{-30, -10, 50, 30}, true, -10, 0},    // diagonal, exact
      {{-31, -10, 50, 30}, true, -10, 0},    // -10.75 truncates towards zero
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.other.x1 << "," << c.other.y1 << " " << c.other.x2 << "," << c.other.y2);
    SegList list = MakeSegs({partition, c.other});
    int16_t x = 0, y = 0;
    ASSERT_EQ(SplitPointOf(SegPool[list[0]], SegPool[list[1]], &x, &y), c.cut);
    if (c.cut) {
      EXPECT_EQ(x, c.x);
      EXPECT_EQ(y, c.y);
    }
    ReleaseNodeBuilderOutput();
  }
}

// A split vertex lies where rounding put it, up to sqrt(2) units off the
// line that cut it. A seg beginning there, 0.79 units across a line that
// meets it at a shallow angle, is not cut by that line (whose crossing lies
// 30 units along, far from the 7-unit refusal): such cuts, repeated level
// after level, made pieces stray from their linedef. The same seg between
// two of the level's own vertexes is cut as ever.
TEST_F(NodesTest, ASplitVertexWithinRoundingDistanceOfTheLineIsNotCutThere) {
  SegList list = MakeSegs({{64, 160, 48, 464}, {38, 639, 0, 2048}});
  int16_t x = 0, y = 0;
  ASSERT_TRUE(SplitPointOf(SegPool[list[0]], SegPool[list[1]], &x, &y));
  EXPECT_EQ(x, 37);
  EXPECT_EQ(y, 669);
  CreateObject(KindVertex, -2, 38, 639);
  SegPool[list[1]].start = static_cast<int16_t>(VertexCount - 1);
  EXPECT_FALSE(SplitPointOf(SegPool[list[0]], SegPool[list[1]], &x, &y));
  // Farther off the line (2.8 units), a split vertex is cut as any other.
  CreateObject(KindVertex, -2, 36, 639);
  SegPool[list[1]].start = static_cast<int16_t>(VertexCount - 1);
  EXPECT_TRUE(SplitPointOf(SegPool[list[0]], SegPool[list[1]], &x, &y));
}

// Small geometries of long, nearly parallel walls from the nodes fuzz
// harness (tests/fuzz/findings/nodes). Each cut there left the rest of a
// wall reaching a fraction of a unit back across the line, which cut it
// again in its own subtree, dozens of times, until the pieces lay up to 19
// units on the wrong side of the lines above them (or one seg of a
// subsector behind another's line). Now every tree is valid, with the
// reference's bytes, however many threads build it.
TEST_F(NodesTest, ShallowCrossingsOfLongWallsMakeValidTrees) {
  struct Wall { int x1, y1, x2, y2; bool twoSided; };
  const std::vector<std::vector<Wall>> levels = {
      {{64, 160, 48, 464, false}, {48, 304, 0, 2048, false}, {48, 304, 0, 2048, true}},
      {{0, 2544, 0, 1600, true}, {32, 624, 0, 2544, true}, {56, 32, 0, 1600, true}, {56, 32, 32, 624, true}},
      {{2040, 0, 1600, 0, false}, {2040, 0, 8, 8, true}, {1600, 0, 16, 16, false}, {1600, 0, 16, 16, false}},
      {{0, 2544, 56, 32, true}, {32, 584, 0, 2544, true}, {56, 32, 0, 1600, false}, {0, 2544, 32, 584, false}},
      {{16, 464, 0, 1600, false}, {16, 464, 0, 1600, true}, {32, 112, 0, 1600, false}, {0, 1088, 32, 112, true}},
      // A piece whose cut was refused for its split vertex lies along the
      // line, its other end a fraction of a unit across: filed by that end.
      {{0, 176, 112, 672, true}, {0, 176, 0, 144, true}, {0, 176, 112, 672, false}, {0, 176, 0, 144, true},
       {1016, 0, 984, 0, false}, {0, 176, 984, 0, false}, {112, 672, 984, 0, false}, {0, 176, 984, 0, false},
       {1016, 0, 112, 672, true}, {0, 760, 984, 0, true}},
  };
  for (size_t n = 0; n < levels.size(); n++) {
    for (int threads : {1, 3}) {
      SCOPED_TRACE(testing::Message() << "level " << n + 1 << ", " << threads << " threads");
      std::vector<Vertex> vertexes;
      auto vertex = [&](int x, int y) {
        for (size_t i = 0; i < vertexes.size(); i++)
          if (vertexes[i].x == x && vertexes[i].y == y) return static_cast<int>(i);
        vertexes.push_back({static_cast<int16_t>(x), static_cast<int16_t>(y)});
        return static_cast<int>(vertexes.size()) - 1;
      };
      std::vector<ArrayLine> lines;
      for (const Wall& w : levels[n]) lines.push_back({vertex(w.x1, w.y1), vertex(w.x2, w.y2), 0, w.twoSided ? 0 : -1});
      NodeBuilderThreads = threads;
      SetArrayLevel(vertexes, lines);
      ReferenceNodes fast = BuildRealNodes();
      WrongSides sides;
      std::vector<std::string> problems = CheckBsp(fast, &sides);
      EXPECT_TRUE(problems.empty()) << problems.size() << " problems, first: " << problems.front();
      EXPECT_LT(sides.worst, 1.5);   // no more than a split vertex's rounding
      ReleaseNodeBuilderOutput();
      SetArrayLevel(vertexes, lines);
      ReferenceNodes reference = BuildReferenceNodes();
      EXPECT_EQ(fast.segs, reference.segs);
      EXPECT_EQ(fast.ssectors, reference.ssectors);
      EXPECT_EQ(fast.nodes, reference.nodes);
    }
  }
}

// A cut refused by the 7-unit rule leaves the seg reaching across the line,
// here by 5 units at its start, a split vertex; a node below cuts the seg
// again. The checker finds the refusal on the line the seg had then (from
// that vertex to its linedef's end), not on the shorter piece's or the
// linedef's, where the crossing lies just beyond 8 units of the vertex.
TEST_F(NodesTest, ASegAcrossARefusedCutPassesTheCheckAfterLaterCuts) {
  const std::vector<Vertex> vertexes = {{536, 104}, {80, 488}, {416, 80}, {488, 160}, {304, 0},
                                        {512, 488}, {80, 384}, {0, 0},    {80, 0}};
  const int walls[][3] = {{4, 2, 1}, {1, 4, 1}, {4, 3, 0}, {0, 7, 0}, {2, 0, 0}, {0, 7, 0}, {1, 8, 1},
                          {2, 1, 0}, {3, 0, 0}, {8, 1, 1}, {2, 0, 0}, {8, 0, 1}, {0, 5, 1}, {3, 7, 0}};
  std::vector<ArrayLine> lines;
  for (const auto& w : walls) lines.push_back({w[0], w[1], 0, w[2] ? 0 : -1});
  NodeBuilderThreads = 1;
  SetArrayLevel(vertexes, lines);
  ReferenceNodes fast = BuildRealNodes();
  std::vector<std::string> problems = CheckBsp(fast);
  EXPECT_TRUE(problems.empty()) << problems.front();
  ReleaseNodeBuilderOutput();
  SetArrayLevel(vertexes, lines);
  EXPECT_EQ(fast.nodes, BuildReferenceNodes().nodes);
}

TEST_F(NodesTest, ACutSegContinuesAtANewLastVertexWithItsOffset) {
  // The wall (200,0)-(0,0) faces away from the short wall above it, so only
  // the short wall's line x 100 divides them; it cuts the long wall 100
  // units from its start.
  SetArrayLevel({{200, 0}, {0, 0}, {100, 50}, {100, 150}}, {{0, 1}, {2, 3}});
  ReferenceNodes out = BuildRealNodes();
  ASSERT_EQ(VertexCount, 5);
  EXPECT_EQ(VertexTable[4].x, 100);
  EXPECT_EQ(VertexTable[4].y, 0);
  ASSERT_EQ(out.segs.size(), 3u * 12);
  // Right subsector: the long wall up to the cut, then the short wall.
  EXPECT_EQ(Field(out.segs, 0, 12, 0), 0);
  EXPECT_EQ(Field(out.segs, 0, 12, 1), 4);
  EXPECT_EQ(Field(out.segs, 0, 12, 5), 0);
  EXPECT_EQ(Field(out.segs, 1, 12, 3), 1);
  // Left subsector: the rest of the long wall, offset 100, same angle.
  EXPECT_EQ(Field(out.segs, 2, 12, 0), 4);
  EXPECT_EQ(Field(out.segs, 2, 12, 1), 1);
  EXPECT_EQ(Field(out.segs, 2, 12, 2), Field(out.segs, 0, 12, 2));
  EXPECT_EQ(Field(out.segs, 2, 12, 3), 0);
  EXPECT_EQ(Field(out.segs, 2, 12, 5), 100);
  const std::vector<int16_t> ssectors = {2, 0, 1, 2};
  for (size_t i = 0; i < ssectors.size(); i++) EXPECT_EQ(Field(out.ssectors, 0, 0, i), ssectors[i]);
  // x, y, dx, dy; right box max y, min y, min x, max x; left box; children.
  const std::vector<int16_t> node = {100, 50, 0, 100, 150, 0, 100, 200, 0, 0, 0, 100,
                                     static_cast<int16_t>(0x8000), static_cast<int16_t>(0x8001)};
  ASSERT_EQ(out.nodes.size(), 28u);
  for (size_t i = 0; i < node.size(); i++) EXPECT_EQ(Field(out.nodes, 0, 28, i), node[i]) << "field " << i;
}

// Wall A on the line x 100; wall B starts 4 units right of it and runs 104
// units left, so A's line would cut it 4 units from its start, which is
// refused; wall C lies left of the line.
const std::vector<Vertex> ReachingAcross = {{100, 50}, {100, 150}, {104, 0}, {0, 0}, {0, 50}, {0, 150}};
const std::vector<ArrayLine> ReachingAcrossLines = {{0, 1}, {2, 3}, {4, 5}};

TEST_F(NodesTest, ASegLeftUncutGoesToTheSideOfItsFartherEnd) {
  SetArrayLevel(ReachingAcross, ReachingAcrossLines);
  ReferenceNodes out = BuildRealNodes();
  EXPECT_EQ(VertexCount, 6);   // nothing was cut
  std::vector<std::string> problems = CheckBsp(out);
  EXPECT_TRUE(problems.empty()) << problems.front();
  // A alone on the right; B, nearly all of it left of the line, with C.
  ASSERT_EQ(out.nodes.size(), 28u);
  const std::vector<int16_t> node = {100, 50, 0, 100, 150, 50, 100, 100, 150, 0, 0, 104,
                                     static_cast<int16_t>(0x8000), static_cast<int16_t>(0x8001)};
  for (size_t i = 0; i < node.size(); i++) EXPECT_EQ(Field(out.nodes, 0, 28, i), node[i]) << "field " << i;
  const std::vector<int16_t> ssectors = {1, 0, 2, 1};
  for (size_t i = 0; i < ssectors.size(); i++) EXPECT_EQ(Field(out.ssectors, 0, 0, i), ssectors[i]);
  EXPECT_EQ(Field(out.segs, 1, 12, 3), 1);   // linedef B
}

// What the builder made of the level above when an uncut seg went to the
// side of its start: B filed right of x 100 with A, though all but 4 units
// of it lie left. The checker must see it.
TEST_F(NodesTest, TheCheckerFindsASegFiledOnTheWrongSide) {
  SetArrayLevel(ReachingAcross, ReachingAcrossLines);
  ReferenceNodes old;
  auto put = [](std::vector<uint8_t>& bytes, std::vector<int16_t> fields) {
    for (int16_t f : fields) {
      bytes.push_back(static_cast<uint8_t>(f & 0xFF));
      bytes.push_back(static_cast<uint8_t>((f >> 8) & 0xFF));
    }
  };
  put(old.segs, {0, 1, 16384, 0, 0, 0});
  put(old.segs, {2, 3, -32768, 1, 0, 0});
  put(old.segs, {4, 5, 16384, 2, 0, 0});
  put(old.ssectors, {2, 0, 1, 2});
  put(old.nodes, {100, 50, 0, 100, 150, 0, 0, 104, 150, 50, 0, 0, static_cast<int16_t>(0x8000),
                  static_cast<int16_t>(0x8001)});
  std::vector<std::string> problems = CheckBsp(old);
  bool found = false;
  for (const std::string& p : problems) found = found || p == "node 0: seg 1 filed right lies 100.0 units on the other side";
  EXPECT_TRUE(found) << (problems.empty() ? "no problems" : problems.front());
}

// In a subsector no seg may lie behind another's line, except by the
// rounding of a split vertex (less than sqrt(2) units; the builder does not
// cut there) or where a cut was refused near an end point. Seg B begins 1
// or 3 units behind A's line and crosses it 60 units on, far from every end
// point; A lies wholly in front of B's line.
TEST_F(NodesTest, TheCheckerAllowsASubsectorOnlyTheRoundingOfASplitVertex) {
  struct Case { int y; bool split; bool reported; };
  for (Case c : {Case{1, false, true}, Case{1, true, false}, Case{3, true, true}}) {
    SCOPED_TRACE(testing::Message() << "y " << c.y << (c.split ? ", split vertex" : ""));
    // Vertex 4 is B's start; a split vertex when no linedef uses it.
    SetArrayLevel({{0, 0}, {100, 0}, {400, static_cast<int16_t>(c.y)}, {600, -2}, {400, static_cast<int16_t>(c.y)}},
                  {{0, 1}, {c.split ? 2 : 4, 3}});
    ReferenceNodes out;
    auto put = [](std::vector<uint8_t>& bytes, std::vector<int16_t> fields) {
      for (int16_t f : fields) {
        bytes.push_back(static_cast<uint8_t>(f & 0xFF));
        bytes.push_back(static_cast<uint8_t>((f >> 8) & 0xFF));
      }
    };
    put(out.segs, {0, 1, 0, 0, 0, 0});
    put(out.segs, {4, 3, 0, 1, 0, 0});
    put(out.ssectors, {2, 0});
    bool found = false;
    for (const std::string& p : CheckBsp(out)) found = found || p == "subsector 0: seg 1 lies left of seg 0";
    EXPECT_EQ(found, c.reported);
    ClearArrayLevel();
  }
}

TEST_F(NodesTest, ASegOfLengthZeroIsNeverAPartition) {
  // The point first: by the side rule for segs on a line, a line of length
  // 0 puts the wall running left on its right and the one running right on
  // its left, which would score as well as the first wall and come earlier.
  SegList list = MakeSegs({{0, 0, 0, 0}, {0, 0, 10, 0}, {10, 10, 0, 10}});
  EXPECT_EQ(ChoosePartition(list), list[1]);
  ReleaseNodeBuilderOutput();
  list = MakeSegs({{5, -5, 5, -5}, {0, 0, 10, 0}});
  EXPECT_EQ(ChoosePartition(list), -1);
}

TEST_F(NodesTest, TheTwoSidesOfAColinearLinedefGoToOppositeSides) {
  SetArrayLevel({{0, 0}, {64, 64}}, {{0, 1, 0, 0}});
  ReferenceNodes out = BuildRealNodes();
  ASSERT_EQ(out.nodes.size(), 28u);
  EXPECT_EQ(Field(out.nodes, 0, 28, 2), 64);
  EXPECT_EQ(Field(out.nodes, 0, 28, 12), static_cast<int16_t>(0x8000));
  EXPECT_EQ(Field(out.nodes, 0, 28, 13), static_cast<int16_t>(0x8001));
  EXPECT_EQ(Field(out.segs, 0, 12, 4), 0);   // the first side runs with the line: right
  EXPECT_EQ(Field(out.segs, 1, 12, 4), 1);
  EXPECT_EQ(Field(out.segs, 1, 12, 0), 1);   // the second runs back from the end
}

TEST_F(NodesTest, AConvexRoomIsOneSubsectorWithoutNodes) {
  SetArrayLevel({{0, 0}, {0, 256}, {256, 256}, {256, 0}}, {{0, 1}, {1, 2}, {2, 3}, {3, 0}});
  ReferenceNodes out = BuildRealNodes();
  EXPECT_TRUE(out.nodes.empty());
  ASSERT_EQ(out.ssectors.size(), 4u);
  EXPECT_EQ(Field(out.ssectors, 0, 4, 0), 4);
  EXPECT_EQ(Field(out.ssectors, 0, 4, 1), 0);
  EXPECT_EQ(out.segs.size(), 4u * 12);
  EXPECT_EQ(VertexCount, 4);
}

TEST_F(NodesTest, ALevelWithoutLinedefsHasNoSegsSubsectorsOrNodes) {
  SetArrayLevel({{0, 0}}, {});
  ReferenceNodes out = BuildRealNodes();
  EXPECT_TRUE(out.segs.empty());
  EXPECT_TRUE(out.ssectors.empty());
  EXPECT_TRUE(out.nodes.empty());
}

// Rooms of random walls, some two-sided, some crossing. With sharedLines
// the walls lie on a few shared lines, running both ways, and with points
// some of them have length 0. Walls crowded into a small spread cross each
// other near their ends, where cuts are refused.
struct RandomRoom {
  int walls;
  unsigned seed;
  bool sharedLines = false, points = false;
  int spread = 3000;
};

void SetRandomLevel(const RandomRoom& room) {
  std::mt19937 random(room.seed);
  std::uniform_int_distribution<int> coordinate(-room.spread, room.spread), length(-200, 200), coin(0, 3), line(-6, 6);
  std::vector<Vertex> vertexes;
  std::vector<ArrayLine> lines;
  for (int i = 0; i < room.walls; i++) {
    int x = coordinate(random), y = coordinate(random);
    int dx = length(random), dy = coin(random) == 0 ? 0 : length(random);
    if (coin(random) == 1) dx = 0;
    if (room.sharedLines) {   // on x = 400k, y = 400k or y = -x + 400k
      int k = 400 * line(random), kind = coin(random) % 3;
      if (kind == 0) { x = k; dx = 0; }
      if (kind == 1) { y = k; dy = 0; }
      if (kind == 2) { y = k - x; dy = -dx; }
      if (room.points && coin(random) == 0) dx = dy = 0;
    }
    if (dx == 0 && dy == 0 && !room.points) dx = 16;
    vertexes.push_back({static_cast<int16_t>(x), static_cast<int16_t>(y)});
    vertexes.push_back({static_cast<int16_t>(x + dx), static_cast<int16_t>(y + dy)});
    lines.push_back({2 * i, 2 * i + 1, 0, coin(random) == 0 ? 0 : -1});
  }
  SetArrayLevel(vertexes, lines);
}

// The real builder (tree scoring, several threads) must give the
// reference's bytes, and the result must be a valid tree. On shared lines
// the builder measures a line once for all the walls on it, and it never
// takes a wall of length 0 as a partition.
TEST_F(NodesTest, MatchesTheReferenceOnRandomLevels) {
  struct Case { RandomRoom room; int factor; int threads; };
  for (Case c : {Case{{60, 1}, 8, 1}, Case{{400, 2}, 8, 2}, Case{{900, 3}, 8, 3}, Case{{300, 4}, 0, 2},
                 Case{{300, 5}, -3, 1}, Case{{300, 6}, 20, 2}, Case{{500, 7, true}, 8, 2},
                 Case{{300, 9, true, true}, 0, 1}, Case{{300, 11, true, true}, 0, 2}, Case{{400, 12, true, true}, 8, 2},
                 Case{{400, 13, false, false, 300}, 8, 2}}) {
    SCOPED_TRACE(testing::Message() << "walls " << c.room.walls << " factor " << c.factor << " seed " << c.room.seed);
    splitfactor = static_cast<int16_t>(c.factor);
    NodeBuilderThreads = c.threads;
    SetRandomLevel(c.room);
    std::vector<Vertex> original = SnapshotVertexes();
    ReferenceNodes fast = BuildRealNodes();
    std::vector<Vertex> fastVertexes = SnapshotVertexes();
    if (c.factor >= 0) {
      std::vector<std::string> problems = CheckBsp(fast);
      EXPECT_TRUE(problems.empty()) << problems.front();
    }
    EXPECT_EQ(DifferenceFromReference(fast, fastVertexes, original), "");
  }
}

// Rings of many sides nested one in another, each a little off the centre
// of the one around it, its corners rounded to whole units: the crossings
// of their lines fall at every angle, many of them a few units from a
// corner. A cut refused there once left a corner more than 10 units across
// the line (about 1 level in 1,000 of these); now every tree passes the
// check, on every split factor.
void SetRingLevel(unsigned seed) {
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> rings(3, 8), sides(24, 120), jitter(-60, 60);
  std::uniform_real_distribution<double> turn(0, 6.283185307179586);
  std::vector<Vertex> vertexes;
  std::vector<ArrayLine> lines;
  const int count = rings(random);
  double cx = 0, cy = 0, radius = 1200;
  for (int r = 0; r < count; r++) {
    const int n = sides(random);
    const double phase = turn(random);
    const int first = static_cast<int>(vertexes.size());
    for (int k = 0; k < n; k++) {
      const double a = phase + 6.283185307179586 * k / n;
      vertexes.push_back({static_cast<int16_t>(std::lround(cx + radius * std::cos(a))),
                          static_cast<int16_t>(std::lround(cy + radius * std::sin(a)))});
    }
    for (int k = 0; k < n; k++) lines.push_back({first + k, first + (k + 1) % n, 0, r == 0 ? -1 : 0});
    cx += jitter(random);
    cy += jitter(random);
    radius *= 0.7 + 0.15 * (r % 2);
  }
  SetArrayLevel(vertexes, lines);
}

TEST_F(NodesTest, NestedRingsMakeValidTreesOnEverySplitFactor) {
  // Seeds 332 (factor 2) and 466 (factor 4) once failed, by 10.1 and 10.0
  // units.
  for (unsigned seed = 300; seed < 500; seed++) {
    const int factor = static_cast<int>(seed % 33);   // 0 to 32 in turn
    SCOPED_TRACE(testing::Message() << "seed " << seed << " factor " << factor);
    splitfactor = static_cast<int16_t>(factor);
    NodeBuilderThreads = 1 + static_cast<int>(seed % 3);
    SetRingLevel(seed);
    ReferenceNodes fast = BuildRealNodes();
    std::vector<std::string> problems = CheckBsp(fast);
    ASSERT_TRUE(problems.empty()) << problems.front();
    ReleaseNodeBuilderOutput();
  }
}

bool SameOutput(const ReferenceNodes& a, const ReferenceNodes& b) {
  return a.segs == b.segs && a.ssectors == b.ssectors && a.nodes == b.nodes;
}

// Short of memory, the builder makes room the way every allocation does:
// the level's arrays are swapped out and the request retried (the output
// is then the same), and when that is not enough the program ends with the
// allocator's message. Never anything else: no crash, no stray exception,
// and the helper threads never touch the allocator, which only the main
// thread may use to swap or to end the program.
TEST_F(NodesTest, ShortOfMemoryTheBuilderSwapsThenEndsWithTheAllocatorsMessage) {
  ScratchDir dir;   // for the swap files: the level below is replaced build
                    // after build without being forgotten, so its swap
                    // files must land where the scratch folder takes them
  const char* oldTmp = std::getenv("TMPDIR");
  const std::string savedTmp = oldTmp ? oldTmp : "";
  setenv("TMPDIR", dir.path.c_str(), 1);
  struct PutBack {
    std::string value;
    bool had;
    ~PutBack() { had ? setenv("TMPDIR", value.c_str(), 1) : unsetenv("TMPDIR"); }
  } putBack{savedTmp, oldTmp != nullptr};
  const RandomRoom room{900, 21, false, false, 1500};
  NodeBuilderThreads = 3;
  SetRandomLevel(room);
  const ReferenceNodes expected = BuildRealNodes();
  const int helperCalls = NodeBuilderHelperAllocatorCalls();
  static int swapWrites;
  SwapChunkHook = [](bool writing, size_t) { swapWrites += writing; };

  // Builds with the budget (0: the first request refused instead): true when
  // the build completed, with the expected bytes and whether it swapped.
  auto build = [&](size_t extra, bool* swapped) {
    SCOPED_TRACE(testing::Message() << "budget " << extra << " bytes over the level");
    SetRandomLevel(room);
    if (extra == 0) PlatformFailNextAllocations(1);
    else PlatformSetAllocBudget(PlatformBytesInUse() + extra);
    swapWrites = 0;
    ReferenceNodes out;
    testing::internal::CaptureStdout();
    int status = CatchExit([&] { out = BuildRealNodes(); });
    std::string printed = testing::internal::GetCapturedStdout();
    PlatformSetAllocBudget(0);
    PlatformFailNextAllocations(0);
    *swapped = swapWrites > 0;
    if (status == -1) {
      EXPECT_TRUE(SameOutput(out, expected));
      return true;
    }
    EXPECT_EQ(status, 5);
    EXPECT_NE(printed.find("Program Error: *** out of memory (cannot "), std::string::npos) << printed;
    EXPECT_TRUE(*swapped);   // the level went to disk first
    ReleaseNodeBuilderOutput();
    return false;
  };
  bool swapped = false;
  EXPECT_TRUE(build(0, &swapped));
  EXPECT_TRUE(swapped);
  size_t fails = 1, builds = size_t{1} << 24;
  ASSERT_TRUE(build(builds, &swapped));
  // The least budget the build gets by with: below it the build ends with
  // the message, at it the build needs the room swapping makes. Searched on
  // one thread: with helpers, how much of the work falls to the main thread
  // (and so to the budget) depends on their timing, and the least budget
  // moves from run to run.
  NodeBuilderThreads = 1;
  ASSERT_FALSE(build(fails, &swapped));
  while (builds - fails > 4096) {
    size_t middle = fails + (builds - fails) / 2;
    (build(middle, &swapped) ? builds : fails) = middle;
  }
  EXPECT_TRUE(build(builds, &swapped));
  EXPECT_TRUE(swapped);
  SwapChunkHook = nullptr;
  EXPECT_EQ(NodeBuilderHelperAllocatorCalls(), helperCalls);
}

// The stop signals are the main thread's, whose console read they must
// interrupt: the helper threads, which live on after a build, hold them.
TEST_F(NodesTest, HelperThreadsHoldTheStopSignals) {
  NodeBuilderThreads = 3;
  SetRandomLevel({900, 23});
  BuildRealNodes();
  int others = 0;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    if (task.path().filename() == std::to_string(getpid())) continue;
    std::ifstream status(task.path() / "status");
    uint64_t held = 0;
    for (std::string line; std::getline(status, line);)
      if (line.rfind("SigBlk:", 0) == 0) held = std::stoull(line.substr(7), nullptr, 16);
    for (int signal : {SIGHUP, SIGINT, SIGTERM}) EXPECT_TRUE((held >> (signal - 1)) & 1) << task.path() << " " << signal;
    others++;
  }
  EXPECT_GE(others, 2);
}

// Without threads (a process limit, an address-space limit) the builder
// does all the work itself, to the same bytes.
TEST_F(NodesTest, WhenNoThreadCanStartTheBuilderWorksAlone) {
  const RandomRoom room{900, 22};
  NodeBuilderThreads = 4;
  SetRandomLevel(room);
  const ReferenceNodes threaded = BuildRealNodes();
  NodeBuilderThreadsRefused = true;
  SetRandomLevel(room);
  const ReferenceNodes alone = BuildRealNodes();
  NodeBuilderThreadsRefused = false;
  EXPECT_TRUE(SameOutput(alone, threaded));
}

}  // namespace
