// The About box's lines: the WADs of this run by their full paths, the
// level's counts, the game and the manual.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "dialogs/about.h"
#include "support/level_arrays.h"
#include "support/testenv.h"
#include "support/wadwriter.h"
#include "wad/wadfile.h"

namespace {

bool Has(const std::vector<std::string>& lines, const std::string& text) {
  return std::find(lines.begin(), lines.end(), text) != lines.end();
}

TEST(About, TellsTheWadsTheLevelAndTheGame) {
  ScratchDir dir;
  FixtureWad main;
  main.type = "IWAD";
  main.Add("PLAYPAL", std::vector<uint8_t>(768));
  main.Write(dir.File("MAIN.WAD"));
  FixtureWad patch;
  patch.Add("DEMO1", {1});
  // A name longer than the box: it keeps its end.
  const std::string longName = std::string(80, 'p') + ".WAD";
  patch.Write(dir.File(longName));
  testing::internal::CaptureStdout();
  MountMainWad("MAIN.WAD");   // relative names are shown in full
  MountPatchWad(longName.c_str());
  testing::internal::GetCapturedStdout();
  SetArrayLevel({{0, 0}, {64, 0}, {64, 64}}, {{0, 1}, {1, 2}, {2, 0}}, 1);
  const std::vector<std::string> lines = AboutLines("E1M1");
  EXPECT_EQ(lines[0], "ZANT: Zantwork, ver 1.1");
  EXPECT_TRUE(Has(lines, "Game: Heretic"));
  EXPECT_TRUE(Has(lines, "  " + dir.File("MAIN.WAD")));
  const std::string cut = "..." + (dir.File(longName)).substr(dir.File(longName).size() - 69);
  EXPECT_TRUE(Has(lines, cut)) << cut;
  EXPECT_TRUE(Has(lines, "Level E1M1: 0 things, 3 linedefs, 3 sidedefs,"));
  EXPECT_TRUE(Has(lines, "  3 vertexes, 1 sectors"));
  EXPECT_TRUE(Has(lines, "  " + ManualLocation()));
  for (const std::string& l : lines) EXPECT_LE(l.size(), 72u) << l;
  ClearArrayLevel();
  CloseAllWads();
}

}  // namespace
