// PROVISIONAL: no mouse.
#include "editor/mouse.h"

int16_t MousePresent = 0;
void MouseShow() {}
void MouseHide() {}
