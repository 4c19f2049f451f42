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
  std::vector<uint16_t> lines;   // linedef numbers, unsigned as the entry holds them
};
BlockLists CollectBlockLists(const BlockmapGrid& grid);
// How the lists are laid out in the entry. Plain: one list per block, in
// table order, as long as every list starts within the reach of the 16-bit
// word offsets. Shared: where the plain layout reaches past them, every
// list is stored once and the blocks with equal lists (all the empty
// blocks among them) point to the same copy; the game reads a block's list
// from wherever its offset points, so the lists are the same to it.
// None: even the shared layout reaches past them (or the origin lies
// beyond 16 bits), and there is no BLOCKMAP to be had.
enum class BlockmapLayout { Plain, Shared, None };
BlockmapLayout BlockmapLayoutOf(const BlockmapGrid& grid, const BlockLists& lists);
// False when the entry cannot be stored in either layout.
bool BlockmapFits(const BlockmapGrid& grid, const BlockLists& lists);
bool BlockmapFits();
// Writes the entry with its progress box, in the plain layout where it fits
// and the shared one where only that fits; returns its size in bytes. The
// caller has made sure that it fits. The second form takes the grid and
// lists the caller collected already for the level as it is.
int32_t BuildBlockmap(FILE* out);
int32_t BuildBlockmap(FILE* out, const BlockmapGrid& grid, const BlockLists& lists);
