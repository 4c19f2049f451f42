// The mouse, through the driver; every call is skipped when there is none.
#pragma once
#include <cstdint>

extern int16_t MousePresent;

void DetectMouse();
void MouseShow();
void MouseHide();
void GetMouseState(int16_t* x, int16_t* y, int16_t* buttons);   // any may be null
void SetMousePosition(int x, int y);
void SetMouseLimitsToScreen();
// The wheel's notches since the last call, as of the last GetMouseState:
// positive towards the user (down), negative away (up); 0 without a mouse.
int GetMouseWheel();
