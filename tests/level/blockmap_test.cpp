// BLOCKMAP and REJECT on small levels built in the arrays.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <set>

#include "level/blockmap.h"
#include "level/level.h"
#include "level/reject.h"
#include "support/level_arrays.h"
#include "support/reference_nodes.h"

namespace {

struct BlockmapTest : ::testing::Test {
  void TearDown() override { ClearArrayLevel(); }
};

int Word(const std::vector<uint8_t>& b, size_t word) {
  return static_cast<int16_t>(b.at(2 * word) | (b.at(2 * word + 1) << 8));
}

// The list of one block, without the leading 0 and the closing -1.
std::vector<int> BlockList(const std::vector<uint8_t>& b, int block) {
  size_t w = static_cast<uint16_t>(Word(b, 4 + block));
  EXPECT_EQ(Word(b, w), 0);
  std::vector<int> lines;
  for (w++; Word(b, w) != -1; w++) lines.push_back(Word(b, w));
  return lines;
}

TEST_F(BlockmapTest, GridFromTheBoundsWithTruncatingDivisions) {
  struct Case { int minx, miny, maxx, maxy; int ox, oy, columns, rows; };
  for (Case c : {Case{0, 0, 1000, 500, -64, -64, 9, 5}, Case{-13, -13, 100, 100, -72, -72, 2, 2},
                 Case{-200, 5, 127, 128, -264, -64, 4, 3}}) {
    SCOPED_TRACE(testing::Message() << c.minx << "," << c.miny << " " << c.maxx << "," << c.maxy);
    SetArrayLevel({{static_cast<int16_t>(c.minx), static_cast<int16_t>(c.miny)},
                   {static_cast<int16_t>(c.maxx), static_cast<int16_t>(c.maxy)}},
                  {{0, 1}});
    std::vector<uint8_t> b = BuildRealBlockmap();
    EXPECT_EQ(Word(b, 0), c.ox);
    EXPECT_EQ(Word(b, 1), c.oy);
    EXPECT_EQ(Word(b, 2), c.columns);
    EXPECT_EQ(Word(b, 3), c.rows);
    EXPECT_EQ(Word(b, 4), c.columns * c.rows + 4);   // where the first list starts
    EXPECT_EQ(b, BuildReferenceBlockmap());
  }
}

TEST_F(BlockmapTest, ListsHoldEveryTouchingLinedefInOrder) {
  // Origin (-64, -64): block borders at x 63/64 and y 63/64. Linedef 0 lies
  // on the border column x 64 (listed in the blocks on both sides of it,
  // after the leading 0); linedef 1 crosses a block with both ends outside;
  // linedef 2 stays in the first block.
  SetArrayLevel({{64, 0}, {64, 100}, {-20, 100}, {100, -20}, {0, 0}, {10, 10}, {300, 300}},
                {{0, 1}, {2, 3}, {4, 5}, {6, 6}});
  std::vector<uint8_t> b = BuildRealBlockmap();
  ASSERT_EQ(Word(b, 2), 4);
  EXPECT_EQ(BlockList(b, 0), (std::vector<int>{1, 2}));      // x -64..63, y -64..63
  EXPECT_EQ(BlockList(b, 1), (std::vector<int>{0, 1}));      // x 64..191: the border line
  EXPECT_EQ(BlockList(b, 4 + 0), (std::vector<int>{1}));     // row 1, column 0
  EXPECT_EQ(BlockList(b, 4 + 1), (std::vector<int>{0}));
  EXPECT_EQ(BlockList(b, 2), (std::vector<int>{}));
  EXPECT_EQ(b, BuildReferenceBlockmap());
  // The size: header, table, and two words around every list.
  int words = 0;
  for (int k = 0; k < 16; k++) words += 2 + static_cast<int>(BlockList(b, k).size());
  EXPECT_EQ(b.size(), 8u + 2 * 16 + 2 * words);
}

TEST_F(BlockmapTest, OffsetsBeyondSixteenBitsDoNotFit) {
  SetLevelTooLargeForABlockmap();
  EXPECT_FALSE(BlockmapFits());
  EXPECT_EQ(BlockmapLayoutOf(BlockmapGridOf(), CollectBlockLists(BlockmapGridOf())), BlockmapLayout::None);
  SetArrayLevel({{0, 0}, {1000, 500}}, {{0, 1}});
  EXPECT_TRUE(BlockmapFits());
  EXPECT_EQ(BlockmapLayoutOf(BlockmapGridOf(), CollectBlockLists(BlockmapGridOf())), BlockmapLayout::Plain);
}

// Two small rooms at opposite corners of a wide grid: one list per block
// reaches past the 16-bit offsets, so equal lists are stored once. Every
// block still reads the same list as in the plain layout, and the empty
// blocks all point at one list.
TEST_F(BlockmapTest, ASparseLevelSharesEqualListsAndEveryBlockReadsItsOwnList) {
  std::vector<Vertex> vertexes;
  std::vector<ArrayLine> lines;
  for (int16_t corner : {int16_t{-12800}, int16_t{12544}}) {
    const int v = static_cast<int>(vertexes.size());
    for (Vertex p : {Vertex{corner, corner}, Vertex{corner, static_cast<int16_t>(corner + 256)},
                     Vertex{static_cast<int16_t>(corner + 256), static_cast<int16_t>(corner + 256)},
                     Vertex{static_cast<int16_t>(corner + 256), corner}})
      vertexes.push_back(p);
    for (int k = 0; k < 4; k++) lines.push_back({v + k, v + (k + 1) % 4});
  }
  SetArrayLevel(vertexes, lines);
  const BlockmapGrid g = BlockmapGridOf();
  const BlockLists lists = CollectBlockLists(g);
  ASSERT_EQ(BlockmapLayoutOf(g, lists), BlockmapLayout::Shared);
  std::vector<uint8_t> b = BuildRealBlockmap();
  ASSERT_FALSE(b.empty());
  const int blocks = g.columns * g.rows;
  std::set<int> emptyOffsets, offsets;
  for (int k = 0; k < blocks; k++) {
    std::vector<int> expected(lists.lines.begin() + lists.first[k], lists.lines.begin() + lists.first[k + 1]);
    ASSERT_EQ(BlockList(b, k), expected) << "block " << k;
    offsets.insert(static_cast<uint16_t>(Word(b, 4 + k)));
    if (expected.empty()) emptyOffsets.insert(static_cast<uint16_t>(Word(b, 4 + k)));
  }
  EXPECT_EQ(emptyOffsets.size(), 1u);
  // The lists follow the table back to back, each stored once.
  size_t listWords = 0;
  for (int offset : offsets) {
    size_t w = static_cast<size_t>(offset) + 1;
    while (Word(b, w) != -1) w++;
    listWords += w + 1 - static_cast<size_t>(offset);
  }
  EXPECT_EQ(b.size(), 8u + 2 * blocks + 2 * listWords);
}

TEST_F(BlockmapTest, RejectIsAllClearWithOneBitPerPairOfSectors) {
  struct Case { int sectors; size_t bytes; };
  for (Case c : {Case{3, 2}, Case{8, 8}, Case{0, 0}, Case{1037, 134422}}) {
    SetArrayLevel({{0, 0}, {64, 0}}, {{0, 1}}, c.sectors);
    FILE* f = std::tmpfile();
    EXPECT_EQ(BuildReject(f), static_cast<int32_t>(c.bytes));
    EXPECT_EQ(std::ftell(f), static_cast<long>(c.bytes));
    std::rewind(f);
    std::vector<uint8_t> bytes(c.bytes + 1, 0xFF);
    EXPECT_EQ(std::fread(bytes.data(), 1, bytes.size(), f), c.bytes);
    bytes.pop_back();
    EXPECT_EQ(bytes, std::vector<uint8_t>(c.bytes, 0));
    std::fclose(f);
  }
}

}  // namespace
