// What the object editing menus of the four kinds share: the item buffers
// that hold current values, number entry that tells a cancel apart, and
// the menu of each kind. Used by the object dialogs only.
#pragma once
#include <cstdint>

#include "objects/selection.h"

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

void EditThings(int x, int y, SelectionList selection);
void EditVertices(int x, int y, SelectionList selection);
void EditLineDefs(int x, int y, SelectionList selection);
void EditSectors(int x, int y, SelectionList selection);

}  // namespace objectmenus
