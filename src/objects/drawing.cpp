// The geometry of drawn sectors. The chain is first made of vertexes (reused,
// or split into linedefs it touches or crosses), then of linedefs (reused
// where one already joins two of its vertexes). The sides are then given
// their sectors: for a closed shape the shape itself is the new sector's
// outline; for a line across a sector the outline is traced along that
// sector's walls from the line's end back to its start, keeping the new
// sector on the right. Sides of the old sector that face into the outline
// from elsewhere (a pillar standing in the part split off) follow it.
#include "objects/drawing.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "level/level.h"
#include "objects/edit.h"
#include "objects/picking.h"
#include "services/settings.h"
#include "wad/swap.h"
#include "wad/names.h"

namespace {

void RequireAll() { RequireObjects(KindLineDef, KindSideDef, KindVertex, KindSector); }

struct Pt {
  double x, y;
};

Pt VertexPoint(int v) { return {double(VertexTable[v].x), double(VertexTable[v].y)}; }

double DistanceToSegment(Pt p, Pt a, Pt b, double* t) {
  const double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
  *t = len2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2 : 0;
  const double u = std::clamp(*t, 0.0, 1.0);
  return std::hypot(p.x - (a.x + u * dx), p.y - (a.y + u * dy));
}

bool NameIsNone(const char field[8]) { return field[0] == '-' && (field[1] == '\0'); }

int NewVertex(int x, int y) {
  CreateObject(KindVertex, -2, x, y);
  if (x < BoundsMinX) BoundsMinX = static_cast<int16_t>(x);
  if (x > BoundsMaxX) BoundsMaxX = static_cast<int16_t>(x);
  if (y < BoundsMinY) BoundsMinY = static_cast<int16_t>(y);
  if (y > BoundsMaxY) BoundsMaxY = static_cast<int16_t>(y);
  MapChanged = 1;
  return VertexCount - 1;
}

// A copy of a sidedef for the second piece of a split linedef.
int CopySide(int side) {
  if (side < 0) return -1;
  CreateObject(KindSideDef, side);
  return SideDefCount - 1;
}

// Linedef l now ends at v; a new linedef (with copies of its sides) runs
// from v to its old end.
void SplitLineDef(int l, int v) {
  RequireAll();
  const int side1 = LineDefTable[l].sidedef1, side2 = LineDefTable[l].sidedef2;
  const int copy1 = CopySide(side1), copy2 = CopySide(side2);
  CreateObject(KindLineDef, l);
  RequireAll();
  LineDef& piece = LineDefTable[LineDefCount - 1];
  piece.start = static_cast<int16_t>(v);
  piece.end = LineDefTable[l].end;
  piece.sidedef1 = static_cast<int16_t>(copy1);
  piece.sidedef2 = static_cast<int16_t>(copy2);
  LineDefTable[l].end = static_cast<int16_t>(v);
  MapChanged = 1;
}

// The vertex for a drawn point: an existing one there, a new one splitting
// the linedef it lies on, or a new one alone.
int VertexForPoint(int x, int y) {
  RequireAll();
  if (int v = VertexAt(x, y); v >= 0) return v;
  const int l = LineDefThrough(x, y);
  const int v = NewVertex(x, y);
  if (l >= 0) SplitLineDef(l, v);
  return v;
}

int LineDefBetween(int a, int b) {
  for (int l = 0; l < LineDefCount; l++) {
    const LineDef& ld = LineDefTable[l];
    if ((ld.start == a && ld.end == b) || (ld.start == b && ld.end == a)) return l;
  }
  return -1;
}

// The vertexes where the drawn piece a-b crosses existing linedefs (or runs
// through existing vertexes), in order from a; the crossed linedefs are
// split there.
std::vector<int> CrossingsBetween(int a, int b) {
  RequireAll();
  const Pt pa = VertexPoint(a), pb = VertexPoint(b);
  struct Hit {
    double t;
    int linedef;   // -1: an existing vertex on the piece
    int x, y, vertex;
  };
  std::vector<Hit> hits;
  for (int v = 0; v < VertexCount; v++) {
    if (v == a || v == b) continue;
    double t = 0;
    if (DistanceToSegment(VertexPoint(v), pa, pb, &t) <= OnLineTolerance && t > 0 && t < 1)
      hits.push_back({t, -1, VertexTable[v].x, VertexTable[v].y, v});
  }
  for (int l = 0; l < LineDefCount; l++) {
    const LineDef& ld = LineDefTable[l];
    if (ld.start == a || ld.end == a || ld.start == b || ld.end == b) continue;
    const Pt p = VertexPoint(ld.start), q = VertexPoint(ld.end);
    const double d = (pb.x - pa.x) * (q.y - p.y) - (pb.y - pa.y) * (q.x - p.x);
    if (d == 0) continue;
    const double t = ((p.x - pa.x) * (q.y - p.y) - (p.y - pa.y) * (q.x - p.x)) / d;
    const double u = ((p.x - pa.x) * (pb.y - pa.y) - (p.y - pa.y) * (pb.x - pa.x)) / d;
    if (t <= 0 || t >= 1 || u <= 0 || u >= 1) continue;
    const int x = static_cast<int>(std::lround(pa.x + t * (pb.x - pa.x)));
    const int y = static_cast<int>(std::lround(pa.y + t * (pb.y - pa.y)));
    // Crossing next to one of its ends: that end is the crossing.
    if (std::hypot(x - p.x, y - p.y) <= OnLineTolerance || std::hypot(x - q.x, y - q.y) <= OnLineTolerance)
      continue;
    hits.push_back({t, l, x, y, -1});
  }
  std::sort(hits.begin(), hits.end(), [](const Hit& h, const Hit& k) { return h.t < k.t; });
  std::vector<int> out;
  for (const Hit& h : hits) {
    int v = h.vertex;
    if (v < 0) {
      RequireAll();
      v = VertexAt(h.x, h.y);
      if (v < 0) {
        v = NewVertex(h.x, h.y);
        SplitLineDef(h.linedef, v);
      }
    }
    if (out.empty() || out.back() != v) out.push_back(v);
  }
  return out;
}

double SignedArea(const std::vector<Pt>& poly) {
  double a = 0;
  for (size_t i = 0; i < poly.size(); i++) {
    const Pt& p = poly[i];
    const Pt& q = poly[(i + 1) % poly.size()];
    a += p.x * q.y - q.x * p.y;
  }
  return a / 2;
}

bool Inside(const std::vector<Pt>& poly, Pt p) {
  bool in = false;
  for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
    const Pt& a = poly[i];
    const Pt& b = poly[j];
    if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) in = !in;
  }
  return in;
}

// A point a little way off the middle of a linedef, on its right (first)
// or left side.
Pt FacingPoint(int l, bool right) {
  const Pt a = VertexPoint(LineDefTable[l].start), b = VertexPoint(LineDefTable[l].end);
  const double dx = b.x - a.x, dy = b.y - a.y, len = std::max(1e-9, std::hypot(dx, dy));
  const double s = right ? 1 : -1;
  return {(a.x + b.x) / 2 + s * dy / len * 0.5, (a.y + b.y) / 2 - s * dx / len * 0.5};
}

// Gives linedef l a sidedef facing sector on the right (first) or left
// side, or points the side it has there at the sector.
void FaceSector(int l, bool right, int sector) {
  RequireAll();
  const int side = right ? LineDefTable[l].sidedef1 : LineDefTable[l].sidedef2;
  if (side >= 0) {
    SideDefTable[side].sector = static_cast<int16_t>(sector);
    return;
  }
  CreateObject(KindSideDef, -1);
  RequireAll();
  const int n = SideDefCount - 1;
  SideDefTable[n].sector = static_cast<int16_t>(sector);
  if (right)
    LineDefTable[l].sidedef1 = static_cast<int16_t>(n);
  else
    LineDefTable[l].sidedef2 = static_cast<int16_t>(n);
}

// Flags and textures as the linedef's sides now call for: two sides make
// it a passable two-sided line with its middle open, one side a wall.
void TidyLineDef(int l) {
  RequireAll();
  LineDef& ld = LineDefTable[l];
  if (ld.sidedef1 < 0 && ld.sidedef2 >= 0) {
    std::swap(ld.start, ld.end);
    std::swap(ld.sidedef1, ld.sidedef2);
  }
  if (ld.sidedef1 >= 0 && ld.sidedef2 >= 0) {
    ld.flags = static_cast<int16_t>((ld.flags | 4) & ~1);
    for (int side : {ld.sidedef1, ld.sidedef2}) {
      SideDef& sd = SideDefTable[side];
      CopyNameField(sd.normal, "-");
      if (NameIsNone(sd.upper)) CopyNameField(sd.upper, uppertexture);
      if (NameIsNone(sd.lower)) CopyNameField(sd.lower, lowertexture);
    }
  } else if (ld.sidedef1 >= 0) {
    ld.flags = static_cast<int16_t>((ld.flags | 1) & ~4);
    SideDef& sd = SideDefTable[ld.sidedef1];
    if (NameIsNone(sd.normal)) CopyNameField(sd.normal, walltexture);
  }
}

// The sides of sector `from` that face into the outline (and are not on
// it) go to sector `to`.
void MoveSidesInside(const std::vector<Pt>& outline, const std::vector<int>& onOutline, int from, int to) {
  if (from < 0) return;
  RequireAll();
  for (int l = 0; l < LineDefCount; l++) {
    if (std::find(onOutline.begin(), onOutline.end(), l) != onOutline.end()) continue;
    for (bool right : {true, false}) {
      const int side = right ? LineDefTable[l].sidedef1 : LineDefTable[l].sidedef2;
      if (side >= 0 && SideDefTable[side].sector == from && Inside(outline, FacingPoint(l, right)))
        SideDefTable[side].sector = static_cast<int16_t>(to);
    }
  }
}

struct Edge {
  int from, to;
  int linedef;
  bool right;   // the sector lies on the linedef's first side
};

// The outline of the part of sector s on the right of the edge start:
// walking with s on the right, always the sharpest right turn. Empty when
// the walk does not come back to its start.
std::vector<Edge> TraceOutline(int s, Edge start) {
  RequireAll();
  std::vector<Edge> edges;
  for (int l = 0; l < LineDefCount; l++) {
    const LineDef& ld = LineDefTable[l];
    if (ld.sidedef1 >= 0 && SideDefTable[ld.sidedef1].sector == s) edges.push_back({ld.start, ld.end, l, true});
    if (ld.sidedef2 >= 0 && SideDefTable[ld.sidedef2].sector == s) edges.push_back({ld.end, ld.start, l, false});
  }
  std::vector<Edge> loop = {start};
  for (size_t steps = 0; steps <= edges.size(); steps++) {
    const Edge& in = loop.back();
    const Pt v = VertexPoint(in.to), u = VertexPoint(in.from);
    const double back = std::atan2(u.y - v.y, u.x - v.x);
    const Edge* best = nullptr;
    double bestTurn = 10;
    for (const Edge& e : edges) {
      if (e.from != in.to) continue;
      const Pt w = VertexPoint(e.to);
      double turn = std::atan2(w.y - v.y, w.x - v.x) - back;
      while (turn <= 0) turn += 2 * M_PI;   // counter-clockwise from the way back; going back last
      if (e.linedef == in.linedef && e.to == in.from) turn = 2 * M_PI;
      if (turn < bestTurn) {
        bestTurn = turn;
        best = &e;
      }
    }
    if (best == nullptr) return {};
    if (best->linedef == start.linedef && best->right == start.right) return loop;
    loop.push_back(*best);
  }
  return {};
}

// Whether two pieces of the drawing cross (or touch) other than where the
// chain joins them.
bool ChainCrossesItself(const std::vector<DrawPoint>& pts, bool closed) {
  const size_t n = pts.size(), pieces = closed ? n : n - 1;
  auto orient = [](DrawPoint a, DrawPoint b, DrawPoint c) {
    const long long v = static_cast<long long>(b.x - a.x) * (c.y - a.y) - static_cast<long long>(b.y - a.y) * (c.x - a.x);
    return (v > 0) - (v < 0);
  };
  auto onSegment = [](DrawPoint a, DrawPoint b, DrawPoint p) {
    return std::min(a.x, b.x) <= p.x && p.x <= std::max(a.x, b.x) && std::min(a.y, b.y) <= p.y && p.y <= std::max(a.y, b.y);
  };
  for (size_t i = 0; i < pieces; i++) {
    for (size_t j = i + 1; j < pieces; j++) {
      const bool neighbours = j == i + 1 || (closed && i == 0 && j == pieces - 1);
      if (neighbours) continue;
      const DrawPoint a = pts[i], b = pts[(i + 1) % n], c = pts[j], d = pts[(j + 1) % n];
      const int o1 = orient(a, b, c), o2 = orient(a, b, d), o3 = orient(c, d, a), o4 = orient(c, d, b);
      if (o1 != o2 && o3 != o4) return true;
      if ((o1 == 0 && onSegment(a, b, c)) || (o2 == 0 && onSegment(a, b, d)) || (o3 == 0 && onSegment(c, d, a)) ||
          (o4 == 0 && onSegment(c, d, b)))
        return true;
    }
  }
  return false;
}

}  // namespace

int VertexAt(int x, int y) {
  RequireObjects(KindVertex);
  for (int v = 0; v < VertexCount; v++)
    if (VertexTable[v].x == x && VertexTable[v].y == y) return v;
  return -1;
}

int LineDefThrough(int x, int y) {
  RequireObjects(KindLineDef, KindVertex);
  for (int l = 0; l < LineDefCount; l++) {
    const LineDef& ld = LineDefTable[l];
    if (ld.start < 0 || ld.end < 0 || ld.start >= VertexCount || ld.end >= VertexCount) continue;
    double t = 0;
    if (DistanceToSegment({double(x), double(y)}, VertexPoint(ld.start), VertexPoint(ld.end), &t) <=
            OnLineTolerance &&
        t > 0 && t < 1)
      return l;
  }
  return -1;
}

bool DrawingEndsAcrossSector(const std::vector<DrawPoint>& points) {
  if (points.size() < 2) return false;
  auto onGeometry = [](const DrawPoint& p) { return VertexAt(p.x, p.y) >= 0 || LineDefThrough(p.x, p.y) >= 0; };
  if (!onGeometry(points.front()) || !onGeometry(points.back())) return false;
  const DrawPoint& a = points[points.size() - 2];
  const DrawPoint& b = points.back();
  const int mx = (a.x + b.x) / 2, my = (a.y + b.y) / 2;
  if (LineDefThrough(mx, my) >= 0 || VertexAt(mx, my) >= 0) return false;   // along a wall
  return PickObject(KindSector, mx, my, mx, my) >= 0;
}

DrawingResult FinishDrawing(const std::vector<DrawPoint>& points, bool closed) {
  DrawingResult result;
  std::vector<DrawPoint> pts = points;
  pts.erase(std::unique(pts.begin(), pts.end()), pts.end());
  if (closed && pts.size() > 1 && pts.front() == pts.back()) pts.pop_back();
  if (closed && pts.size() < 3) {
    result.problem = "A shape needs three points or more";
    return result;
  }
  if (!closed && pts.size() < 2) {
    result.problem = "A line needs two points or more";
    return result;
  }
  if (ChainCrossesItself(pts, closed)) {
    result.problem = "The drawing crosses itself";
    return result;
  }
  for (const DrawPoint& p : pts) {
    if (p.x < -32768 || p.x > 32767 || p.y < -32768 || p.y > 32767) {
      result.problem = "A point lies outside the map";
      return result;
    }
  }
  // The sector the drawing lies in, taken before anything changes: just
  // inside the shape off its first piece, or at the middle of the line's
  // first piece.
  int outer = -1;
  if (closed) {
    std::vector<Pt> poly;
    for (const DrawPoint& p : pts) poly.push_back({double(p.x), double(p.y)});
    const bool clockwise = SignedArea(poly) < 0;
    const Pt a = poly[0], b = poly[1];
    const double dx = b.x - a.x, dy = b.y - a.y, len = std::max(1e-9, std::hypot(dx, dy));
    const double s = clockwise ? 1 : -1;   // the inside is on the right of a clockwise outline
    const int px = static_cast<int>(std::lround((a.x + b.x) / 2 + s * dy / len * 2));
    const int py = static_cast<int>(std::lround((a.y + b.y) / 2 - s * dx / len * 2));
    outer = PickObject(KindSector, px, py, px, py);
  } else {
    const int mx = (pts[0].x + pts[1].x) / 2, my = (pts[0].y + pts[1].y) / 2;
    outer = PickObject(KindSector, mx, my, mx, my);
    if (outer < 0) {
      result.problem = "A line must run across a sector, from wall to wall";
      return result;
    }
    auto onGeometry = [](const DrawPoint& p) { return VertexAt(p.x, p.y) >= 0 || LineDefThrough(p.x, p.y) >= 0; };
    if (!onGeometry(pts.front()) || !onGeometry(pts.back())) {
      result.problem = "A line must start and end on a wall";
      return result;
    }
  }
  if (!RoomForObjects(KindVertex, static_cast<int>(pts.size()) * 3) ||
      !RoomForObjects(KindLineDef, static_cast<int>(pts.size()) * 3) ||
      !RoomForObjects(KindSideDef, static_cast<int>(pts.size()) * 6) || !RoomForObjects(KindSector, 1)) {
    result.problem = "The level has no room for the drawing";
    return result;
  }

  // Vertexes, with the crossings between them.
  std::vector<int> chain;
  for (const DrawPoint& p : pts) chain.push_back(VertexForPoint(p.x, p.y));
  std::vector<int> full;
  const size_t pieces = closed ? chain.size() : chain.size() - 1;
  for (size_t i = 0; i < pieces; i++) {
    const int a = chain[i], b = chain[(i + 1) % chain.size()];
    if (full.empty() || full.back() != a) full.push_back(a);
    for (int v : CrossingsBetween(a, b)) full.push_back(v);
  }
  if (!closed) full.push_back(chain.back());
  if (closed && full.size() > 1 && full.front() == full.back()) full.pop_back();

  // Where each piece of a shape lies, taken before the new linedefs (which
  // have no sides yet) are there to get in the way: a shape drawn across a
  // wall lies partly in one sector and partly in another.
  std::vector<int> outside;
  if (closed) {
    std::vector<Pt> outline;
    RequireAll();
    for (int v : full) outline.push_back(VertexPoint(v));
    const bool insideOnRight = SignedArea(outline) < 0;
    for (size_t i = 0; i < full.size(); i++) {
      const Pt a = outline[i], b = outline[(i + 1) % outline.size()];
      const double dx = b.x - a.x, dy = b.y - a.y, len = std::max(1e-9, std::hypot(dx, dy));
      const double s = insideOnRight ? -1 : 1;   // the outside
      const int px = static_cast<int>(std::lround((a.x + b.x) / 2 + s * dy / len * 2));
      const int py = static_cast<int>(std::lround((a.y + b.y) / 2 - s * dx / len * 2));
      outside.push_back(PickObject(KindSector, px, py, px, py));
    }
  }

  // Linedefs along the chain: an existing one, or a new one from a to b.
  struct Piece {
    int linedef;
    bool forward;   // the linedef runs along the chain
    bool made;
    int outside;    // the sector outside this piece of a shape
  };
  std::vector<Piece> chainLines;
  const size_t links = closed ? full.size() : full.size() - 1;
  RequireAll();
  for (size_t i = 0; i < links; i++) {
    const int a = full[i], b = full[(i + 1) % full.size()];
    if (a == b) continue;
    RequireAll();
    int l = LineDefBetween(a, b);
    bool made = false;
    if (l < 0) {
      CreateObject(KindLineDef, -1);
      RequireAll();
      l = LineDefCount - 1;
      LineDefTable[l].start = static_cast<int16_t>(a);
      LineDefTable[l].end = static_cast<int16_t>(b);
      LineDefTable[l].flags = 0;
      made = true;
      result.newLineDefs++;
    }
    RequireAll();
    chainLines.push_back({l, LineDefTable[l].start == a, made, closed ? outside[i] : outer});
  }
  std::vector<int> onChain;
  for (const Piece& p : chainLines) onChain.push_back(p.linedef);

  if (closed) {
    std::vector<Pt> outline;
    RequireAll();
    for (int v : full) outline.push_back(VertexPoint(v));
    const bool insideOnRight = SignedArea(outline) < 0;
    CreateObject(KindSector, outer);
    const int sector = SectorCount - 1;
    for (const Piece& p : chainLines) {
      const bool insideRight = p.forward == insideOnRight;
      FaceSector(p.linedef, insideRight, sector);
      RequireAll();
      const int other = insideRight ? LineDefTable[p.linedef].sidedef2 : LineDefTable[p.linedef].sidedef1;
      if (other < 0 && p.outside >= 0) FaceSector(p.linedef, !insideRight, p.outside);
    }
    std::vector<int> spanned = {outer};
    for (const Piece& p : chainLines)
      if (std::find(spanned.begin(), spanned.end(), p.outside) == spanned.end()) spanned.push_back(p.outside);
    for (int from : spanned) MoveSidesInside(outline, onChain, from, sector);
    for (const Piece& p : chainLines) TidyLineDef(p.linedef);
    result.newSector = sector;
  } else {
    // Both sides of the new pieces face the sector first; the part on the
    // right of the line is then given to the new sector.
    for (const Piece& p : chainLines) {
      if (!p.made) continue;
      FaceSector(p.linedef, true, outer);
      FaceSector(p.linedef, false, outer);
      TidyLineDef(p.linedef);
    }
    const Piece& first = chainLines.front();
    RequireAll();
    const LineDef& fl = LineDefTable[first.linedef];
    const Edge start = first.forward ? Edge{fl.start, fl.end, first.linedef, true}
                                     : Edge{fl.end, fl.start, first.linedef, false};
    const std::vector<Edge> loop = TraceOutline(outer, start);
    bool splits = !loop.empty();
    // A line that does not divide the sector is walked on both its sides.
    for (const Edge& e : loop)
      for (const Edge& f : loop)
        if (e.linedef == f.linedef && e.right != f.right) splits = false;
    if (splits) {
      CreateObject(KindSector, outer);
      const int sector = SectorCount - 1;
      std::vector<Pt> outline;
      std::vector<int> onOutline;
      RequireAll();
      for (const Edge& e : loop) {
        outline.push_back(VertexPoint(e.from));
        onOutline.push_back(e.linedef);
      }
      for (const Edge& e : loop) FaceSector(e.linedef, e.right, sector);
      MoveSidesInside(outline, onOutline, outer, sector);
      result.newSector = sector;
    }
  }
  LevelChanged = 1;
  MapChanged = 1;
  result.done = true;
  return result;
}
