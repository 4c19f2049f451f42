// The map's plane geometry. The floating-point results are narrowed the way
// the map arithmetic expects: truncated, then wrapped to 16 bits, never
// undefined for large values.
#include "level/geometry.h"

#include <cmath>
#include <initializer_list>

namespace {

int16_t TruncTo16(double v) {
  // Written as a negated range test so that NaN fails it too; converting such a value to int32_t
  // would be undefined.
  if (!(v > -2147483648.0 && v < 2147483648.0)) return INT16_MIN;
  return static_cast<int16_t>(static_cast<int32_t>(v));
}

}  // namespace

int16_t DirectionAngle(int dx, int dy) {
  double v = std::atan2(static_cast<double>(dy), static_cast<double>(dx)) * AngleUnitsPerRadian;
  // Due south gives about -16383.5 here and truncates to -16383; due west gives 32768, which wraps
  // to -32768.
  auto angle = static_cast<int32_t>(v + 0.5);
  return static_cast<int16_t>(static_cast<uint16_t>(angle & 0xFFFF));
}

int16_t VectorLength(int dx, int dy) {
  return TruncTo16(std::hypot(static_cast<double>(dx), static_cast<double>(dy)) + 0.5);
}

void TurnAndScalePoint(int16_t* x, int16_t* y, double angle, double factor) {
  // Radius and direction are both taken before *x is overwritten, because the new y depends on the
  // old x.
  double r = std::hypot(static_cast<double>(*x), static_cast<double>(*y));
  double t = std::atan2(static_cast<double>(*y), static_cast<double>(*x)) + angle;
  *x = TruncTo16(std::cos(t) * r * factor + 0.5);
  *y = TruncTo16(std::sin(t) * r * factor + 0.5);
}

bool SegmentCrossesBox(int sx, int sy, int ex, int ey, int x0, int y0, int x1, int y1) {
  // A segment wholly inside crosses no border, so the loops below would miss it.
  if (InsideBox(sx, sy, x0, y0, x1, y1) || InsideBox(ex, ey, x0, y0, x1, y1)) return true;
  for (int y : {y0, y1}) {
    // Also skips segments parallel to this border, for which CrossingAt would divide by zero.
    if (!Straddles(sy, ey, y)) continue;
    int64_t x = CrossingAt(sy, sx, ey, ex, y);
    if (x >= x0 && x <= x1) return true;
  }
  for (int x : {x0, x1}) {
    if (!Straddles(sx, ex, x)) continue;
    int64_t y = CrossingAt(sx, sy, ex, ey, x);
    if (y >= y0 && y <= y1) return true;
  }
  return false;
}
