// The editor's geometric questions about the map: the object under the
// pointer, the objects in a box, the sector beside a linedef, and the XOR
// highlight of one object. Every query is a plain scan of the arrays with
// exact integer formulas; products are taken in 64 bits so that linedefs
// spanning the whole coordinate range cannot overflow.
#include "objects/picking.h"

#include <algorithm>

#include <cstdint>
#include <utility>

#include "toolkit/graphics.h"
#include "level/geometry.h"
#include "level/level.h"
#include "objects/levelrefs.h"
#include "objects/things.h"
#include "platform/bgi.h"
#include "wad/swap.h"

namespace {

void OrderBox(int* x0, int* y0, int* x1, int* y1) {
  if (*x0 > *x1) std::swap(*x0, *x1);
  if (*y0 > *y1) std::swap(*y0, *y1);
}

int PickSector(int x0, int y0, int x1, int y1) {
  RequireObjects(KindLineDef, KindVertex, KindSideDef);
  const int cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
  int64_t best = int64_t(BoundsMaxX) + 1;
  int found = -1;
  for (int i = 0; i < LineDefCount; i++) {
    Vertex s, e;
    if (!LineDefEnds(i, &s, &e) || !Straddles(s.y, e.y, cy)) continue;
    int64_t x = CrossingAt(s.y, s.x, e.y, e.x, cy);
    if (x >= cx && x < best) {
      best = x;
      found = i;
    }
  }
  Vertex s, e;
  if (found < 0 || !LineDefEnds(found, &s, &e)) return -1;   // found had its ends above
  // The ray runs towards +x, so it meets the linedef's west face: the first
  // side when the linedef runs downwards.
  const LineDef& l = LineDefTable[found];
  return SectorOfSideDef(s.y > e.y ? l.sidedef1 : l.sidedef2);
}

void SquareAround(int x, int y, int r) {
  MapLine(x - r, y - r, x - r, y + r);
  MapLine(x - r, y + r, x + r, y + r);
  MapLine(x + r, y + r, x + r, y - r);
  MapLine(x + r, y - r, x - r, y - r);
}

void MarkLineDef(int n, int colour) {
  RequireObjects(KindLineDef, KindVertex);
  Vertex s, e;
  if (!LineDefEnds(n, &s, &e)) return;
  // The tick points to the first (right) side and is a third as long. It
  // is thin even when a sector's thick walls were drawn just before it.
  setlinestyle(SOLID_LINE, 0, NORM_WIDTH);
  const int mx = (s.x + e.x) / 2, my = (s.y + e.y) / 2;
  MapLine(mx, my, mx + (e.y - s.y) / 3, my + (s.x - e.x) / 3);
  setlinestyle(SOLID_LINE, 0, THICK_WIDTH);
  MapVector(s.x, s.y, e.x, e.y);
  const int tag = LineDefTable[n].tag;
  if (colour == 12 || tag <= 0) return;
  for (int i = 0;; i++) {
    RequireObjects(KindSector);
    if (i >= SectorCount) break;
    if (SectorTable[i].tag == tag) MarkObject(KindSector, i, 12);
  }
}

void MarkSector(int n, int colour) {
  RequireObjects(KindLineDef, KindSideDef, KindVertex);
  setlinestyle(SOLID_LINE, 0, THICK_WIDTH);
  for (int i = 0; i < LineDefCount; i++) {
    Vertex s, e;
    if (LineDefBoundsSector(i, n) && LineDefEnds(i, &s, &e)) MapLine(s.x, s.y, e.x, e.y);
  }
  RequireObjects(KindSector);
  const int tag = SectorTable[n].tag;
  if (colour == 12 || tag <= 0) return;
  for (int i = 0;; i++) {
    RequireObjects(KindLineDef);
    if (i >= LineDefCount) break;
    if (LineDefTable[i].tag == tag) MarkObject(KindLineDef, i, 12);
  }
}

}  // namespace

int PickObject(ObjectKind kind, int x0, int y0, int x1, int y1) {
  OrderBox(&x0, &y0, &x1, &y1);
  switch (kind) {
    case KindThing:
      RequireObjects(KindThing);
      for (int i = 0; i < ThingCount; i++)
        if (InsideBox(ThingTable[i].x, ThingTable[i].y, x0, y0, x1, y1)) return i;
      return -1;
    case KindVertex:
      RequireObjects(KindVertex);
      for (int i = 0; i < VertexCount; i++)
        if (InsideBox(VertexTable[i].x, VertexTable[i].y, x0, y0, x1, y1)) return i;
      return -1;
    case KindLineDef:
      for (int i = 0; i < LineDefCount; i++)
        if (LineDefCrossesBox(i, x0, y0, x1, y1)) return i;
      return -1;
    case KindSector:
      return PickSector(x0, y0, x1, y1);
    default:
      return -1;
  }
}

SelectionList CollectObjectsInBox(ObjectKind kind, int x0, int y0, int x1, int y1) {
  OrderBox(&x0, &y0, &x1, &y1);
  SelectionList list = nullptr;
  switch (kind) {
    case KindThing:
      for (int i = 0;; i++) {
        RequireObjects(KindThing);   // again after each allocation of a node
        if (i >= ThingCount) break;
        if (InsideBox(ThingTable[i].x, ThingTable[i].y, x0, y0, x1, y1)) SelectObject(&list, i);
      }
      break;
    case KindVertex:
      for (int i = 0;; i++) {
        RequireObjects(KindVertex);
        if (i >= VertexCount) break;
        if (InsideBox(VertexTable[i].x, VertexTable[i].y, x0, y0, x1, y1)) SelectObject(&list, i);
      }
      break;
    case KindLineDef:
      for (int i = 0;; i++) {
        RequireObjects(KindLineDef, KindVertex);
        if (i >= LineDefCount) break;
        Vertex s, e;
        if (LineDefEnds(i, &s, &e) && InsideBox(s.x, s.y, x0, y0, x1, y1) &&
            InsideBox(e.x, e.y, x0, y0, x1, y1))
          SelectObject(&list, i);
      }
      break;
    case KindSector:
      for (int i = 0; i < SectorCount; i++) SelectObject(&list, i);
      RequireObjects(KindLineDef, KindVertex, KindSideDef);
      for (int i = 0; i < LineDefCount; i++) {
        Vertex s, e;
        // A linedef with a missing vertex cannot lie inside: it shuts its
        // sectors out like one that sticks out of the box.
        if (LineDefEnds(i, &s, &e) && InsideBox(s.x, s.y, x0, y0, x1, y1) &&
            InsideBox(e.x, e.y, x0, y0, x1, y1))
          continue;
        int first = SectorOfSideDef(LineDefTable[i].sidedef1);
        int second = SectorOfSideDef(LineDefTable[i].sidedef2);
        if (first >= 0) UnSelectObject(&list, first);
        if (second >= 0) UnSelectObject(&list, second);
      }
      break;
    default:
      break;
  }
  return list;
}

bool LineDefCrossesBox(int linedef, int x0, int y0, int x1, int y1) {
  RequireObjects(KindLineDef, KindVertex);
  Vertex s, e;
  if (!LineDefEnds(linedef, &s, &e)) return false;
  return SegmentCrossesBox(s.x, s.y, e.x, e.y, x0, y0, x1, y1);
}

namespace {

// The width of the strips of the side-sector index, in map units.
constexpr int StripWidth = 64;
int StripOf(int coordinate) { return (coordinate + 32768) / StripWidth; }

// The sector a ray from the middle of the linedef's side meets first: the
// ray runs along the axis nearer the side's normal, and the nearest crossing
// of another linedef (ties: the crossing linedef whose middle is nearer,
// then the lower number) tells the sector by the side it meets. `visit`
// calls its argument with every linedef that may cross the ray, in
// ascending order.
template <typename Visit> int FindSectorOnSide(int linedef, int side, Visit visit) {
  RequireObjects(KindLineDef, KindVertex, KindSideDef);
  Vertex s, e;
  if (!LineDefEnds(linedef, &s, &e)) return -1;
  const int dx = e.x - s.x, dy = e.y - s.y;
  // (oy, ox) is the normal of the side: horizontal and vertical parts.
  const int ox = side == 1 ? -dx : dx;
  const int oy = side == 1 ? dy : -dy;
  const int mx = (s.x + e.x) / 2, my = (s.y + e.y) / 2;
  const bool vertical = (oy < 0 ? -oy : oy) < (ox < 0 ? -ox : ox);
  const bool forward = vertical ? ox > 0 : oy > 0;   // up, or towards +x
  int64_t best = forward ? 32767 : -32767;
  int bestTie = best;
  int hit = -1;
  visit(vertical, mx, my, [&](int k) {
    Vertex a, b;
    if (k == linedef || !LineDefEnds(k, &a, &b)) return;
    int64_t at;
    int tie;
    if (vertical) {
      if (!Straddles(a.x, b.x, mx)) return;
      at = CrossingAt(a.x, a.y, b.x, b.y, mx);
      tie = a.y + (b.y - a.y) / 2;
      if (forward ? at <= my : at >= my) return;
    } else {
      if (!Straddles(a.y, b.y, my)) return;
      at = CrossingAt(a.y, a.x, b.y, b.x, my);
      tie = a.x + (b.x - a.x) / 2;
      if (forward ? at <= mx : at >= mx) return;
    }
    bool nearer = forward ? (at < best || (at == best && tie < bestTie))
                          : (at > best || (at == best && tie > bestTie));
    if (nearer) {
      best = at;
      bestTie = tie;
      hit = k;
    }
  });
  Vertex a, b;
  if (hit < 0 || !LineDefEnds(hit, &a, &b)) return -1;   // hit had its ends above
  const LineDef& h = LineDefTable[hit];
  bool first = vertical ? (a.x < b.x) == forward : (a.y < b.y) != forward;
  return SectorOfSideDef(first ? h.sidedef1 : h.sidedef2);
}

}  // namespace

int SectorOnSide(int linedef, int side) {
  return FindSectorOnSide(linedef, side, [](bool, int, int, auto each) {
    for (int k = 0; k < LineDefCount; k++) each(k);
  });
}

void BuildSideSectorIndex(SideSectorIndex* index) {
  RequireObjects(KindLineDef, KindVertex);
  const size_t strips = static_cast<size_t>(StripOf(32767)) + 1;
  index->columns.assign(strips, {});
  index->rows.assign(strips, {});
  for (int k = 0; k < LineDefCount; k++) {
    Vertex a, b;
    if (!LineDefEnds(k, &a, &b)) continue;
    for (int c = StripOf(std::min(a.x, b.x)); c <= StripOf(std::max(a.x, b.x)); c++)
      index->columns[static_cast<size_t>(c)].push_back(k);
    for (int r = StripOf(std::min(a.y, b.y)); r <= StripOf(std::max(a.y, b.y)); r++)
      index->rows[static_cast<size_t>(r)].push_back(k);
  }
}

int SectorOnSideIndexed(const SideSectorIndex& index, int linedef, int side) {
  return FindSectorOnSide(linedef, side, [&index](bool vertical, int mx, int my, auto each) {
    // Only a linedef whose span holds the ray's coordinate can cross it.
    const std::vector<int>& candidates =
        vertical ? index.columns[static_cast<size_t>(StripOf(mx))] : index.rows[static_cast<size_t>(StripOf(my))];
    for (int k : candidates) each(k);
  });
}

void MarkObject(ObjectKind kind, int number, int colour) {
  setwritemode(XOR_PUT);
  UseColour(colour);
  switch (kind) {
    case KindThing: {
      RequireObjects(KindThing);
      if (!ValidThing(number)) break;
      const Thing t = ThingTable[number];
      SquareAround(t.x, t.y, ThingMapRadius(t.type) * 3 / 2);
      MapArrow(t.x, t.y, static_cast<uint16_t>(t.angle * 182));
      break;
    }
    case KindVertex:
      RequireObjects(KindVertex);
      if (ValidVertex(number)) SquareAround(VertexTable[number].x, VertexTable[number].y, 14);
      break;
    case KindLineDef:
      MarkLineDef(number, colour);
      break;
    case KindSector:
      if (ValidSector(number)) MarkSector(number, colour);
      break;
    default:
      break;
  }
  // The partners drawn in colour 12 reset the state when they finish; the
  // caller gets it back the same way.
  setlinestyle(SOLID_LINE, 0, NORM_WIDTH);
  setwritemode(COPY_PUT);
}

void MarkSelection(ObjectKind kind, SelectionList list) {
  for (; list; list = list->next) MarkObject(kind, list->number, 2);
}
