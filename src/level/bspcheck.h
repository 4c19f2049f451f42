// A validity checker for node builder output, independent of how it was
// built: the tree's shape and numbering, every seg on the side of each
// ancestor's partition line it is filed under, node boxes around their
// subtrees, convex subsectors, and the segs of every sidedef covering its
// linedef from end to end. It reads the vertexes, linedefs and sidedefs in
// memory (split vertexes included), so it runs right after a rebuild,
// before the split vertexes are dropped again.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The problems found in the SEGS, SSECTORS and NODES entries (empty when
// they are valid), at most a few dozen, the first one first.
std::vector<std::string> CheckBspEntries(const std::vector<uint8_t>& segs, const std::vector<uint8_t>& ssectors,
                                         const std::vector<uint8_t>& nodes);
// Where a problem lies, as its text begins: "node 12", "subsector 3",
// "linedef 4 side 0"; empty when its text names no place first.
std::string BspFaultPlace(const std::string& problem);
