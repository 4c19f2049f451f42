// zant -print: a picture of every level of the WAD, named after the level,
// written where the program runs, and the prompt never opened.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/wait.h>

#include "support/screenshot.h"
#include "support/testenv.h"

namespace {

// Levels named ExMy and MAPxx alike.
TEST(PrintLevels, OnePicturePerLevelOfTheWad) {
  const struct {
    std::string wad, first;
    int levels;
  } cases[] = {{FreedoomWad, "E1M1", 36}, {"/usr/share/games/doom/freedoom2.wad", "MAP01", 32}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.wad);
    if (!std::filesystem::exists(c.wad)) GTEST_SKIP() << "no " << c.wad;
    ScratchDir dir;
    const std::string command = std::string("'" ZANT_BINARY_DIR "/zant' -w ") + c.wad +
                                " -print -printsize 512 +reminder1 </dev/null >out.txt 2>&1";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << FileText(dir.File("out.txt"));
    int pictures = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path))
      if (entry.path().extension() == ".PNG") pictures++;
    EXPECT_EQ(pictures, c.levels);
    const std::string out = FileText(dir.File("out.txt"));
    EXPECT_NE(out.find(std::to_string(c.levels) + " pictures written."), std::string::npos) << out;
    EXPECT_NE(out.find(c.first + ": " + c.first + ".PNG, "), std::string::npos) << out;
    EXPECT_EQ(out.find("[? for help]"), std::string::npos) << out;
    Picture first = ReadPng(dir.File(c.first + ".PNG"));
    EXPECT_EQ(std::max(first.width, first.height), 512u);
  }
}

}  // namespace
