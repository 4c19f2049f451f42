// A validity checker for node builder output, independent of how it was
// built: the tree's shape and numbering, every seg end point on the side of
// each ancestor's partition line it is filed under (within the tolerance
// below), no partition line of length 0, node boxes around their
// subtrees, convex subsectors, and the segs of every sidedef covering its
// linedef from end to end. It reads the vertexes, linedefs and sidedefs in
// memory (split vertexes included), so it runs right after a rebuild,
// before the split vertexes are dropped again.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// How far a seg end point may lie on the wrong side of an ancestor's line.
// A seg reaching across a line is one whose cut was refused because the
// crossing, rounded towards zero, fell within 7 units (in x and in y) of one
// of its end points: that end lies less than 8 units from the true crossing
// in x and in y, so less than 8 x sqrt(2) units across the line. Real
// levels stay within 7 x sqrt(2), the bound before rounding; random levels
// full of steep crossings reach past it and are held to the exact bound.
constexpr double WrongSideTolerance = 10.0;
constexpr double RoundedWrongSideBound = 11.32;

// What the geometric check saw: seg end points on the wrong side of the line
// of a node above them, counted once per seg and node.
struct WrongSides {
  double worst = 0;   // units across the line
  int segs = 0;       // any distance
  int over2 = 0;      // more than 2 units
};

// The problems found in the SEGS, SSECTORS and NODES entries (empty when
// they are valid), at most a few dozen, the first one first.
std::vector<std::string> CheckBspEntries(const std::vector<uint8_t>& segs, const std::vector<uint8_t>& ssectors,
                                         const std::vector<uint8_t>& nodes, WrongSides* sides = nullptr,
                                         double tolerance = WrongSideTolerance);
// The same check of the entries a rebuild wrote, against the VERTEXES (split
// vertexes included) and LINEDEFS written with them: it reads nothing of the
// level in memory, so it may run on another thread while the next level is
// loaded and built.
std::vector<std::string> CheckWrittenBspEntries(const std::vector<uint8_t>& vertexes,
                                                const std::vector<uint8_t>& linedefs,
                                                const std::vector<uint8_t>& segs, const std::vector<uint8_t>& ssectors,
                                                const std::vector<uint8_t>& nodes);
// The same for nodes made by any builder (a WAD's own): the seg angles and
// offsets, which each builder rounds its own way, are not compared.
std::vector<std::string> CheckStoredBspEntries(const std::vector<uint8_t>& segs, const std::vector<uint8_t>& ssectors,
                                               const std::vector<uint8_t>& nodes);
// What a problem means for play. A fault would break it: the game would
// read outside its tables, loop, hide part of the level or draw it in the
// wrong order. A quirk is a departure from how this program builds trees
// that the game tolerates (other builders leave subsectors that are not
// quite convex, for one). Each kind has a name, given in the manual.
struct BspProblemKind {
  const char* name;   // "non-convex-subsector", "seg-outside-box", ...
  bool fault;
};
BspProblemKind KindOfBspProblem(const std::string& problem);

// Where a problem lies, as its text begins: "node 12", "subsector 3",
// "linedef 4 side 0"; empty when its text names no place first.
std::string BspFaultPlace(const std::string& problem);
// What the user is told when a rebuild's nodes fail the check: "The nodes
// of E1M1 fail a check at node 12: the level may not play correctly."
// Empty when there are no problems.
std::string RebuiltNodesNotice(const std::string& level, const std::vector<std::string>& problems);
