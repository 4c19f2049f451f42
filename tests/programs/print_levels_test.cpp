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

TEST(PrintLevels, OnePicturePerLevelOfTheWad) {
  if (!std::filesystem::exists(FreedoomWad)) GTEST_SKIP() << "no freedoom1.wad";
  ScratchDir dir;
  const std::string command = std::string("'" ZANT_BINARY_DIR "/zant' -w ") + FreedoomWad +
                              " -print -printsize 512 +reminder1 </dev/null >out.txt 2>&1";
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << FileText(dir.File("out.txt"));
  int pictures = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path))
    if (entry.path().extension() == ".PNG") pictures++;
  EXPECT_EQ(pictures, 36);
  const std::string out = FileText(dir.File("out.txt"));
  EXPECT_NE(out.find("36 pictures written."), std::string::npos) << out;
  EXPECT_EQ(out.find("[? for help]"), std::string::npos) << out;
  Picture e1m1 = ReadPng(dir.File("E1M1.PNG"));
  EXPECT_EQ(std::max(e1m1.width, e1m1.height), 512u);
}

}  // namespace
