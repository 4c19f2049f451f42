// The misc operations menu in the real window: the slanted 3D preview taken
// from the Vertices menu draws a freedoom level over the whole screen, keys
// change it, Q leaves it and the level is as it was.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "level/level.h"
#include "platform/files.h"
#include "support/screenshot.h"
#include "support/testenv.h"
#include "support/xsession.h"
#include "wad/wadfile.h"

namespace {

// Non-black pixels in the screen's rows from y0 to y1.
int LitPixels(const Picture& pic, unsigned y0, unsigned y1) {
  const std::vector<uint8_t>& rgb = pic.rgb;
  int lit = 0;
  for (size_t p = size_t(y0) * pic.width; p < size_t(y1) * pic.width && 3 * p + 2 < rgb.size(); p++)
    if (rgb[3 * p] || rgb[3 * p + 1] || rgb[3 * p + 2]) lit++;
  return lit;
}

}  // namespace

TEST(MiscWindow, SlantPreviewFromTheVerticesMenu) {
  if (!XvfbInstalled()) GTEST_SKIP() << "Xvfb is not installed";
  if (!FileExists(FreedoomWad)) GTEST_SKIP() << "freedoom1.wad is not installed";
  // The level's counts, to see that the preview changed nothing.
  testing::internal::CaptureStdout();
  MountMainWad(FreedoomWad);
  LoadLevel(1, 1);
  testing::internal::GetCapturedStdout();
  char counts[64];
  std::snprintf(counts, sizeof counts, "misc done %d %d %d", VertexCount, LineDefCount, SectorCount);
  ForgetLevel();
  CloseAllWads();

  ScratchDir dir;
  XSession x(1600, 1200);
  ASSERT_TRUE(x.Started());
  XProgram misc(x, {ZANT_BINARY_DIR "/zantmisc", FreedoomWad, "1", "1", dir.File("s.png")}, dir.File("out.txt"));
  WaitSnaps snaps(misc, dir.File("s.png"));
  auto key = [&](const std::string& name) {
    int status = -1;
    x.Run("xdotool key " + name, &status);
    ASSERT_EQ(status, 0) << name;
  };
  // The picture the program waits on next: after a key, its answer.
  auto settle = [&] {
    const int n = snaps.NextIdle();
    EXPECT_GE(n, 0) << "waiting for the program to wait\n" << misc.Output();
    return ReadPng(snaps.File(n));
  };
  ASSERT_TRUE(snaps.Expect("ready")) << misc.Output();
  const Picture menu = settle();   // the menu, centred
  key("6");
  const Picture frame = settle();
  ASSERT_EQ(frame.width, 640u);
  ASSERT_EQ(frame.height, 480u);
  // The menu leaves the top and the bottom of the screen black; the
  // preview's help box stands at the top left and the wire model of the
  // level reaches down the screen.
  EXPECT_EQ(LitPixels(menu, 0, 100), 0);
  EXPECT_EQ(LitPixels(menu, 380, 480), 0);
  EXPECT_GT(LitPixels(frame, 0, 160), 20000);
  EXPECT_GT(LitPixels(frame, 200, 480), 500);
  // F draws the floors as well: another picture.
  key("f");
  const Picture floors = settle();
  EXPECT_NE(floors.rgb, frame.rgb);
  key("q");
  EXPECT_TRUE(snaps.Expect(counts)) << misc.Output();
  EXPECT_EQ(misc.Wait(), 0) << misc.Output();
}
