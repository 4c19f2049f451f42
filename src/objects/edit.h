// Creating, deleting, copying, moving, rotating and scaling objects.
#pragma once
#include <cstdint>
#include "objects/selection.h"

extern int16_t DragReferenceX, DragReferenceY;

// Object numbers are 16-bit: a level holds at most 32767 objects of a kind.
constexpr int MaxObjectsOfKind = 32767;

// True when count more objects of kind fit in the level. When they do not,
// it beeps and shows a notice saying so; an operation that creates objects
// asks first for everything it will create, so that a refusal leaves
// nothing half-built behind (a linedef without its sidedef, say).
bool RoomForObjects(ObjectKind kind, int count);

// Appends one object; false (and nothing changed) when the kind is full or
// cannot be created. Callers that create several objects check
// RoomForObjects first.
bool CreateObject(ObjectKind kind, int source, int x = 0, int y = 0);
void RemoveObjects(ObjectKind kind, SelectionList* list);
void RemoveObject(ObjectKind kind, int number);
void DuplicateObjects(ObjectKind kind, SelectionList list);
bool DragObjects(ObjectKind kind, SelectionList list, int x, int y, int grid);
void ObjectPosition(ObjectKind kind, int number, int16_t* x, int16_t* y);
void TurnAndScaleObjects(ObjectKind kind, SelectionList list, double angle, double scale);
