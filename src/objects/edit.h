// Creating, deleting, copying, moving, rotating and scaling objects.
#pragma once
#include <cstdint>
#include "objects/selection.h"

// The map point dragged objects follow: the distance from it to the
// pointer is what they move by. The editor keeps it with its run.
struct DragPoint {
  int16_t x = 0, y = 0;
};

// Object numbers are 16-bit: a level holds at most 32767 objects of a kind.
constexpr int MaxObjectsOfKind = 32767;

// True when count more objects of kind fit in the level. When they do not,
// it beeps and shows a notice saying so; an operation that creates objects
// asks first for everything it will create, so that a refusal leaves
// nothing half-built behind (a linedef without its sidedef, say).
bool RoomForObjects(int kind, int count);

// Appends one object; false (and nothing changed) when the kind is full or
// cannot be created. Callers that create several objects check
// RoomForObjects first.
bool CreateObject(int kind, int source, int x = 0, int y = 0);
void RemoveObjects(int kind, SelectionList* list);
void RemoveObject(int kind, int number);
void DuplicateObjects(int kind, SelectionList list);
// With no list: records (x, y), snapped to the grid when grid > 0, as the
// reference point; true. With a list: moves the objects by the distance
// from the reference point to the snapped (x, y), which becomes the new
// reference point; true when anything moved.
bool DragObjects(int kind, SelectionList list, int x, int y, int grid, DragPoint* reference);
void ObjectPosition(int kind, int number, int16_t* x, int16_t* y);
void TurnAndScaleObjects(int kind, SelectionList list, double angle, double scale);
