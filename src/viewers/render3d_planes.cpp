// The floors and ceilings of the 3D view. The areas the walls leave open
// above and below them are gathered into planes, one per height, flat, light
// and highlight, each holding the top and bottom row of every column it
// covers; once the walls are done each plane is drawn as rows (spans) of
// its flat on the map grid, faded by each row's distance, and the sky's
// planes as columns of the sky texture, which turns with the view.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "viewers/render3d.h"
#include "viewers/render3d_light.h"
#include "viewers/render3d_state.h"
#include "viewers/textures3d.h"

namespace render3d {

namespace {

// A plane of the frame with no columns yet, taking columns minx..maxx;
// the planes of earlier frames are reused, their outlines cleared.
VisPlane* NewPlane(double height, const Picture3D* flat, bool sky, int light, bool marked, int sector,
                   int minx, int maxx) {
  if (F.planeCount == F.planes.size()) F.planes.emplace_back();
  VisPlane& p = F.planes[F.planeCount++];
  p.height = height;
  p.flat = flat;
  p.sky = sky;
  p.light = light;
  p.marked = marked;
  p.sector = sector;
  p.minx = minx;
  p.maxx = maxx;
  p.top.assign(F.W + 2, 0x7FFF);
  p.bottom.assign(F.W + 2, 0);
  return &p;
}

}  // namespace

VisPlane* FindPlane(double height, const char* flatName, int light, int sector, bool ceiling) {
  // The sky flat shows the sky on floors too, as in the game.
  bool sky = IsSkyFlat(flatName);
  const Pick3D& hl = F.request->highlight;
  bool marked = hl.sector == sector &&
                hl.surface == (ceiling ? Surface3D::Ceiling : Surface3D::Floor) && !sky;
  const Picture3D* flat = sky ? nullptr : Flat3D(flatName);
  if (sky) height = 0, light = 0;
  for (size_t i = 0; i < F.planeCount; i++) {
    VisPlane& p = F.planes[i];
    if (p.height == height && p.flat == flat && p.sky == sky && p.light == light && p.marked == marked)
      return &p;
  }
  return NewPlane(height, flat, sky, light, marked, sector, F.W, -1);
}

// A plane may take columns x1..x2 when it holds none of them yet;
// otherwise a new plane of the same kind is started.
VisPlane* CheckPlane(VisPlane* p, int x1, int x2) {
  bool free = true;
  for (int x = std::max(x1, p->minx); x <= std::min(x2, p->maxx); x++)
    if (p->top[x] != 0x7FFF) {
      free = false;
      break;
    }
  if (free) {
    p->minx = std::min(p->minx, x1);
    p->maxx = std::max(p->maxx, x2);
    return p;
  }
  // The deque keeps *p where it is.
  return NewPlane(p->height, p->flat, p->sky, p->light, p->marked, p->sector, x1, x2);
}

namespace {

void FlatSpan(const VisPlane& p, int y, int x1, int x2) {
  double dy = std::fabs((y + 0.5) - F.centerY);
  if (dy < 1e-6) return;
  double dz = std::fabs(p.height - F.vz);
  double depth = dz * F.focalY / dy;
  // The map point of column x1, and the step to the next column.
  double lateral = depth * (F.centerX - x1) / F.focalX;
  double wx = F.vx + depth * F.cosA - lateral * F.sinA;
  double wy = F.vy + depth * F.sinA + lateral * F.cosA;
  double step = depth / F.focalX;
  double sx = step * F.sinA, sy = -step * F.cosA;   // one column to the right
  const uint8_t* map = Map(DepthLight(p.light, depth));
  const uint8_t* src = p.flat->pixels.data();
  // The flat lies on the map grid: u = x, v = -y, 64 units each.
  int64_t u = static_cast<int64_t>(std::floor(wx * 65536.0)), v = static_cast<int64_t>(std::floor(-wy * 65536.0));
  int64_t du = static_cast<int64_t>(sx * 65536.0), dv = static_cast<int64_t>(-sy * 65536.0);
  uint8_t* dest = F.out + static_cast<size_t>(y) * F.W + x1;
  for (int x = x1; x <= x2; x++, u += du, v += dv)
    *dest++ = map[src[((v >> 10) & (63 * 64)) | ((u >> 16) & 63)]];
  if (p.marked) {
    uint8_t* d = F.out + static_cast<size_t>(y) * F.W;
    for (int x = x1; x <= x2; x++)
      if (((x + y) & 7) == 0) d[x] = static_cast<uint8_t>(F.highlightColour);
  }
}

void SkyColumn(int x, int y1, int y2) {
  if (!F.sky || F.sky->width <= 0) return;
  // 1024 sky columns a full turn: a 256-wide sky repeats four times.
  double a = F.angle + std::atan((F.centerX - x) / F.focalX);
  double turns = a / (2 * M_PI);
  turns -= std::floor(turns);
  int column = static_cast<int>(turns * 1024.0);
  double iscale = 160.0 / F.focalY;
  WallColumn(x, y1, y2, F.sky, column, 100.0, iscale, Map(0), false);
}

void DrawPlane(const VisPlane& p) {
  if (p.minx > p.maxx) return;
  if (p.sky) {
    for (int x = p.minx; x <= p.maxx; x++)
      if (p.top[x] <= p.bottom[x] && p.top[x] != 0x7FFF) SkyColumn(x, p.top[x], p.bottom[x]);
    return;
  }
  // Rows as spans: spanStart[y] is where the open span of row y began.
  static std::vector<int> spanStart;
  spanStart.assign(F.H + 1, 0);
  auto top = [&](int x) { return x < p.minx || x > p.maxx || p.top[x] == 0x7FFF ? F.H : p.top[x]; };
  auto bottom = [&](int x) { return x < p.minx || x > p.maxx || p.top[x] == 0x7FFF ? -1 : p.bottom[x]; };
  int t1 = F.H, b1 = -1;
  for (int x = p.minx; x <= p.maxx + 1; x++) {
    int t2 = top(x), b2 = bottom(x);
    if (t2 > b2) t2 = F.H, b2 = -1;
    // Rows that close at this column.
    for (int y = t1; y <= b1; y++)
      if (y < t2 || y > b2) FlatSpan(p, y, spanStart[y], x - 1);
    // Rows that open here.
    for (int y = t2; y <= b2; y++)
      if (y < t1 || y > b1) spanStart[y] = x;
    t1 = t2;
    b1 = b2;
  }
}

}  // namespace

void DrawPlanes() {
  for (size_t i = 0; i < F.planeCount; i++) DrawPlane(F.planes[i]);
}

}  // namespace render3d
