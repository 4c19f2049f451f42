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
bool RoomForObjects(ObjectKind kind, int count);

// Appends one object as number count - 1; false (and nothing changed) when
// the kind is full or is not one of the five editable kinds (that beeps).
// Callers that create several objects check RoomForObjects first.
// source: an existing object of the same kind to copy the properties from;
// -1 (or any number that is not an object) for the defaults (a thing of
// type 66, a sidedef with the default wall texture facing the last sector, a
// sector with the default heights and flats, a linedef from vertex 0 to the
// last vertex); for a vertex, -2 places it exactly at (x, y) without
// touching the bounds or MapChanged, as AppendVertex (level/level.h) places
// the node builder's split points,
// anything else rounds x and y down to the grid of 8 and widens the bounds.
// x, y: the position of a thing or vertex, ignored for the other kinds.
// A new linedef has no sidedefs. Sets LevelChanged.
bool CreateObject(ObjectKind kind, int source, int x = 0, int y = 0);
// Removes every object in *list and empties the list: a linedef takes its
// sidedefs with it, a vertex the linedefs that end at it, a sector the
// sidedefs that face it, and references to later numbers move down.
// Numbers that are not objects are skipped; kinds that cannot be removed
// beep.
void RemoveObjects(ObjectKind kind, SelectionList* list);
void RemoveObject(ObjectKind kind, int number);   // number < 0: nothing removed
// Appends a copy of each listed object and makes the list name the copies
// instead (linedefs and sectors are copied with their vertexes and sides).
void DuplicateObjects(ObjectKind kind, SelectionList list);
// With list null: (x, y), snapped to the grid when grid > 0, becomes
// *reference and the result is true. Otherwise moves the listed objects (the
// vertexes of linedefs and sectors) by the snapped point minus *reference,
// which becomes the new reference; false when that offset is 0 or the kind
// cannot be dragged (sidedefs, segs...).
bool DragObjects(ObjectKind kind, SelectionList list, int x, int y, int grid, DragPoint* reference);
// The map point an object stands for: a thing or vertex its position, a
// linedef its midpoint, a sidedef the midpoint of its linedef, a sector the
// rounded mean of the ends of its linedefs. A sidedef or sector without
// such a point gives the centre of the map's bounds; for anything else that
// is not an object *x and *y stay as they were.
void ObjectPosition(ObjectKind kind, int number, int16_t* x, int16_t* y);
// Turns the listed objects by angle radians and scales their distances by
// scale, about the rounded mean of their positions (of their vertexes for
// linedefs and sectors); vertexes land on the nearest multiple of 8.
void TurnAndScaleObjects(ObjectKind kind, SelectionList list, double angle, double scale);
