// A validity checker for node builder output, independent of how it was
// built: the tree's shape and numbering, every seg on the side of each
// ancestor's partition line it is filed under, node boxes around their
// subtrees, convex subsectors, and the segs of every sidedef covering its
// linedef from end to end. It reads the vertexes, linedefs and sidedefs in
// memory (split vertexes included).
#pragma once
#include <string>
#include <vector>

#include "support/reference_nodes.h"

// The problems found (empty when the output is valid), at most a few dozen.
std::vector<std::string> CheckBsp(const ReferenceNodes& output);
