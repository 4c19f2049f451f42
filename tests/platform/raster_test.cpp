// The software rasterizer: the pixel-exact behaviour the drawing code relies
// on (inclusive end points and corners, XOR erasing, clipping, text).
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <set>
#include <utility>
#include <vector>

#include "platform/bgi.h"
#include "platform/headless.h"
#include "platform/font.h"

namespace {

using Points = std::set<std::pair<int, int>>;

// Every test starts from a cleared 640x480 16-colour screen.
class Raster : public ::testing::Test {
 protected:
  void SetUp() override {
    UseHeadlessBackend();
    int driver = VGA, mode = VGAHI;
    initgraph(&driver, &mode, "");
    ASSERT_EQ(graphresult(), grOk);
    cleardevice();
  }
  void TearDown() override { closegraph(); }

  static int Pixel(int x, int y) { return FramebufferPixels()[y * FramebufferWidth() + x]; }
  static Points Lit() {
    Points p;
    for (int y = 0; y < FramebufferHeight(); ++y)
      for (int x = 0; x < FramebufferWidth(); ++x)
        if (Pixel(x, y)) p.insert({x, y});
    return p;
  }
  static std::vector<uint8_t> Snapshot() {
    const uint8_t* p = FramebufferPixels();
    return std::vector<uint8_t>(p, p + FramebufferWidth() * FramebufferHeight());
  }
};

TEST_F(Raster, LinesDrawBothEndPointsInEveryOctantAndAreConnected) {
  const int cx = 320, cy = 240;
  const int ends[][2] = {{40, 7},  {7, 40},  {-7, 40}, {-40, 7}, {-40, -7}, {-7, -40},
                         {7, -40}, {40, -7}, {40, 0},  {0, 40},  {-40, 0},  {0, -40},
                         {25, 25}, {-25, 25}, {25, -25}, {-25, -25}};
  for (const auto& e : ends) {
    SCOPED_TRACE(testing::Message() << "to (" << e[0] << ", " << e[1] << ")");
    cleardevice();
    setcolor(15);
    line(cx, cy, cx + e[0], cy + e[1]);
    EXPECT_EQ(Pixel(cx, cy), 15);
    EXPECT_EQ(Pixel(cx + e[0], cy + e[1]), 15);
    // One pixel per step of the major axis, each touching the previous one.
    Points lit = Lit();
    int major = std::max(std::abs(e[0]), std::abs(e[1]));
    EXPECT_EQ(int(lit.size()), major + 1);
    for (const auto& [x, y] : lit) {
      bool neighbour = (x == cx && y == cy);
      for (int dx = -1; dx <= 1 && !neighbour; ++dx)
        for (int dy = -1; dy <= 1 && !neighbour; ++dy)
          if ((dx || dy) && lit.count({x + dx, y + dy})) neighbour = true;
      EXPECT_TRUE(neighbour) << x << "," << y;
    }
  }
}

TEST_F(Raster, ALineIsTheSameWhicheverEndComesFirst) {
  setcolor(15);
  line(10, 10, 107, 43);
  Points forward = Lit();
  cleardevice();
  line(107, 43, 10, 10);
  EXPECT_EQ(Lit(), forward);
}

TEST_F(Raster, XorTwiceRestoresTheScreen) {
  // A patterned background, so that XOR over set pixels is exercised too.
  for (int y = 0; y < 480; y += 3) {
    setcolor(y % 16);
    line(0, y, 639, y);
  }
  std::vector<uint8_t> before = Snapshot();
  setwritemode(XOR_PUT);
  setcolor(14);
  for (int pass = 0; pass < 2; ++pass) {
    line(5, 5, 600, 333);
    line(600, 333, 5, 5);  // drawn once each way: still an even count per pixel
    line(320, 0, 320, 479);
    circle(320, 240, 100);
    circle(320, 240, 1);
    circle(630, 240, 40);  // partly off screen
    setlinestyle(SOLID_LINE, 0, THICK_WIDTH);
    line(100, 400, 500, 300);
    setlinestyle(SOLID_LINE, 0, NORM_WIDTH);
  }
  EXPECT_TRUE(Snapshot() == before);
}

TEST_F(Raster, XorCircleLeavesNoHolesWhereOctantsMeet) {
  setwritemode(XOR_PUT);
  setcolor(15);
  for (int r : {1, 2, 5, 17, 50}) {
    SCOPED_TRACE(r);
    cleardevice();
    circle(100, 100, r);
    // The four axis points and a pixel near each diagonal stay lit.
    EXPECT_EQ(Pixel(100 + r, 100), 15);
    EXPECT_EQ(Pixel(100 - r, 100), 15);
    EXPECT_EQ(Pixel(100, 100 + r), 15);
    EXPECT_EQ(Pixel(100, 100 - r), 15);
    // Every lit pixel lies within half a pixel of the radius, and the circle
    // is symmetric under both mirrors and the diagonal swap.
    for (const auto& [x, y] : Lit()) {
      int dx = x - 100, dy = y - 100;
      double d = std::sqrt(double(dx * dx + dy * dy));
      EXPECT_NEAR(d, r, 0.75);
      EXPECT_EQ(Pixel(100 - dx, 100 + dy), 15);
      EXPECT_EQ(Pixel(100 + dy, 100 + dx), 15);
    }
  }
}

TEST_F(Raster, BarFillsBothCornersWithTheFillColour) {
  setcolor(1);
  setfillstyle(SOLID_FILL, 12);
  bar(10, 20, 13, 22);
  Points expected;
  for (int x = 10; x <= 13; ++x)
    for (int y = 20; y <= 22; ++y) expected.insert({x, y});
  EXPECT_EQ(Lit(), expected);
  EXPECT_EQ(Pixel(13, 22), 12);
  cleardevice();
  bar(5, 5, 5, 5);  // a single pixel
  EXPECT_EQ(Lit(), (Points{{5, 5}}));
}

TEST_F(Raster, BarWhollyOutsideTheClipAreaDrawsNothing) {
  setfillstyle(SOLID_FILL, 15);
  // Beside the screen while overlapping it vertically, and beside a viewport.
  bar(700, 10, 800, 20);
  bar(-100, 10, -50, 20);
  bar(10, 500, 20, 600);
  setviewport(100, 50, 199, 149, 1);
  bar(110, 10, 150, 20);
  bar(-60, 10, -10, 20);
  EXPECT_TRUE(Lit().empty());
}

TEST_F(Raster, ViewportShiftsAndClipsEveryPrimitive) {
  setviewport(100, 50, 199, 149, 1);
  setcolor(15);
  setfillstyle(SOLID_FILL, 15);
  line(-50, 10, 500, 10);    // clipped to x 100..199 on screen row 60
  bar(90, 90, 200, 200);     // only the viewport's corner 190..199 x 140..149
  circle(0, 0, 20);          // only the quarter inside
  putpixel(-1, -1, 15);      // outside: nothing
  outtextxy(96, 30, "AB");   // "B" starts outside
  for (const auto& [x, y] : Lit()) {
    EXPECT_GE(x, 100);
    EXPECT_LE(x, 199);
    EXPECT_GE(y, 50);
    EXPECT_LE(y, 149);
  }
  EXPECT_EQ(Pixel(100, 60), 15);
  EXPECT_EQ(Pixel(199, 60), 15);
  EXPECT_EQ(Pixel(199, 149), 15);
  EXPECT_EQ(Pixel(120, 50), 15);  // the circle's bottom-right quarter: (0, 20) -> (100, 70)
  EXPECT_EQ(Pixel(100, 70), 15);
  EXPECT_EQ(getpixel(0, 10), 15);  // read back relative to the viewport
  // Without clipping the same coordinates reach the rest of the screen.
  setviewport(100, 50, 199, 149, 0);
  line(-100, 0, -100, 0);
  EXPECT_EQ(Pixel(0, 50), 15);
  // A viewport that does not fit the screen is refused.
  setviewport(0, 0, 640, 479, 1);
  EXPECT_EQ(graphresult(), grError);
}

TEST_F(Raster, LinesFarOutsideTheScreenDrawTheirVisiblePart) {
  setcolor(15);
  line(-2000000000, 240, 2000000000, 240);
  EXPECT_EQ(Pixel(0, 240), 15);
  EXPECT_EQ(Pixel(639, 240), 15);
  // A steep line far outside: the pixel where it crosses the screen is right.
  cleardevice();
  line(-1000000, -2000000, 1000000, 2000000);  // y = 2x through the origin
  EXPECT_EQ(Pixel(100, 200), 15);
  EXPECT_EQ(Pixel(0, 0), 15);
}

TEST_F(Raster, ThickLinesAreThreePixelsAcrossTheMinorAxis) {
  setcolor(15);
  setlinestyle(SOLID_LINE, 0, THICK_WIDTH);
  line(10, 10, 30, 14);  // shallow: rows y-1, y, y+1
  EXPECT_EQ(Pixel(10, 9), 15);
  EXPECT_EQ(Pixel(10, 10), 15);
  EXPECT_EQ(Pixel(10, 11), 15);
  EXPECT_EQ(Pixel(10, 12), 0);
  EXPECT_EQ(int(Lit().size()), 3 * 21);
  cleardevice();
  line(50, 10, 52, 40);  // steep: columns x-1, x, x+1
  EXPECT_EQ(Pixel(49, 10), 15);
  EXPECT_EQ(Pixel(51, 10), 15);
  EXPECT_EQ(int(Lit().size()), 3 * 31);
}

TEST_F(Raster, DashedLinesRepeatFiveOnThreeOff) {
  setcolor(15);
  setlinestyle(DASHED_LINE, 0, NORM_WIDTH);
  line(0, 0, 31, 0);
  std::string row;
  for (int x = 0; x < 32; ++x) row += Pixel(x, 0) ? '#' : '.';
  EXPECT_EQ(row, "#####...#####...#####...#####...");
  setlinestyle(USERBIT_LINE, 0xA000, NORM_WIDTH);
  cleardevice();
  line(0, 5, 0, 20);
  EXPECT_EQ(Lit(), (Points{{0, 5}, {0, 7}}));
}

TEST_F(Raster, TextUsesTheFontTableInTheCurrentColour) {
  setcolor(14);
  const char text[] = {'A', char(4), char(248), char(251), 0};
  outtextxy(16, 24, text);
  for (int i = 0; i < 4; ++i) {
    unsigned char ch = static_cast<unsigned char>(text[i]);
    for (int row = 0; row < 8; ++row)
      for (int col = 0; col < 8; ++col) {
        bool set = Font8x8[ch][row] & (0x80 >> col);
        ASSERT_EQ(Pixel(16 + i * 8 + col, 24 + row), set ? 14 : 0)
            << "character " << int(ch) << " row " << row << " col " << col;
      }
  }
}

TEST_F(Raster, PutImageCopiesAndXorsAnImage) {
  // 3x2 image.
  uint8_t image[4 + 6];
  int16_t wm1 = 2, hm1 = 1;
  std::memcpy(image, &wm1, 2);
  std::memcpy(image + 2, &hm1, 2);
  const uint8_t px[6] = {1, 2, 3, 4, 5, 6};
  std::memcpy(image + 4, px, 6);
  putimage(638, 10, image, COPY_PUT);  // the last column falls off the screen
  EXPECT_EQ(Pixel(638, 10), 1);
  EXPECT_EQ(Pixel(639, 11), 5);
  putimage(638, 10, image, XOR_PUT);
  EXPECT_TRUE(Lit().empty());
}

}  // namespace
