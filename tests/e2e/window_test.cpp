// The window for real: the demonstration program on a private X server,
// driven with xdotool, its answers read from its output and its pictures
// from the screenshots it writes.
#include <gtest/gtest.h>
#include <png.h>

#include <string>
#include <vector>

#include "support/testenv.h"
#include "support/xsession.h"

namespace {

struct Picture {
  unsigned width = 0, height = 0;
  std::vector<uint8_t> rgb;
  std::vector<int> At(unsigned x, unsigned y) const {
    const uint8_t* p = &rgb[(size_t(y) * width + x) * 3];
    return {p[0], p[1], p[2]};
  }
};

Picture ReadPng(const std::string& path) {
  Picture pic;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return pic;
  image.format = PNG_FORMAT_RGB;
  pic.rgb.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, pic.rgb.data(), 0, nullptr)) return Picture{};
  pic.width = image.width;
  pic.height = image.height;
  return pic;
}

const std::vector<int> Red = {170, 0, 0}, LightRed = {255, 85, 85}, Black = {0, 0, 0};

TEST(Window, DemoRunsMenusDialogsMouseAndScreenshots) {
  if (!XvfbInstalled()) GTEST_SKIP() << "Xvfb is not installed";
  ScratchDir dir;
  // Room for the window at twice the 640x480 framebuffer.
  XSession x(1600, 1200);
  ASSERT_TRUE(x.Started());
  XProgram demo(x, {ZANT_BINARY_DIR "/zantdemo", dir.File("shot.png")}, dir.File("out.txt"));
  ASSERT_TRUE(demo.WaitForOutput("ready 640 480")) << demo.Output();
  std::string id = x.Run("xdotool search --sync --onlyvisible --name '^ZANT$' | head -1");
  ASSERT_FALSE(id.empty());
  id.pop_back();
  auto xdo = [&](const std::string& args) {
    int status = -1;
    x.Run("xdotool " + args, &status);
    ASSERT_EQ(status, 0) << "xdotool " << args;
  };
  auto expect = [&](const std::string& text) {
    EXPECT_TRUE(demo.WaitForOutput(text)) << "waiting for \"" << text << "\"\n" << demo.Output();
  };
  std::string geometry = x.Run("xdotool getwindowgeometry " + id);
  EXPECT_NE(geometry.find("1280x960"), std::string::npos) << geometry;

  // Mouse positions are framebuffer pixels: window point / 2.
  xdo("mousemove --window " + id + " 201 101 click 1");
  expect("click 100 50 1");
  xdo("mousemove --window " + id + " 1279 959 click 3");
  expect("click 639 479 2");
  // Keys, a numbered menu and the number dialog.
  xdo("key m");
  expect("key 0x326D");
  xdo("key 3");
  expect("menu 3");
  xdo("key n 4 2 BackSpace 5 Return");
  expect("number 45");
  xdo("key shift+Tab alt+l F10 shift+F1 Up");
  expect("key 0x0F00\nkey 0x2600\nkey 0x4400\nkey 0x5400\nkey 0x4800");
  xdo("key y n");
  expect("answer no");

  // The framebuffer holds the red box and the last click's light red mark.
  xdo("mousemove --window " + id + " 201 101 click 1");
  expect("answer no\nclick 100 50 1");
  xdo("key p");
  expect("saved framebuffer");
  Picture fb = ReadPng(dir.File("shot.png"));
  ASSERT_EQ(fb.width, 640u);
  ASSERT_EQ(fb.height, 480u);
  EXPECT_EQ(fb.At(610, 450), Red);
  EXPECT_EQ(fb.At(100, 50), LightRed);
  // The window shows it scaled by two, nearest neighbour.
  xdo("key w");
  expect("saved window");
  Picture win = ReadPng(dir.File("shot-window.png"));
  ASSERT_EQ(win.width, 1280u);
  ASSERT_EQ(win.height, 960u);
  EXPECT_EQ(win.At(1220, 900), Red);
  EXPECT_EQ(win.At(200, 100), LightRed);
  EXPECT_EQ(win.At(201, 101), LightRed);

  // A window of another shape letterboxes the framebuffer at a whole factor.
  xdo("windowsize " + id + " 700 600");
  xdo("sleep 0.5");
  xdo("mousemove --window " + id + " 350 300 click 1");  // the centre: (30 + 320, 60 + 240)
  expect("click 320 240 1");
  xdo("key w");
  expect("click 320 240 1\nkey 0x1177\nsaved window");
  win = ReadPng(dir.File("shot-window.png"));
  ASSERT_EQ(win.width, 700u);
  ASSERT_EQ(win.height, 600u);
  EXPECT_EQ(win.At(30 + 610, 60 + 450), Red);
  EXPECT_EQ(win.At(30 + 320, 60 + 240), LightRed);
  EXPECT_EQ(win.At(5, 5), Black);        // the bars around it
  EXPECT_EQ(win.At(695, 595), Black);

  xdo("key Escape");
  expect("bye");
  EXPECT_EQ(demo.Wait(), 0) << demo.Output();
}

}  // namespace
