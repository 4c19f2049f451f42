// A small program that opens the editor's window and runs the drawing,
// a menu and the dialogs in it: for looking at the platform layer by eye and
// for the end-to-end window test, which reads what it prints.
//
//   zantdemo [SCREENSHOT.png]
//
// Keys: M a menu, N a number, Y a yes/no question, P writes the framebuffer
// to SCREENSHOT.png, W writes the window's picture to SCREENSHOT.png with
// "-window" before ".png", Esc or Q quits. Every result is printed as one line.
#include <cstdio>
#include <string>

#include "editor/dialogs.h"
#include "editor/graphics.h"
#include "editor/mouse.h"
#include "platform/bgi.h"
#include "platform/display.h"
#include "platform/keyboard.h"
#include "shell/settings.h"

namespace {

void Report(const char* format, int a = 0, int b = 0, int c = 0) {
  std::printf(format, a, b, c);
  std::printf("\n");
  std::fflush(stdout);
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
  ScreenText(20, 350, "M menu   N number   Y question   P / W screenshot   Q quit");
  ScreenText(20, 370, "Last key: 0x%04X   shift flags: 0x%02X", lastKey, bioskey(KEYBOARD_SHIFTS));
  if (mark >= 0) {
    UseColour(12);
    ScreenBox(mark >> 16, mark & 0xFFFF, (mark >> 16) + 1, (mark & 0xFFFF) + 1);
  }
  MouseShow();
}

}  // namespace

int main(int argc, char** argv) {
  std::string shot = argc > 1 ? argv[1] : "zantdemo.png";
  video = 0;  // the 16-colour mode: no game palette here
  EnterGraphics();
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
    } else if (ch == 'n' || ch == 'N') {
      Report("number %d", AskNumber(-1, -1, -100, 1000, 7));
    } else if (ch == 'y' || ch == 'Y') {
      Report(AskYesNo(-1, -1, "Do you like this window?", nullptr) ? "answer yes" : "answer no");
    } else if (ch == 'p' || ch == 'P') {
      DrawScreen(lastKey, mark);
      redraw = false;
      Report(SaveScreenPng(shot) ? "saved framebuffer" : "screenshot failed");
    } else if (ch == 'w' || ch == 'W') {
      DrawScreen(lastKey, mark);
      redraw = false;
      std::string windowShot = shot.substr(0, shot.size() > 4 ? shot.size() - 4 : shot.size()) + "-window.png";
      Report(SaveWindowPng(windowShot) ? "saved window" : "window screenshot failed");
    }
  }
  LeaveGraphics();
  Report("bye");
  return 0;
}
