// A small program that opens the editor's window and runs the drawing,
// a menu and the dialogs in it: for looking at the platform layer by eye and
// for the end-to-end window test, which reads what it prints.
//
//   zantdemo [SCREENSHOT.png [--snap]]
//
// Keys: M a numbered menu, D a pull-down menu at the right edge, L a name
// chooser with a preview, F a file name, N a number, Y a yes/no question,
// O a notice, B a message box (any key leaves it), I the "not implemented"
// notice, T a drawing followed by a tone of 1.5 seconds; P writes the framebuffer to SCREENSHOT.png, W writes the window's
// picture to SCREENSHOT.png with "-window" before ".png", Esc or Q quits.
// Every result is printed as one line.
//
// With --snap, whenever the program waits for input with a screen that
// changed since the last time, the framebuffer is written to SCREENSHOT.png
// with "-N" before ".png" and "snap N" is printed, and "idle N" once it waits
// on that picture (tests/support/waitsnaps.h): so a test sees every dialog
// as drawn before it sends the answer.
#include <cstdio>
#include <algorithm>
#include <string>
#include <vector>

#include "toolkit/dialogs.h"
#include "toolkit/graphics.h"
#include "toolkit/mouse.h"
#include "platform/bgi.h"
#include "platform/headless.h"
#include "platform/keyboard.h"
#include "services/settings.h"
#include "services/shell.h"
#include "../support/waitsnaps.h"

namespace {

void Report(const char* format, int a = 0, int b = 0, int c = 0) {
  std::printf(format, a, b, c);
  std::printf("\n");
  std::fflush(stdout);
}

void ReportText(const char* what, const char* text) {
  std::printf("%s %s\n", what, text);
  std::fflush(stdout);
}

std::string ShotPath;

std::string WithSuffix(const std::string& path, const std::string& suffix) {
  bool png = path.size() > 4 && path.compare(path.size() - 4, 4, ".png") == 0;
  return (png ? path.substr(0, path.size() - 4) : path) + suffix + ".png";
}

// A stand-in for a picture: a green square with the name's first letter.
int PreviewName(int x0, int y0, int x1, int y1, const char* name) {
  UseColour(2);
  ScreenBox(x0 + 4, y0 + 4, x1 - 4, y1 - 4);
  UseColour(15);
  if (name[0]) ScreenText(x0 + 8, y0 + 8, "%c", name[0]);
  return 0;
}

void DrawScreen(int lastKey, int mark) {
  MouseHide();
  setfillstyle(SOLID_FILL, 0);
  bar(0, 0, ScreenMaxX, ScreenMaxY);
  DrawRaisedBox(0, 0, ScreenMaxX, 16);
  UseColour(0);
  ScreenText(6, 4, "ZANT platform demonstration");
  // Rasterizer samples: a fan of lines, rings drawn in XOR, a thick and a
  // dashed line, and the character set.
  UseColour(11);
  for (int i = 0; i <= 16; ++i) ScreenLine(20, 220, 20 + i * 12, 60);
  for (int i = 0; i <= 16; ++i) ScreenLine(20, 220, 212, 60 + i * 10);
  setwritemode(XOR_PUT);
  UseColour(14);
  for (int r = 10; r <= 80; r += 10) circle(330, 140, r);
  setwritemode(COPY_PUT);
  UseColour(10);
  setlinestyle(SOLID_LINE, 0, THICK_WIDTH);
  ScreenLine(440, 70, 620, 120);
  setlinestyle(DASHED_LINE, 0, NORM_WIDTH);
  ScreenLine(440, 140, 620, 190);
  setlinestyle(SOLID_LINE, 0, NORM_WIDTH);
  // A box of a known colour at a known place, for the window test.
  UseColour(4);
  ScreenBox(600, 440, 629, 469);
  UseColour(15);
  char chars[33];
  for (int row = 0; row < 8; ++row) {
    for (int i = 0; i < 32; ++i) chars[i] = char(row * 32 + i == 0 ? ' ' : row * 32 + i);
    chars[32] = 0;
    outtextxy(20, 250 + row * 10, chars);
  }
  UseColour(14);
  ScreenText(20, 350, "M menu  D pull-down  L list  F file  N number  Y question");
  ScreenText(20, 360, "O notice  B message  I not yet  P / W screenshot  Q quit");
  ScreenText(20, 370, "Last key: 0x%04X   shift flags: 0x%02X", lastKey, bioskey(KEYBOARD_SHIFTS));
  if (mark >= 0) {
    UseColour(12);
    ScreenBox(mark >> 16, mark & 0xFFFF, (mark >> 16) + 1, (mark & 0xFFFF) + 1);
  }
  MouseShow();
}

}  // namespace

int main(int argc, char** argv) {
  ShotPath = argc > 1 ? argv[1] : "zantdemo.png";
  video = 0;  // the 16-colour mode: no game palette here
  EnterGraphics();
  if (argc > 2 && std::string(argv[2]) == "--snap") StartWaitSnapshots(ShotPath);
  DetectMouse();
  if (MousePresent) {
    SetMouseLimitsToScreen();
    SetMousePosition(MidScreenX, MidScreenY);
  }
  int lastKey = 0, mark = -1;
  int16_t oldButtons = 0;
  bool redraw = true;
  Report("ready %d %d", ScreenMaxX + 1, ScreenMaxY + 1);
  for (;;) {
    if (redraw) {
      DrawScreen(lastKey, mark);
      redraw = false;
    }
    if (MousePresent) {
      int16_t x, y, buttons;
      GetMouseState(&x, &y, &buttons);
      if (buttons != oldButtons) {
        if (buttons) {
          Report("click %d %d %d", x, y, buttons);
          mark = x << 16 | y;
          redraw = true;
        }
        oldButtons = buttons;
      }
    }
    if (!bioskey(KEYBOARD_READY)) continue;
    int key = bioskey(KEYBOARD_READ);
    lastKey = key;
    redraw = true;
    Report("key 0x%04X", key);
    int ch = key & 0xFF;
    if (ch == 27 || ch == 'q' || ch == 'Q') break;
    if (ch == 'm' || ch == 'M') {
      int choice = PopupMenuList(-1, -1, "Choose a shape", "Line", "Circle", "Box", "Text", nullptr);
      Report("menu %d", choice);
    } else if (ch == 'd' || ch == 'D') {
      // Opened at the right edge, as the menu bar opens its last menu.
      const MenuItem items[] = {{"Contents", 101, 'C', 1},
                                {"Keyboard", 102, 'K', 1},
                                {"Mouse buttons", 103, 'B', 7},
                                {"Unavailable", 104, 'U', -1}};
      int code = PullDownMenu(ScreenMaxX, 17, items, 4);
      Report("pulldown %d", code);
    } else if (ch == 'l' || ch == 'L') {
      static char e1m1[] = "E1M1", e1m2[] = "E1M2", e1m3[] = "E1M3", e2m1[] = "E2M1",
                  e2m5[] = "E2M5", e3m1[] = "E3M1";
      char* names[] = {e1m1, e1m2, e1m3, e2m1, e2m5, e3m1};
      char name[8] = "E1M2";
      ChooseFromList(-1, -1, "Choose a level", 6, names, 5, name, 64, 64, PreviewName);
      ReportText("list", name[0] ? name : "-");
    } else if (ch == 'f' || ch == 'F') {
      char name[81] = "ZANT.WAD";
      AskFileName(-1, -1, "Name of the new file:", 80, name);
      ReportText("file", name[0] ? name : "-");
    } else if (ch == 'o' || ch == 'O') {
      ShowNotice(-1, -1, "This is a notice.", "It has a second line.");
      Report("notice done");
    } else if (ch == 'b' || ch == 'B') {
      ShowMessageBox(-1, -1, "Reading data for level %s...", "E1M1");
      bioskey(KEYBOARD_READ);
      Report("message done");
    } else if (ch == 't' || ch == 'T') {
      // Something drawn just before a long tone must show while it sounds.
      MouseHide();
      DrawRaisedBox(200, 400, 440, 430);
      ScreenText(210, 411, "Listen to the tone...");
      MouseShow();
      SoundTone(440, 1500);
      Report("tone done");
    } else if (ch == 'i' || ch == 'I') {
      ShowNotYetNotice();
      Report("not yet done");
    } else if (ch == 'n' || ch == 'N') {
      Report("number %d", AskNumber(-1, -1, -100, 1000, 7));
    } else if (ch == 'y' || ch == 'Y') {
      Report(AskYesNo(-1, -1, "Do you like this window?", nullptr) ? "answer yes" : "answer no");
    } else if (ch == 'p' || ch == 'P') {
      DrawScreen(lastKey, mark);
      redraw = false;
      Report(SaveScreenPng(ShotPath) ? "saved framebuffer" : "screenshot failed");
    } else if (ch == 'w' || ch == 'W') {
      DrawScreen(lastKey, mark);
      redraw = false;
      Report(SaveWindowPng(WithSuffix(ShotPath, "-window")) ? "saved window" : "window screenshot failed");
    }
  }
  StopWaitSnapshots();
  LeaveGraphics();
  Report("bye");
  return 0;
}
