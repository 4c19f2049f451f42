// BLOCKMAP. Each linedef is tested only against the blocks its bounding box
// overlaps (a linedef can touch no other block: it touches a block through
// an end point inside it or a crossing of one of its borders, and either
// lies within the linedef's extent), so the lists are those of testing every
// linedef against every block, in the same order, at a fraction of the cost.
// The entry is then streamed row by row, and the offset table, which is only
// complete at the end, is written into its reserved place by seeking back.
// In the shared layout a block whose list equals one written before it
// gets that list's offset, and its own list is not written.
#include "level/blockmap.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "level/geometry.h"
#include "level/level.h"
#include "services/notices.h"
#include "platform/files.h"
#include "services/shell.h"
#include "wad/bytes.h"
#include "wad/swap.h"
#include "wad/utilities.h"

constexpr int BlockmapBoxTop = 160;

BlockmapGrid BlockmapGridOf() {
  int minx = BoundsMinX, miny = BoundsMinY, maxx = BoundsMaxX, maxy = BoundsMaxY;
  if (minx > maxx || miny > maxy) minx = miny = maxx = maxy = 0;
  BlockmapGrid g;
  g.originX = (minx / 8) * 8 - 64;
  g.originY = (miny / 8) * 8 - 64;
  g.columns = maxx / 128 - g.originX / 128 + 2;
  g.rows = maxy / 128 - g.originY / 128 + 2;
  return g;
}

BlockLists CollectBlockLists(const BlockmapGrid& g) {
  RequireObjects(KindLineDef, KindVertex);
  const int32_t blocks = g.columns * g.rows;
  std::vector<int32_t> blockOf;   // one block number per (block, linedef) pair
  std::vector<uint16_t> lineOf;
  for (int32_t k = 0; k < LineDefCount; k++) {
    const Vertex s = VertexTable[VertexNumber(LineDefTable[k].start)];
    const Vertex e = VertexTable[VertexNumber(LineDefTable[k].end)];
    int c0 = std::max(0, (std::min(s.x, e.x) - g.originX) / 128);
    int c1 = std::min(g.columns - 1, (std::max(s.x, e.x) - g.originX) / 128);
    int r0 = std::max(0, (std::min(s.y, e.y) - g.originY) / 128);
    int r1 = std::min(g.rows - 1, (std::max(s.y, e.y) - g.originY) / 128);
    for (int r = r0; r <= r1; r++) {
      for (int c = c0; c <= c1; c++) {
        int x0 = g.originX + 128 * c, y0 = g.originY + 128 * r;
        if (SegmentCrossesBox(s.x, s.y, e.x, e.y, x0, y0, x0 + 127, y0 + 127)) {
          blockOf.push_back(r * g.columns + c);
          lineOf.push_back(static_cast<uint16_t>(k));
        }
      }
    }
  }
  // A stable counting sort by block keeps each block's linedefs ascending.
  BlockLists lists;
  lists.first.assign(blocks + 1, 0);
  for (int32_t b : blockOf) lists.first[b + 1]++;
  for (int32_t b = 0; b < blocks; b++) lists.first[b + 1] += lists.first[b];
  lists.lines.resize(lineOf.size());
  std::vector<int32_t> fill(lists.first.begin(), lists.first.end() - 1);
  for (size_t i = 0; i < blockOf.size(); i++) lists.lines[fill[blockOf[i]]++] = lineOf[i];
  return lists;
}

namespace {

// For each block, the block whose list it uses: the first block in table
// order with a list equal to its own (itself when there is none before it).
std::vector<int32_t> ListOwners(const BlockLists& lists, int32_t blocks) {
  std::vector<int32_t> owner(static_cast<size_t>(blocks));
  std::unordered_multimap<uint64_t, int32_t> seen;
  seen.reserve(static_cast<size_t>(blocks));
  auto same = [&](int32_t a, int32_t b) {
    const int32_t n = lists.first[a + 1] - lists.first[a];
    return n == lists.first[b + 1] - lists.first[b] &&
           std::equal(lists.lines.begin() + lists.first[a], lists.lines.begin() + lists.first[a + 1],
                      lists.lines.begin() + lists.first[b]);
  };
  for (int32_t b = 0; b < blocks; b++) {
    uint64_t hash = 1469598103934665603ull;   // FNV-1a over the numbers and the length
    for (int32_t i = lists.first[b]; i < lists.first[b + 1]; i++) hash = (hash ^ lists.lines[i]) * 1099511628211ull;
    hash = (hash ^ static_cast<uint64_t>(lists.first[b + 1] - lists.first[b])) * 1099511628211ull;
    owner[b] = b;
    auto [from, to] = seen.equal_range(hash);
    for (auto it = from; it != to; ++it)
      if (same(it->second, b)) {
        owner[b] = it->second;
        break;
      }
    if (owner[b] == b) seen.emplace(hash, b);
  }
  return owner;
}

// The word offset where the last stored list starts, in either layout;
// each list holds 0 and -1 around its numbers.
int64_t LastListStart(const BlockLists& lists, int64_t blocks, const std::vector<int32_t>* owners) {
  int64_t at = blocks + 4, last = at;
  for (int64_t b = 0; b < blocks; b++) {
    if (owners && (*owners)[b] != b) continue;
    last = at;
    at += 2 + (lists.first[b + 1] - lists.first[b]);
  }
  return last;
}

}  // namespace

BlockmapLayout BlockmapLayoutOf(const BlockmapGrid& g, const BlockLists& lists) {
  if (g.originX < -32768 || g.originY < -32768) return BlockmapLayout::None;
  const int64_t blocks = static_cast<int64_t>(g.columns) * g.rows;
  if (blocks <= 0 || blocks + 4 > 0xFFFF) return BlockmapLayout::None;
  // The last list starts furthest in; it starts after the table, the header
  // and the lists before it.
  if (blocks + 4 + 2 * (blocks - 1) + lists.first[blocks - 1] <= 0xFFFF) return BlockmapLayout::Plain;
  const std::vector<int32_t> owners = ListOwners(lists, static_cast<int32_t>(blocks));
  return LastListStart(lists, blocks, &owners) <= 0xFFFF ? BlockmapLayout::Shared : BlockmapLayout::None;
}

bool BlockmapFits(const BlockmapGrid& g, const BlockLists& lists) {
  return BlockmapLayoutOf(g, lists) != BlockmapLayout::None;
}

bool BlockmapFits() {
  BlockmapGrid g = BlockmapGridOf();
  return BlockmapFits(g, CollectBlockLists(g));
}


int32_t BuildBlockmap(FILE* out) {
  RequireObjects(KindLineDef, KindVertex);
  const BlockmapGrid g = BlockmapGridOf();
  return BuildBlockmap(out, g, CollectBlockLists(g));
}

int32_t BuildBlockmap(FILE* out, const BlockmapGrid& g, const BlockLists& lists) {
  ShowProgressBox(BlockmapBoxTop, "Rebuilding the BLOCKMAP...");
  const int32_t blocks = g.columns * g.rows;

  std::vector<uint8_t> bytes;
  for (int v : {g.originX, g.originY, g.columns, g.rows}) AppendInt16(bytes, v);
  PutBytes(out, bytes.data(), static_cast<int32_t>(bytes.size()));
  long tablePosition = std::ftell(out);
  std::vector<uint8_t> table(2 * static_cast<size_t>(blocks), 0);
  PutBytes(out, table.data(), static_cast<int32_t>(table.size()));

  // Only where the plain layout cannot be stored are the lists shared, so
  // that every level that fitted before gets the same bytes as before.
  std::vector<int32_t> owners;
  if (BlockmapLayoutOf(g, lists) == BlockmapLayout::Shared) owners = ListOwners(lists, blocks);
  int32_t w = blocks + 4;
  for (int r = 0; r < g.rows; r++) {
    SetProgressMeter(BlockmapBoxTop, static_cast<float>(r) / g.rows);
    bytes.clear();
    for (int c = 0; c < g.columns; c++) {
      int32_t b = r * g.columns + c;
      if (!owners.empty() && owners[b] != b) {
        // Its owner comes before it in table order, so its offset is known.
        std::memcpy(&table[2 * b], &table[2 * owners[b]], 2);
        continue;
      }
      StoreInt16(&table[2 * b], w);
      AppendInt16(bytes, 0);
      for (int32_t i = lists.first[b]; i < lists.first[b + 1]; i++) AppendInt16(bytes, lists.lines[i]);
      AppendInt16(bytes, -1);
      w += 2 + (lists.first[b + 1] - lists.first[b]);
    }
    PutBytes(out, bytes.data(), static_cast<int32_t>(bytes.size()));
  }
  SetProgressMeter(BlockmapBoxTop, 1.0f);

  long endPosition = std::ftell(out);
  const int32_t size = 8 + 2 * blocks + 2 * (w - blocks - 4);
  // A failed seek is a failed write of the save (which may collect it).
  if (tablePosition < 0 || endPosition < 0 || SeekOutput(out, tablePosition, SEEK_SET) != 0) {
    OutputFailure(false);
    return size;
  }
  PutBytes(out, table.data(), static_cast<int32_t>(table.size()));
  if (SeekOutput(out, endPosition, SEEK_SET) != 0) OutputFailure(false);
  return size;
}
