#include "geometry_fixture.h"

#include <cstring>
#include <utility>

#include "toolkit/graphics.h"
#include "platform/headless.h"
#include "services/settings.h"
#include "platform/memory.h"
#include "support/level_arrays.h"
#include "support/testenv.h"
#include "wad/memory.h"
#include "wad/names.h"
#include "wad/swap.h"

void ClearLevel() {
  LevelRecords{}.Load();
  BoundsMinX = BoundsMinY = 32767;
  BoundsMaxX = BoundsMaxY = -32767;
}

void BuildLevel(const FixtureLevel& level) {
  LevelRecords l;
  for (const auto& [x, y] : level.vertexes) l.vertexes.push_back({int16_t(x), int16_t(y)});
  for (const FixtureLine& f : level.linedefs)
    l.linedefs.push_back({int16_t(f.start), int16_t(f.end), int16_t(f.flags), int16_t(f.type), int16_t(f.tag),
                          int16_t(f.sidedef1), int16_t(f.sidedef2)});
  for (size_t i = 0; i < level.sidedefSectors.size(); i++) {
    l.sidedefs.push_back(WallSide(level.sidedefSectors[i]));
    l.sidedefs.back().xoff = static_cast<int16_t>(i);   // tells copies apart from defaults
  }
  for (size_t i = 0; i < level.sectorTags.size(); i++) {
    l.sectors.push_back(RoomSector(int(8 * i), 128));
    l.sectors.back().tag = static_cast<int16_t>(level.sectorTags[i]);
  }
  for (const std::vector<int>& t : level.things)
    l.things.push_back({int16_t(t[0]), int16_t(t[1]), int16_t(t[2]), int16_t(t[3]), int16_t(t[4])});
  l.Load();
  SetBoundsFromVertexes();
}

std::string BadReference() {
  for (int i = 0; i < LineDefCount; i++) {
    const LineDef& l = LineDefTable[i];
    if (l.start < 0 || l.start >= VertexCount || l.end < 0 || l.end >= VertexCount)
      return "linedef " + std::to_string(i) + " vertex " + std::to_string(l.start) + "/" + std::to_string(l.end);
    for (int sd : {l.sidedef1, l.sidedef2})
      if (sd < -1 || sd >= SideDefCount) return "linedef " + std::to_string(i) + " sidedef " + std::to_string(sd);
  }
  for (int i = 0; i < SideDefCount; i++)
    if (SideDefTable[i].sector < -1 || SideDefTable[i].sector >= SectorCount)
      return "sidedef " + std::to_string(i) + " sector " + std::to_string(SideDefTable[i].sector);
  return "";
}

SelectionList MakeList(const std::vector<int>& numbers) {
  SelectionList list = nullptr;
  for (auto it = numbers.rbegin(); it != numbers.rend(); ++it) SelectObject(&list, *it);
  return list;
}

std::vector<int> ListNumbers(SelectionList list) {
  std::vector<int> out;
  for (; list; list = list->next) out.push_back(list->number);
  return out;
}

FixtureLevel TwoRooms() {
  FixtureLevel level;
  level.vertexes = {{0, 0}, {64, 0}, {64, 64}, {0, 64}, {128, 0}, {128, 64}};
  // Both rooms run clockwise, so the first (right) sides face inwards. The
  // shared wall runs down from (64,64) to (64,0): its right side faces
  // room 0 (west), its left side room 1.
  level.linedefs = {
      {0, 3, 0},        // 0: west wall, up
      {3, 2, 1},        // 1: north wall of room 0, east
      {2, 1, 2, 3},     // 2: shared wall, down
      {1, 0, 4},        // 3: south wall of room 0, west
      {2, 5, 5},        // 4: north wall of room 1, east
      {5, 4, 6},        // 5: east wall, down
      {4, 1, 7},        // 6: south wall of room 1, west
  };
  level.linedefs[2].flags = 4;
  level.sidedefSectors = {0, 0, 0, 1, 0, 1, 1, 1};
  level.sectorTags = {0, 0};
  return level;
}

HeadlessScreen::HeadlessScreen() {
  UseHeadlessBackend();
  HeadlessClearInput();
  video = 0;
  EnterGraphics();
}

HeadlessScreen::~HeadlessScreen() {
  LeaveGraphics();
  HeadlessClearInput();
}

::testing::AssertionResult SameUnderEveryMemorySlack(const FixtureLevel& level, void (*operation)(),
                                                     const std::string& expected, size_t step) {
  for (size_t slack = 0; slack <= 1024; slack += step) {
    BuildLevel(level);
    RequireObjects(0);
    PlatformSetAllocBudget(PlatformBytesInUse() + slack);
    const int exit = CatchExit(operation);
    PlatformSetAllocBudget(0);
    if (exit != -1)
      return ::testing::AssertionFailure() << "exit " << exit << " with " << slack << " bytes to spare";
    if (LevelBytes() != expected)
      return ::testing::AssertionFailure() << "another level with " << slack << " bytes to spare";
  }
  return ::testing::AssertionSuccess();
}

FixtureLevel RoomGrid(int n, int dx, int dy) {
  FixtureLevel level;
  auto vertex = [n](int i, int j) { return j * (n + 1) + i; };
  auto cell = [n](int i, int j) { return (i < 0 || j < 0 || i >= n || j >= n) ? -1 : j * n + i; };
  for (int j = 0; j <= n; j++)
    for (int i = 0; i <= n; i++) level.vertexes.push_back({64 * i + dx, 64 * j + dy});
  auto side = [&level](int sector) {
    if (sector < 0) return -1;
    level.sidedefSectors.push_back(sector);
    return int(level.sidedefSectors.size()) - 1;
  };
  auto wall = [&](int from, int to, int right, int left) {
    if (right < 0) {   // keep the first side, if there is one side only
      std::swap(from, to);
      std::swap(right, left);
    }
    FixtureLine l{from, to, side(right), side(left)};
    l.flags = left >= 0 ? 4 : 1;
    level.linedefs.push_back(l);
  };
  for (int j = 0; j <= n; j++)
    for (int i = 0; i < n; i++) wall(vertex(i, j), vertex(i + 1, j), cell(i, j - 1), cell(i, j));
  for (int i = 0; i <= n; i++)
    for (int j = 0; j < n; j++) wall(vertex(i, j), vertex(i, j + 1), cell(i, j), cell(i - 1, j));
  level.sectorTags.assign(n * n, 0);
  return level;
}
