// Levels rebuilt by our node builder, played in a real game engine: Debian's
// dsda-doom runs a short demo on each (the player walking and turning, the
// view drawn every tic) without a window or sound, and must reach its end.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/testenv.h"

namespace {

constexpr const char* EngineProgram = "/usr/games/dsda-doom";
constexpr int DemoTics = 70;   // two seconds of play; the engine draws about 60 frames a second

int Shell(const std::string& command) {
  int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A demo in the engine's oldest format: a header naming the level, then one
// command of 4 bytes per tic (forward, side, turn, buttons), then 0x80.
void WriteWalkingDemo(const std::string& path, int episode, int mission) {
  std::vector<unsigned char> demo = {109, 2, static_cast<unsigned char>(episode),
                                     static_cast<unsigned char>(mission), 0, 0, 0, 0, 0, 1, 0, 0, 0};
  for (int tic = 0; tic < DemoTics; tic++)
    demo.insert(demo.end(), {25, 0, static_cast<unsigned char>(tic % 10 == 0 ? 0xFF : 0), 0});
  demo.push_back(0x80);
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(demo.data()), long(demo.size()));
}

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
    WriteWalkingDemo(dir.File("walk.lmp"), e, m);
    std::string command = std::string("SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout 120 ") + EngineProgram +
                          " -iwad " + FreedoomWad + " -file BUILT.WAD -timedemo walk.lmp -nosound >engine.log 2>&1";
    int status = Shell(command);
    std::string out = FileText(dir.File("engine.log"));
    EXPECT_EQ(status, 0) << "E" << e << "M" << m << "\n" << out;
    EXPECT_NE(out.find("adding BUILT.WAD"), std::string::npos) << out;
    EXPECT_NE(out.find("Timed " + std::to_string(DemoTics) + " gametics"), std::string::npos)
        << "E" << e << "M" << m << "\n" << out;
  }
}

}  // namespace
