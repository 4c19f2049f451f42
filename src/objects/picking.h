// Which object is under the pointer or in a box, and highlighting.
#pragma once
#include <vector>

#include "objects/selection.h"

int PickObject(ObjectKind kind, int x0, int y0, int x1, int y1);
SelectionList CollectObjectsInBox(ObjectKind kind, int x0, int y0, int x1, int y1);
bool LineDefCrossesBox(int linedef, int x0, int y0, int x1, int y1);
int SectorOnSide(int linedef, int side);   // side 1 right (first), 0 left
// SectorOnSide for many linedefs of a level that does not change meanwhile
// (the command-line checks): the linedefs sorted into strips across each
// axis, so that a ray meets only those of its strip.
struct SideSectorIndex {
  std::vector<std::vector<int>> columns, rows;
};
void BuildSideSectorIndex(SideSectorIndex* index);
int SectorOnSideIndexed(const SideSectorIndex& index, int linedef, int side);
void MarkObject(ObjectKind kind, int number, int colour);
void MarkSelection(ObjectKind kind, SelectionList list);
