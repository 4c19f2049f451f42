// The BLOCKMAP entry: a grid of 128 x 128 blocks over the level, each with
// the list of the linedefs that touch it.
#pragma once
#include <cstdint>
#include <cstdio>
#include <vector>

struct BlockmapGrid {
  int32_t originX, originY, columns, rows;
};

// The grid for the bounds now set (a level without vertexes gets the grid
// of the point 0, 0).
BlockmapGrid BlockmapGridOf();
// The linedefs of every block, in table order: the numbers of block b are
// lines[first[b]] up to lines[first[b + 1]], in increasing order.
struct BlockLists {
  std::vector<int32_t> first;
  std::vector<int16_t> lines;
};
BlockLists CollectBlockLists(const BlockmapGrid& grid);
// False when the entry cannot be stored: a block list starting beyond the
// reach of the 16-bit word offsets, or an origin beyond 16 bits.
bool BlockmapFits(const BlockmapGrid& grid, const BlockLists& lists);
bool BlockmapFits();
// Writes the entry with its progress box; returns its size in bytes. The
// caller has made sure that it fits. The second form takes the grid and
// lists the caller collected already for the level as it is.
int32_t BuildBlockmap(FILE* out);
int32_t BuildBlockmap(FILE* out, const BlockmapGrid& grid, const BlockLists& lists);
