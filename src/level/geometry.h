// Plane geometry on map coordinates: angles, lengths, turning, and whether a
// segment meets a box. Pure functions of their arguments; this module sits
// at the bottom of the level layer and includes nothing of the project, so
// the node builder, the blockmap and the editing code can all share it.
#pragma once
#include <cstdint>

// Game angle units per radian: 65536 units make a full turn.
constexpr double AngleUnitsPerRadian = 10430.37835;

// The game angle of the direction (dx, dy), 0 east, 16384 north. The
// rounding adds 0.5 and truncates, so negative angles come out one unit
// above the nearest integer; stored angles depend on exactly these values.
int16_t DirectionAngle(int dx, int dy);
// The length of (dx, dy), rounded half up and wrapped to 16 bits.
int16_t VectorLength(int dx, int dy);
// Turns the point (*x, *y) about the origin by angle radians and scales its
// distance by factor; the results are rounded half up and wrapped to 16 bits.
void TurnAndScalePoint(int16_t* x, int16_t* y, double angle, double factor);

// (x, y) lies in the box x0..x1, y0..y1, borders included (x0 <= x1, y0 <= y1).
inline bool InsideBox(int x, int y, int x0, int y0, int x1, int y1) {
  return x >= x0 && x <= x1 && y >= y0 && y <= y1;
}
// Exactly one of the two values lies above the limit.
inline bool Straddles(int p, int q, int limit) { return (p > limit) != (q > limit); }
// The coordinate at which the segment from (a, b) to (c, d) crosses the
// line where the first coordinate equals v; the caller has checked that the
// segment straddles it, so c != a. Taken in 64 bits: segments spanning the
// whole coordinate range cannot overflow.
inline int64_t CrossingAt(int a, int b, int c, int d, int v) {
  return b + (int64_t(d - b) * (v - a)) / (c - a);
}
// The segment (sx, sy)-(ex, ey) has an end inside the box x0..x1, y0..y1
// (x0 <= x1, y0 <= y1) or crosses one of its borders.
bool SegmentCrossesBox(int sx, int sy, int ex, int ey, int x0, int y0, int x1, int y1);
