// The program's node checker (level/bspcheck.h) over captured builder
// output, for the builders' tests.
#pragma once
#include <string>
#include <vector>

#include "level/bspcheck.h"
#include "support/reference_nodes.h"

// The problems found (empty when the output is valid), at most a few dozen.
inline std::vector<std::string> CheckBsp(const ReferenceNodes& output, WrongSides* sides = nullptr,
                                         double tolerance = WrongSideTolerance) {
  return CheckBspEntries(output.segs, output.ssectors, output.nodes, sides, tolerance);
}
