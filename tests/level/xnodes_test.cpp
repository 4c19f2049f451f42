// The extended node form against the classic entries of the same tree: the
// same segs, subsectors, nodes and split vertexes, field for field, read
// back by the checker; and damaged entries named, never read past their end.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "level/bspcheck.h"
#include "level/level.h"
#include "level/nodes.h"
#include "level/records.h"
#include "level/xnodes.h"
#include "platform/headless.h"
#include "support/level_arrays.h"

namespace {

// A room with a square pillar in it, the pillar's lines crossing the room's
// partitions: several nodes, subsectors and split vertexes.
const std::vector<Vertex> PillarRoom = {{0, 0},     {0, 512},   {512, 512}, {512, 0},
                                        {150, 170}, {330, 192}, {320, 340}, {180, 300}};
const std::vector<ArrayLine> PillarRoomLines = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6}, {6, 7}, {7, 4}};

std::vector<uint8_t> Bytes(const std::vector<int16_t>& words) {
  std::vector<uint8_t> b;
  for (int16_t w : words) {
    b.push_back(static_cast<uint8_t>(w & 0xFF));
    b.push_back(static_cast<uint8_t>((w >> 8) & 0xFF));
  }
  return b;
}

struct ExtendedNodesTest : ::testing::Test {
  int32_t own = 0;
  std::vector<uint8_t> segs, ssectors, nodes, extended;
  std::vector<Vertex> added;
  void SetUp() override {
    UseHeadlessBackend();
    SetArrayLevel(PillarRoom, PillarRoomLines);
    own = VertexCount;
    BuildNodes(CreateInitialSegs());
    segs = SegBytes();
    ssectors = SSectorBytes();
    nodes = NodeTreeBytes();
    extended = ExtendedNodeBytes(own);
    added.assign(VertexTable + own, VertexTable + VertexCount);
    ReleaseNodeBuilderOutput();
  }
  void TearDown() override { ClearArrayLevel(); }
  std::vector<uint8_t> LevelVertexBytes() const {
    std::vector<int16_t> words;
    for (int32_t i = 0; i < own; i++) words.insert(words.end(), {VertexTable[i].x, VertexTable[i].y});
    return Bytes(words);
  }
  std::vector<uint8_t> LineDefBytes() const { return EncodeRecords(LineDefTable, LineDefCount); }
};

TEST_F(ExtendedNodesTest, HoldsTheClassicTreeFieldForField) {
  ASSERT_FALSE(added.empty()) << "the fixture should cut segs";
  ASSERT_GE(nodes.size() / NodeRecordSize, 3u);
  ASSERT_TRUE(IsExtendedNodes(extended));
  ExtendedNodes tree;
  std::string why;
  ASSERT_TRUE(DecodeExtendedNodes(extended, &tree, &why)) << why;
  EXPECT_EQ(tree.levelVertexes, own);
  ASSERT_EQ(tree.addedVertexes.size(), added.size());
  for (size_t i = 0; i < added.size(); i++)
    EXPECT_TRUE(tree.addedVertexes[i].x == added[i].x && tree.addedVertexes[i].y == added[i].y) << i;
  EXPECT_FALSE(tree.fractions);
  ASSERT_EQ(tree.segs.size(), segs.size() / SegRecordSize);
  for (size_t i = 0; i < tree.segs.size(); i++) {
    const SegRecord c = DecodeSeg(&segs[i * SegRecordSize]), x = tree.segs[i];
    EXPECT_TRUE(c.start == x.start && c.end == x.end && c.linedef == x.linedef && c.flag == x.flag) << "seg " << i;
  }
  ASSERT_EQ(tree.ssectors.size(), ssectors.size() / SubSectorRecordSize);
  for (size_t i = 0; i < tree.ssectors.size(); i++) {
    const SubSectorRecord c = DecodeSubSector(&ssectors[i * SubSectorRecordSize]);
    EXPECT_TRUE(c.count == tree.ssectors[i].count && c.first == tree.ssectors[i].first) << "subsector " << i;
  }
  ASSERT_EQ(tree.nodes.size(), nodes.size() / NodeRecordSize);
  for (size_t i = 0; i < tree.nodes.size(); i++) {
    const NodeRecord c = DecodeNode(&nodes[i * NodeRecordSize]), x = tree.nodes[i];
    auto wide = [](int child) { return child & 0x8000 ? (child & 0x7FFF) | ExtendedSubsectorChild : child; };
    EXPECT_TRUE(c.x == x.x && c.y == x.y && c.dx == x.dx && c.dy == x.dy && c.rmaxy == x.rmaxy && c.rminy == x.rminy &&
                c.rminx == x.rminx && c.rmaxx == x.rmaxx && c.lmaxy == x.lmaxy && c.lminy == x.lminy &&
                c.lminx == x.lminx && c.lmaxx == x.lmaxx && wide(c.right) == x.right && wide(c.left) == x.left)
        << "node " << i;
  }
  // The checker reads it with the level in memory and from the entries.
  EXPECT_EQ(CheckBspEntries({}, {}, extended), std::vector<std::string>());
  EXPECT_EQ(CheckWrittenBspEntries(LevelVertexBytes(), LineDefBytes(), {}, {}, extended), std::vector<std::string>());
}

TEST_F(ExtendedNodesTest, DamagedEntriesAreNamedAndNeverReadPastTheirEnd) {
  // Cut short anywhere past the signature: told, whatever the cut.
  for (size_t length = 4; length < extended.size(); length++) {
    std::vector<uint8_t> cut(extended.begin(), extended.begin() + static_cast<long>(length));
    ExtendedNodes tree;
    std::string why;
    EXPECT_FALSE(DecodeExtendedNodes(cut, &tree, &why)) << length;
    std::vector<std::string> problems = CheckBspEntries({}, {}, cut);
    ASSERT_FALSE(problems.empty()) << length;
    EXPECT_EQ(problems[0].rfind("the extended NODES entry", 0), 0u) << problems[0];
  }
  struct Case {
    const char* what;
    std::vector<uint8_t> segs, ssectors;
    size_t at;       // where the 32-bit value is changed (0: nothing)
    uint32_t value;
    std::string first;
  };
  const size_t counts = 12 + 8 * added.size();   // the subsector count
  const size_t lastChild = extended.size() - 4;
  const Case cases[] = {
      {"bytes after the nodes", {}, {}, 0, 0, "the extended NODES entry holds more than its counts say"},
      {"more vertexes of VERTEXES than it holds", {}, {}, 4, static_cast<uint32_t>(own + 1),
       "the extended nodes use " + std::to_string(own + 1) + " vertexes of VERTEXES, which holds " + std::to_string(own)},
      {"a subsector count beyond the entry", {}, {}, counts, 0x10000000u, "the extended NODES entry is cut short in its subsectors"},
      {"a child naming a missing subsector", {}, {}, lastChild, 0x80000000u | 5000u, "node [0-9]+: no subsector 5000"},
      {"classic entries beside it", Bytes({0, 1, 0, 0, 0, 0}), {}, 0, 0,
       "SEGS and SSECTORS are not empty beside extended nodes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> damaged = extended;
    if (c.at) {
      for (int k = 0; k < 4; k++) damaged[c.at + k] = static_cast<uint8_t>(c.value >> (8 * k));
    } else if (c.segs.empty()) {
      damaged.push_back(0);
    }
    std::vector<std::string> problems = CheckWrittenBspEntries(LevelVertexBytes(), LineDefBytes(), c.segs, c.ssectors, damaged);
    ASSERT_FALSE(problems.empty());
    EXPECT_TRUE(testing::internal::RE::FullMatch(problems[0], testing::internal::RE(c.first))) << problems[0];
  }
}

}  // namespace
