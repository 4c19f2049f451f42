// The object editing dialogs and the number dialogs for objects.
#pragma once
#include <cstdint>

#include "level/level.h"
#include "objects/selection.h"

// The menu cascade that edits every object of the selection (the head's
// values shown as current). x, y place the first menu; the editor passes
// (0, 30). An empty selection or another kind does nothing.
void EditSelectedObjects(int x, int y, ObjectKind kind, SelectionList selection);
// An object number 0..LastObjectNumber(kind), or a negative value on cancel.
int AskObjectNumber(int x, int y, ObjectKind kind, int initial);
