// The entry of the object editing cascade and the menu of the vertices (the
// menus of the other kinds live in thingmenus.cpp, linedefmenus.cpp and
// sectormenus.cpp; what they all share in menuparts.cpp).
#include "dialogs/objectdialogs.h"

#include <algorithm>
#include <cstdio>

#include "dialogs/menuparts.h"
#include "dialogs/objectmenus.h"
#include "wad/swap.h"

using namespace objectmenus;

// ---- Vertices ----

namespace {

int16_t* VertexX(int n) { return &VertexTable[n].x; }
int16_t* VertexY(int n) { return &VertexTable[n].y; }

}  // namespace

void objectmenus::EditVertices(int x, int y, SelectionList selection) {
  ItemBuffers items(2);
  RequireObjects(KindVertex);
  const int head = selection->number;
  const int headX = VertexTable[head].x, headY = VertexTable[head].y;
  char title[40];
  std::snprintf(title, sizeof title, "Edit Vertex #%d", head);
  items.Format(0, "Change X position (Current: %d)", headX);
  items.Format(1, "Change Y position (Current: %d)", headY);
  // This menu keeps its place whatever the caller asks; the number boxes
  // follow the caller's position.
  int choice = items.Menu(0, 30, title);
  int value = 0;
  switch (choice) {
    case 1:
      if (!AskValue(x + 42, y + 34, std::min<int>(BoundsMinX, -10000), std::max<int>(BoundsMaxX, 10000), headX,
                    &value))
        return;
      RequireObjects(KindVertex);
      if (!MoveRelative(selection, value - headX, VertexX)) return;
      break;
    case 2:
      if (!AskValue(x + 42, y + 44, std::min<int>(BoundsMinY, -10000), std::max<int>(BoundsMaxY, 10000), headY,
                    &value))
        return;
      RequireObjects(KindVertex);
      if (!MoveRelative(selection, value - headY, VertexY)) return;
      break;
    default:
      return;
  }
  LevelChanged = 1;
  MapChanged = 1;
}

// ---- The cascade ----

void EditSelectedObjects(int x, int y, ObjectKind kind, SelectionList selection) {
  if (!selection) return;
  switch (kind) {
    case KindThing: EditThings(x, y, selection); break;
    case KindVertex: EditVertices(x, y, selection); break;
    case KindLineDef: EditLineDefs(x, y, selection); break;
    case KindSector: EditSectors(x, y, selection); break;
    default: break;
  }
}
