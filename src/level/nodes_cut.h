// Where a partition line cuts a seg, and which side a seg goes to: the rule
// the scoring (nodes_choose.cpp) counts by and the distribution
// (nodes_split.cpp) follows. Both must agree to the unit, so the rule lives
// here once; the pieces are inline because the scoring calls them for every
// candidate against every seg.
#pragma once
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "level/level.h"
#include "level/nodes.h"

namespace nodebuild {

// A seg names its vertexes in 16 bits, unsigned: past 65535 vertexes the
// output is refused. (Segs, subsectors, nodes and vertexes past 32767 take
// the extended form, level/xnodes.h.)
constexpr int32_t MaxVertexes = 65535;

// The vertexes from this number on are split vertexes, made by the builder
// where it cut a seg; those below, the level's own (see CreateInitialSegs).
extern int32_t FirstSplitVertex;

struct SegLine {   // a seg's end points as coordinates
  int32_t sx, sy, ex, ey;
  int32_t split;   // bit 0: the start is a split vertex; bit 1: the end
};

inline SegLine LineOf(const Seg& seg, const Vertex* vertexes) {
  const Vertex& s = vertexes[seg.start];
  const Vertex& e = vertexes[seg.end];
  return {s.x, s.y, e.x, e.y, (seg.start >= FirstSplitVertex ? 1 : 0) | (seg.end >= FirstSplitVertex ? 2 : 0)};
}

// Positive: right of the line through (x0, y0) along (dx, dy); negative:
// left; 0: on it. (The difference of the two products the side rule
// compares; 64 bits so that no coordinates can overflow it.)
inline int64_t SideValue(int64_t x0, int64_t y0, int64_t dx, int64_t dy, int64_t x, int64_t y) {
  return dy * (x - x0) - dx * (y - y0);
}

// Whether a seg lying on the line along (dx, dy) runs the line's way, in x
// and in y: such a seg goes right.
inline bool RunsAlong(const SegLine& t, int32_t dx, int32_t dy) {
  return ((t.ex - t.sx > 0) == (dx > 0)) & ((t.ey - t.sy > 0) == (dy > 0));
}

// The side rule for a whole seg, given the side values of its end points.
inline bool GoesRight(int64_t f1, int64_t f2, const SegLine& t, int32_t dx, int32_t dy) {
  if (f1 != 0) return f1 > 0;
  if (f2 != 0) return f2 > 0;
  return RunsAlong(t, dx, dy);
}

// Whether the ends lie on opposite sides of the line (written without a
// branch: the hot loops test it for every seg).
inline bool Straddles(int64_t f1, int64_t f2) { return ((f1 < 0) & (f2 > 0)) | ((f1 > 0) & (f2 < 0)); }

// A seg reaching across the line that is not cut goes where most of it
// lies: to the side of the end point farther from the line (of its start
// when both are as far). Filed by its start, a seg that barely begins on
// one side would lie almost wholly on the other, and the game would draw it
// in the wrong order and in the wrong subsector.
inline bool FartherEndRight(int64_t f1, int64_t f2) {
  return (f2 < 0 ? -f2 : f2) > (f1 < 0 ? -f1 : f1) ? f2 > 0 : f1 > 0;
}

inline bool NearPoint(int x, int y, int vx, int vy) {
  return std::abs(x - vx) <= 7 && std::abs(y - vy) <= 7;
}

// Where the lines through s and t cross, in double precision, truncated.
inline bool LinesCross(const SegLine& s, const SegLine& t, int* px, int* py) {
  double sx = s.sx, sy = s.sy, sdx = s.ex - s.sx, sdy = s.ey - s.sy;
  double tx = t.sx, ty = t.sy, tdx = t.ex - t.sx, tdy = t.ey - t.sy;
  double d = sdy * tdx - sdx * tdy;
  if (d == 0) return false;
  double c1 = sy * sdx - sx * sdy;
  double c2 = ty * tdx - tx * tdy;
  double fx = (sdx * c2 - tdx * c1) / d;
  double fy = (sdy * c2 - tdy * c1) / d;
  // Only lines that cross a seg are ever cut, so the point lies on the map;
  // anything else cannot be a vertex.
  if (!(std::fabs(fx) < 32768.0 && std::fabs(fy) < 32768.0)) return false;
  *px = static_cast<int>(fx);
  *py = static_cast<int>(fy);
  return true;
}

// Which of t's end points are split vertexes lying closer to the line along
// (dx, dy) than sqrt(2) units (bit 0 the start, bit 1 the end), given the
// side values f1 and f2 of t's ends: |f| / length < sqrt(2), exactly.
//
// A split vertex, its coordinates truncated, lies that close to the line
// that cut it, on either side; so the piece beginning there may reach
// across that line by a fraction of a unit. Cutting it there again only
// follows the rounding: a line that meets the piece at a shallow angle
// crosses it tens of units along, and the piece left over, its start
// rounded off the line once more, reaches across again. The same line, or
// a nearly parallel neighbour, then cuts it again in its own subtree, level
// after level, and each cut, made on the piece's own line, turns what is
// left a little further about its far end: on dense random geometry the
// pieces strayed up to 19 units from their linedef and onto the wrong side
// of the lines above them. Such a seg is taken to end on the line: it is
// left whole and goes to the side of its other end (UncutGoesRight),
// reaching across by less than sqrt(2) units. (A vertex of the level's own
// is never moved by rounding; one that close to a line is cut as before.)
inline int SplitEndsNearLine(int64_t f1, int64_t f2, const SegLine& t, int64_t dx, int64_t dy) {
  if (t.split == 0) return 0;
  const __int128 limit = 2 * static_cast<__int128>(dx * dx + dy * dy);
  return ((t.split & 1) && static_cast<__int128>(f1) * f1 < limit ? 1 : 0) |
         ((t.split & 2) && static_cast<__int128>(f2) * f2 < limit ? 2 : 0);
}

// How far a seg that is not cut may reach across the line: the end of it
// nearer the line lies on the wrong side, by |f| / length. The game draws
// such an end where the line says it cannot be, and the level's own check
// (bspcheck.h) allows no more than this.
constexpr int64_t MostReachAcross = 10;

// Whether the nearer end of a seg reaching across the line along (dx, dy),
// with side values f1 and f2, lies more than MostReachAcross units from it.
inline bool ReachesFarAcross(int64_t f1, int64_t f2, int64_t dx, int64_t dy) {
  const int64_t a1 = f1 < 0 ? -f1 : f1, a2 = f2 < 0 ? -f2 : f2;
  const __int128 nearer = a1 < a2 ? a1 : a2;
  return nearer * nearer > static_cast<__int128>(MostReachAcross * MostReachAcross) * (dx * dx + dy * dy);
}

// Where the partition line through s meets the seg t, rounded: refused
// within 7 units (in x and in y) of one of t's end points, so that no
// sliver of a seg is cut off; where the point lies along s does not matter,
// as s only stands for its infinite line. Since the products are exact in
// double precision and the division is correctly rounded, the same two
// lines give the same point whichever segs describe them.
//
// The 7 units are measured from the crossing rounded towards zero, which
// may lie almost a unit nearer the end than the true crossing in x and in
// y: the true one up to 8 units away in both, and the end up to 11.3 units
// across the line. A seg whose end would stay that far across is cut all
// the same (ReachesFarAcross): its end then lies more than 10 units from
// the line, so its crossing more than 10 units along it, and the piece cut
// off is no sliver.
inline bool RoundedCrossing(const SegLine& s, const SegLine& t, int16_t* px, int16_t* py) {
  int x, y;
  if (!LinesCross(s, t, &x, &y)) return false;
  if (NearPoint(x, y, t.sx, t.sy) || NearPoint(x, y, t.ex, t.ey)) {
    const int64_t dx = s.ex - s.sx, dy = s.ey - s.sy;
    if (!ReachesFarAcross(SideValue(s.sx, s.sy, dx, dy, t.sx, t.sy), SideValue(s.sx, s.sy, dx, dy, t.ex, t.ey), dx,
                          dy))
      return false;
  }
  *px = static_cast<int16_t>(x);
  *py = static_cast<int16_t>(y);
  return true;
}

// Where the partition line through s cuts the seg t: at its rounded
// crossing, unless a split vertex at one of t's ends lies within rounding
// distance of the line (SplitEndsNearLine; the side values of t's ends
// change by one factor whichever segs describe the line, which it does not
// see). `near` receives those ends when the crossing alone would be cut.
inline bool CrossingPoint(const SegLine& s, const SegLine& t, int16_t* px, int16_t* py, int* near = nullptr) {
  if (near) *near = 0;
  if (!RoundedCrossing(s, t, px, py)) return false;
  if (t.split == 0) return true;
  const int64_t dx = s.ex - s.sx, dy = s.ey - s.sy;
  const int ends = SplitEndsNearLine(SideValue(s.sx, s.sy, dx, dy, t.sx, t.sy),
                                     SideValue(s.sx, s.sy, dx, dy, t.ex, t.ey), t, dx, dy);
  if (near) *near = ends;
  return ends == 0;
}

// The side of a seg reaching across the line that is not cut. One whose
// cut was refused only for a split vertex on the line as far as rounding
// can tell (`near`, from CrossingPoint) goes to the side of its other end,
// since it is taken to end on the line (with both ends that close, it lies
// along the line). Any other goes to the side of its farther end.
inline bool UncutGoesRight(int64_t f1, int64_t f2, int near) {
  if (near == 1) return f2 > 0;
  if (near == 2) return f1 > 0;
  return FartherEndRight(f1, f2);
}

}  // namespace nodebuild
