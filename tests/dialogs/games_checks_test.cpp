// The level checks without a screen (what zant -check prints for a level)
// and the Check menu's check for unknown types with its notice when a check
// finds nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "dialogs/batchcheck.h"
#include "dialogs/checks.h"
#include "dialogs/miscmenus.h"
#include "toolkit/keys.h"
#include "games/games.h"
#include "level/level.h"
#include "level/texnames.h"
#include "services/settings.h"
#include "support/level_arrays.h"
#include "support/screen.h"
#include "wad/names.h"
#include "wad/swap.h"

namespace {

// Two rooms side by side (sectors 0 and 1, the second 16 higher in floor
// and ceiling), each a 64-unit square, sharing the two-sided linedef 3;
// one player 1 start.
LevelRecords TwoRooms() {
  LevelRecords l;
  l.vertexes = {{0, 0}, {0, 64}, {64, 64}, {64, 0}, {128, 64}, {128, 0}};
  l.sidedefs = {WallSide(0), WallSide(0), WallSide(0), WallSide(0, "-"), WallSide(1, "-"),
                WallSide(1), WallSide(1), WallSide(1)};
  // The shared wall shows a lower part on the first side (the lower
  // room's) and an upper part on the second.
  CopyNameField(l.sidedefs[3].lower, "WALL");
  CopyNameField(l.sidedefs[4].upper, "WALL");
  l.linedefs = {WallLine(0, 1, 0), WallLine(1, 2, 1), WallLine(3, 0, 2), WallLine(2, 3, 3, 4),
                WallLine(2, 4, 5),  WallLine(4, 5, 6), WallLine(5, 3, 7)};
  l.sectors = {RoomSector(0, 128), RoomSector(16, 144)};
  l.things = {Thing{32, 32, 90, 1, 7}};
  return l;
}

char WallName[] = "WALL", DashName[] = "-", FlatName[] = "FLAT", CeilName[] = "CEIL";
char* Walls[] = {DashName, WallName};
char* Flats[] = {CeilName, FlatName};

class BatchChecks : public testing::Test {
 protected:
  void SetUp() override {
    ResetSwapSlots();
    WallTextureNames = Walls;
    WallTextureCount = 2;
    FlatNames = Flats;
    FlatCount = 2;
    UseGame(GameId::Heretic, "");
  }
  void TearDown() override {
    WallTextureNames = nullptr;
    WallTextureCount = 0;
    FlatNames = nullptr;
    FlatCount = 0;
    ForgetLevel();
    UseGame(GameId::Heretic, "");
    ResetSettings();
  }
};

TEST_F(BatchChecks, EachProblemIsOneLine) {
  TwoRooms().Load();
  EXPECT_EQ(FindLevelProblems(), std::vector<std::string>{});

  struct Case { const char* what; void (*breakIt)(LevelRecords*); std::vector<std::string> lines; };
  const Case cases[] = {
      {"an upper texture missing", [](LevelRecords* l) { CopyNameField(l->sidedefs[4].upper, "-"); },
       {"linedef 3: missing upper texture (second side)"}},
      {"the lower one missing", [](LevelRecords* l) { CopyNameField(l->sidedefs[3].lower, "-"); },
       {"linedef 3: missing lower texture"}},
      {"a wall without texture", [](LevelRecords* l) { CopyNameField(l->sidedefs[0].normal, "-"); },
       {"linedef 0: missing normal texture"}},
      {"a flat the WADs lack", [](LevelRecords* l) { CopyNameField(l->sectors[1].floort, "LAVA"); },
       {"sector 1: floor texture \"LAVA\" is not a flat"}},
      {"a texture the WADs lack", [](LevelRecords* l) { CopyNameField(l->sidedefs[6].normal, "brick"); },
       {"sidedef 6: normal texture \"BRICK\" is not a wall texture"}},
      {"a one-sided line one may cross", [](LevelRecords* l) { l->linedefs[1].flags = 0; },
       {"linedef 1: one-sided but not impassible"}},
      {"the same line twice", [](LevelRecords* l) { l->linedefs.push_back(WallLine(1, 0, 0)); },
       // drawn the other way, its first side faces out of the room
       {"linedef 7: sector 0 is not closed here (first sidedef 0)", "linedef 7: between the same vertexes as linedef 0"}},
      {"a sector no side names", [](LevelRecords* l) { l->sectors.push_back(RoomSector(0, 64)); },
       {"sector 2: not bound to any sidedef"}},
      {"a low ceiling", [](LevelRecords* l) { l->sectors[0].ceilh = -8; },
       {"sector 0: ceiling lower than the floor"}},
      {"unknown types, no player 1",
       [](LevelRecords* l) {
         l->things[0].type = 3004;
         l->linedefs[2].type = 78;
         l->sectors[1].type = 6;
       },
       {"thing 0: unknown thing type 3004", "linedef 2: unknown linedef type 78", "sector 1: unknown sector type 6",
        "no player 1 start"}},
      {"an open sector", [](LevelRecords* l) { l->linedefs.erase(l->linedefs.begin() + 5); },
       {"sector 1: not closed (no sidedef starts at vertex 4)", "sector 1: not closed (no sidedef ends at vertex 5)",
        "linedef 3: sector 1 is not closed here (second sidedef 4)", "sidedef 6: not bound to any linedef"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LevelRecords l = TwoRooms();
    c.breakIt(&l);
    l.Load();
    const std::vector<std::string> found = FindLevelProblems();
    for (const std::string& line : c.lines)
      EXPECT_NE(std::find(found.begin(), found.end(), line), found.end()) << line;
    if (found.size() != c.lines.size()) {
      std::string all;
      for (const std::string& line : found) all += line + "\n";
      ADD_FAILURE() << "found:\n" << all;
    }
  }
}

// What the game knows decides: Doom knows the imp, not Heretic's types.
TEST_F(BatchChecks, TheGameInUseDecidesWhatIsUnknown) {
  LevelRecords l = TwoRooms();
  l.things.push_back(Thing{40, 40, 0, 3001, 7});
  l.things.push_back(Thing{48, 48, 0, 66, 7});   // Heretic's imp; Doom II's revenant
  l.Load();
  auto unknownThings = [] {
    int n = 0;
    for (const std::string& line : FindLevelProblems()) n += line.find("unknown thing type") != std::string::npos;
    return n;
  };
  EXPECT_EQ(unknownThings(), 1);
  UseGame(GameId::Doom, "test");
  EXPECT_EQ(unknownThings(), 1);
  UseGame(GameId::Doom2, "test");
  EXPECT_EQ(unknownThings(), 0);
}

class CheckMenu : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    Enter(0);
    ResetSwapSlots();
    quieter = 1;
  }
  void TearDown() override {
    ForgetLevel();
    UseGame(GameId::Heretic, "");
    ResetSettings();
    ScreenTest::TearDown();
  }
};

TEST_F(CheckMenu, UnknownTypesForDoomAndANoticeWhenNothingIsFound) {
  UseGame(GameId::Doom, "test");
  LevelRecords l = TwoRooms();
  l.things.push_back(Thing{40, 40, 0, 7777, 7});
  l.Load();
  HeadlessClearInput();
  HeadlessPushKey('6');
  HeadlessPushKey(keys::Esc);
  const CheckStop stop = LevelCheckMenu(-1, -1);
  EXPECT_EQ(stop.kind, KindThing);
  EXPECT_EQ(stop.number, 1);

  TwoRooms().Load();
  WipeScreen();
  HeadlessClearInput();
  HeadlessPushKey('6');
  HeadlessPushKey(' ');
  const CheckStop clean = LevelCheckMenu(-1, -1);
  EXPECT_EQ(clean.kind, 0);
  EXPECT_EQ(HeadlessPendingKeys(), 0) << "the notice waits for its key";
  // The notice box, centred: 30 columns at least, one line.
  const int w = 30, x = (ScreenMaxX - w * 8 - 22) / 2, y = (ScreenMaxY - 43) / 2;
  EXPECT_TRUE(TextShown(x + 10, y + 8, "The check found no problems.", PaletteIndexOf(15)));
}

}  // namespace
