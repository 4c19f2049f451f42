// A level past the classic limits saved from the editor's window, as a user
// saves it: 64 copies of freedoom1's E2M8 side by side (more segs than SEGS
// can number, too large for any BLOCKMAP), opened from a patch WAD, saved
// with F2. The two notices show, one after the other, the second alone
// (nothing of the wider first one left around it), over the counters of the
// progress screen, whose five-digit seg count shows whole; and the file
// holds the extended nodes and an empty BLOCKMAP.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "level/bspcheck.h"
#include "support/editor_window.h"
#include "support/rawwad.h"
#include "support/testenv.h"
#include "support/tiling.h"

namespace {

TEST(LargeLevelWindow, SavingALevelPastTheClassicLimitsShowsBothNotices) {
  if (!XvfbInstalled()) GTEST_SKIP() << "Xvfb is not installed";
  Session s;
  std::string why;
  ASSERT_FALSE(WriteTiledLevelWad(s.dir.File("TILED.WAD"), FreedoomWad, "E2M8", 8, 8, &why).empty()) << why;
  ASSERT_TRUE(s.Start({"-w", "freedoom1.wad", "-pw", "tiled.wad", "-v", "0", "+reminder1"}, "E 1 1"));
  // The tiled level has no nodes yet: the map counts as changed.
  ASSERT_TRUE(s.InfoBar("Editing Things on E1M1")) << s.zant->seen;
  s.Xdo("key F2");
  const int fx = (639 - 26 - 25 * 8) / 2, fy = (479 - 50) / 2;
  ASSERT_TRUE(s.AnswerUntil("the file dialog", [&](const Picture& p) {
    return TextAt(p, fx + 10, fy + 8, "Name of the new WAD file:", 15) && TextAt(p, fx + 13, fy + 31, "TILED.WAD", 15);
  }));
  s.Xdo("key Return");
  const char* notices[][2] = {
      {"This level has too many segs or vertexes for the classic nodes:", "it now needs a limit-removing engine (extended nodes)."},
      {"The BLOCKMAP could not be made:", "the level is too large for one."}};
  for (int k = 0; k < 2; k++) {
    const char* const* notice = notices[k];
    ASSERT_TRUE(s.AnswerUntil(notice[0], [&](const Picture& p) {
      return TextAnywhere(p, notice[0], 15) && TextAnywhere(p, notice[1], 15) &&
             TextAnywhere(p, "Press any key to continue...", 14);
    }));
    if (const char* shots = std::getenv("ZANT_SHOTS")) WritePpm(s.last, std::string(shots) + "/notice" + std::to_string(k) + ".ppm");
    EXPECT_TRUE(TextIs(s.last, 10, 68, "Number of Segs:     33344", 0));
    EXPECT_TRUE(TextIs(s.last, 10, 78, "Number of SSectors: 9152", 0));
    if (k == 1) {
      // The first box ran from x 56 to 582, the second from 184 to 454,
      // both from y 213 to 266.
      EXPECT_TRUE(AreaIs(s.last, 56, 213, 183, 266, 0));
      EXPECT_TRUE(AreaIs(s.last, 455, 213, 582, 266, 0));
    }
    Picture shown = s.last;
    s.Xdo("key Return");
    s.WaitUntil("the notice gone", [&](const Picture& p) { return !(p == shown); });
  }
  ASSERT_TRUE(s.InfoBar("Editing Things on E1M1", false)) << s.zant->seen;
  ASSERT_TRUE(s.Quit()) << s.zant->seen;
  EXPECT_EQ(s.QuitProgram(), 0) << s.zant->seen;

  const std::vector<EntryBytes> saved = LevelOf(EntriesOf(ReadWholeFile(s.dir.File("TILED.WAD"))), "E1M1");
  ASSERT_EQ(saved.size(), 11u);
  EXPECT_TRUE(saved[5].data.empty() && saved[6].data.empty());   // SEGS, SSECTORS
  ASSERT_GE(saved[7].data.size(), 4u);
  EXPECT_EQ(std::string(saved[7].data.begin(), saved[7].data.begin() + 4), "XNOD");
  EXPECT_TRUE(saved[10].data.empty());   // BLOCKMAP
  EXPECT_EQ(CheckWrittenBspEntries(saved[4].data, saved[2].data, saved[5].data, saved[6].data, saved[7].data),
            std::vector<std::string>());
}

}  // namespace
