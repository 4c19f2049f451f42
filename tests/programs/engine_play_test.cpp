// Levels rebuilt by our node builder, played in a real game engine: Debian's
// dsda-doom runs a short demo on each (the player walking and turning, the
// view drawn every tic) without a window or sound, and must reach its end.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "support/engine.h"
#include "support/testenv.h"
#include "support/tiling.h"

namespace {

constexpr int DemoTics = 70;   // two seconds of play; the engine draws about 60 frames a second

TEST(EnginePlay, RebuiltLevelsLoadAndPlayInDsdaDoom) {
  if (!std::filesystem::exists(EngineProgram)) GTEST_SKIP() << "dsda-doom is not installed";
  ScratchDir dir;
  // A few levels by default; ZANT_ALL_LEVELS=1 plays all 36.
  std::vector<std::pair<int, int>> levels = {{1, 1}, {1, 5}, {2, 4}, {3, 7}, {4, 9}};
  if (std::getenv("ZANT_ALL_LEVELS")) {
    levels.clear();
    for (int e = 1; e <= 4; e++)
      for (int m = 1; m <= 9; m++) levels.push_back({e, m});
  }
  std::string names;
  for (auto [e, m] : levels) names += (names.empty() ? "E" : ",E") + std::to_string(e) + "M" + std::to_string(m);
  ASSERT_EQ(Shell(std::string("'" ZANT_BINARY_DIR "/zantbsp' -q -l ") + names + " -o BUILT.WAD " + FreedoomWad), 0);
  for (auto [e, m] : levels) {
    WriteWalkingDemo(dir.File("walk.lmp"), e, m, DemoTics, true);
    std::string out;
    int status = RunEngine(dir.path, std::string("-iwad ") + FreedoomWad + " -file BUILT.WAD -timedemo walk.lmp -nosound",
                           &out);
    EXPECT_EQ(status, 0) << "E" << e << "M" << m << "\n" << out;
    EXPECT_NE(out.find("adding BUILT.WAD"), std::string::npos) << out;
    EXPECT_NE(out.find("Timed " + std::to_string(DemoTics) + " gametics"), std::string::npos)
        << "E" << e << "M" << m << "\n" << out;
  }
}

// Levels past the classic limits, as our node builder writes them: 36
// copies of E2M8 (a BLOCKMAP whose equal lists are shared) and 64 (extended
// nodes, no BLOCKMAP) in freedoom1, and six of
// MAP28 (62,400 sidedefs, 41,190 linedefs, 35,742 vertexes of its own and
// 66,561 segs) in freedoom2, renamed MAP01 for the game to find it. The
// engine loads and plays them.
TEST(EnginePlay, LevelsPastTheClassicLimitsLoadAndPlayInDsdaDoom) {
  if (!std::filesystem::exists(EngineProgram)) GTEST_SKIP() << "dsda-doom is not installed";
  ScratchDir dir;
  struct Case {
    const char* iwad;
    const char* level;
    int columns, rows;
    const char* played;   // the marker the game looks for
  };
  const Case cases[] = {{FreedoomWad, "E2M8", 6, 6, "E1M1"},
                        {FreedoomWad, "E2M8", 8, 8, "E1M1"},
                        {"/usr/share/games/doom/freedoom2.wad", "MAP28", 3, 2, "MAP01"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    if (!std::filesystem::exists(c.iwad)) continue;
    std::string why;
    ASSERT_FALSE(WriteTiledLevelWad("TILED.WAD", c.iwad, c.level, c.columns, c.rows, &why).empty()) << why;
    ASSERT_EQ(Shell(std::string("'" ZANT_BINARY_DIR "/zantbsp' -q -o BUILT.WAD TILED.WAD 2>/dev/null")), 0);
    std::vector<unsigned char> built;
    {
      std::ifstream f("BUILT.WAD", std::ios::binary);
      built.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    }
    // The directory's marker renamed (a Doom II level is found as MAPxx).
    ASSERT_GE(built.size(), 12u);
    const size_t directory = built[8] | built[9] << 8 | built[10] << 16 | size_t(built[11]) << 24;
    ASSERT_GE(built.size(), directory + 16);
    std::memset(&built[directory + 8], 0, 8);
    std::memcpy(&built[directory + 8], c.played, std::strlen(c.played));
    std::ofstream("BUILT.WAD", std::ios::binary).write(reinterpret_cast<const char*>(built.data()), long(built.size()));
    WriteWalkingDemo(dir.File("walk.lmp"), 1, 1, DemoTics, true);
    std::string out;
    int status = RunEngine(dir.path, std::string("-iwad ") + c.iwad + " -file BUILT.WAD -timedemo walk.lmp -nosound", &out);
    EXPECT_EQ(status, 0) << out;
    EXPECT_NE(out.find("Timed " + std::to_string(DemoTics) + " gametics"), std::string::npos) << out;
  }
}

}  // namespace
