// Range-checked access to the level's cross-references, and the small list
// helpers the object operations share. A level read from a WAD may name
// objects that do not exist; these keep every operation inside its arrays.
// They test numbers against the counts only: the arrays they then read must
// have been required by the caller.
#pragma once
#include <cstdint>

#include "level/level.h"
#include "objects/selection.h"

inline bool ValidThing(int n) { return n >= 0 && n < ThingCount; }
inline bool ValidLineDef(int n) { return n >= 0 && n < LineDefCount; }
inline bool ValidSideDef(int n) { return n >= 0 && n < SideDefCount; }
inline bool ValidVertex(int n) { return n >= 0 && n < VertexCount; }
inline bool ValidSector(int n) { return n >= 0 && n < SectorCount; }

// The two end points of a linedef, copied; false when the linedef or one of
// its vertexes does not exist.
inline bool LineDefEnds(int n, Vertex* s, Vertex* e) {
  if (!ValidLineDef(n)) return false;
  const LineDef& l = LineDefTable[n];
  if (!ValidVertex(l.start) || !ValidVertex(l.end)) return false;
  *s = VertexTable[l.start];
  *e = VertexTable[l.end];
  return true;
}

// The sector a sidedef faces, or -1 when there is no such sidedef or sector.
inline int SectorOfSideDef(int sd) {
  if (!ValidSideDef(sd)) return -1;
  int s = SideDefTable[sd].sector;
  return ValidSector(s) ? s : -1;
}

// True when the linedef has a sidedef (first or second) facing sector s.
inline bool LineDefBoundsSector(int ld, int s) {
  const LineDef& l = LineDefTable[ld];
  return (ValidSideDef(l.sidedef1) && SideDefTable[l.sidedef1].sector == s) ||
         (ValidSideDef(l.sidedef2) && SideDefTable[l.sidedef2].sector == s);
}

// After object n of a kind went away, the later numbers moved down by one.
inline void LowerNumbersAbove(SelectionList list, int n) {
  for (; list; list = list->next)
    if (list->number > n) list->number--;
}

inline void SelectOnce(SelectionList* list, int n) {
  if (!SelectionContains(*list, n)) SelectObject(list, n);
}
