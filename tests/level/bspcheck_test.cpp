// The BSP checker on a small level's real nodes, each damaged in one way:
// every kind of fault is found and named first, and the check of the
// written entries (which reads no level in memory) finds the same.
#include <gtest/gtest.h>
#include <regex.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "level/bspcheck.h"
#include "level/geometry.h"
#include "level/level.h"
#include "level/nodes.h"
#include "platform/display.h"
#include "platform/headless.h"
#include "support/level_arrays.h"
#include "support/reference_nodes.h"

namespace {

// A room with a square pillar in it: several nodes, subsectors and cuts.
const std::vector<Vertex> PillarRoom = {{0, 0},    {0, 512},   {512, 512}, {512, 0},
                                        {192, 192}, {320, 192}, {320, 320}, {192, 320}};
const std::vector<ArrayLine> PillarRoomLines = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6}, {6, 7}, {7, 4}};

// Whether the whole text matches the (extended) pattern.
bool Matches(const std::string& text, const std::string& pattern) {
  regex_t re;
  if (regcomp(&re, ("^" + pattern + "$").c_str(), REG_EXTENDED | REG_NOSUB) != 0) return false;
  const bool matched = regexec(&re, text.c_str(), 0, nullptr, 0) == 0;
  regfree(&re);
  return matched;
}

struct Entries {
  std::vector<uint8_t> segs, ssectors, nodes;
  int Get(const std::vector<uint8_t>& bytes, size_t record, size_t size, size_t field) const {
    size_t at = record * size + 2 * field;
    return static_cast<int16_t>(bytes.at(at) | (bytes.at(at + 1) << 8));
  }
  void Set(std::vector<uint8_t>& bytes, size_t record, size_t size, size_t field, int value) {
    size_t at = record * size + 2 * field;
    bytes.at(at) = static_cast<uint8_t>(value & 0xFF);
    bytes.at(at + 1) = static_cast<uint8_t>((value >> 8) & 0xFF);
  }
  int Root() const { return static_cast<int>(nodes.size() / 28) - 1; }
  // Seg fields: start end angle linedef flag offset; node fields: x y dx dy,
  // right box (max y, min y, min x, max x), left box, right, left.
  int Seg(int i, int f) const { return Get(segs, i, 12, f); }
  void SetSeg(int i, int f, int v) { Set(segs, i, 12, f, v); }
  int NodeField(int n, int f) const { return Get(nodes, n, 28, f); }
  void SetNode(int n, int f, int v) { Set(nodes, n, 28, f, v); }
};

std::vector<uint8_t> VertexBytes() {
  std::vector<uint8_t> b;
  for (int i = 0; i < VertexCount; i++)
    for (int16_t v : {VertexTable[i].x, VertexTable[i].y}) {
      b.push_back(static_cast<uint8_t>(v & 0xFF));
      b.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
    }
  return b;
}

std::vector<uint8_t> LineDefBytes() {
  std::vector<uint8_t> b;
  for (int i = 0; i < LineDefCount; i++) {
    const LineDef& l = LineDefTable[i];
    for (int16_t v : {l.start, l.end, l.flags, l.type, l.tag, l.sidedef1, l.sidedef2}) {
      b.push_back(static_cast<uint8_t>(v & 0xFF));
      b.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
    }
  }
  return b;
}

struct BspCheckTest : ::testing::Test {
  Entries built;
  void SetUp() override {
    UseHeadlessBackend();
    SetArrayLevel(PillarRoom, PillarRoomLines);
    ReferenceNodes out = BuildRealNodes();
    built = {out.segs, out.ssectors, out.nodes};
  }
  void TearDown() override {
    ReleaseNodeBuilderOutput();
    ClearArrayLevel();
  }
  std::vector<std::string> Check(const Entries& e) {
    std::vector<std::string> problems = CheckBspEntries(e.segs, e.ssectors, e.nodes);
    EXPECT_EQ(CheckWrittenBspEntries(VertexBytes(), LineDefBytes(), e.segs, e.ssectors, e.nodes), problems);
    return problems;
  }
};

TEST_F(BspCheckTest, TheBuiltNodesPass) {
  ASSERT_GE(built.Root(), 2);
  std::vector<std::string> problems = Check(built);
  EXPECT_TRUE(problems.empty()) << problems.front();
}

TEST_F(BspCheckTest, EachFaultIsFoundAndNamedFirst) {
  struct Case {
    const char* what;
    std::function<void(Entries&)> damage;
    std::function<std::string(const Entries&)> first;   // a pattern the first problem must match
  };
  const Case cases[] = {
      {"a seg naming a missing vertex", [](Entries& e) { e.SetSeg(0, 0, 30000); },
       [](const Entries&) { return std::string("seg refers to a missing vertex or linedef"); }},
      {"a subsector running into the next", [](Entries& e) { e.Set(e.ssectors, 0, 4, 0, e.Get(e.ssectors, 0, 4, 0) + 1); },
       [](const Entries&) { return std::string("subsector 1 does not follow on"); }},
      {"a child written after its node", [](Entries& e) { e.SetNode(0, 12, 0); },
       [](const Entries&) { return std::string("node 0: child 0 is not written before it"); }},
      {"one child twice, the other never",
       [](Entries& e) { e.SetNode(e.Root(), 13, e.NodeField(e.Root(), 12)); },
       [](const Entries&) { return std::string("(sub)?(sector|node) [0-9]+ used [02] times"); }},
      {"a partition line of length 0",
       [](Entries& e) {
         e.SetNode(e.Root(), 2, 0);
         e.SetNode(e.Root(), 3, 0);
       },
       [](const Entries& e) { return "node " + std::to_string(e.Root()) + " has a partition line of length 0"; }},
      {"a right box too small",
       [](Entries& e) { e.SetNode(e.Root(), 7, e.NodeField(e.Root(), 6)); },
       [](const Entries& e) { return "node " + std::to_string(e.Root()) + ": seg [0-9]+ outside its right box"; }},
      {"the partition line turned round",
       [](Entries& e) {
         e.SetNode(e.Root(), 2, -e.NodeField(e.Root(), 2));
         e.SetNode(e.Root(), 3, -e.NodeField(e.Root(), 3));
       },
       [](const Entries& e) {
         return "node " + std::to_string(e.Root()) + ": seg [0-9]+ filed right lies [0-9.]+ units on the other side";
       }},
      {"a seg at the wrong angle", [](Entries& e) { e.SetSeg(0, 2, e.Seg(0, 2) + 1); },
       [](const Entries& e) {
         return "linedef " + std::to_string(e.Seg(0, 3)) + " side 0: seg 0 has angle " + std::to_string(e.Seg(0, 2));
       }},
      {"a seg at the wrong offset", [](Entries& e) { e.SetSeg(0, 5, e.Seg(0, 5) + 40); },
       [](const Entries& e) { return "linedef " + std::to_string(e.Seg(0, 3)) + " side 0: seg 0 has offset .*"; }},
      {"a seg on a side without a sidedef", [](Entries& e) { e.SetSeg(0, 4, 1); },
       [](const Entries& e) { return "linedef " + std::to_string(e.Seg(0, 3)) + " side 0.*"; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Entries e = built;
    c.damage(e);
    std::vector<std::string> problems = Check(e);
    ASSERT_FALSE(problems.empty());
    EXPECT_TRUE(Matches(problems.front(), c.first(e))) << problems.front();
  }
}

// Rooms in one subsector, their segs written by hand: each wall one seg,
// clockwise, so that the right side faces in.
TEST_F(BspCheckTest, RoomsInOneSubsector) {
  struct Wall { int start, end, linedef; };
  const std::vector<Vertex> square = {{0, 0}, {0, 200}, {200, 200}, {200, 0}};
  const std::vector<ArrayLine> squareLines = {{0, 1}, {1, 2}, {2, 3}, {3, 0}};
  const std::vector<Wall> squareWalls = {{0, 1, 0}, {1, 2, 1}, {2, 3, 2}, {3, 0, 3}};
  struct Case {
    const char* what;
    std::vector<Vertex> vertexes;
    std::vector<ArrayLine> lines;
    std::vector<Wall> walls;
    const char* first;   // pattern of the first problem; null: none
  };
  const Case cases[] = {
      {"a square", square, squareLines, squareWalls, nullptr},
      {"a wall given twice", square, squareLines,
       {{0, 1, 0}, {0, 1, 0}, {1, 2, 1}, {2, 3, 2}, {3, 0, 3}},
       "linedef 0 side 0: two segs start at one vertex"},
      {"a wall left out", square, squareLines, {{0, 1, 0}, {1, 2, 1}, {2, 3, 2}},
       "linedef 3 side 0 has no segs"},
      {"an L-shaped room",
       {{0, 0}, {0, 200}, {100, 200}, {100, 100}, {200, 100}, {200, 0}},
       {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 0}},
       {{0, 1, 0}, {1, 2, 1}, {2, 3, 2}, {3, 4, 3}, {4, 5, 4}, {5, 0, 5}},
       "subsector 0: seg [0-9] lies left of seg [0-9]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetArrayLevel(c.vertexes, c.lines);
    Entries e;
    for (const Wall& w : c.walls) {
      const Vertex& a = c.vertexes[w.start];
      const Vertex& b = c.vertexes[w.end];
      for (int v : {w.start, w.end, static_cast<int>(DirectionAngle(b.x - a.x, b.y - a.y)), w.linedef, 0, 0}) {
        e.segs.push_back(static_cast<uint8_t>(v & 0xFF));
        e.segs.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
      }
    }
    e.ssectors = {static_cast<uint8_t>(c.walls.size()), 0, 0, 0};
    std::vector<std::string> problems = Check(e);
    if (!c.first) {
      EXPECT_TRUE(problems.empty()) << problems.front();
      continue;
    }
    ASSERT_FALSE(problems.empty());
    EXPECT_TRUE(Matches(problems.front(), c.first)) << problems.front();
  }
}

}  // namespace
