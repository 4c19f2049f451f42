// The games from outside: where the main WAD is found, what the program
// says when it is not, the levels of Doom II at the prompt, and zant -check.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "programs/prompt_run.h"
#include "support/testenv.h"
#include "support/wadwriter.h"

namespace {

constexpr const char* Freedoom2Wad = "/usr/share/games/doom/freedoom2.wad";

// The WAD search must not see the user's own directories: HOME and the
// search variables point into the scratch directory or nowhere.
class GamesRun : public testing::Test {
 protected:
  ScratchDir dir;
  std::string oldHome = std::getenv("HOME") ? std::getenv("HOME") : "";
  void SetUp() override {
    setenv("HOME", dir.path.c_str(), 1);
    unsetenv("DOOMWADDIR");
    unsetenv("DOOMWADPATH");
  }
  void TearDown() override {
    setenv("HOME", oldHome.c_str(), 1);
    unsetenv("DOOMWADDIR");
  }
};

int CountLines(const std::string& text, const std::string& part) {
  std::istringstream lines(text);
  std::string line;
  int n = 0;
  while (std::getline(lines, line)) n += line.find(part) != std::string::npos;
  return n;
}

// The summary lines of a check: "E1M1: no problems", "MAP07: 3 problems".
int SummaryLines(const std::string& text) {
  std::istringstream lines(text);
  std::string line;
  int n = 0;
  while (std::getline(lines, line)) {
    const size_t colon = line.find(": ");
    if (colon == std::string::npos) continue;
    const std::string rest = line.substr(colon + 2);
    size_t digits = 0;
    while (digits < rest.size() && std::isdigit(static_cast<unsigned char>(rest[digits]))) digits++;
    const std::string tail = rest.substr(digits);
    n += rest == "no problems" || (digits > 0 && (tail == " problem" || tail == " problems"));
  }
  return n;
}

// A square room of freedoom's textures with one thing of the given type.
void WriteRoomWad(const std::string& file, const std::string& marker, int thingType) {
  FixtureWad wad;
  std::vector<FixtureSideDef> sides(4);
  for (FixtureSideDef& s : sides) s.normal = "STARTAN3";
  std::vector<FixtureSector> sectors(1);
  sectors[0].floort = "FLOOR4_8";
  sectors[0].ceilt = "CEIL3_5";
  AddLevel(wad, marker, ThingsLump({{64, 64, 90, 1, 7}, {96, 96, 0, thingType, 7}}),
           LineDefsLump({{0, 1, 1, 0, 0, 0, -1}, {1, 2, 1, 0, 0, 1, -1}, {2, 3, 1, 0, 0, 2, -1}, {3, 0, 1, 0, 0, 3, -1}}),
           SideDefsLump(sides), VertexesLump({{0, 0}, {0, 256}, {256, 256}, {256, 0}}), SectorsLump(sectors));
  wad.Write(file);
}

TEST_F(GamesRun, WithoutAHereticWadTheFirstIwadFoundIsUsedAndSaid) {
  if (!std::filesystem::exists(FreedoomWad)) GTEST_SKIP() << "freedoom is not installed";
  ZantRun run = RunZant({"+reminder1"}, "q\n");
  EXPECT_EQ(run.status, 0) << run.output;
  const std::string said = std::string("HERETIC1.WAD was not found; using the Doom main WAD ") + FreedoomWad +
                           " instead.\n\nLoading main WAD file: " + FreedoomWad + "...\n";
  EXPECT_NE(run.output.find(said), std::string::npos) << run.output;
}

TEST_F(GamesRun, DoomWadDirHoldsTheMainWad) {
  std::filesystem::create_directories("wads");
  FixtureWad iwad;
  iwad.type = "IWAD";
  iwad.Add("ENDTEXT");
  iwad.Write("wads/heretic1.wad");
  std::filesystem::create_directories("elsewhere");
  std::filesystem::current_path("elsewhere");
  const std::string wads = dir.File("wads");
  setenv("DOOMWADDIR", wads.c_str(), 1);
  ZantRun run = RunZant({"+reminder1"}, "w\nq\n");
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("\nLoading main WAD file: " + wads + "/heretic1.wad...\n"), std::string::npos)
      << run.output;
  EXPECT_NE(run.output.find(wads + "/heretic1.wad  IWAD  (Main wad file)"), std::string::npos) << run.output;
}

// A main WAD named in ZANT.INI that is nowhere: the error, then where the
// program looked, what it found and how to use it.
TEST_F(GamesRun, NamedMainWadNowhereTellsWhereItLookedAndWhatItFound) {
  if (!std::filesystem::exists(FreedoomWad)) GTEST_SKIP() << "freedoom is not installed";
  std::ofstream("ZANT.INI") << "main = HERETIC1.WAD\n";
  ZantRun run = RunZant({"+reminder1"}, "q\n");
  EXPECT_EQ(run.status, 5);
  const size_t error = run.output.find("\nProgram Error: *** error opening \"HERETIC1.WAD\" ***\nLooked for HERETIC1.WAD in: ., ");
  ASSERT_NE(error, std::string::npos) << run.output;
  EXPECT_NE(run.output.find(std::string("   ") + FreedoomWad + " (Doom)\n", error), std::string::npos) << run.output;
  EXPECT_NE(run.output.find(std::string("To use one: zant -w "), error), std::string::npos) << run.output;
  // Named with -w, the name is used as given and the error stays one line.
  ZantRun given = RunZant({"-w", "HERETIC1.WAD", "+reminder1"}, "q\n");
  EXPECT_EQ(given.status, 5);
  const std::string last = "\nProgram Error: *** error opening \"HERETIC1.WAD\" ***\n";
  ASSERT_GE(given.output.size(), last.size());
  EXPECT_EQ(given.output.substr(given.output.size() - last.size()), last);
}

// A definition file with a fault is refused with its name, line and fault,
// and the program goes on with the built-in definition; a good one is read.
TEST_F(GamesRun, DefinitionFileIsReadOrRefusedAtStart) {
  if (!std::filesystem::exists(FreedoomWad)) GTEST_SKIP() << "freedoom is not installed";
  std::ofstream("bad.txt") << "thing 3001 RED RED 20 \"Imp\"\nthing 9999 PURPLE RED 20 \"Blob\"\n";
  ZantRun bad = RunZant({"-w", FreedoomWad, "+reminder1", "-gamedefs", "bad.txt"}, "q\n");
  EXPECT_EQ(bad.status, 0);
  EXPECT_NE(bad.output.find("Warning: game definition file refused (bad.txt, line 2: unknown colour \"PURPLE\"); "
                            "the built-in one is used.\n"),
            std::string::npos)
      << bad.output;
  // A mod's thing, known to the checks once its file is read.
  WriteRoomWad("room.wad", "E1M1", 9999);
  std::ofstream("ZANT.INI") << "gamedefs = mod.txt\n";
  std::ofstream("mod.txt") << "thing 9999 YELLOW YELLOW 20 \"Blob\"\n";
  ZantRun mod = RunZant({"-w", FreedoomWad, "+reminder1", "-check", "-pw", "room.wad"}, "");
  EXPECT_EQ(mod.status, 0) << mod.output;
  std::filesystem::remove("ZANT.INI");
  ZantRun plain = RunZant({"-w", FreedoomWad, "+reminder1", "-check", "-pw", "room.wad"}, "");
  EXPECT_EQ(plain.status, 1) << plain.output;
}

TEST_F(GamesRun, LevelsNoWadHoldsAreRefusedAtThePrompt) {
  if (!std::filesystem::exists(Freedoom2Wad)) GTEST_SKIP() << "freedoom is not installed";
  WriteRoomWad("map07.wad", "MAP07", 3004);
  // Doom II's levels named on Doom's WAD: only the patch WAD's is there.
  ZantRun forced = RunZant({"-w", FreedoomWad, "+reminder1", "-game", "doom2", "-pw", "map07.wad"}, "e 1\nq\n");
  EXPECT_EQ(forced.status, 0);
  EXPECT_NE(forced.output.find("[Level MAP01 is in none of the open wad files.  Levels there: MAP07]\n"),
            std::string::npos)
      << forced.output;

  ZantRun doom2 = RunZant({"-w", Freedoom2Wad, "+reminder1", "-pw", "map07.wad"}, "e 33\ne 0\nw\nq\n");
  EXPECT_EQ(doom2.status, 0);
  EXPECT_NE(doom2.output.find("[Invalid map number (33).]"), std::string::npos) << doom2.output;
  EXPECT_NE(doom2.output.find("[Invalid map number (0).]"), std::string::npos) << doom2.output;
  // The patch WAD's level replaces the IWAD's, entry for entry.
  EXPECT_NE(doom2.output.find("   [Updating level MAP07]\n"), std::string::npos) << doom2.output;
  EXPECT_NE(doom2.output.find("MAP07.WAD" + std::string(11, ' ') + "  PWAD  (Patch wad file for map 07)"),
            std::string::npos)
      << doom2.output;

  // Heretic's levels on a WAD of Doom II's: none is there.
  ZantRun heretic = RunZant({"-w", Freedoom2Wad, "+reminder1", "-game", "heretic"}, "e 1 1\nq\n");
  EXPECT_EQ(heretic.status, 0);
  EXPECT_NE(heretic.output.find("[Level E1M1 is in none of the open wad files.  Levels there: none]"),
            std::string::npos)
      << heretic.output;
}

TEST_F(GamesRun, CheckRunsOverEveryLevelAndTellsByItsStatus) {
  if (!std::filesystem::exists(Freedoom2Wad)) GTEST_SKIP() << "freedoom is not installed";
  struct Case { std::string wad; std::vector<std::string> more; int levels; bool unknownThings; };
  std::vector<Case> cases = {
      {FreedoomWad, {}, 36, false},
      {Freedoom2Wad, {}, 32, false},
      {FreedoomWad, {"-game", "heretic"}, 36, true},
  };
  if (const char* heretic = std::getenv("ZANT_HERETIC_IWAD")) cases.push_back({heretic, {}, 48, false});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.wad);
    std::vector<std::string> args = {"-w", c.wad, "+reminder1", "-check"};
    args.insert(args.end(), c.more.begin(), c.more.end());
    ZantRun run = RunZant(args, "");
    EXPECT_EQ(run.status, 1);   // the real levels have problems the checks find
    EXPECT_NE(run.output.find(std::to_string(c.levels) + " levels checked"), std::string::npos) << run.output;
    EXPECT_EQ(SummaryLines(run.output), c.levels);
    EXPECT_EQ(CountLines(run.output, "unknown thing type") > 0, c.unknownThings);
    if (!c.unknownThings) {
      EXPECT_EQ(CountLines(run.output, "unknown"), 0) << run.output;
    }
  }

  // A level of the patch WAD only: clean, then with a thing the game lacks.
  WriteRoomWad("room.wad", "E1M1", 2001);
  ZantRun clean = RunZant({"-w", FreedoomWad, "+reminder1", "-check", "-pw", "room.wad"}, "");
  EXPECT_EQ(clean.status, 0) << clean.output;
  EXPECT_NE(clean.output.find("\nE1M1: no problems\n1 level checked, 0 with problems.\n"), std::string::npos)
      << clean.output;
  WriteRoomWad("map07.wad", "MAP07", 9999);
  const std::vector<uint8_t> before = ReadWholeFile("map07.wad");
  ZantRun faulty = RunZant({"-w", Freedoom2Wad, "+reminder1", "-check", "-pw", "map07.wad"}, "");
  EXPECT_EQ(faulty.status, 1);
  EXPECT_NE(faulty.output.find("\nMAP07: thing 1: unknown thing type 9999\nMAP07: 1 problem\n"), std::string::npos)
      << faulty.output;
  EXPECT_EQ(ReadWholeFile("map07.wad"), before);   // nothing is fixed or written
  // A file that cannot be read.
  ZantRun missing = RunZant({"-w", FreedoomWad, "+reminder1", "-check", "-pw", "absent.wad"}, "");
  EXPECT_EQ(missing.status, 2) << missing.output;
  ZantRun noMain = RunZant({"-w", "absent.wad", "+reminder1", "-check"}, "");
  EXPECT_EQ(noMain.status, 2) << noMain.output;
}

}  // namespace
