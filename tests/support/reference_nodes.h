// Plain, literal versions of the node builder and of the BLOCKMAP builder:
// linked lists walked seg by seg, every linedef tested against every block.
// They are slow on purpose; the real builders must produce the same bytes.
#pragma once
#include <cstdint>
#include <vector>

struct ReferenceNodes {
  std::vector<uint8_t> segs, ssectors, nodes;
  bool oneSubsector = false;   // no partition was possible at the root
};

// Builds from the linedefs and vertexes in memory; appends the split
// vertexes to the level's vertexes exactly as the real builder does.
ReferenceNodes BuildReferenceNodes();

// The whole BLOCKMAP entry for the level in memory, from the bounds now set.
std::vector<uint8_t> BuildReferenceBlockmap();
