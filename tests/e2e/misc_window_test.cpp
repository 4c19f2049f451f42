// The misc operations menu in the real window: the slanted 3D preview taken
// from the Vertices menu draws a freedoom level over the whole screen, keys
// change it, Q leaves it and the level is as it was.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "level/level.h"
#include "platform/files.h"
#include "support/testenv.h"
#include "support/xsession.h"
#include "wad/wadfile.h"

namespace {

// The pixels of a screenshot as RGB bytes; empty when it cannot be read.
std::vector<uint8_t> ReadRgb(const std::string& path, unsigned* width, unsigned* height) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return {};
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return {};
  *width = image.width;
  *height = image.height;
  return rgb;
}

// Non-black pixels in the screen's rows from y0 to y1.
int LitPixels(const std::vector<uint8_t>& rgb, unsigned width, unsigned y0, unsigned y1) {
  int lit = 0;
  for (size_t p = size_t(y0) * width; p < size_t(y1) * width && 3 * p + 2 < rgb.size(); p++)
    if (rgb[3 * p] || rgb[3 * p + 1] || rgb[3 * p + 2]) lit++;
  return lit;
}

// The number of the last "snap N" line of the program's output, or -1.
int LastSnap(const std::string& output) {
  const size_t at = output.rfind("snap ");
  return at == std::string::npos ? -1 : std::atoi(output.c_str() + at + 5);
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
  auto expect = [&](const std::string& text) {
    ASSERT_TRUE(misc.WaitForOutput(text)) << "waiting for \"" << text << "\"\n" << misc.Output();
  };
  auto key = [&](const std::string& name) {
    int status = -1;
    x.Run("xdotool key " + name, &status);
    ASSERT_EQ(status, 0) << name;
  };
  // Each key is answered by the next snapshot: the screen the program
  // waits on afterwards.
  auto press = [&](const std::string& name) {
    const int before = LastSnap(misc.Output());
    key(name);
    const std::string next = "snap " + std::to_string(before + 1);
    EXPECT_TRUE(misc.WaitForOutput(next)) << "waiting for \"" << next << "\"\n" << misc.Output();
    return dir.File("s-" + std::to_string(before + 1) + ".png");
  };
  expect("snap 0");   // the menu, centred
  x.Run("xdotool search --sync --onlyvisible --name '^ZANT$'");
  misc.WaitForOutput("snap 1", 2000);   // the first item highlighted
  unsigned w = 0, h = 0;
  const std::vector<uint8_t> menu = ReadRgb(dir.File("s-0.png"), &w, &h);
  const std::vector<uint8_t> frame = ReadRgb(press("6"), &w, &h);
  ASSERT_EQ(w, 640u);
  ASSERT_EQ(h, 480u);
  // The menu leaves the top and the bottom of the screen black; the
  // preview's help box stands at the top left and the wire model of the
  // level reaches down the screen.
  EXPECT_EQ(LitPixels(menu, w, 0, 100), 0);
  EXPECT_EQ(LitPixels(menu, w, 380, 480), 0);
  EXPECT_GT(LitPixels(frame, w, 0, 160), 20000);
  EXPECT_GT(LitPixels(frame, w, 200, 480), 500);
  // F draws the floors as well: another picture.
  const std::vector<uint8_t> floors = ReadRgb(press("f"), &w, &h);
  EXPECT_NE(floors, frame);
  key("q");
  expect(counts);
  EXPECT_EQ(misc.Wait(), 0) << misc.Output();
}
