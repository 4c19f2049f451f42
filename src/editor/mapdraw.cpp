#include "editor/mapdraw.h"

#include "editor/graphics.h"
#include "editor/menubar.h"

// Placeholder until the map drawing lands: an empty screen with its bar.
void RenderMap(ObjectKind, int, int) {
  WipeScreen();
  DrawMenuBar();
}
