// The level checks without a screen (zant -check): every level of the patch
// WADs, or of the main WAD when none is open, is loaded and checked, and
// each problem printed on a line of its own. Nothing is fixed or written.
#pragma once
#include <string>
#include <vector>

// The problems of the level that is loaded, each a text such as
// "linedef 112: missing upper texture" (the name lists must be loaded).
std::vector<std::string> FindLevelProblems();
// Runs the checks over the levels and prints them; the exit status: 0 when
// no problem was found, 1 when one was, 2 when a file could not be read.
int CheckLevelsCommand();
