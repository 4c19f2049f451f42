// The command-line node builder and a real game engine on the real Heretic
// IWAD: zantbsp rebuilds all 48 levels and its own check passes each, and
// the rebuilt levels play in Debian's dsda-doom as Heretic (a short demo of
// the player walking and turning, the view drawn every tic, without a window
// or sound) to the demo's end.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "support/heretic_iwad.h"
#include "support/testenv.h"
#include "support/tiling.h"

namespace {

constexpr const char* EngineProgram = "/usr/games/dsda-doom";
constexpr int DemoTics = 70;   // two seconds of play

// A demo in Heretic's format: a header of skill, episode, mission and the
// four players present, then one command of 6 bytes per tic (forward, side,
// turn, buttons, looking and flying, artifact), then 0x80. Doom's commands
// are 4 bytes: the engine plays 70 of those as Heretic's in 48 tics, so the
// tic count it reports tells that the format is the one it reads.
void WriteHereticWalkingDemo(const std::string& path, int episode, int mission) {
  std::vector<unsigned char> demo = {2, static_cast<unsigned char>(episode), static_cast<unsigned char>(mission),
                                     1, 0, 0, 0};
  for (int tic = 0; tic < DemoTics; tic++)
    demo.insert(demo.end(), {25, 0, static_cast<unsigned char>(tic % 10 == 0 ? 0xFF : 0), 0, 0, 0});
  demo.push_back(0x80);
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(demo.data()), long(demo.size()));
}

bool AllLevels() {
  const char* all = std::getenv("ZANT_ALL_LEVELS");
  return all && *all && std::string(all) != "0";
}

}  // namespace

TEST(HereticIwad, ZantbspRebuildsEveryLevelAndEachPassesTheNodeCheck) {
  REQUIRE_HERETIC_IWAD();
  ScratchDir dir;
  ASSERT_EQ(Shell(std::string("'" ZANT_BINARY_DIR "/zantbsp' -q -o BUILT.WAD '") + HereticIwadPath() +
                  "' 2>build.err"),
            0)
      << FileText(dir.File("build.err"));
  Shell("'" ZANT_BINARY_DIR "/zantbsp' --check BUILT.WAD 2>check.err");
  // One line per level: "E1M1: valid", or the level and its first fault.
  std::istringstream lines(FileText(dir.File("check.err")));
  std::string line;
  int levels = 0;
  while (std::getline(lines, line)) {
    const std::string level = line.substr(0, line.find(':'));
    if (level.size() != 4) continue;
    levels++;
    const bool valid = line == level + ": valid";
    EXPECT_TRUE(valid) << line;
  }
  EXPECT_EQ(levels, 48) << FileText(dir.File("check.err"));
}

TEST(HereticIwad, RebuiltLevelsPlayInDsdaDoomAsHeretic) {
  REQUIRE_HERETIC_IWAD();
  if (!std::filesystem::exists(EngineProgram)) GTEST_SKIP() << "dsda-doom is not installed";
  ScratchDir dir;
  // A level of each episode by default; ZANT_ALL_LEVELS=1 plays all 48.
  std::vector<std::pair<int, int>> levels = {{1, 1}, {2, 4}, {3, 7}, {4, 2}, {5, 9}, {6, 3}};
  if (AllLevels()) levels = HereticLevels();
  std::string names;
  for (auto [e, m] : levels) names += (names.empty() ? "" : ",") + LevelName(e, m);
  ASSERT_EQ(Shell(std::string("'" ZANT_BINARY_DIR "/zantbsp' -q -l ") + names + " -o BUILT.WAD '" +
                  HereticIwadPath() + "' 2>/dev/null"),
            0);
  for (auto [e, m] : levels) {
    const std::string name = LevelName(e, m);
    WriteHereticWalkingDemo(dir.File("walk.lmp"), e, m);
    const std::string command = std::string("SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout -s KILL 120 ") +
                                EngineProgram + " -heretic -iwad '" + HereticIwadPath() +
                                "' -file BUILT.WAD -timedemo walk.lmp -nosound >engine.log 2>&1";
    const int status = Shell(command);
    const std::string out = FileText(dir.File("engine.log"));
    EXPECT_EQ(status, 0) << name << "\n" << out;
    EXPECT_NE(out.find("Playing: Heretic"), std::string::npos) << name << "\n" << out;
    EXPECT_NE(out.find("adding BUILT.WAD"), std::string::npos) << name << "\n" << out;
    EXPECT_NE(out.find("Timed " + std::to_string(DemoTics) + " gametics"), std::string::npos) << name << "\n" << out;
  }
}

// A tree past the classic subsector and node numbers: eleven copies of E1M1
// side by side (41,217 linedefs, 61,853 sidedefs, 46,695 vertexes) build to
// more than 33,000 subsectors and nodes, which no 16-bit child can name.
// The level is written in the extended form with its one-line notice,
// passes the check, and plays.
TEST(HereticIwad, PastTheClassicSubsectorAndNodeNumbersBuiltCheckedAndPlayed) {
  REQUIRE_HERETIC_IWAD();
  ScratchDir dir;
  TilingRequest tiles;
  tiles.wadPath = HereticIwadPath();
  tiles.level = "E1M1";
  tiles.columns = 11;
  std::string why;
  const std::vector<uint8_t> tiled = TiledLevelWad(tiles, &why);
  ASSERT_FALSE(tiled.empty()) << why;
  std::ofstream("TILED.WAD", std::ios::binary).write(reinterpret_cast<const char*>(tiled.data()), long(tiled.size()));
  ASSERT_EQ(Shell("'" ZANT_BINARY_DIR "/zantbsp' -o BUILT.WAD TILED.WAD 2>build.err"), 0)
      << FileText(dir.File("build.err"));
  const std::string built = FileText(dir.File("build.err"));
  EXPECT_NE(built.find("E1M1: This level has too many segs or vertexes for the classic nodes"), std::string::npos)
      << built;
  EXPECT_EQ(built.find("not rebuilt"), std::string::npos) << built;

  // The NODES entry: XNOD, then the vertex, subsector, seg and node counts,
  // each followed by its records.
  std::vector<unsigned char> wad;
  {
    std::ifstream f("BUILT.WAD", std::ios::binary);
    wad.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
  }
  auto word = [&](size_t at) {
    return at + 4 <= wad.size() ? uint32_t(wad[at]) | uint32_t(wad[at + 1]) << 8 | uint32_t(wad[at + 2]) << 16 |
                                      uint32_t(wad[at + 3]) << 24
                                : 0u;
  };
  ASSERT_GE(wad.size(), 12u);
  const size_t directory = word(8);
  size_t nodes = 0, size = 0;
  for (size_t e = 0; e < word(4) && directory + 16 * e + 16 <= wad.size(); e++)
    if (std::string(reinterpret_cast<const char*>(&wad[directory + 16 * e + 8]), 5) == "NODES") {
      nodes = word(directory + 16 * e);
      size = word(directory + 16 * e + 4);
    }
  ASSERT_GE(size, 16u);
  ASSERT_LE(nodes + size, wad.size());
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&wad[nodes]), 4), "XNOD");
  size_t at = nodes + 8;
  at += 4 + 8 * size_t(word(at));
  const uint32_t subsectors = word(at);
  at += 4 + 4 * size_t(subsectors);
  at += 4 + 11 * size_t(word(at));
  const uint32_t nodeCount = word(at);
  EXPECT_GT(subsectors, 32768u);
  EXPECT_EQ(nodeCount, subsectors - 1);
  EXPECT_EQ(at + 4 + 32 * size_t(nodeCount), nodes + size);

  EXPECT_EQ(Shell("'" ZANT_BINARY_DIR "/zantbsp' --check BUILT.WAD 2>check.err"), 0)
      << FileText(dir.File("check.err"));
  EXPECT_NE(FileText(dir.File("check.err")).find("E1M1: valid"), std::string::npos) << FileText(dir.File("check.err"));

  if (!std::filesystem::exists(EngineProgram)) GTEST_SKIP() << "dsda-doom is not installed";
  WriteHereticWalkingDemo(dir.File("walk.lmp"), 1, 1);
  const int status = Shell(std::string("SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout -s KILL 120 ") +
                           EngineProgram + " -heretic -iwad '" + HereticIwadPath() +
                           "' -file BUILT.WAD -timedemo walk.lmp -nosound >engine.log 2>&1");
  const std::string out = FileText(dir.File("engine.log"));
  EXPECT_EQ(status, 0) << out;
  EXPECT_NE(out.find("Timed " + std::to_string(DemoTics) + " gametics"), std::string::npos) << out;
}
