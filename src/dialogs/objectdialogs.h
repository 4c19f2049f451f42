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
// A negative x or y centres the box on that axis.
int AskObjectNumber(int x, int y, ObjectKind kind, int initial);
// A reference to an object of kind: -1..LastObjectNumber(kind) when allowNone,
// else 0..LastObjectNumber(kind); a value below that range on cancel. The box
// warns that wrong cross-references may crash the game.
int AskObjectReference(int x, int y, ObjectKind kind, bool allowNone, int initial);

// A menu of the thing types of the list (ended by a negative number, at most
// 30 used), titled title; the chosen type, or -1.
int PickThingType(int x, int y, const char* title, const int* types);
// A menu without title of the linedef types of the list (ended by a
// negative number, at most 30 used), each item the type's long text with
// its number in brackets in one column; the chosen type, or -1.
int PickLineDefType(int x, int y, const int* types);
// The menu item of flag n (1..9, flag bit n - 1) of the linedef: a diamond
// when the bit is set, then the flag's name. The text stays valid until the
// next call for the same n.
const char* LineDefFlagMenuItem(int linedef, int n);
