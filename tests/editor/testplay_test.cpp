// Playing the level from the editor: the engine's command line, a stand-in
// engine that records what it was given, the failures, and the real
// dsda-doom loading the level.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "editor/testplay.h"
#include "level/level.h"
#include "services/settings.h"
#include "services/shell.h"
#include "support/rawwad.h"
#include "support/screen.h"
#include "support/testenv.h"
#include "support/wadwriter.h"
#include "wad/swap.h"
#include "wad/wadfile.h"

namespace {

TEST(EngineCommand, WordsAndPlaceholders) {
  struct Case {
    const char* setting;
    std::vector<std::string> words;
  };
  const Case cases[] = {
      {"dsda-heretic -iwad %w -file %f -warp %e %m",
       {"dsda-heretic", "-iwad", "/games/HERETIC1.WAD", "-file", "/tmp/{ZANT}x.wad", "-warp", "2", "7"}},
      {"\"/opt/my engine/play\"  -skill 4 -level E%eM%m", {"/opt/my engine/play", "-skill", "4", "-level", "E2M7"}},
      {"engine 100%% %q", {"engine", "100%", "%q"}},
      {"   ", {}},
      {"", {}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(EngineCommand(c.setting, "/games/HERETIC1.WAD", "/tmp/{ZANT}x.wad", 2, 7), c.words) << c.setting;
  // A name with blanks and shell characters stays one argument.
  EXPECT_EQ(EngineCommand("e %w", "a b;touch X", "p", 1, 1), (std::vector<std::string>{"e", "a b;touch X"}));
}

class TestPlay : public ScreenTest {
 protected:
  ScratchDir dir;
  std::string mainName;
  std::string savedTmp;
  void SetUp() override {
    ScreenTest::SetUp();
    Enter(2);
    // A main WAD whose name a shell would take apart.
    mainName = dir.File("free doom;touch HACKED");
    std::filesystem::copy_file(FreedoomWad, mainName);
    MountMainWad(mainName.c_str());
    LoadLevel(1, 1);
    LevelChanged = MapChanged = 0;
    const char* tmp = std::getenv("TMPDIR");
    savedTmp = tmp ? tmp : "";
    std::filesystem::create_directory(dir.File("tmp"));
    setenv("TMPDIR", dir.File("tmp").c_str(), 1);
    debug = 1;
    // A file, as the program's log is: the engine writes into it.
    LogStream = std::fopen(dir.File("ZANT.LOG").c_str(), "a");
  }
  void TearDown() override {
    std::fclose(LogStream);
    LogStream = nullptr;
    debug = 0;
    engineSetting.clear();
    engine = engineSetting.data();
    if (savedTmp.empty()) unsetenv("TMPDIR"); else setenv("TMPDIR", savedTmp.c_str(), 1);
    ForgetLevel();
    CloseAllWads();
    ScreenTest::TearDown();
  }
  std::string engineSetting = std::string(1, '\0');
  void SetEngine(const std::string& command) {
    engineSetting = command;
    engine = engineSetting.data();
  }
  std::string Log() {
    std::fflush(LogStream);
    return FileText(dir.File("ZANT.LOG"));
  }
  // A stand-in engine: records its arguments, one per line, and keeps a
  // copy of the patch WAD it was given (the 4th argument).
  std::string StandIn(int status) {
    std::string script = dir.File("engine.sh");
    std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" << dir.File("args.txt") << "'\ncp \"$4\" '"
                          << dir.File("copy.wad") << "'\necho 'engine output'\necho 'engine errors' >&2\nexit " << status
                          << "\n";
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    return script;
  }
  int TemporaryFiles() {
    int n = 0;
    for (auto& f : std::filesystem::directory_iterator(dir.File("tmp"))) n += f.is_regular_file();
    return n;
  }
};

TEST_F(TestPlay, TheEngineGetsTheRebuiltLevelAndNothingOfTheUsersChanges) {
  ThingTable[0].x = 1234;   // an edit the engine must see
  LevelChanged = 1;
  const int16_t vertexes = VertexCount;
  SetEngine(StandIn(0) + " -iwad %w -file %f -warp %e %m");
  TestPlayLevel(1, 1);

  std::istringstream args(FileText(dir.File("args.txt")));
  std::vector<std::string> lines;
  for (std::string l; std::getline(args, l);) lines.push_back(l);
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines[0], "-iwad");
  EXPECT_EQ(lines[1], mainName);
  EXPECT_EQ(lines[2], "-file");
  EXPECT_EQ(lines[4], "-warp");
  EXPECT_EQ(lines[5], "1");
  EXPECT_EQ(lines[6], "1");
  EXPECT_FALSE(std::filesystem::exists(dir.File("HACKED")));

  std::vector<uint8_t> pwad = ReadWholeFile(dir.File("copy.wad"));
  ASSERT_GE(pwad.size(), 12u);
  EXPECT_EQ(std::string(pwad.begin(), pwad.begin() + 4), "PWAD");
  EXPECT_EQ(WadInt32(pwad, 4), 11);
  int32_t directory = WadInt32(pwad, 8);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&pwad[directory + 8]), 4), "E1M1");
  int32_t thingsAt = WadInt32(pwad, directory + 16);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&pwad[directory + 24]), 6), "THINGS");
  EXPECT_EQ(pwad[thingsAt] | pwad[thingsAt + 1] << 8, 1234);
  int32_t segsSize = WadInt32(pwad, directory + 16 * 5 + 4);
  EXPECT_GT(segsSize, 0);   // rebuilt

  EXPECT_EQ(TemporaryFiles(), 0);   // the patch WAD is gone again
  EXPECT_EQ(LevelChanged, 1);
  EXPECT_EQ(MapChanged, 0);
  EXPECT_EQ(VertexCount, vertexes);   // split vertexes dropped
  EXPECT_EQ(Log().find("Could not"), std::string::npos) << Log();
}

TEST_F(TestPlay, FailuresAreToldAndChangeNothing) {
  struct Case {
    std::string engine;
    std::string logged;
  };
  const Case cases[] = {
      {"", "No game engine is set for playing the level."},
      {dir.File("no-such-engine") + " %f", "Could not start the game engine:"},
      {StandIn(3) + " -iwad %w -file %f", "The game engine ended with status 3."},
  };
  for (const Case& c : cases) {
    SetEngine(c.engine);
    ThingTable[1].y += 8;
    LevelChanged = 1;
    std::string before = Log();
    TestPlayLevel(1, 1);
    EXPECT_NE(Log().find(c.logged, before.size()), std::string::npos) << c.engine << "\n" << Log();
    EXPECT_EQ(LevelChanged, 1);
    EXPECT_EQ(MapChanged, 0);
    EXPECT_EQ(TemporaryFiles(), 0) << c.engine;
  }
}

// The engine's output goes to the log, never into the terminal of the
// prompt; and whatever the engine or the build left on the screen is gone
// (the map drawn again) before a notice is shown.
TEST_F(TestPlay, TheEnginesOutputGoesToTheLogAndTheMapIsRedrawnFirst) {
  SetEngine(StandIn(3) + " -iwad %w -file %f");
  int redraws = 0;
  auto redraw = [&] {
    redraws++;
    UseColour(5);
    ScreenBox(0, 0, ScreenMaxX, ScreenMaxY);
  };
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  TestPlayLevel(1, 1, redraw);
  const std::string out = testing::internal::GetCapturedStdout(), err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(out.find("engine"), std::string::npos) << out;
  EXPECT_EQ(err.find("engine"), std::string::npos) << err;
  EXPECT_NE(Log().find("engine output\nengine errors\n"), std::string::npos) << Log();
  EXPECT_GE(redraws, 1);
  EXPECT_NE(Log().find("The game engine ended with status 3."), std::string::npos);
  // The box "Building the level for the game engine..." stood at the
  // screen's centre; beside a notice narrower than it (an engine that is
  // not there), its corner shows the map drawn again.
  SetEngine("nx %f");
  redraws = 0;
  TestPlayLevel(1, 1, redraw);
  EXPECT_GE(redraws, 1);
  EXPECT_EQ(Pixel((ScreenMaxX - 368) / 2 + 1, (ScreenMaxY - 40) / 2 + 1), Pixel(1, 1));   // colour 5 in this mode
  EXPECT_NE(Log().find("Could not start the game engine:"), std::string::npos);

  // Without a log the output goes nowhere.
  SetEngine(StandIn(0) + " -iwad %w -file %f");
  std::FILE* log = LogStream;
  LogStream = nullptr;
  testing::internal::CaptureStdout();
  TestPlayLevel(1, 1, redraw);
  EXPECT_EQ(testing::internal::GetCapturedStdout().find("engine"), std::string::npos);
  LogStream = log;
}

// The real engine, without a window or sound: a short demo of the player
// walking forward ends the run by itself once the level has been loaded
// and drawn.
TEST_F(TestPlay, DsdaDoomLoadsAndPlaysTheLevel) {
  const char* engineProgram = "/usr/games/dsda-doom";
  if (!std::filesystem::exists(engineProgram)) GTEST_SKIP() << "dsda-doom is not installed";
  std::vector<uint8_t> demo = {109, 2, 1, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0};
  for (int tic = 0; tic < 70; tic++) demo.insert(demo.end(), {25, 0, 0, 0});
  demo.push_back(0x80);
  { std::ofstream(dir.File("walk.lmp"), std::ios::binary).write(reinterpret_cast<const char*>(demo.data()), long(demo.size())); }
  std::string script = dir.File("play.sh");
  std::ofstream(script) << "#!/bin/sh\nSDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy exec " << engineProgram
                        << " -iwad " << FreedoomWad << " -file \"$2\" -timedemo '" << dir.File("walk.lmp")
                        << "' -nosound >'" << dir.File("engine.log") << "' 2>&1\n";
  std::filesystem::permissions(script, std::filesystem::perms::owner_all);
  RequireObjects(KindVertex);
  VertexTable[3].x += 16;   // geometry changed: the nodes must be rebuilt for it
  LevelChanged = MapChanged = 1;
  // (The engine wants its IWAD's name to end in .wad: the script names the
  // freedoom file itself rather than this test's oddly named copy.)
  SetEngine(script + " %w %f");
  TestPlayLevel(1, 1);
  std::string out = FileText(dir.File("engine.log"));
  EXPECT_NE(out.find("{ZANT}"), std::string::npos) << out;   // our patch WAD was added
  EXPECT_NE(out.find("Timed 70 gametics"), std::string::npos) << out;
  EXPECT_EQ(Log().find("Could not"), std::string::npos) << Log();
  EXPECT_EQ(Log().find("ended with status"), std::string::npos) << Log();
  EXPECT_EQ(MapChanged, 1);
}

}  // namespace
