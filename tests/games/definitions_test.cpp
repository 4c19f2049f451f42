// The game definitions: the built-in ones hold what each game needs, a
// user's file adds and overrides and is refused whole when wrong, and the
// game in use changes the names, the defaults and the level names.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>

#include "games/games.h"
#include "games/mainwad.h"
#include "objects/things.h"
#include "objects/typenames.h"
#include "services/settings.h"
#include "support/testenv.h"
#include "support/wadwriter.h"

namespace {

// Every test starts and ends with Heretic and the default Settings.
class Games : public testing::Test {
 protected:
  void SetUp() override {
    ResetSettings();
    UseGame(GameId::Heretic, "");
  }
  void TearDown() override {
    UseGame(GameId::Heretic, "");
    ResetSettings();
  }
};

TEST_F(Games, DoomHasEveryVanillaTypeAndEveryListFitsItsChooser) {
  for (GameId id : {GameId::Doom, GameId::Doom2}) {
    SCOPED_TRACE(GameKey(id));
    UseGame(id, "test");
    for (int type = 0; type <= 141; type++) {
      if (type == 78) continue;   // the one number the vanilla game leaves unused
      EXPECT_TRUE(IsKnownLineDefType(static_cast<int16_t>(type))) << "linedef type " << type;
      EXPECT_STRNE(LineDefTypeLabel(static_cast<int16_t>(type)), "?? UNKNOWN") << type;
      EXPECT_LE(std::string(LineDefTypeLabel(static_cast<int16_t>(type))).size(), 17u) << type;
      EXPECT_LE(std::string(LineDefTypeText(static_cast<int16_t>(type))).size(), 58u) << type;
    }
    for (int type = 0; type <= 17; type++) {
      const bool vanilla = type != 6 && type != 15;
      EXPECT_EQ(IsKnownSectorType(static_cast<int16_t>(type)), vanilla) << "sector type " << type;
      if (vanilla) {
        EXPECT_LE(std::string(SectorTypeLabel(static_cast<int16_t>(type))).size(), 15u) << type;
      }
    }
    // The chooser groups hold every vanilla linedef type once.
    std::map<int, int> grouped;
    for (const LineDefGroup& g : CurrentGame().linedefGroups)
      for (int t : g.types) grouped[t]++;
    for (int type = 1; type <= 141; type++) {
      if (type == 78) continue;
      EXPECT_EQ(grouped[type], 1) << "linedef type " << type << " in the groups";
    }
  }
}

// Each class of the thing chooser offers known things, and together they
// offer the whole catalogue once (but the teleport landing, an item of its
// own, and things no one places by hand).
TEST_F(Games, ThingClassesCoverTheCatalogueOnce) {
  for (GameId id : {GameId::Heretic, GameId::Doom, GameId::Doom2}) {
    SCOPED_TRACE(GameKey(id));
    UseGame(id, "test");
    const GameDefinition& game = CurrentGame();
    std::map<int, int> offered;
    for (const ThingClass& c : game.thingClasses) {
      EXPECT_LE(c.types.size(), 30u) << c.item;
      for (int t : c.types) {
        offered[t]++;
        EXPECT_NE(FindThingDefinition(static_cast<int16_t>(t)), nullptr) << c.item << ": " << t;
      }
    }
    for (const ThingDefinition& t : game.things) {
      if (t.type == game.teleportType || t.type == 32000) continue;
      EXPECT_EQ(offered[t.type], 1) << t.name;
    }
  }
}

TEST_F(Games, DoomIIAddsItsThingsAndNumbersItsLevelsByMap) {
  UseGame(GameId::Doom, "test");
  EXPECT_STREQ(ThingTypeName(3004), "Former Human");
  EXPECT_STREQ(ThingTypeName(65), "<UNKNOWN 0065>");
  char name[LevelNameBytes];
  LevelMarkerName(2, 7, name);
  EXPECT_STREQ(name, "E2M7");
  UseGame(GameId::Doom2, "test");
  EXPECT_STREQ(ThingTypeName(3004), "Former Human");
  EXPECT_STREQ(ThingTypeName(65), "Chaingunner");
  EXPECT_EQ(ThingMapRadius(7), 128);
  LevelMarkerName(1, 7, name);
  EXPECT_STREQ(name, "MAP07");
  int e = 0, m = 0;
  EXPECT_TRUE(ParseLevelMarker("MAP32", &e, &m));
  EXPECT_EQ(e * 100 + m, 132);
  EXPECT_FALSE(ParseLevelMarker("E1M1", &e, &m));
  EXPECT_FALSE(ParseLevelMarker("MAP1", &e, &m));
  UseGame(GameId::Heretic, "test");
  EXPECT_TRUE(ParseLevelMarker("E3M9", &e, &m));
  EXPECT_FALSE(ParseLevelMarker("MAP01", &e, &m));
}

// The texture Settings follow the game while they hold the defaults; one
// the user set stays.
TEST_F(Games, TextureDefaultsFollowTheGameUnlessSet) {
  EXPECT_STREQ(walltexture, "GRSTNPB");
  std::snprintf(floortexture, 9, "%s", "MYFLAT");
  UseGame(GameId::Doom, "test");
  EXPECT_STREQ(walltexture, "STARTAN3");
  EXPECT_STREQ(lowertexture, "STEP6");
  EXPECT_STREQ(ceiltexture, "CEIL3_5");
  EXPECT_STREQ(floortexture, "MYFLAT");
  UseGame(GameId::Heretic, "test");
  EXPECT_STREQ(walltexture, "GRSTNPB");
  EXPECT_STREQ(uppertexture, "METL2");
}

TEST_F(Games, UserFileAddsAndOverrides) {
  ScratchDir dir;
  UseGame(GameId::Doom, "test");
  std::ofstream("mod.txt") << "# a mod\n"
                              "thing 3010 LIGHTRED RED 20 \"Super \\\"Imp\\\"\"   # new\n"
                              "thing 3001 YELLOW 14 21 \"Fire Imp\"\n"
                              "thingclass \"Enemy\" \"Select Enemy\" 78 3004 3010\n"
                              "linedef 400 \"S1 Magic\" \"S1 Magic happens\"\n";
  std::string error;
  ASSERT_TRUE(ApplyDefinitionFile("mod.txt", &error)) << error;
  EXPECT_STREQ(ThingTypeName(3010), "Super \"Imp\"");
  EXPECT_STREQ(ThingTypeName(3001), "Fire Imp");
  EXPECT_EQ(ThingMapRadius(3001), 21);
  EXPECT_EQ(ThingMapColour(3001), 14);
  EXPECT_TRUE(IsKnownLineDefType(400));
  size_t enemies = 0;
  for (const ThingClass& c : CurrentGame().thingClasses)
    if (c.item == "Enemy") enemies = c.types.size();
  EXPECT_EQ(enemies, 2u);
  // Choosing the game again starts from the built-in definition.
  UseGame(GameId::Doom, "test");
  EXPECT_FALSE(IsKnownLineDefType(400));
}

TEST_F(Games, BadFileIsRefusedWholeNamingFileLineAndFault) {
  ScratchDir dir;
  UseGame(GameId::Doom, "test");
  // A thing class and a linedef group past the 18 a menu holds (Doom has 11
  // of each); the first seven fit.
  std::string classes, groups;
  for (int i = 0; i < 8; i++) {
    classes += "thingclass \"Class " + std::to_string(i) + "\" \"Select\" 10 3001\n";
    groups += "linedefgroup \"Group " + std::to_string(i) + "\" 10 1\n";
  }
  struct Case { const char* text; const char* error; };
  const Case cases[] = {
      {classes.c_str(), "bad.txt, line 8: too many thing classes"},
      {groups.c_str(), "bad.txt, line 8: too many linedef groups"},
      {"thing 3010 PURPLE RED 20 \"X\"\n", "bad.txt, line 1: unknown colour \"PURPLE\""},
      {"# fine\nthing 3001 RED RED 20 \"Imp\n", "bad.txt, line 2: a text without its closing quote"},
      {"\nlinedef 5 \"a\"\n", "bad.txt, line 2: missing long text"},
      {"thing 70000 RED RED 20 \"X\"\n", "bad.txt, line 1: thing type 70000 is outside -32768 to 32767"},
      {"monster 5\n", "bad.txt, line 1: unknown keyword \"monster\""},
      {"thing 1 RED RED 20 Name\n", "bad.txt, line 1: thing name must be written in double quotes"},
      {"default walltexture TOOLONGNAME\n", "bad.txt, line 1: texture \"TOOLONGNAME\" is not a name of 1 to 8 characters"},
      {"players 1 2 3 4 5\n", "bad.txt, line 1: more than 4 types in one list"},
      {"game heretic\n", "bad.txt: made for Heretic, not for Doom"},
  };
  for (const Case& c : cases) {
    std::ofstream("bad.txt") << "thing 3001 RED RED 99 \"Changed\"\n" << c.text;
    std::string error;
    EXPECT_FALSE(ApplyDefinitionFile("bad.txt", &error)) << c.text;
    // The first line of the file is fine: the fault's line counts it.
    std::string expected = c.error;
    const size_t line = expected.find("line ");
    if (line != std::string::npos) expected[line + 5] = static_cast<char>(expected[line + 5] + 1);
    EXPECT_EQ(error, expected);
    EXPECT_STREQ(ThingTypeName(3001), "Imp") << "nothing of a refused file is applied";
  }
  std::string error;
  EXPECT_FALSE(ApplyDefinitionFile("absent.txt", &error));
  EXPECT_EQ(error, "absent.txt: the file cannot be read");
}

// The Heretic definition keeps the tables' fixed points: the types without
// texts read as unknown, yet the checks know the game's own.
TEST_F(Games, HereticTypesWithoutTextsReadAsUnknownButAreTheGames) {
  EXPECT_STREQ(LineDefTypeLabel(72), "?? UNKNOWN");
  EXPECT_STREQ(LineDefTypeText(72), "WR Lower ceiling to 8 above floor");
  EXPECT_STREQ(LineDefTypeText(105), "?? UNKNOWN ?");
  EXPECT_TRUE(IsKnownLineDefType(105));
  EXPECT_FALSE(IsKnownLineDefType(78));
  EXPECT_STREQ(SectorTypeText(24), "DO NOT USE!");
  EXPECT_TRUE(IsKnownSectorType(24));
  EXPECT_FALSE(IsKnownSectorType(6));
  EXPECT_STREQ(ThingFlagsText(0x1F), "D12 D3 D45 Deaf Multi ");
  // Boom's flag bits on a sector type are a Doom matter only.
  EXPECT_FALSE(IsKnownSectorType(72));
  UseGame(GameId::Doom, "test");
  EXPECT_TRUE(IsKnownSectorType(72));
  EXPECT_STREQ(SectorTypeLabel(72), "Oscillates");
}

// ---- The main WAD's game and where it is found ----

TEST_F(Games, ContentTellsTheGame) {
  ScratchDir dir;
  struct Case { std::vector<std::string> names; bool known; GameId game; };
  const Case cases[] = {
      {{"PLAYPAL", "E1M1", "ENDTEXT"}, true, GameId::Heretic},
      {{"E1M1", "MUS_E1M1"}, true, GameId::Heretic},
      {{"ENDOOM", "E1M1", "E1M2"}, true, GameId::Doom},
      {{"DSPISTOL", "MAP01"}, true, GameId::Doom2},
      {{"PLAYPAL", "E1M1"}, false, GameId::Heretic},
  };
  for (const Case& c : cases) {
    FixtureWad wad;
    wad.type = "IWAD";
    for (const std::string& n : c.names) wad.Add(n);
    wad.Write("x.wad");
    GameId id = GameId::Heretic;
    EXPECT_EQ(GameOfWadFile("x.wad", &id), c.known) << c.names[0];
    if (c.known) {
      EXPECT_EQ(id, c.game) << c.names[0];
    }
  }
  GameId id;
  ASSERT_TRUE(GameOfWadFile(FreedoomWad, &id));
  EXPECT_EQ(id, GameId::Doom);
  ASSERT_TRUE(GameOfWadFile("/usr/share/games/doom/freedoom2.wad", &id));
  EXPECT_EQ(id, GameId::Doom2);
  if (const char* heretic = std::getenv("ZANT_HERETIC_IWAD")) {
    ASSERT_TRUE(GameOfWadFile(heretic, &id));
    EXPECT_EQ(id, GameId::Heretic);
  }
}

// A main WAD named without a directory is looked for in DOOMWADDIR and
// DOOMWADPATH, in any case; one with a directory, or given with -w, is not.
TEST_F(Games, MainWadIsFoundInTheWadDirectories) {
  ScratchDir dir;
  std::filesystem::create_directories("a/b");
  std::filesystem::create_directories("c");
  FixtureWad wad;
  wad.type = "IWAD";
  wad.Add("ENDTEXT");
  wad.Write("a/b/heretic1.wad");
  wad.Write("c/other.wad");
  const std::string a = dir.File("a/b"), c = dir.File("c");
  setenv("DOOMWADDIR", a.c_str(), 1);
  unsetenv("DOOMWADPATH");
  EXPECT_EQ(LocateMainWad("HERETIC1.WAD", true), a + "/heretic1.wad");
  EXPECT_EQ(LocateMainWad("HERETIC1.WAD", false), "HERETIC1.WAD");
  EXPECT_EQ(LocateMainWad("x/HERETIC1.WAD", true), "x/HERETIC1.WAD");
  EXPECT_EQ(LocateMainWad("OTHER.WAD", true), "");
  unsetenv("DOOMWADDIR");
  setenv("DOOMWADPATH", ("/nowhere:" + c + ":" + a).c_str(), 1);
  EXPECT_EQ(LocateMainWad("other.WAD", true), c + "/other.wad");
  const std::vector<std::string> dirs = WadSearchDirectories();
  ASSERT_GE(dirs.size(), 6u);
  EXPECT_EQ(dirs[0], ".");
  EXPECT_EQ(dirs[1], "/nowhere");
  EXPECT_EQ(dirs[2], c);
  bool found = false;
  for (const FoundIwad& iwad : FindIwads())
    if (iwad.path == c + "/other.wad") found = iwad.known && iwad.game == GameId::Heretic;
  EXPECT_TRUE(found);
  unsetenv("DOOMWADPATH");
}

}  // namespace
