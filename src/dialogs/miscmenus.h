// The predefined objects, the misc operations menu and the Check menu of
// the editor.
#pragma once
#include "dialogs/checks.h"
#include "level/level.h"
#include "objects/selection.h"

// x, y place the menu (-1: centred with a title, for the F9 key); the
// object is centred on the map point (mapX, mapY).
void InsertPredefinedObject(int x, int y, int mapX, int mapY);
// x, y as above (-1 for F8); kind is the edit mode; some operations empty
// the selection.
void RunMiscMenu(int x, int y, ObjectKind kind, SelectionList* selection);
// The Check menu; returns the object a check stopped at for the user to see
// (kind 0 when none), which the editor then goes to.
CheckStop LevelCheckMenu(int x, int y);
