// The editor loop: pointer, current object, selection, view, and one key
// code handled per cycle.
#pragma once
#include "level/level.h"

// Runs the editor on the level that is loaded (E<episode>M<mission>) until
// the user quits.
void RunEditor(int episode, int mission);
// Centres the view on the map point (x, y) and puts the pointer in the
// middle of the screen (the mouse driver's pointer is not moved).
void CentreViewOn(int x, int y);
// Centres the view on an object and zooms in until it can be picked there.
void ZoomToObject(ObjectKind kind, int number);
