// The mouse driver: positions are framebuffer pixels of the current mode.
#pragma once

bool MouseDriverReset();           // true when a mouse is there
void MouseDriverShow();            // show/hide count, as the driver kept it
void MouseDriverHide();
void MouseDriverGetState(int* x, int* y, int* buttons); // bit 0 left, 1 right, 2 middle
void MouseDriverSetPosition(int x, int y);
void MouseDriverSetXLimits(int min, int max);
void MouseDriverSetYLimits(int min, int max);
bool MouseDriverPointerVisible();  // the show/hide count is at 0
// The wheel's turns since the last call, in notches, as of the last
// MouseDriverGetState: positive towards the user (down), negative away
// from the user (up). Read once, the count starts again from 0.
int MouseDriverReadWheel();
