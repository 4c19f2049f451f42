// Dividing the floor area into sectors: a new linedef that cuts a sector in
// two, and deleting linedefs to merge the sectors they separated.
#pragma once
#include "objects/selection.h"

// A new two-sided linedef from vertex a to vertex b across the sector
// between them; the part on its left becomes a sector of its own.
void AddLineDefSplitSector(int a, int b);
// The same between the midpoints of two linedefs, which are halved first.
void HalveLineDefsSplitSector(int a, int b);
// The first sector of the list absorbs the others; the list ends holding
// only the kept sector (under its number after the removals).
void FuseSectors(SelectionList* list);
// Deletes two-sided linedefs, merging the sectors on their two sides; the
// list ends empty (it is left as it was when a linedef is refused).
void DissolveLineDefs(SelectionList* list);
