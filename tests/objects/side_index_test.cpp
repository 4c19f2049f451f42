// The strip index of the command-line checks finds, for every side of every
// linedef, the sector that the editor's own ray finds, on real levels.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "level/level.h"
#include "objects/picking.h"
#include "support/testenv.h"
#include "wad/swap.h"
#include "wad/wadfile.h"

namespace {

TEST(SideSectorIndex, FindsWhatTheRayFindsOnFreedoomLevels) {
  if (!std::filesystem::exists(FreedoomWad)) GTEST_SKIP() << "freedoom is not installed";
  ResetSwapSlots();
  MountMainWadQuietly(FreedoomWad);
  // Levels large and small, with curved and diagonal walls; a stride keeps
  // the plain search, which looks at every linedef per side, quick.
  const std::pair<int, int> levels[] = {{1, 1}, {1, 5}, {2, 4}, {3, 8}, {4, 7}};
  for (auto [episode, mission] : levels) {
    LoadLevel(episode, mission);
    SideSectorIndex index;
    BuildSideSectorIndex(&index);
    const int stride = LineDefCount / 400 + 1;
    int compared = 0;
    for (int l = 0; l < LineDefCount; l += stride)
      for (int side = 0; side <= 1; side++) {
        ASSERT_EQ(SectorOnSideIndexed(index, l, side), SectorOnSide(l, side))
            << "E" << episode << "M" << mission << " linedef " << l << " side " << side;
        compared++;
      }
    EXPECT_GT(compared, 300);
    ForgetLevel();
  }
  CloseAllWads();
}

}  // namespace
