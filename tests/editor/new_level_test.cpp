// Create of a level that no open WAD holds: an empty level under that name,
// saved under its marker (ExMy, or MAPxx for Doom II), found in the master
// directory afterwards.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "editor/entry.h"
#include "toolkit/graphics.h"
#include "games/games.h"
#include "level/level.h"
#include "level/save.h"
#include "services/settings.h"
#include "support/rawwad.h"
#include "support/screen.h"
#include "support/testenv.h"
#include "support/wadwriter.h"
#include "wad/memory.h"
#include "wad/wadfile.h"

namespace {

class NewLevel : public ScreenTest {
 protected:
  ScratchDir dir;
  void SetUp() override {
    ScreenTest::SetUp();
    Enter(0);
    expert = 1;
    FixtureWad iwad;
    iwad.type = "IWAD";
    AddLevel(iwad, "E1M1", ThingsLump({{64, 64, 90, 1, 7}}), {}, {}, {}, {});
    iwad.Write("MAIN.WAD");
    static char name[] = "MAIN.WAD";
    MountMainWadQuietly(name);
  }
  void TearDown() override {
    LeaveGraphics();
    ForgetLevel();
    LevelEntry = nullptr;
    CloseAllWads();
    UseGame(GameId::Heretic, "");
    ResetSettings();
    ScreenTest::TearDown();
  }
  // Opens the new level, adds one thing and saves it; the saved file's
  // first entry.
  std::string CreateAndSave(int episode, int mission, const char* file) {
    OpenLevelForEditing(episode, mission, true);
    EXPECT_NE(LevelEntry, nullptr);
    EXPECT_EQ(ThingCount + LineDefCount + VertexCount, 0);
    const Thing t{0, 0, 90, 1, 7};
    ThingTable = static_cast<Thing*>(FarAlloc(sizeof t));
    ThingTable[0] = t;
    ThingCount = 1;
    LevelChanged = 1;
    testing::internal::CaptureStdout();
    EXPECT_TRUE(SaveLevel(file));
    testing::internal::GetCapturedStdout();
    std::vector<EntryBytes> entries = EntriesOf(ReadWholeFile(file));
    return entries.empty() ? "" : entries[0].name;
  }
};

TEST_F(NewLevel, LevelNoWadHoldsIsCreatedSavedAndFound) {
  EXPECT_EQ(CreateAndSave(2, 3, "E2M3.WAD"), "E2M3");
  // The level's marker is the saved file's now: a second save reads the
  // entries it does not write from there.
  ASSERT_NE(LevelEntry, nullptr);
  EXPECT_EQ(LevelEntry, FindMasterEntry(MasterDirectory, "E2M3"));
  EXPECT_STREQ(LevelEntry->wadfile->fileName, "E2M3.WAD");
  ForgetLevel();
  LevelEntry = nullptr;

  UseGame(GameId::Doom2, "test");
  EXPECT_EQ(CreateAndSave(1, 12, "MAP12.WAD"), "MAP12");
  EXPECT_EQ(LevelEntry, FindMasterEntry(MasterDirectory, "MAP12"));
}

}  // namespace
