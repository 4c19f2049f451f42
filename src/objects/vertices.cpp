// The topological operations on vertexes and linedefs: reversing, joining at
// a vertex, fusing vertexes, halving, and the clean-up after vertexes were
// moved, which merges what now coincides.
#include "objects/vertices.h"

#include <bitset>
#include <cstdio>
#include <utility>

#include "toolkit/dialogs.h"
#include "level/level.h"
#include "objects/edit.h"
#include "objects/levelrefs.h"
#include "objects/picking.h"
#include "services/settings.h"
#include "services/shell.h"
#include "wad/swap.h"

namespace {

// The questions of one MergeAfterMove step: asked at most once, and taken
// as answered yes for an expert.
struct Questions {
  bool asked = false;
  bool Confirm(const char* line1, const char* line2) {
    if (asked || expert) return true;
    return AskYesNo(-1, -1, line1, line2);
  }
};

void Report(const char* line1, const char* line2) {
  SoundBeep();
  ShowNotice(-1, -1, line1, line2);
}

// The first vertex other than a at exactly a's position, or -1.
int CoincidentVertex(int a) {
  RequireObjects(KindVertex);
  for (int b = 0; b < VertexCount; b++)
    if (b != a && VertexTable[b].x == VertexTable[a].x && VertexTable[b].y == VertexTable[a].y) return b;
  return -1;
}

// The node after node whose number is not n: UnSelectObject(n) frees every
// node holding n, so a walk must not keep a pointer to one of them.
SelectionList NextNotHolding(SelectionList node, int n) {
  SelectionList next = node->next;
  while (next && next->number == n) next = next->next;
  return next;
}

// Step 1: vertexes that landed on other vertexes are fused into those.
// Returns false when the user declined.
bool MergeCoincidentVertexes(SelectionList* list, bool* found, bool* changed) {
  Questions questions;
  for (SelectionList node = *list; node;) {
    const int a = node->number;
    SelectionList next = NextNotHolding(node, a);
    RequireObjects(KindVertex);
    int b = ValidVertex(a) ? CoincidentVertex(a) : -1;
    if (b >= 0) {
      *found = true;
      if (!questions.Confirm("Some Vertices occupy the same position", "Do you want to merge them into one?"))
        return false;
      questions.asked = true;
      *changed = true;
      SelectionList pair = nullptr;
      SelectObject(&pair, a);
      SelectObject(&pair, b);   // b first: it survives
      FuseVertices(&pair);
      ClearSelectionList(&pair);
      UnSelectObject(list, a);
      LowerNumbersAbove(*list, a);
      if (b > a) b--;
      SelectOnce(list, b);
    }
    node = next;
  }
  return true;
}

// Splits linedef i at vertex v: i runs to v, its copy from v on.
void SplitLineDefAt(int i, int v) {
  CreateObject(KindLineDef, i);
  RequireObjects(KindLineDef);
  const int n = LineDefCount - 1;
  const int end = LineDefTable[i].end;
  LineDefTable[i].end = static_cast<int16_t>(v);
  LineDefTable[n].start = static_cast<int16_t>(v);
  LineDefTable[n].end = static_cast<int16_t>(end);
  for (int side = 0; side < 2; side++) {
    RequireObjects(KindLineDef);
    int sd = side == 0 ? LineDefTable[i].sidedef1 : LineDefTable[i].sidedef2;
    if (!ValidSideDef(sd)) continue;
    CreateObject(KindSideDef, sd);
    RequireObjects(KindLineDef);
    (side == 0 ? LineDefTable[n].sidedef1 : LineDefTable[n].sidedef2) = static_cast<int16_t>(SideDefCount - 1);
  }
  LevelChanged = 1;
  MapChanged = 1;
}

// Step 2: linedefs passing through a moved vertex are split there.
bool SplitLineDefsAtVertexes(SelectionList list, bool* found, bool* changed, bool* touching) {
  Questions questions;
  for (SelectionList node = list; node; node = node->next) {
    const int v = node->number;
    const int count = LineDefCount;
    for (int i = 0; i < count; i++) {
      RequireObjects(KindVertex, KindLineDef);
      if (!ValidVertex(v)) break;
      if (LineDefTable[i].start == v || LineDefTable[i].end == v) {
        *touching = true;
        continue;
      }
      const int x = VertexTable[v].x, y = VertexTable[v].y;
      if (!LineDefCrossesBox(i, x - 3, y - 3, x + 3, y + 3)) continue;
      *found = true;
      if (!questions.Confirm("Some Vertices are on a LineDef", "Do you want to split the LineDef there?"))
        return false;
      questions.asked = true;
      *changed = true;
      SplitLineDefAt(i, v);
    }
  }
  return true;
}

// Moves j's sidedef in the given field over to i, leaving -1 behind.
void TakeSideDef(int16_t* into, int j, bool second) {
  int16_t& from = second ? LineDefTable[j].sidedef2 : LineDefTable[j].sidedef1;
  *into = from;
  from = -1;
}

// Step 3: linedefs joining the same two vertexes become one.
void MergeSuperimposedLineDefs(bool* found) {
  Questions questions;
  for (int i = 0; i < LineDefCount - 1; i++)
    for (int j = i + 1; j < LineDefCount;) {
      RequireObjects(KindLineDef);
      const LineDef a = LineDefTable[i], b = LineDefTable[j];
      bool same = (a.start == b.start && a.end == b.end) || (a.start == b.end && a.end == b.start);
      if (!same) {
        j++;
        continue;
      }
      *found = true;
      if (!questions.Confirm("Some LineDefs are superimposed", "Do you want to merge them into one?")) {
        j++;
        continue;
      }
      questions.asked = true;
      const bool reversed = a.start == b.end;
      LineDef& l = LineDefTable[i];
      if (l.sidedef1 == -1) TakeSideDef(&l.sidedef1, j, reversed);
      if (l.sidedef2 == -1) TakeSideDef(&l.sidedef2, j, !reversed);
      if (l.sidedef1 != -1 && l.sidedef2 != -1 && !(l.flags & 4)) l.flags = 4;
      RemoveObject(KindLineDef, j);   // the next linedef now has number j
    }
}

}  // namespace

int LowestFreeTag() {
  RequireObjects(KindLineDef, KindSector);
  std::bitset<32768> used;
  for (int i = 0; i < LineDefCount; i++)
    if (LineDefTable[i].tag > 0) used.set(LineDefTable[i].tag);
  for (int i = 0; i < SectorCount; i++)
    if (SectorTable[i].tag > 0) used.set(SectorTable[i].tag);
  int t = 1;
  while (t < 32768 && used.test(t)) t++;
  return t;
}

void ReverseLineDefs(SelectionList list, bool swapVertexes) {
  RequireObjects(KindLineDef);
  for (; list; list = list->next) {
    if (!ValidLineDef(list->number)) continue;
    LineDef& l = LineDefTable[list->number];
    if (swapVertexes) std::swap(l.start, l.end);
    std::swap(l.sidedef1, l.sidedef2);
  }
  LevelChanged = 1;
  MapChanged = 1;
}

void JoinLineDefsAtVertices(SelectionList list) {
  for (SelectionList node = list; node; node = node->next) {
    const int v = node->number;
    RequireObjects(KindLineDef);
    int s = -1, e = -1, starts = 0, ends = 0;
    for (int i = 0; i < LineDefCount; i++) {
      if (LineDefTable[i].start == v) {
        s = i;
        starts++;
      }
      if (LineDefTable[i].end == v) {
        e = i;
        ends++;
      }
    }
    if (!ValidVertex(v) || starts != 1 || ends != 1) {
      char line1[80];
      std::snprintf(line1, sizeof line1, "Cannot delete Vertex #%d and join the LineDefs", v);
      Report(line1, "The Vertex must be the start of one LineDef and the end of another one");
      continue;
    }
    LineDefTable[e].end = LineDefTable[s].end;
    RemoveObject(KindLineDef, s);
    RemoveObject(KindVertex, v);
    LevelChanged = 1;
    MapChanged = 1;
    LowerNumbersAbove(list, v);   // the list keeps naming the same vertexes
  }
}

void FuseVertices(SelectionList* list) {
  if (!*list) return;
  const int keep = (*list)->number;
  UnSelectObject(list, keep);
  if (!*list) {
    Report("You must select at least two vertices", nullptr);
    return;
  }
  if (!ValidVertex(keep)) {   // nothing to move the linedefs to
    SoundBeep();
    ClearSelectionList(list);
    return;
  }
  RequireObjects(KindLineDef);
  for (int i = 0; i < LineDefCount; i++) {
    LineDef& l = LineDefTable[i];
    bool startListed = SelectionContains(*list, l.start), endListed = SelectionContains(*list, l.end);
    if (startListed && !endListed && l.end != keep) l.start = static_cast<int16_t>(keep);
    else if (!startListed && endListed && l.start != keep) l.end = static_cast<int16_t>(keep);
  }
  RemoveObjects(KindVertex, list);
  LevelChanged = 1;
  MapChanged = 1;
}

bool MergeAfterMove(SelectionList* list) {
  bool found = false, changed = false, touching = false;
  if (!MergeCoincidentVertexes(list, &found, &changed)) return found;
  if (!SplitLineDefsAtVertexes(*list, &found, &changed, &touching)) return found;
  if (touching && changed) MergeSuperimposedLineDefs(&found);
  return found;
}

void HalveLineDefs(SelectionList list) {
  for (; list; list = list->next) {
    const int n = list->number;
    RequireObjects(KindLineDef, KindVertex);
    Vertex s, e;
    if (!LineDefEnds(n, &s, &e)) continue;
    CreateObject(KindVertex, -1, (s.x + e.x) / 2, (s.y + e.y) / 2);
    SplitLineDefAt(n, VertexCount - 1);
  }
  LevelChanged = 1;
  MapChanged = 1;
}
