// The object editing menu of each of the four kinds, which the cascade of
// the object dialogs opens. What the menus are built from is in
// dialogs/menuparts.h.
#pragma once

#include "objects/selection.h"

// Kept in a namespace of their own: the names are common ones.
namespace objectmenus {

void EditThings(int x, int y, SelectionList selection);
void EditVertices(int x, int y, SelectionList selection);
void EditLineDefs(int x, int y, SelectionList selection);
void EditSectors(int x, int y, SelectionList selection);

}  // namespace objectmenus
