#include "objects/surfaces.h"

#include <gtest/gtest.h>

#include <string>

#include "level/level.h"
#include "support/level_arrays.h"

namespace {

class Surfaces : public ::testing::Test {
 protected:
  void SetUp() override {
    SetLevelTables({}, {}, {WallSide(0)}, {}, {RoomSector(0, 128, 160)});
    LevelChanged = 0;
  }
  void TearDown() override { ClearArrayLevel(); }
};

}  // namespace

// Each change stays in the range the dialogs allow; one that changes
// nothing says so and leaves the level unchanged.
TEST_F(Surfaces, ChangesStayInRangeAndMarkTheLevelOnlyWhenTheyChangeIt) {
  struct Case {
    const char* what;
    bool (*change)();
    bool changed;
    int floorh, ceilh, light;
  } cases[] = {
      {"floor up 8", [] { return MoveSectorFloor(0, 8); }, true, 8, 128, 160},
      {"floor up past the ceiling stops at it", [] { return MoveSectorFloor(0, 200); }, true, 128, 128, 160},
      {"ceiling down past the floor stops at it", [] { return MoveSectorCeiling(0, -200); }, true, 0, 0, 160},
      {"floor down to the lowest height", [] { return MoveSectorFloor(0, -20000); }, true, -16384, 128, 160},
      {"light up 16", [] { return ChangeSectorLight(0, 16); }, true, 0, 128, 176},
      {"light stops at 255", [] { return ChangeSectorLight(0, 200); }, true, 0, 128, 255},
      {"light stops at 0", [] { return ChangeSectorLight(0, -200); }, true, 0, 128, 0},
      {"no such sector", [] { return MoveSectorFloor(1, 8); }, false, 0, 128, 160},
      {"no such sidedef", [] { return MoveSideDefOffsets(-1, 1, 0); }, false, 0, 128, 160},
  };
  for (const Case& c : cases) {
    SetUp();
    EXPECT_EQ(c.change(), c.changed) << c.what;
    EXPECT_EQ(LevelChanged, c.changed ? 1 : 0) << c.what;
    EXPECT_EQ(SectorTable[0].floorh, c.floorh) << c.what;
    EXPECT_EQ(SectorTable[0].ceilh, c.ceilh) << c.what;
    EXPECT_EQ(SectorTable[0].light, c.light) << c.what;
    TearDown();
  }
  SetUp();
  ASSERT_TRUE(ChangeSectorLight(0, 95));   // 255
  LevelChanged = 0;
  EXPECT_FALSE(ChangeSectorLight(0, 16));
  EXPECT_EQ(LevelChanged, 0);
}

TEST_F(Surfaces, TexturesAreWrittenAsNamesAndReadBack) {
  EXPECT_TRUE(SetSideDefTexture(0, WallPart::Upper, "startan3"));
  char name[9];
  SideDefTextureName(0, WallPart::Upper, name);
  EXPECT_EQ(std::string(name), "STARTAN3");
  SideDefTextureName(0, WallPart::Middle, name);
  EXPECT_EQ(std::string(name), "WALL");
  // The same name again is no change.
  LevelChanged = 0;
  EXPECT_FALSE(SetSideDefTexture(0, WallPart::Upper, "STARTAN3"));
  EXPECT_EQ(LevelChanged, 0);
  EXPECT_TRUE(SetSectorFlat(0, true, "F_SKY1"));
  SectorFlatName(0, true, name);
  EXPECT_EQ(std::string(name), "F_SKY1");
  SectorFlatName(0, false, name);
  EXPECT_EQ(std::string(name), "FLAT");
  EXPECT_TRUE(MoveSideDefOffsets(0, -3, 8));
  EXPECT_EQ(SideDefTable[0].xoff, -3);
  EXPECT_EQ(SideDefTable[0].yoff, 8);
}
