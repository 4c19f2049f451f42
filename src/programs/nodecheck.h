// Checking the nodes a WAD already holds (zantbsp --check).
#pragma once
#include <string>
#include <vector>

// Checks every level of the file (or those named): the node tree against
// the stored geometry (every child and subsector in range, segs naming
// existing vertexes and linedefs, subsectors convex and on the right side of
// every partition above them) and the BLOCKMAP (every linedef listed in the
// blocks it passes through). One line per level on standard error (only the
// faults when quiet); returns 0 when every level is valid, else 1. A file
// that cannot be read ends through FatalError.
// True when the level called name is among those named (all when none).
bool LevelChosen(const std::vector<std::string>& levels, const char name[8]);
int CheckWadNodes(const char* input, const std::vector<std::string>& levels, bool quiet);
