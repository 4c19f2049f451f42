// Which object is under the pointer or in a box, and highlighting.
#pragma once
#include "objects/selection.h"

int PickObject(ObjectKind kind, int x0, int y0, int x1, int y1);
SelectionList CollectObjectsInBox(ObjectKind kind, int x0, int y0, int x1, int y1);
bool LineDefCrossesBox(int linedef, int x0, int y0, int x1, int y1);
int SectorOnSide(int linedef, int side);   // side 1 right (first), 0 left
void MarkObject(ObjectKind kind, int number, int colour);
void MarkSelection(ObjectKind kind, SelectionList list);
