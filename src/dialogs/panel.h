// The object information panel in the bottom left corner of the editor.
#pragma once
#include "level/level.h"

// Draws the boxes of the object number of kind (a negative number: none).
// Kinds other than things, linedefs, vertexes and sectors draw nothing.
void DrawObjectPanel(ObjectKind kind, int number);
