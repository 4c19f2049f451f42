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
// From and to are in/out vertex numbers; true when confirmed with Enter.
bool AskVertexPair(int x, int y, const char* title, int16_t* from, int16_t* to);
// Two in/out values, 0..max1 and 0..max2; true on Enter, false on Escape.
bool AskNumberPair(int x, int y, const char* label1, const char* label2, int max1, int max2,
                   int16_t* value1, int16_t* value2);
