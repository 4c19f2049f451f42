// The mouse driver: the pointer position in framebuffer pixels of the
// current mode, the buttons, the show/hide count and the limits. The active
// backend moves them: in the window SDL's mouse events, headless the states
// a test queued.
#include <algorithm>

#include "platform/backend.h"
#include "platform/mousedriver.h"
#include "platform/screen.h"

namespace {

struct Driver {
  int x = 0, y = 0, buttons = 0;
  int showCount = -1;  // the pointer shows while this is 0
  int minX = 0, maxX = 639, minY = 0, maxY = 479;
  // Buttons pressed since the last state was read: a click shorter than one
  // poll of the program is still seen, as pressed once.
  int latched = 0;
  int wheel = 0;   // notches turned since the wheel was last read
};
Driver M;

void Clamp() {
  M.x = std::clamp(M.x, M.minX, std::max(M.minX, M.maxX));
  M.y = std::clamp(M.y, M.minY, std::max(M.minY, M.maxY));
}

void UpdatePointer() {
  ActiveBackend->showPointer(M.showCount >= 0);
}

}  // namespace

// A reset puts the pointer hidden at the centre of the screen, free to move
// over all of it.
bool MouseDriverReset() {
  if (!ActiveBackend->mousePresent()) return false;
  int w = Screen.active ? Screen.width : 640, h = Screen.active ? Screen.height : 480;
  M.minX = 0;
  M.maxX = w - 1;
  M.minY = 0;
  M.maxY = h - 1;
  M.x = w / 2;
  M.y = h / 2;
  M.showCount = -1;
  M.wheel = 0;
  UpdatePointer();
  return true;
}

void MouseDriverShow() {
  if (M.showCount < 0) ++M.showCount;
  UpdatePointer();
}

void MouseDriverHide() {
  --M.showCount;
  UpdatePointer();
}

void MouseDriverGetState(int* x, int* y, int* buttons) {
  ActiveBackend->pollMouse();
  if (x) *x = M.x;
  if (y) *y = M.y;
  if (buttons) *buttons = M.buttons | M.latched;
  M.latched = 0;
}

void MouseDriverSetPosition(int x, int y) {
  M.x = x;
  M.y = y;
  Clamp();
  ActiveBackend->warpPointer(M.x, M.y);
}

void MouseDriverSetXLimits(int min, int max) {
  M.minX = std::min(min, max);
  M.maxX = std::max(min, max);
  Clamp();
}

void MouseDriverSetYLimits(int min, int max) {
  M.minY = std::min(min, max);
  M.maxY = std::max(min, max);
  Clamp();
}

bool MouseDriverPointerVisible() { return M.showCount >= 0; }

int MouseDriverReadWheel() {
  int turned = M.wheel;
  M.wheel = 0;
  return turned;
}

void MouseMovedTo(int x, int y) {
  M.x = x;
  M.y = y;
  Clamp();
}

void MouseButtonsChanged(int buttons) {
  M.latched |= buttons & ~M.buttons;
  M.buttons = buttons;
}

void MouseWheelTurned(int notches) { M.wheel += notches; }
