// The window for real: the demonstration program on a private X server,
// driven with xdotool, its answers read from its output and its pictures
// from the screenshots it writes.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/screenshot.h"
#include "support/testenv.h"
#include "support/xsession.h"

namespace {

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
  // The program has taken the new size once the window's picture it saves
  // has it; only then does a click land where the new shape puts it.
  xdo("windowsize " + id + " 700 600");
  int windowShots = 1;
  auto saveWindow = [&] {
    xdo("key w");
    ++windowShots;
    EXPECT_TRUE(demo.WaitForOutput([&](const std::string& out) {
      int n = 0;
      for (size_t at = out.find("saved window"); at != std::string::npos; at = out.find("saved window", at + 1)) n++;
      return n >= windowShots;
    }, 30000)) << demo.Output();
    return ReadPng(dir.File("shot-window.png"));
  };
  for (int attempt = 0; attempt < 100 && saveWindow().width != 700; attempt++) {
  }
  xdo("mousemove --window " + id + " 350 300 click 1");  // the centre: (30 + 320, 60 + 240)
  expect("click 320 240 1");
  win = saveWindow();
  expect("click 320 240 1\nkey 0x1177\nsaved window");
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

// What the dialogs draw, read from the demonstration program's snapshots.
// Colours are the 16 standard ones of the editor's mode.

// Every pixel of the line (x1, y1)-(x2, y2), horizontal or vertical, has the colour.
::testing::AssertionResult LineIs(const Picture& pic, int x1, int y1, int x2, int y2, int colour) {
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x)
      if (ColourAt(pic, x, y) != colour)
        return ::testing::AssertionFailure() << "(" << x << ", " << y << ") has colour "
                                             << ColourAt(pic, x, y) << ", not " << colour;
  return ::testing::AssertionSuccess();
}

// A raised box of exactly these corners: light top and left edges, dark
// bottom and right ones, and the face colour just inside.
::testing::AssertionResult RaisedBoxIs(const Picture& pic, int x1, int y1, int x2, int y2) {
  if (auto r = LineIs(pic, x1, y1, x2, y1, 15); !r) return r << " (top edge)";
  if (auto r = LineIs(pic, x1, y1, x1, y2, 15); !r) return r << " (left edge)";
  if (auto r = LineIs(pic, x1 + 1, y2, x2, y2, 8); !r) return r << " (bottom edge)";
  if (auto r = LineIs(pic, x2, y1 + 1, x2, y2, 8); !r) return r << " (right edge)";
  int inner = x2 - x1 > 20 && y2 - y1 > 20 ? 2 : 1;   // a double border inside large boxes
  if (ColourAt(pic, x1 + inner, y1 + inner) != 7) return ::testing::AssertionFailure() << "no face inside";
  if (ColourAt(pic, x2 + 1, y2 + 1) == 8 && ColourAt(pic, x2 + 1, y1 + 2) == 8)
    return ::testing::AssertionFailure() << "the box reaches further right";
  return ::testing::AssertionSuccess();
}

// The demonstration program in its snapshot mode, on its own X server,
// with its window at twice the framebuffer's size.
struct SnapDemo {
  ScratchDir dir;
  XSession x{1600, 1200};
  std::unique_ptr<XProgram> demo;
  std::unique_ptr<WaitSnaps> snaps;
  std::string id;

  bool Start() {
    if (!x.Started()) return false;
    demo = std::make_unique<XProgram>(
        x, std::vector<std::string>{ZANT_BINARY_DIR "/zantdemo", dir.File("s.png"), "--snap"},
        dir.File("out.txt"));
    snaps = std::make_unique<WaitSnaps>(*demo, dir.File("s.png"));
    if (!snaps->Expect("ready 640 480")) return false;
    id = x.Run("xdotool search --sync --onlyvisible --name '^ZANT$' | head -1");
    if (id.empty()) return false;
    id.pop_back();
    Settle();
    return true;
  }
  void Xdo(const std::string& args) {
    int status = -1;
    x.Run("xdotool " + args, &status);
    EXPECT_EQ(status, 0) << "xdotool " << args;
  }
  // The result line of what was sent, after the lines already seen.
  bool Expect(const std::string& text) {
    bool found = snaps->Expect(text);
    EXPECT_TRUE(found) << "waiting for \"" << text << "\"\n" << demo->Output();
    return found;
  }
  // The picture the program waits on after what was sent: every input
  // changes the screen, and the program says when it has drawn all of it.
  Picture Settle() {
    const int n = snaps->NextIdle();
    EXPECT_GE(n, 0) << "waiting for the program to wait\n" << demo->Output();
    return ReadPng(snaps->File(n));
  }
  // One key at a time, each answered by its own picture: sent together, the
  // program may wait between them, and the picture would show that moment.
  Picture Key(const std::string& keys) {
    std::istringstream in(keys);
    std::string key;
    Picture pic;
    while (in >> key) {
      Xdo("key " + key);
      pic = Settle();
    }
    return pic;
  }
  Picture Type(const std::string& text) {
    Picture pic;
    for (char c : text) {
      Xdo(std::string("type '") + c + "'");
      pic = Settle();
    }
    return pic;
  }
  // Whether the window comes to show the picture (scaled by two): what the
  // user sees must not stay behind what was drawn. The program presents
  // what it drew as it waits, and the X server shows it a little later.
  ::testing::AssertionResult WindowShows(const Picture& fb) {
    std::string last;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
      x.Run("xwd -silent -id " + id + " -out " + dir.File("w.xwd"));
      Picture win = ReadXwd(dir.File("w.xwd"));
      if (win.width != fb.width * 2 || win.height != fb.height * 2) {
        last = "a window of " + std::to_string(win.width) + "x" + std::to_string(win.height);
      } else {
        last.clear();
        for (unsigned y = 0; y < fb.height && last.empty(); ++y)
          for (unsigned x = 0; x < fb.width && last.empty(); ++x)
            if (win.At(x * 2 + 1, y * 2 + 1) != fb.At(x, y))
              last = "the window differs at framebuffer pixel (" + std::to_string(x) + ", " +
                     std::to_string(y) + ")";
        if (last.empty()) return ::testing::AssertionSuccess();
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return ::testing::AssertionFailure() << last;
  }
  // The window's picture scaled back to framebuffer pixels.
  Picture WindowPicture() {
    x.Run("xwd -silent -id " + id + " -out " + dir.File("w.xwd"));
    Picture win = ReadXwd(dir.File("w.xwd")), pic;
    if (win.width < 2 || win.height < 2) return pic;
    pic.width = win.width / 2;
    pic.height = win.height / 2;
    for (unsigned y = 0; y < pic.height; ++y)
      for (unsigned x = 0; x < pic.width; ++x)
        for (int v : win.At(x * 2 + 1, y * 2 + 1)) pic.rgb.push_back(uint8_t(v));
    return pic;
  }
  void Click(int fx, int fy) {
    Xdo("mousemove --window " + id + " " + std::to_string(fx * 2 + 1) + " " + std::to_string(fy * 2 + 1) +
        " click 1");
  }
};

// A numbered menu's items: the label always white, the text white when highlighted.
void ExpectMenuItems(const Picture& pic, int left, int top, const std::vector<std::string>& texts, int highlighted) {
  for (size_t i = 0; i < texts.size(); ++i) {
    int y = top + int(i) * 10 + 8;
    EXPECT_TRUE(TextIs(pic, left + 10, y, std::to_string(i + 1), 15));
    EXPECT_TRUE(TextIs(pic, left + 26, y, "- " + texts[i], int(i) == highlighted ? 15 : 0)) << "item " << i;
  }
}

TEST(Window, DialogsInTheWindowMatchTheirLayoutAndAnswer) {
  if (!XvfbInstalled()) GTEST_SKIP() << "Xvfb is not installed";
  SnapDemo d;
  ASSERT_TRUE(d.Start()) << (d.demo ? d.demo->Output() : "");

  // The numbered menu: 12 characters wide (its title less two), 53 pixels
  // for the labels, centred; the first item highlighted at once, in the
  // window as well as in the framebuffer.
  const std::vector<std::string> shapes = {"Line", "Circle", "Box", "Text"};
  int mx = (639 - 12 * 8 - 53) / 2, my = (479 - 68) / 2;
  Picture pic = d.Key("m");
  EXPECT_TRUE(RaisedBoxIs(pic, mx, my, mx + 12 * 8 + 53, my + 68));
  EXPECT_TRUE(TextIs(pic, mx + 10, my + 8, "Choose a shape", 14));
  ExpectMenuItems(pic, mx, my + 16, shapes, 0);
  EXPECT_TRUE(d.WindowShows(pic));
  // The highlight follows Down and Up, wrapping round at the first item.
  pic = d.Key("Down");
  ExpectMenuItems(pic, mx, my + 16, shapes, 1);
  EXPECT_TRUE(d.WindowShows(pic));
  pic = d.Key("Up Up");
  ExpectMenuItems(pic, mx, my + 16, shapes, 3);
  EXPECT_TRUE(d.WindowShows(pic));
  // A click on the third item's line chooses it.
  d.Click(mx + 60, my + 16 + 2 * 10 + 8 + 3);
  d.Expect("menu 3");
  d.Settle();

  // A hot-key menu opened at the right edge ends flush with it; hot letters
  // are white, a greyed item dark grey.
  int px = 639 - 13 * 8 - 19, py = 17;
  pic = d.Key("d");
  EXPECT_TRUE(RaisedBoxIs(pic, px, py, 639, py + 4 * 10 + 12));
  EXPECT_TRUE(TextIs(pic, px + 10, py + 8, "Contents", 15));
  EXPECT_TRUE(TextIs(pic, px + 18, py + 18, "eyboard", 0));
  EXPECT_TRUE(TextIs(pic, px + 10, py + 18, "K", 15));
  EXPECT_TRUE(TextIs(pic, px + 10, py + 28, "Mouse ", 0));
  EXPECT_TRUE(TextIs(pic, px + 7 * 8 + 2, py + 28, "b", 15));
  EXPECT_TRUE(TextIs(pic, px + 10, py + 38, "Unavailable", 8));
  EXPECT_TRUE(d.WindowShows(pic));
  d.Xdo("key b");
  d.Expect("pulldown 103");
  d.Settle();

  // The name chooser with a 64x64 preview.
  int lx = (639 - 216) / 2, ly = (479 - 85) / 2;
  pic = d.Key("l");
  EXPECT_TRUE(RaisedBoxIs(pic, lx, ly, lx + 216, ly + 85));
  EXPECT_TRUE(TextIs(pic, lx + 10, ly + 8, "Choose a level", 15));
  EXPECT_TRUE(TextIs(pic, lx + 13, ly + 31, "E1M2", 15));
  const char* listed[] = {"E1M2", "E1M3", "E2M1", "E2M5", "E3M1"};
  for (int row = 0; row < 5; ++row) EXPECT_TRUE(TextIs(pic, lx + 110, ly + 30 + row * 10, listed[row], 0));
  EXPECT_TRUE(LineIs(pic, lx + 145 + 4, ly + 11 + 4, lx + 145 + 59, ly + 11 + 4, 2));   // the preview
  EXPECT_TRUE(TextIs(pic, lx + 145 + 8, ly + 11 + 8, "E", 15));
  EXPECT_TRUE(d.WindowShows(pic));
  // A typed letter replaces the text, which shows grey until it names an entry.
  pic = d.Key("e");
  EXPECT_TRUE(TextIs(pic, lx + 13, ly + 31, "E", 7));
  EXPECT_TRUE(TextIs(pic, lx + 110, ly + 30, "E1M1", 0));
  d.Xdo("key Tab Down Return");
  d.Expect("list E1M2");
  d.Settle();

  // The file name dialog: the prompt is the widest line (21 characters).
  int fx = (639 - 26 - 21 * 8) / 2, fy = (479 - 50) / 2;
  pic = d.Key("f");
  EXPECT_TRUE(RaisedBoxIs(pic, fx, fy, fx + 21 * 8 + 26, fy + 50));
  EXPECT_TRUE(TextIs(pic, fx + 10, fy + 8, "Name of the new file:", 15));
  EXPECT_TRUE(TextIs(pic, fx + 13, fy + 31, "ZANT.WAD", 15));
  EXPECT_TRUE(d.WindowShows(pic));
  pic = d.Type("toolongname.wad");
  EXPECT_TRUE(TextIs(pic, fx + 13, fy + 31, "TOOLONGNAME.WAD", 7));
  d.Xdo("key Return Escape");
  d.Expect("file -");
  d.Settle();
  d.Xdo("key f");
  d.Settle();
  d.Xdo("type mylevel.wad");
  d.Xdo("key Return");
  d.Expect("file MYLEVEL.WAD");
  d.Settle();

  // The number dialog returns what was typed, or -32767 after Esc; values
  // out of range show grey.
  const std::string prompt = "Enter a decimal number between -100 and 1000:";
  int nl = int(prompt.size()), nx = (639 - 25 - nl * 8) / 2, ny = (479 - 55) / 2;
  pic = d.Key("n");
  EXPECT_TRUE(RaisedBoxIs(pic, nx, ny, nx + nl * 8 + 25, ny + 55));
  EXPECT_TRUE(TextIs(pic, nx + 10, ny + 8, prompt, 15));
  EXPECT_TRUE(TextIs(pic, nx + 13, ny + 31, "7", 15));
  EXPECT_TRUE(d.WindowShows(pic));
  d.Xdo("key 4 2 BackSpace 5 Return");
  d.Expect("number 45");
  d.Settle();
  d.Xdo("key n");
  d.Settle();
  pic = d.Key("minus 2 0 0");
  EXPECT_TRUE(TextIs(pic, nx + 13, ny + 31, "-200", 7));
  d.Xdo("key Return Escape");
  d.Expect("number -32767");
  d.Settle();

  // The question: its prompt sets the width; Y answers yes, anything else no.
  int qx = (639 - 46 * 8 - 22) / 2, qy = (479 - 43) / 2;
  pic = d.Key("y");
  EXPECT_TRUE(RaisedBoxIs(pic, qx, qy, qx + 46 * 8 + 22, qy + 43));
  EXPECT_TRUE(TextIs(pic, qx + 10, qy + 8, "Do you like this window?", 15));
  EXPECT_TRUE(TextIs(pic, qx + 10, qy + 28, "Press Y to confirm, or any other key to cancel", 14));
  EXPECT_TRUE(d.WindowShows(pic));
  d.Xdo("key y");
  d.Expect("answer yes");
  d.Settle();
  d.Xdo("key y");
  d.Settle();
  d.Xdo("key n");
  d.Expect("answer no");
  d.Settle();

  // The notice of two lines, the message box over a cleared screen, and the
  // "not implemented" box.
  int ox = (639 - 30 * 8 - 22) / 2, oy = (479 - 53) / 2;
  pic = d.Key("o");
  EXPECT_TRUE(RaisedBoxIs(pic, ox, oy, ox + 30 * 8 + 22, oy + 53));
  EXPECT_TRUE(TextIs(pic, ox + 10, oy + 8, "This is a notice.", 15));
  EXPECT_TRUE(TextIs(pic, ox + 10, oy + 18, "It has a second line.", 15));
  EXPECT_TRUE(TextIs(pic, ox + 10, oy + 38, "Press any key to continue...", 14));
  d.Xdo("key x");
  d.Expect("notice done");
  d.Settle();
  const std::string message = "Reading data for level E1M1...";
  int bx = (639 - 40 - int(message.size()) * 8) / 2, by = (479 - 40) / 2;
  pic = d.Key("b");
  EXPECT_TRUE(RaisedBoxIs(pic, bx, by, bx + int(message.size()) * 8 + 40, by + 40));
  EXPECT_TRUE(TextIs(pic, bx + 20, by + 17, message, 0));
  EXPECT_TRUE(LineIs(pic, 0, 0, 639, 0, 0));   // the screen was cleared
  EXPECT_TRUE(d.WindowShows(pic));
  d.Xdo("key x");
  d.Expect("message done");
  d.Settle();
  pic = d.Key("i");
  EXPECT_TRUE(RaisedBoxIs(pic, 140, 220, 500, 260));
  EXPECT_TRUE(TextIs(pic, 150, 230, "This function is not implemented... Yet!", 4));
  EXPECT_TRUE(TextIs(pic, 150, 245, "Press any key to return to the editor...", 14));
  d.Xdo("key x");
  d.Expect("not yet done");

  d.Settle();

  // A drawing followed by a long tone shows while the tone sounds: a wait
  // presents what was drawn before it.
  // The window must show it before the tone is over (the screen drawn
  // afterwards covers it).
  d.Xdo("key t");
  d.Expect("key 0x1474");
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  for (;;) {
    const bool over = d.demo->Output().find("tone done", d.snaps->read) != std::string::npos ||
                      std::chrono::steady_clock::now() > deadline;
    pic = d.WindowPicture();
    if (TextAt(pic, 210, 411, "Listen to the tone...", 0)) break;
    if (over) {
      ADD_FAILURE() << "the drawing did not show while the tone sounded";
      break;
    }
  }
  d.Expect("tone done");

  d.Xdo("key Escape");
  d.Expect("bye");
  EXPECT_EQ(d.demo->Wait(), 0) << d.demo->Output();
}

}  // namespace
