// Random sector, door and alignment operations (fixed seeds) on a real
// level: every reference must stay in range. And each operation must leave
// the same level wherever an allocation inside it swaps the arrays out.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "dialogs/miscmenus.h"
#include "toolkit/keys.h"
#include "geometry_fixture.h"
#include "level/level.h"
#include "objects/alignment.h"
#include "objects/doors.h"
#include "objects/levelrefs.h"
#include "objects/sectors.h"
#include "operations_fixture.h"
#include "platform/headless.h"
#include "platform/memory.h"
#include "services/settings.h"
#include "support/testenv.h"
#include "wad/swap.h"
#include "wad/wadfile.h"

namespace {

struct Randomizer {
  std::mt19937 rng;
  explicit Randomizer(unsigned seed) : rng(seed) {}
  int Below(int n) { return n <= 0 ? 0 : int(rng() % unsigned(n)); }
};

// A random linedef with a side facing sector s (-1 for any sector), and
// that sector; -1 when none was found in a few tries.
int LineDefOfSector(Randomizer& r, int* s) {
  RequireObjects(KindLineDef, KindSideDef);
  for (int tries = 0; tries < 50 && LineDefCount > 0; tries++) {
    const int i = r.Below(LineDefCount);
    const int sector = SectorOfSideDef(r.Below(2) ? LineDefTable[i].sidedef1 : LineDefTable[i].sidedef2);
    if (sector >= 0 && (*s < 0 || sector == *s)) {
      *s = sector;
      return i;
    }
  }
  return -1;
}

SelectionList RandomList(Randomizer& r, int count, int max) {
  SelectionList list = nullptr;
  for (int k = 1 + r.Below(max); k > 0 && count > 0; k--) SelectOnce(&list, r.Below(count));
  return list;
}

void RandomStep(Randomizer& r) {
  int s = -1;
  switch (r.Below(9)) {
    case 0: {   // between two vertexes a few steps apart on a sector's boundary
      const int i = LineDefOfSector(r, &s);
      if (i < 0) return;
      RequireObjects(KindLineDef, KindSideDef);
      const bool right = SectorOfSideDef(LineDefTable[i].sidedef1) == s;
      const int a = right ? LineDefTable[i].start : LineDefTable[i].end;
      int b = right ? LineDefTable[i].end : LineDefTable[i].start;
      for (int steps = 1 + r.Below(4); steps > 0; steps--)
        for (int k = 0; k < LineDefCount; k++) {
          const LineDef& l = LineDefTable[k];
          if (SectorOfSideDef(l.sidedef1) == s && l.start == b) {
            b = l.end;
            break;
          }
        }
      if (a != b) AddLineDefSplitSector(a, b);
      return;
    }
    case 1: {
      const int i = LineDefOfSector(r, &s), j = LineDefOfSector(r, &s);
      if (i >= 0 && j >= 0 && i != j) HalveLineDefsSplitSector(i, j);
      return;
    }
    case 2: {
      SelectionList list = RandomList(r, LineDefCount, 2);
      DissolveLineDefs(&list);
      ClearSelectionList(&list);
      return;
    }
    case 3: BuildDoor(r.Below(SectorCount)); return;
    case 4: BuildLift(r.Below(SectorCount)); return;
    case 5: {
      SelectionList list = RandomList(r, SideDefCount, 4);
      AlignOffsetsY(&list);
      ClearSelectionList(&list);
      return;
    }
    case 6: {
      HeadlessPushKey('1' + r.Below(8));
      SelectionList list = RandomList(r, SideDefCount, 4);
      AlignOffsetsX(&list);
      ClearSelectionList(&list);
      HeadlessClearInput();
      return;
    }
    case 7: {
      SelectionList list = RandomList(r, SectorCount, 5);
      SpreadLightLevels(list);
      SpreadFloorHeights(list);
      ClearSelectionList(&list);
      return;
    }
    default: {
      SelectionList list = RandomList(r, SectorCount, 3);
      FuseSectors(&list);
      ClearSelectionList(&list);
      return;
    }
  }
}

struct SectorOpsProperty : ::testing::Test {
  HeadlessScreen screen;
  void SetUp() override { expert = 1; }   // questions answered yes
  void TearDown() override {
    ResetSettings();
    ClearLevel();
  }
};

TEST_F(SectorOpsProperty, RandomOperationsOnARealLevelKeepEveryReference) {
  ScratchDir dir;
  MountMainWadQuietly(FreedoomWad);
  for (unsigned seed : {11u, 12u}) {
    LoadLevel(1, seed == 11u ? 1 : 3);
    ASSERT_GT(LineDefCount, 100);
    Randomizer r(seed);
    const int sectors = SectorCount;
    int changed = 0;
    for (int step = 0; step < 300; step++) {
      LevelChanged = 0;
      RandomStep(r);
      changed += LevelChanged;
      RequireObjects(KindLineDef, KindSideDef, KindVertex, KindSector);
      ASSERT_EQ(BadReference(), "") << "seed " << seed << ", step " << step;
    }
    std::printf("seed %u: %d of 300 changed the level, sectors %d -> %d\n", seed, changed, sectors, SectorCount);
    EXPECT_GT(changed, 100);
    ForgetLevel();
  }
  CloseAllWads();
}

// A grid of 3 x 3 rooms; room (i, j) is sector 3 j + i.
FixtureLevel Grid() { return RoomGrid(3); }

// Rooms of different heights, so that alignment and spreading change them.
void VaryCeilings() {
  RequireObjects(KindSector);
  for (int i = 0; i < 9; i++) SectorTable[i].ceilh = static_cast<int16_t>(64 + 24 * i);
}

TEST_F(SectorOpsProperty, OperationsGiveTheSameLevelWhereverTheArraysAreSwappedOut) {
  ScratchDir dir;
  const std::string oldTmp = getenv("TMPDIR") ? getenv("TMPDIR") : "";
  setenv("TMPDIR", dir.path.c_str(), 1);   // the swap files
  struct Op { const char* what; void (*run)(); } ops[] = {
      {"split a room", [] { AddLineDefSplitSector(5, 10); }},   // the diagonal of the middle room
      {"split between midpoints", [] { HalveLineDefsSplitSector(4, 19); }},
      {"dissolve walls", [] { WithList({4, 16}, [](SelectionList* l) { DissolveLineDefs(l); }); }},
      {"fuse sectors", [] { WithList({4, 0, 8}, [](SelectionList* l) { FuseSectors(l); }); }},
      {"door", [] { BuildDoor(4); }},
      {"lift", [] { BuildLift(4); }},
      {"align y", [] {
         VaryCeilings();
         WithList({3, 0, 5}, [](SelectionList* l) { AlignOffsetsY(l); });
       }},
      {"align x", [] {
         HeadlessClearInput();
         HeadlessPushKey('3');
         WithList({2, 1, 0}, [](SelectionList* l) { AlignOffsetsX(l); });   // in drawing order
       }},
      {"spread", [] {
         VaryCeilings();
         WithList({0, 4, 8}, [](SelectionList* l) { SpreadCeilingHeights(*l); });
       }},
      // The menus' own work between the operations: a pillar of 16 x 16 in
      // the middle room, and the sidedef list the alignment is given.
      {"pillar", [] {
         HeadlessClearInput();
         for (int key : {int('1'), int('1'), int('6'), keys::Enter, int('1'), int('6'), keys::Enter}) HeadlessPushKey(key);
         InsertPredefinedObject(-1, -1, 96, 96);
       }},
      {"align y from the menu", [] {
         VaryCeilings();
         HeadlessClearInput();
         HeadlessPushKey('8');
         WithList({4, 10, 16}, [](SelectionList* l) { RunMiscMenu(-1, -1, KindLineDef, l); });
       }},
  };
  // Many things and unused sectors: whichever arrays an operation needs,
  // swapping the others out makes room.
  FixtureLevel level = Grid();
  for (int i = 0; i < 1500; i++) level.things.push_back({i, -i, 0, 1, 7});
  for (int i = 0; i < 600; i++) level.sectorTags.push_back(7);
  for (const Op& op : ops) {
    BuildLevel(level);
    op.run();
    const std::string expected = LevelBytes();
    ASSERT_NE(expected, (BuildLevel(level), LevelBytes())) << op.what << " changes nothing";
    ASSERT_TRUE(SameUnderEveryMemorySlack(level, op.run, expected, 32)) << op.what;
    // The same, starting with every array on disk, as an earlier command
    // may have left them, under budgets 1 KB apart from what the level needs
    // on disk to what it needs in memory. Each array an operation reads must
    // be asked for together with the others it holds, or reading one in may
    // push the other out again under its feet. Too tight a budget may end
    // the program with "out of memory", as it must; it may never crash, and
    // any operation that completes leaves the same level.
    BuildLevel(level);
    RequireObjects(0);
    const size_t resident = PlatformBytesInUse();
    SwapOutAll();
    const size_t whole = resident - PlatformBytesInUse() + 1024;   // the level and the slack
    int completed = 0;
    for (size_t over = 256; over <= whole; over += 1024) {
      BuildLevel(level);
      RequireObjects(0);
      SwapOutAll();
      // From what is in use now: a fatal error on the way out forgets the
      // level but not the lists the operation was holding.
      PlatformSetAllocBudget(PlatformBytesInUse() + over);
      testing::internal::CaptureStdout();   // the "out of memory" message
      const int exit = CatchExit(op.run);
      testing::internal::GetCapturedStdout();
      PlatformSetAllocBudget(0);
      ASSERT_TRUE(exit == -1 || exit == 5) << op.what << ", swapped out, " << over << " bytes over";
      if (exit == 5) {   // the fatal error left graphics mode and forgot the level
        EnterGraphics();
        continue;
      }
      completed++;
      ASSERT_EQ(LevelBytes(), expected) << op.what << ", swapped out, " << over << " bytes over";
    }
    EXPECT_GT(completed, 0) << op.what;
  }
  setenv("TMPDIR", oldTmp.c_str(), 1);
  if (oldTmp.empty()) unsetenv("TMPDIR");
}

}  // namespace
