// Pictures of levels: drawn off the screen at the size asked, the lines in
// their colours over the flats, the editor's screen and view untouched.
#include <filesystem>

#include "editor/loop_fixture.h"
#include "editor/print.h"
#include "platform/headless.h"
#include "support/screenshot.h"
#include "support/testenv.h"
#include "wad/wadfile.h"

namespace {

class Print : public LoopTest {};

size_t LitPixels(const Picture& p) {
  size_t n = 0;
  for (size_t i = 0; i < p.rgb.size(); i += 3) n += p.rgb[i] || p.rgb[i + 1] || p.rgb[i + 2];
  return n;
}

TEST_F(Print, TheWholeLevelFitsTheLongSideAndTheScreenStaysAsItWas) {
  ScratchDir dir;
  Begin(TwoRooms());   // 256 x 128 map units
  Cycle();
  const std::vector<uint8_t> screen(FramebufferPixels(), FramebufferPixels() + 640 * 480);
  const int16_t viewX = ViewX, viewY = ViewY;
  const float zoom = ZoomFactor;
  PictureOptions options;
  options.longSide = 512;
  int w = 0, h = 0;
  ASSERT_TRUE(WriteLevelPicture(dir.File("E1M1.PNG").c_str(), options, &w, &h));
  // 16 pixels of margin round 480 x 240 pixels of map.
  EXPECT_EQ(w, 512);
  EXPECT_EQ(h, 272);
  Picture p = ReadPng(dir.File("E1M1.PNG"));
  ASSERT_EQ(p.width, 512u);
  ASSERT_EQ(p.height, 272u);
  EXPECT_EQ(p.At(4, 4), (std::vector<int>{0, 0, 0}));
  // The middle linedef (x = 128) runs down the middle; the outer walls are
  // one-sided, impassable, white.
  EXPECT_NE(p.At(256, 136), (std::vector<int>{0, 0, 0}));
  EXPECT_EQ(p.At(16, 136), (std::vector<int>{255, 255, 255}));
  // A thing's symbol at (64, 64).
  EXPECT_NE(p.At(16 + 120, 136 + 0), (std::vector<int>{0, 0, 0}));
  EXPECT_EQ(std::vector<uint8_t>(FramebufferPixels(), FramebufferPixels() + 640 * 480), screen);
  EXPECT_EQ(ScreenMaxX, 639);
  EXPECT_EQ(MidScreenY, 239);
  EXPECT_EQ(ViewX, viewX);
  EXPECT_EQ(ViewY, viewY);
  EXPECT_EQ(ZoomFactor, zoom);
}

TEST_F(Print, TheViewKeepsTheScreensShapeAndNames) {
  ScratchDir dir;
  Begin(TwoRooms());
  PictureOptions options;
  options.wholeLevel = false;
  options.longSide = 1280;
  int w = 0, h = 0;
  ASSERT_TRUE(WriteLevelPicture(dir.File("V.PNG").c_str(), options, &w, &h));
  EXPECT_EQ(w, 1280);
  EXPECT_EQ(h, 960);
  // Larger than allowed is clamped.
  options.longSide = 30000;
  options.wholeLevel = true;
  ASSERT_TRUE(WriteLevelPicture(dir.File("BIG.PNG").c_str(), options, &w, &h));
  EXPECT_EQ(std::max(w, h), LargestPictureSide);
  LevelEntry = nullptr;
  EXPECT_EQ(LevelPictureName(true), "LEVEL.PNG");
  EXPECT_FALSE(WriteLevelPicture((dir.path + "/no/such/dir/X.PNG").c_str(), options, &w, &h));
  EXPECT_FALSE(std::filesystem::exists(dir.path + "/no/such/dir/X.PNG"));
}

TEST_F(Print, FloorsAreFilledWithTheirFlats) {
  if (!std::filesystem::exists(FreedoomWad)) GTEST_SKIP() << "no freedoom1.wad";
  ScratchDir dir;
  MountMainWadQuietly(FreedoomWad);
  LoadLevel(1, 1);
  EXPECT_EQ(LevelPictureName(true), "E1M1.PNG");
  EXPECT_EQ(LevelPictureName(false), "E1M1VIEW.PNG");
  PictureOptions options;
  options.longSide = 1024;
  int w = 0, h = 0;
  ASSERT_TRUE(WriteLevelPicture(dir.File("LINES.PNG").c_str(), options, &w, &h));
  options.flats = true;
  ASSERT_TRUE(WriteLevelPicture(dir.File("FLATS.PNG").c_str(), options, &w, &h));
  const size_t lines = LitPixels(ReadPng(dir.File("LINES.PNG")));
  const size_t flats = LitPixels(ReadPng(dir.File("FLATS.PNG")));
  // The lines cover a small part of the picture; the floors most of the
  // level's box (E1M1 fills about half of it).
  EXPECT_LT(lines, size_t(w) * h / 8);
  EXPECT_GT(flats, size_t(w) * h / 3);
  ForgetLevel();
  CloseAllWads();
}

}  // namespace
