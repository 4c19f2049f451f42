// The state the graphics library, the backends and the input layer share:
// the framebuffer of the current mode and its colour registers. Internal to
// src/platform/.
#pragma once
#include <cstdint>
#include <vector>

struct ScreenState {
  bool active = false;           // a graphics mode is set
  int width = 0, height = 0;     // of the current mode
  int colours = 0;               // 16 or 256
  std::vector<uint8_t> pixels;   // width * height palette indexes
  uint8_t dac[256][3] = {};      // colour registers, 6 bits per component
  bool dirty = false;            // changed since the last present
};
extern ScreenState Screen;

// Called by initgraph and closegraph: the backend opens or shows its
// window for a mode of the given size, or hides it again.
bool DisplayOpen(int width, int height);
void DisplayClose();
// Called by drawing operations that end long jobs' progress output (boxes,
// text): presents when nothing was presented for a while, so that a meter
// drawn during a long computation without input polls still shows.
void DisplayTouch();

// Presents now when anything changed: before the program sleeps, so that
// what it drew shows during the wait.
void DisplayFlush();

// Waits up to ms milliseconds for a window event, presenting only as often
// as the frame rate allows.
void DisplayIdle(int ms);
// The shift flags the window's keyboard state gives.
int DisplayShiftFlags();

// SDL events delivered to the input layer (keyboard.cpp, mousedriver.cpp).
void KeyboardPushCode(int code);
void MouseMovedTo(int x, int y);      // framebuffer pixels (may lie outside)
void MouseButtonsChanged(int buttons);
// Where the pointer should appear in the window: fb pixel to window point.
void DisplayWarpMouse(int x, int y);
void DisplayShowPointer(bool visible);

// Between the headless keyboard and mouse: whether a test still has mouse
// states queued (then polling is not a hang), and the guard reset when one
// is consumed.
bool HeadlessMouseStatesQueued();
void HeadlessClearMouse();
void HeadlessClearTones();
void KeyboardResetGuards();
