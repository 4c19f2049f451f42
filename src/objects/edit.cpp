// Creating, deleting, copying, moving, turning and scaling objects. New
// objects are appended; deletions cascade to what is bound to the object and
// renumber every reference to the later ones, so the level stays consistent.
// Any of these may allocate, and an allocation may move or swap the arrays:
// elements are always indexed afresh after a call that can allocate.
#include "objects/edit.h"

#include <cstdio>
#include <cstring>

#include "level/geometry.h"
#include "level/level.h"
#include "objects/levelrefs.h"
#include "objects/typenames.h"
#include "services/notices.h"
#include "services/settings.h"
#include "services/shell.h"
#include "wad/memory.h"
#include "wad/names.h"
#include "wad/swap.h"

namespace {

// Grows an array by one element; returns the new element's number.
template <typename T> int32_t GrowArray(T** table, int32_t* count) {
  size_t bytes = (size_t(*count) + 1) * sizeof(T);
  *table = static_cast<T*>(*count == 0 || !*table ? FarAlloc(bytes) : FarRealloc(*table, bytes));
  std::memset(&(*table)[*count], 0, sizeof(T));
  return (*count)++;
}

// Removes element n; the later elements move down and the array shrinks by
// one, disappearing when it becomes empty.
template <typename T> void ShrinkArray(T** table, int32_t* count, int n) {
  std::memmove(&(*table)[n], &(*table)[n + 1], (size_t(*count) - n - 1) * sizeof(T));
  (*count)--;
  if (*count == 0) {
    FarFree(*table);
    *table = nullptr;
  } else {
    *table = static_cast<T*>(FarRealloc(*table, size_t(*count) * sizeof(T)));
  }
}

void CreateThing(int source, int x, int y) {
  bool copy = ValidThing(source);
  int n = GrowArray(&ThingTable, &ThingCount);
  Thing& t = ThingTable[n];
  t.x = static_cast<int16_t>(x);
  t.y = static_cast<int16_t>(y);
  if (copy) {
    t.type = ThingTable[source].type;
    t.angle = ThingTable[source].angle;
    t.flags = ThingTable[source].flags;
  } else {
    t.type = 66;
    t.angle = 0;
    t.flags = 7;
  }
}

void CreateLineDef(int source) {
  bool copy = ValidLineDef(source);
  int n = GrowArray(&LineDefTable, &LineDefCount);
  LineDef& l = LineDefTable[n];
  if (copy) {
    const LineDef& from = LineDefTable[source];
    l.start = from.start;
    l.end = from.end;
    l.flags = from.flags;
    l.type = from.type;
    l.tag = from.tag;
  } else {
    l.start = 0;
    l.end = static_cast<int16_t>(VertexCount - 1);
    l.flags = 1;
    l.type = 0;
    l.tag = 0;
  }
  l.sidedef1 = -1;
  l.sidedef2 = -1;
}

void CreateSideDef(int source) {
  bool copy = ValidSideDef(source);
  int n = GrowArray(&SideDefTable, &SideDefCount);
  SideDef& d = SideDefTable[n];
  if (copy) {
    d = SideDefTable[source];
  } else {
    d.xoff = 0;
    d.yoff = 0;
    CopyNameField(d.upper, "-");
    CopyNameField(d.lower, "-");
    CopyNameField(d.normal, walltexture);
    d.sector = static_cast<int16_t>(SectorCount - 1);
  }
  MapChanged = 1;
}

void CreateVertex(int source, int x, int y) {
  if (source == -2) {
    // An exact point that is no part of the map, as the node builder's
    // split points are.
    AppendVertex(static_cast<int16_t>(x), static_cast<int16_t>(y));
    return;
  }
  const auto vx = static_cast<int16_t>(x & ~7), vy = static_cast<int16_t>(y & ~7);
  AppendVertex(vx, vy);
  if (vx < BoundsMinX) BoundsMinX = vx;
  if (vx > BoundsMaxX) BoundsMaxX = vx;
  if (vy < BoundsMinY) BoundsMinY = vy;
  if (vy > BoundsMaxY) BoundsMaxY = vy;
  MapChanged = 1;
}

void CreateSector(int source) {
  bool copy = ValidSector(source);
  int n = GrowArray(&SectorTable, &SectorCount);
  Sector& s = SectorTable[n];
  if (copy) {
    s = SectorTable[source];
  } else {
    s.floorh = floorheight;
    s.ceilh = ceilheight;
    CopyNameField(s.floort, floortexture);
    CopyNameField(s.ceilt, ceiltexture);
    s.light = 255;
    s.type = 0;
    s.tag = 0;
  }
}

// What goes with object n before it is removed, and the renumbering of the
// references to the objects after it.
void CascadeRemoval(ObjectKind kind, int n) {
  switch (kind) {
    case KindLineDef:
      RequireObjects(KindLineDef);
      if (ValidSideDef(LineDefTable[n].sidedef1)) RemoveObject(KindSideDef, LineDefTable[n].sidedef1);
      RequireObjects(KindLineDef);
      if (ValidSideDef(LineDefTable[n].sidedef2)) RemoveObject(KindSideDef, LineDefTable[n].sidedef2);
      break;
    case KindSideDef:
      RequireObjects(KindLineDef);
      for (int i = 0; i < LineDefCount; i++) {
        LineDef& l = LineDefTable[i];
        if (l.sidedef1 == n) l.sidedef1 = -1;
        else if (l.sidedef1 > n) l.sidedef1--;
        if (l.sidedef2 == n) l.sidedef2 = -1;
        else if (l.sidedef2 > n) l.sidedef2--;
      }
      break;
    case KindVertex:
      for (int i = 0;;) {
        RequireObjects(KindLineDef);
        if (i >= LineDefCount) break;
        LineDef& l = LineDefTable[i];
        if (l.start == n || l.end == n) {
          RemoveObject(KindLineDef, i);   // the later linedefs move down to i
          continue;
        }
        if (l.start > n) l.start--;
        if (l.end > n) l.end--;
        i++;
      }
      break;
    case KindSector:
      for (int i = 0;;) {
        RequireObjects(KindSideDef);
        if (i >= SideDefCount) break;
        SideDef& d = SideDefTable[i];
        if (d.sector == n) {
          RemoveObject(KindSideDef, i);
          continue;
        }
        if (d.sector > n) d.sector--;
        i++;
      }
      break;
    default:
      break;
  }
}

void RemoveElement(ObjectKind kind, int n) {
  RequireObjects(kind);
  switch (kind) {
    case KindThing: ShrinkArray(&ThingTable, &ThingCount, n); break;
    case KindLineDef: ShrinkArray(&LineDefTable, &LineDefCount, n); break;
    case KindSideDef: ShrinkArray(&SideDefTable, &SideDefCount, n); break;
    case KindVertex: ShrinkArray(&VertexTable, &VertexCount, n); break;
    case KindSector: ShrinkArray(&SectorTable, &SectorCount, n); break;
    default: break;
  }
}

bool HandledKind(ObjectKind kind) {
  return kind == KindThing || kind == KindLineDef || kind == KindSideDef || kind == KindVertex ||
         kind == KindSector;
}

bool ValidObject(ObjectKind kind, int n) {
  switch (kind) {
    case KindThing: return ValidThing(n);
    case KindLineDef: return ValidLineDef(n);
    case KindSideDef: return ValidSideDef(n);
    case KindVertex: return ValidVertex(n);
    case KindSector: return ValidSector(n);
    default: return false;
  }
}

// The start and end vertexes of the listed linedefs, each once.
SelectionList VertexesOfLineDefs(SelectionList lines) {
  SelectionList vertexes = nullptr;
  for (; lines; lines = lines->next) {
    RequireObjects(KindLineDef);
    if (!ValidLineDef(lines->number)) continue;
    int start = LineDefTable[lines->number].start, end = LineDefTable[lines->number].end;
    if (ValidVertex(start)) SelectOnce(&vertexes, start);
    if (ValidVertex(end)) SelectOnce(&vertexes, end);
  }
  return vertexes;
}

// The vertexes of every linedef that has a side facing one of the sectors.
SelectionList VertexesOfSectors(SelectionList sectors) {
  SelectionList vertexes = nullptr;
  for (int i = 0;; i++) {
    RequireObjects(KindLineDef, KindSideDef);
    if (i >= LineDefCount) break;
    bool bounds = false;
    for (SelectionList s = sectors; s && !bounds; s = s->next) bounds = LineDefBoundsSector(i, s->number);
    if (!bounds) continue;
    int start = LineDefTable[i].start, end = LineDefTable[i].end;
    if (ValidVertex(start)) SelectOnce(&vertexes, start);
    if (ValidVertex(end)) SelectOnce(&vertexes, end);
  }
  return vertexes;
}

void DuplicateLineDefs(SelectionList list) {
  SelectionList oldVertexes = nullptr, newVertexes = nullptr;
  for (SelectionList node = list; node; node = node->next) {
    RequireObjects(KindLineDef);
    if (!ValidLineDef(node->number)) continue;
    CreateObject(KindLineDef, node->number);
    node->number = static_cast<int16_t>(LineDefCount - 1);
    for (int end = 0; end < 2; end++) {
      RequireObjects(KindLineDef);
      int v = end == 0 ? LineDefTable[node->number].start : LineDefTable[node->number].end;
      if (ValidVertex(v) && !SelectionContains(oldVertexes, v)) {
        SelectObject(&oldVertexes, v);
        SelectObject(&newVertexes, v);
      }
    }
  }
  DuplicateObjects(KindVertex, newVertexes);
  RequireObjects(KindLineDef);
  // Both lists were built by the same additions: side by side they pair
  // each source vertex with its copy, so shared vertexes are copied once.
  for (SelectionList from = oldVertexes, to = newVertexes; from && to; from = from->next, to = to->next)
    for (SelectionList node = list; node; node = node->next) {
      if (!ValidLineDef(node->number)) continue;
      LineDef& l = LineDefTable[node->number];
      if (l.start == from->number) l.start = to->number;
      if (l.end == from->number) l.end = to->number;
    }
  ClearSelectionList(&oldVertexes);
  ClearSelectionList(&newVertexes);
}

// Copies the sidedef (if any) and returns the copy's number, or -1.
int CopySideDef(int sd) {
  if (!ValidSideDef(sd)) return -1;
  CreateObject(KindSideDef, sd);
  return SideDefCount - 1;
}

void DuplicateSectors(SelectionList list) {
  SelectionList sources = nullptr, copies = nullptr;
  for (SelectionList s = list; s; s = s->next)
    for (int i = 0;; i++) {
      RequireObjects(KindLineDef, KindSideDef);
      if (i >= LineDefCount) break;
      if (LineDefBoundsSector(i, s->number) && !SelectionContains(sources, i)) {
        SelectObject(&sources, i);
        SelectObject(&copies, i);
      }
    }
  DuplicateObjects(KindLineDef, copies);
  // The nodes are reused for the new sidedefs: the first list holds the new
  // first sides, the second the new second sides (-1 for none).
  for (SelectionList from = sources, to = copies; from && to; from = from->next, to = to->next) {
    RequireObjects(KindLineDef);
    int sd1 = LineDefTable[from->number].sidedef1, sd2 = LineDefTable[from->number].sidedef2;
    int copy = to->number;
    int new1 = CopySideDef(sd1);
    int new2 = CopySideDef(sd2);
    RequireObjects(KindLineDef);
    LineDefTable[copy].sidedef1 = static_cast<int16_t>(new1);
    LineDefTable[copy].sidedef2 = static_cast<int16_t>(new2);
    from->number = static_cast<int16_t>(new1);
    to->number = static_cast<int16_t>(new2);
  }
  for (SelectionList s = list; s; s = s->next) {
    RequireObjects(KindSector);
    if (!ValidSector(s->number)) continue;
    CreateObject(KindSector, s->number);
    int fresh = SectorCount - 1;
    RequireObjects(KindSideDef);
    for (SelectionList sides : {sources, copies})
      for (; sides; sides = sides->next)
        if (sides->number >= 0 && SideDefTable[sides->number].sector == s->number)
          SideDefTable[sides->number].sector = static_cast<int16_t>(fresh);
    s->number = static_cast<int16_t>(fresh);
  }
  ClearSelectionList(&sources);
  ClearSelectionList(&copies);
}

// The rounded average of n points summed in 32 bits.
int16_t RoundedMean(int32_t sum, int32_t count) { return static_cast<int16_t>((sum + count / 2) / count); }

void TurnAndScaleThings(SelectionList list, double angle, double scale) {
  RequireObjects(KindThing);
  int32_t sx = 0, sy = 0, count = 0;
  for (SelectionList node = list; node; node = node->next)
    if (ValidThing(node->number)) {
      sx += ThingTable[node->number].x;
      sy += ThingTable[node->number].y;
      count++;
    }
  if (count == 0) return;
  const int cx = RoundedMean(sx, count), cy = RoundedMean(sy, count);
  for (SelectionList node = list; node; node = node->next) {
    if (!ValidThing(node->number)) continue;
    Thing& t = ThingTable[node->number];
    int16_t dx = static_cast<int16_t>(t.x - cx), dy = static_cast<int16_t>(t.y - cy);
    TurnAndScalePoint(&dx, &dy, angle, scale);
    t.x = static_cast<int16_t>(cx + dx);
    t.y = static_cast<int16_t>(cy + dy);
  }
  LevelChanged = 1;
}

void TurnAndScaleVertexes(SelectionList list, double angle, double scale) {
  RequireObjects(KindVertex);
  int32_t sx = 0, sy = 0, count = 0;
  for (SelectionList node = list; node; node = node->next)
    if (ValidVertex(node->number)) {
      sx += VertexTable[node->number].x;
      sy += VertexTable[node->number].y;
      count++;
    }
  if (count == 0) return;
  const int cx = RoundedMean(sx, count), cy = RoundedMean(sy, count);
  for (SelectionList node = list; node; node = node->next) {
    if (!ValidVertex(node->number)) continue;
    Vertex& v = VertexTable[node->number];
    int16_t dx = static_cast<int16_t>(v.x - cx), dy = static_cast<int16_t>(v.y - cy);
    TurnAndScalePoint(&dx, &dy, angle, scale);
    // To the nearest multiple of 8, halves upwards.
    v.x = static_cast<int16_t>((cx + dx + 4) & ~7);
    v.y = static_cast<int16_t>((cy + dy + 4) & ~7);
  }
  LevelChanged = 1;
  MapChanged = 1;
}

}  // namespace

namespace {

int16_t CountOfKind(ObjectKind kind) {
  switch (kind) {
    case KindThing: return ThingCount;
    case KindLineDef: return LineDefCount;
    case KindSideDef: return SideDefCount;
    case KindVertex: return VertexCount;
    case KindSector: return SectorCount;
    default: return 0;
  }
}

}  // namespace

bool RoomForObjects(ObjectKind kind, int count) {
  if (int(CountOfKind(kind)) + count <= MaxObjectsOfKind) return true;
  SoundBeep();
  char line[80];
  std::snprintf(line, sizeof line, "The level holds the most %s it can (%d).", ObjectKindPluralName(kind),
                MaxObjectsOfKind);
  Notify(line, "Nothing was changed.");
  return false;
}

bool CreateObject(ObjectKind kind, int source, int x, int y) {
  // A 32768th object would wrap the 16-bit count and every number after it.
  if (CountOfKind(kind) >= MaxObjectsOfKind) return false;
  RequireObjects(kind);
  LevelChanged = 1;
  switch (kind) {
    case KindThing: CreateThing(source, x, y); break;
    case KindLineDef: CreateLineDef(source); break;
    case KindSideDef: CreateSideDef(source); break;
    case KindVertex: CreateVertex(source, x, y); break;
    case KindSector: CreateSector(source); break;
    default: SoundBeep(); return false;
  }
  return true;
}

void RemoveObjects(ObjectKind kind, SelectionList* list) {
  LevelChanged = 1;
  if (!HandledKind(kind)) {
    SoundBeep();
    return;
  }
  while (*list) {
    const int n = (*list)->number;
    // The node goes before the later numbers move down onto n.
    if (n >= 0) {
      UnSelectObject(list, n);
    } else {
      SelectionNode* gone = *list;
      *list = gone->next;
      MemFree(gone);
    }
    if (!ValidObject(kind, n)) continue;
    CascadeRemoval(kind, n);
    RemoveElement(kind, n);
    LowerNumbersAbove(*list, n);
    // The saved segs and nodes refer to linedefs and vertexes by number, and
    // REJECT has a row and a column per sector: once those shift, the
    // derived data no longer matches the level.
    if (kind == KindLineDef || kind == KindVertex || kind == KindSector) MapChanged = 1;
  }
  if (kind == KindSideDef) MapChanged = 1;
}

void RemoveObject(ObjectKind kind, int number) {
  SelectionList list = nullptr;
  if (number >= 0) SelectObject(&list, number);
  RemoveObjects(kind, &list);
  ClearSelectionList(&list);
}

void DuplicateObjects(ObjectKind kind, SelectionList list) {
  if (!list) return;
  RequireObjects(kind);
  switch (kind) {
    case KindThing:
      for (SelectionList node = list; node; node = node->next) {
        RequireObjects(KindThing);
        if (!ValidThing(node->number)) continue;
        CreateObject(KindThing, node->number, ThingTable[node->number].x, ThingTable[node->number].y);
        node->number = static_cast<int16_t>(ThingCount - 1);
      }
      LevelChanged = 1;
      break;
    case KindVertex:
      for (SelectionList node = list; node; node = node->next) {
        RequireObjects(KindVertex);
        if (!ValidVertex(node->number)) continue;
        CreateObject(KindVertex, node->number, VertexTable[node->number].x, VertexTable[node->number].y);
        node->number = static_cast<int16_t>(VertexCount - 1);
      }
      LevelChanged = 1;
      MapChanged = 1;
      break;
    case KindLineDef:
      DuplicateLineDefs(list);
      break;
    case KindSector:
      DuplicateSectors(list);
      break;
    default:
      break;
  }
}

bool DragObjects(ObjectKind kind, SelectionList list, int x, int y, int grid, DragPoint* reference) {
  if (!HandledKind(kind) || kind == KindSideDef) return false;
  RequireObjects(kind);
  if (grid > 0) {
    x = (x + grid / 2) & ~(grid - 1);
    y = (y + grid / 2) & ~(grid - 1);
  }
  if (!list) {
    reference->x = static_cast<int16_t>(x);
    reference->y = static_cast<int16_t>(y);
    return true;
  }
  const int dx = x - reference->x, dy = y - reference->y;
  if (dx == 0 && dy == 0) return false;
  switch (kind) {
    case KindThing:
      for (; list; list = list->next)
        if (ValidThing(list->number)) {
          ThingTable[list->number].x = static_cast<int16_t>(ThingTable[list->number].x + dx);
          ThingTable[list->number].y = static_cast<int16_t>(ThingTable[list->number].y + dy);
        }
      reference->x = static_cast<int16_t>(x);
      reference->y = static_cast<int16_t>(y);
      LevelChanged = 1;
      break;
    case KindVertex:
      for (; list; list = list->next)
        if (ValidVertex(list->number)) {
          VertexTable[list->number].x = static_cast<int16_t>(VertexTable[list->number].x + dx);
          VertexTable[list->number].y = static_cast<int16_t>(VertexTable[list->number].y + dy);
        }
      reference->x = static_cast<int16_t>(x);
      reference->y = static_cast<int16_t>(y);
      LevelChanged = 1;
      MapChanged = 1;
      break;
    case KindLineDef:
    case KindSector: {
      SelectionList vertexes = kind == KindLineDef ? VertexesOfLineDefs(list) : VertexesOfSectors(list);
      DragObjects(KindVertex, vertexes, x, y, grid, reference);
      ClearSelectionList(&vertexes);
      break;
    }
    default:
      break;   // not draggable: refused above
  }
  return true;
}

void ObjectPosition(ObjectKind kind, int number, int16_t* x, int16_t* y) {
  auto mapCentre = [&] {
    *x = static_cast<int16_t>((BoundsMinX + BoundsMaxX) / 2);
    *y = static_cast<int16_t>((BoundsMinY + BoundsMaxY) / 2);
  };
  auto midpoint = [&](int linedef) {
    Vertex s, e;
    if (!LineDefEnds(linedef, &s, &e)) return false;
    *x = static_cast<int16_t>((s.x + e.x) / 2);
    *y = static_cast<int16_t>((s.y + e.y) / 2);
    return true;
  };
  switch (kind) {
    case KindThing:
      RequireObjects(KindThing);
      if (!ValidThing(number)) return;
      *x = ThingTable[number].x;
      *y = ThingTable[number].y;
      return;
    case KindVertex:
      RequireObjects(KindVertex);
      if (!ValidVertex(number)) return;
      *x = VertexTable[number].x;
      *y = VertexTable[number].y;
      return;
    case KindLineDef:
      RequireObjects(KindLineDef, KindVertex);
      midpoint(number);
      return;
    case KindSideDef:
      RequireObjects(KindLineDef, KindVertex);
      if (!ValidSideDef(number)) {
        mapCentre();
        return;
      }
      for (int i = 0; i < LineDefCount; i++)
        if (LineDefTable[i].sidedef1 == number || LineDefTable[i].sidedef2 == number) {
          if (!midpoint(i)) mapCentre();
          return;
        }
      mapCentre();
      return;
    case KindSector: {
      RequireObjects(KindLineDef, KindSideDef, KindVertex);
      int32_t sx = 0, sy = 0, count = 0;
      for (int i = 0; i < LineDefCount; i++) {
        Vertex s, e;
        if (!LineDefBoundsSector(i, number) || !LineDefEnds(i, &s, &e)) continue;
        sx += s.x + e.x;
        sy += s.y + e.y;
        count += 2;
      }
      if (count == 0) {
        mapCentre();
        return;
      }
      *x = RoundedMean(sx, count);
      *y = RoundedMean(sy, count);
      return;
    }
    default:
      return;
  }
}

void TurnAndScaleObjects(ObjectKind kind, SelectionList list, double angle, double scale) {
  if (!list) return;
  RequireObjects(kind);
  switch (kind) {
    case KindThing:
      TurnAndScaleThings(list, angle, scale);
      break;
    case KindVertex:
      TurnAndScaleVertexes(list, angle, scale);
      break;
    case KindLineDef:
    case KindSector: {
      SelectionList vertexes = kind == KindLineDef ? VertexesOfLineDefs(list) : VertexesOfSectors(list);
      TurnAndScaleObjects(KindVertex, vertexes, angle, scale);
      ClearSelectionList(&vertexes);
      break;
    }
    default:
      break;
  }
}
