#include "editor/loop.h"

#include "editor/graphics.h"

// Placeholders until the editor loop lands.
void RunEditor(int, int) {}
void CentreViewOn(int x, int y) {
  ViewX = static_cast<int16_t>(x);
  ViewY = static_cast<int16_t>(y);
  CursorX = MidScreenX;
  CursorY = MidScreenY;
}
void ZoomToObject(ObjectKind, int) {}
