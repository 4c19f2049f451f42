// What the object menus of every kind are built from: the item buffers that
// hold current values, number entry that tells a cancel apart, the object
// number dialogs, and the menus of thing types, linedef types and flags.
// The cascade (dialogs/objectdialogs) and the menus of each kind
// (thingmenus, linedefmenus, sectormenus) all build on it, so none of them
// needs another.
#pragma once
#include <cstdint>

#include "objects/selection.h"
#include "wad/objectkind.h"

// Kept in a namespace of their own: the names are common ones.
namespace objectmenus {

// Item texts with current values live in 60-byte buffers taken from the
// allocator for one menu and given back as soon as it returns, before the
// choice is acted on: what the choice opens (a texture chooser with its
// pictures) then has that memory.
constexpr int ItemBufferBytes = 60;
constexpr int MaxObjectMenuItems = 30;

struct ItemBuffers {
  char* text[MaxObjectMenuItems] = {};
  int count = 0;

  explicit ItemBuffers(int n);
  ~ItemBuffers();
  ItemBuffers(const ItemBuffers&) = delete;
  ItemBuffers& operator=(const ItemBuffers&) = delete;

  void Format(int i, const char* format, ...) __attribute__((format(printf, 3, 4)));
  // A numbered menu over the buffers; they are released before it returns
  // its 1-based choice (0 when left without one).
  int Menu(int x, int y, const char* title);
  void Release();
};

// AskNumber, with the cancel told apart from a value: true and *value set
// when the user confirmed a number in min..max.
bool AskValue(int x, int y, int min, int max, int initial, int* value);

// An 8-character name field as a C string.
void NameToString(const char field[8], char out[9]);
// Writes a name into an 8-character field, zero-padded, not terminated
// when it is 8 long.
void StringToName(const char* name, char field[8]);

// Moves the field that field() points to of every object of the list by
// delta (the table must be resident and stay so during the call),
// unless one of them would leave the 16-bit coordinate range, which beeps
// and moves nothing (the selection keeps its shape or does not move).
bool MoveRelative(SelectionList list, int delta, int16_t* (*field)(int number));

}  // namespace objectmenus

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
