// Small synthetic levels built straight in the level arrays, and a check
// that every cross-reference of the level is in range.
#pragma once
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "toolkit/keys.h"
#include "level/level.h"
#include "objects/selection.h"
#include "support/level_arrays.h"

struct FixtureLine { int start, end, sidedef1 = -1, sidedef2 = -1, flags = 1, type = 0, tag = 0; };

struct FixtureLevel {
  std::vector<std::pair<int, int>> vertexes;
  std::vector<FixtureLine> linedefs;
  std::vector<int> sidedefSectors;   // one sidedef per entry, facing that sector
  std::vector<int> sectorTags;       // one sector per entry, with that tag
  std::vector<std::vector<int>> things;   // x y angle type flags
};

// Frees the arrays and resets counts, bounds and flags.
void ClearLevel();
// Replaces the level by the fixture; bounds cover its vertexes.
void BuildLevel(const FixtureLevel& level);
// "" when every reference is in range (or -1 where that means none),
// otherwise a description of the first bad one.
std::string BadReference();

// Lists from and to vectors, in list order (first node first).
SelectionList MakeList(const std::vector<int>& numbers);
std::vector<int> ListNumbers(SelectionList list);
// Runs an operation on a list made from the numbers, then releases the list.
template <typename F> void WithList(const std::vector<int>& numbers, F operation) {
  SelectionList list = MakeList(numbers);
  operation(&list);
  ClearSelectionList(&list);
}

// Runs the operation on the level built afresh, with nothing declared as
// between two editor commands, and only 0, step, 2 step ... 1024 bytes of
// memory to spare: with the arrays to swap out there is room, so every run
// must complete and leave the level as `expected` (its LevelBytes).
::testing::AssertionResult SameUnderEveryMemorySlack(const FixtureLevel& level, void (*operation)(),
                                                     const std::string& expected, size_t step);

// Two rooms side by side sharing the wall x = 64:
// room 0 is (0,0)-(64,64), room 1 is (64,0)-(128,64).
FixtureLevel TwoRooms();

// A grid of n x n square rooms of 64 units sharing their walls, its corner
// at (dx, dy); room (i, j) is sector n j + i, every wall has its first side
// facing a room, and every sector has tag 0.
FixtureLevel RoomGrid(int n, int dx = 0, int dy = 0);

// The editor's 640x480 16-colour screen on the headless backend, with an
// empty input queue (a dialog then reads Esc), for the time of one test.
struct HeadlessScreen {
  HeadlessScreen();
  ~HeadlessScreen();
};

