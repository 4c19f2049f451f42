// Splitting a sector with a new linedef and merging sectors by deleting the
// linedefs between them. Every refusal beeps, tells why and changes nothing.
#include "objects/sectors.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "toolkit/dialogs.h"
#include "level/level.h"
#include "objects/edit.h"
#include "objects/levelrefs.h"
#include "objects/picking.h"
#include "objects/vertices.h"
#include "services/shell.h"
#include "wad/swap.h"

namespace {

void Report(const char* line1, const char* line2 = nullptr) {
  SoundBeep();
  ShowNotice(-1, -1, line1, line2);
}

// The walk's next step from vertex cur along the boundary of sector s, with
// s on the right: the lowest-numbered linedef whose first side faces s and
// which starts at cur, or whose second side faces s and which ends at cur.
// Returns the linedef, or -1; *reverse tells which of the two it was.
int NextOnBoundary(int s, int cur, bool* reverse) {
  for (int i = 0; i < LineDefCount; i++) {
    const LineDef& l = LineDefTable[i];
    if (SectorOfSideDef(l.sidedef1) == s && l.start == cur) {
      *reverse = false;
      return i;
    }
    if (SectorOfSideDef(l.sidedef2) == s && l.end == cur) {
      *reverse = true;
      return i;
    }
  }
  return -1;
}

// The boundary of s from a to b, newest linedef first; false (after telling
// why) when there is none.
bool WalkBoundary(int s, int a, int b, SelectionList* path) {
  // Each step depends on the current vertex only, so a linedef taken a
  // second time in the same direction means the walk is going round a loop
  // that holds neither end (the sector touches itself at a vertex).
  std::vector<bool> taken(2 * size_t(LineDefCount), false);
  char line1[100], line2[100];
  for (int cur = a; cur != b;) {
    RequireObjects(KindLineDef, KindSideDef);
    bool reverse = false;
    const int i = NextOnBoundary(s, cur, &reverse);
    const bool looping = i >= 0 && taken[2 * size_t(i) + reverse];
    if (i < 0 || looping) {
      std::snprintf(line1, sizeof line1, "Cannot find a closed path from Vertex #%d to Vertex #%d", a, b);
      if (cur == a)
        std::snprintf(line2, sizeof line2, "There is no SideDef starting from Vertex #%d on Sector #%d", a, s);
      else
        std::snprintf(line2, sizeof line2, "Check if Sector #%d is closed (cannot go past Vertex #%d)", s, cur);
      Report(line1, line2);
      return false;
    }
    taken[2 * size_t(i) + reverse] = true;
    cur = reverse ? LineDefTable[i].start : LineDefTable[i].end;
    SelectObject(path, i);
    if (cur == a) {
      std::snprintf(line1, sizeof line1, "Vertex #%d is not on the same Sector (#%d) as Vertex #%d", b, s, a);
      Report(line1);
      return false;
    }
  }
  return true;
}

void SetName(char* field, const char* name) { std::strncpy(field, name, 8); }

// The new linedef from a to b, its right side facing s and its left side
// the new sector n; both without a normal texture.
void AddDividingLineDef(int a, int b, int s) {
  CreateObject(KindLineDef, -1);
  const int l = LineDefCount - 1;
  CreateObject(KindSideDef, -1);
  CreateObject(KindSideDef, -1);   // its sector is the newest one
  RequireObjects(KindLineDef, KindSideDef);
  const int right = SideDefCount - 2, left = SideDefCount - 1;
  SideDefTable[right].sector = static_cast<int16_t>(s);
  SetName(SideDefTable[right].normal, "-");
  SetName(SideDefTable[left].normal, "-");
  LineDef& line = LineDefTable[l];
  line.start = static_cast<int16_t>(a);
  line.end = static_cast<int16_t>(b);
  line.flags = 4;
  line.sidedef1 = static_cast<int16_t>(right);
  line.sidedef2 = static_cast<int16_t>(left);
}

// Every side of a linedef of the walk that faced s now faces n. A linedef
// walked along both of its sides comes twice and gives up both.
void MovePathToSector(SelectionList path, int s, int n) {
  RequireObjects(KindLineDef, KindSideDef);
  for (; path; path = path->next) {
    const LineDef& l = LineDefTable[path->number];
    const int sd = SectorOfSideDef(l.sidedef1) == s ? l.sidedef1 : l.sidedef2;
    if (SectorOfSideDef(sd) == s) SideDefTable[sd].sector = static_cast<int16_t>(n);
  }
}

// The sides of s inside the new part (pillars, inner walls) follow it.
void MoveInnerSidesToSector(int s, int n) {
  for (int i = 0;; i++) {
    RequireObjects(KindLineDef, KindSideDef);
    if (i >= LineDefCount) break;
    for (int side : {1, 0}) {
      RequireObjects(KindLineDef, KindSideDef);
      const int sd = side == 1 ? LineDefTable[i].sidedef1 : LineDefTable[i].sidedef2;
      if (SectorOfSideDef(sd) != s || SectorOnSide(i, side) != n) continue;
      RequireObjects(KindSideDef);
      SideDefTable[sd].sector = static_cast<int16_t>(n);
    }
  }
}

// True when a node before this one holds the same number.
bool NamedBefore(SelectionList list, SelectionList node) {
  for (; list != node; list = list->next)
    if (list->number == node->number) return true;
  return false;
}

}  // namespace

void AddLineDefSplitSector(int a, int b) {
  RequireObjects(KindVertex);
  if (!ValidVertex(a) || !ValidVertex(b)) {
    SoundBeep();
    return;
  }
  const Vertex va = VertexTable[a], vb = VertexTable[b];
  const int s = PickObject(KindSector, va.x, va.y, vb.x, vb.y);
  if (s < 0) {
    char line[100];
    std::snprintf(line, sizeof line, "There is no Sector between Vertex #%d and Vertex #%d", a, b);
    Report(line);
    return;
  }
  SelectionList path = nullptr;
  if (!WalkBoundary(s, a, b, &path)) {
    ClearSelectionList(&path);
    return;
  }
  CreateObject(KindSector, s);
  const int n = SectorCount - 1;
  AddDividingLineDef(a, b, s);
  MovePathToSector(path, s, n);
  ClearSelectionList(&path);
  MoveInnerSidesToSector(s, n);
  LevelChanged = 1;
  MapChanged = 1;
}

void HalveLineDefsSplitSector(int a, int b) {
  // Both kinds in one call: reading the sidedefs in may otherwise swap the
  // linedefs out again.
  RequireObjects(KindLineDef, KindSideDef);
  if (!ValidLineDef(a) || !ValidLineDef(b)) {
    SoundBeep();
    return;
  }
  const int sa[2] = {SectorOfSideDef(LineDefTable[a].sidedef1), SectorOfSideDef(LineDefTable[a].sidedef2)};
  const int sb[2] = {SectorOfSideDef(LineDefTable[b].sidedef1), SectorOfSideDef(LineDefTable[b].sidedef2)};
  bool shared = false;
  for (int x : sa)
    for (int y : sb) shared = shared || (x >= 0 && x == y);
  if (!shared) {
    char line[100];
    std::snprintf(line, sizeof line, "LineDefs #%d and #%d are not adjacent to the same Sector", a, b);
    Report(line);
    return;
  }
  // b is halved first, so the newest vertex is a's midpoint.
  SelectionList list = nullptr;
  SelectObject(&list, a);
  SelectObject(&list, b);
  HalveLineDefs(list);
  ClearSelectionList(&list);
  AddLineDefSplitSector(VertexCount - 1, VertexCount - 2);
}

void FuseSectors(SelectionList* list) {
  if (!*list) return;
  int keep = (*list)->number;
  UnSelectObject(list, keep);
  RequireObjects(KindSideDef);
  if (!ValidSector(keep)) {   // nothing could take the sidedefs over
    SoundBeep();
    ClearSelectionList(list);
    SelectObject(list, keep);
    return;
  }
  int below = 0;   // absorbed sectors numbered below keep, each once
  for (SelectionList t = *list; t; t = t->next) {
    if (!ValidSector(t->number) || NamedBefore(*list, t)) continue;
    if (t->number < keep) below++;
    for (int i = 0; i < SideDefCount; i++)
      if (SideDefTable[i].sector == t->number) SideDefTable[i].sector = static_cast<int16_t>(keep);
  }
  RemoveObjects(KindSector, list);
  SelectObject(list, keep - below);
}

void DissolveLineDefs(SelectionList* list) {
  // Both kinds in one call: reading the sidedefs in may otherwise swap the
  // linedefs out again.
  RequireObjects(KindLineDef, KindSideDef);
  char line[100];
  for (SelectionList node = *list; node; node = node->next) {
    const int n = node->number;
    if (!ValidLineDef(n)) {
      SoundBeep();
      return;
    }
    const int sd1 = LineDefTable[n].sidedef1, sd2 = LineDefTable[n].sidedef2;
    if (!ValidSideDef(sd1) || !ValidSideDef(sd2)) {
      std::snprintf(line, sizeof line, "ERROR: LineDef #%d has only one side", n);
      Report(line);
      return;
    }
    if (SectorOfSideDef(sd1) < 0 || SectorOfSideDef(sd2) < 0) {
      std::snprintf(line, sizeof line, "ERROR: LineDef #%d has two sides, but one", n);
      Report(line, "side is not bound to any Sector");
      return;
    }
  }
  for (SelectionList node = *list; node; node = node->next) {
    // Read afresh: the merges before renumbered the sectors.
    RequireObjects(KindLineDef, KindSideDef);
    const int s1 = SectorOfSideDef(LineDefTable[node->number].sidedef1);
    const int s2 = SectorOfSideDef(LineDefTable[node->number].sidedef2);
    if (s1 < 0 || s2 < 0) continue;
    SelectionList pair = nullptr;
    SelectObject(&pair, s2);
    SelectObject(&pair, s1);   // s1 first: it absorbs s2
    FuseSectors(&pair);
    ClearSelectionList(&pair);
  }
  RemoveObjects(KindLineDef, list);
}
