// The object editing dialogs. The number dialogs for objects and the type
// menus they use are in dialogs/menuparts.h, which this header brings along
// for the editor's number keys.
#pragma once

#include "dialogs/menuparts.h"
#include "level/level.h"
#include "objects/selection.h"

// The menu cascade that edits every object of the selection (the head's
// values shown as current). x, y place the first menu; the editor passes
// (0, 30). An empty selection or another kind does nothing.
void EditSelectedObjects(int x, int y, ObjectKind kind, SelectionList selection);
