// The Objects and misc menus on a real level: a room built beside freedoom's
// E1M1 with pillars inside it, split in two and given a lift, all through
// the menus with queued keys; the level then builds valid nodes, saves, and
// loads back as it was.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "dialogs/miscmenus.h"
#include "level/level.h"
#include "level/nodes.h"
#include "level/save.h"
#include "objects/selection.h"
#include "support/bsp_check.h"
#include "support/level_arrays.h"
#include "support/level_screen.h"
#include "support/screen.h"
#include "support/testenv.h"
#include "wad/memory.h"
#include "wad/swap.h"
#include "wad/wadfile.h"

namespace {

void Type(const std::string& text) {
  for (char c : text) HeadlessPushKey(c);
}

class FreedoomMenus : public LevelScreenTest {
 protected:
  void SetUp() override {
    LevelScreenTest::SetUp();
    MountMainWadQuietly(FreedoomWad);
  }
};

}  // namespace

TEST_F(FreedoomMenus, ShapesAndOperationsFromTheMenusBuildValidNodesAndSurviveASave) {
  ScratchDir dir;
  LoadLevel(1, 1);
  const int sectors = SectorCount;
  // A room of 512 x 256 well east of the level, outside every sector.
  const int x = (BoundsMaxX + 1024) & ~7, y = ((BoundsMinY + BoundsMaxY) / 2) & ~7;
  ASSERT_LT(x + 512, 32767);
  const int firstLine = LineDefCount;
  HeadlessPushKey('1');
  Type("512");
  HeadlessPushKey(keys::Enter);
  Type("256");
  HeadlessPushKey(keys::Enter);
  InsertPredefinedObject(-1, -1, x, y);
  ASSERT_EQ(SectorCount, sectors + 1);
  ASSERT_EQ(LineDefCount, firstLine + 4);
  // An octagonal pillar in its west half and a gravestone in its east half.
  HeadlessPushKey('2');
  Type("8");
  HeadlessPushKey(keys::Enter);
  Type("64");
  HeadlessPushKey(keys::Enter);
  InsertPredefinedObject(-1, -1, x - 128, y);
  HeadlessPushKey('3');
  InsertPredefinedObject(-1, -1, x + 128, y);
  EXPECT_EQ(SectorCount, sectors + 1);   // pillars make no sectors
  EXPECT_EQ(LineDefCount, firstLine + 16);
  EXPECT_EQ(HeadlessPendingKeys(), 0);

  // The room split between the midpoints of its south and north walls
  // (its first and third linedefs), then the new east half made a lift.
  SelectionList walls = nullptr;
  SelectObject(&walls, firstLine + 2);
  SelectObject(&walls, firstLine);
  HeadlessPushKey('4');
  RunMiscMenu(-1, -1, KindLineDef, &walls);
  EXPECT_EQ(walls, nullptr);
  ASSERT_EQ(SectorCount, sectors + 2);
  SelectionList lift = nullptr;
  SelectObject(&lift, SectorCount - 1);
  HeadlessPushKey('4');
  RunMiscMenu(-1, -1, KindSector, &lift);
  ClearSelectionList(&lift);
  RequireObjects(KindLineDef);
  EXPECT_EQ(LineDefTable[LineDefCount - 1].type == 62 || LineDefTable[LineDefCount - 1].type == 88, true);
  EXPECT_EQ(HeadlessPendingKeys(), 0);

  // The nodes of the changed level are valid.
  const std::vector<Vertex> vertexes = SnapshotVertexes();
  SetBoundsFromVertexes();
  const std::vector<std::string> problems = CheckBsp(BuildRealNodes());
  EXPECT_TRUE(problems.empty()) << problems.front();
  RestoreVertexes(vertexes);
  ReleaseNodeBuilderOutput();

  // Saved and loaded back, it is the same level.
  const std::string records = LevelBytes();
  static std::string file;   // the master directory keeps the name
  file = dir.File("MENUS.WAD");
  testing::internal::CaptureStdout();
  ASSERT_TRUE(SaveLevel(file.c_str()));
  ForgetLevel();
  LoadLevel(1, 1);
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(LevelBytes(), records);
}
