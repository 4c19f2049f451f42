// The mouse, through the driver. Every operation does nothing while no
// mouse was detected, so a call made without testing MousePresent is
// harmless.
#include "toolkit/mouse.h"

#include "toolkit/graphics.h"
#include "platform/mousedriver.h"

int16_t MousePresent = 0;

void DetectMouse() { MousePresent = MouseDriverReset() ? 1 : 0; }

void MouseShow() {
  if (MousePresent) MouseDriverShow();
}

void MouseHide() {
  if (MousePresent) MouseDriverHide();
}

void GetMouseState(int16_t* x, int16_t* y, int16_t* buttons) {
  if (!MousePresent) return;
  int mx = 0, my = 0, mb = 0;
  MouseDriverGetState(&mx, &my, &mb);
  if (x) *x = static_cast<int16_t>(mx);
  if (y) *y = static_cast<int16_t>(my);
  if (buttons) *buttons = static_cast<int16_t>(mb);
}

void SetMousePosition(int x, int y) {
  if (MousePresent) MouseDriverSetPosition(x, y);
}

void SetMouseLimitsToScreen() {
  if (!MousePresent) return;
  MouseDriverSetXLimits(0, ScreenMaxX);
  MouseDriverSetYLimits(0, ScreenMaxY);
}

int GetMouseWheel() { return MousePresent ? MouseDriverReadWheel() : 0; }
