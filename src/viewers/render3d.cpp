// The renderer works as the game's does, so that what looks right here looks
// the same there: the node tree is walked front to back, each seg's visible
// columns are found against the columns already closed by solid walls,
// walls are drawn as columns, and the floor and ceiling areas left between
// the walls are gathered per height, flat and light and drawn as rows.
// Things and the see-through middle textures are drawn last, far to near,
// clipped by the outlines the nearer walls left.
//
// The projection is the game's at this screen size: the horizontal focal
// length is half the width (90 degrees), the vertical one 0.8 of the height
// (the original picture's pixels were 1.2 times taller than wide), and the
// light fades by distance as on the original 320-wide screen, so that the
// picture does not depend on the window.
#include "viewers/render3d.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <vector>

#include "level/level.h"
#include "level/nodes.h"
#include "services/settings.h"
#include "viewers/sprites3d.h"
#include "viewers/textures3d.h"
#include "wad/bytes.h"
#include "wad/memory.h"
#include "wad/swap.h"
#include "wad/wadfile.h"

namespace {

constexpr int LineFlagLowerUnpegged = 0x10, LineFlagUpperUnpegged = 0x08;
constexpr int SubsectorBit = 0x8000;

struct SVertex { double x, y; };
struct SSeg {
  int v1, v2, linedef, side;
  double offset, length;
};
struct SSub { int first, count, sector; };
struct SNode {
  double x, y, dx, dy;
  double box[2][4];   // top, bottom, left, right of the right (0) and left (1) child
  int child[2];
};

struct Scene {
  bool ready = false;
  std::vector<SVertex> vertexes;
  std::vector<SSeg> segs;
  std::vector<SSub> subs;
  std::vector<SNode> nodes;
  int root = 0 | SubsectorBit;
  uint64_t geometry = 0;
  int thingSubsectorsFor = -1;
};
Scene G;

uint64_t GeometryHash() {
  RequireObjects(KindVertex, KindLineDef);
  uint64_t h = 1469598103934665603ull;
  auto mix = [&](int64_t v) { h = (h ^ static_cast<uint64_t>(v)) * 1099511628211ull; };
  mix(VertexCount);
  mix(LineDefCount);
  mix(SideDefCount);
  mix(SectorCount);
  for (int i = 0; i < VertexCount; i++) mix(VertexTable[i].x * 65536LL + VertexTable[i].y);
  for (int i = 0; i < LineDefCount; i++) {
    const LineDef& l = LineDefTable[i];
    mix(l.start * 65536LL + l.end);
    mix(l.sidedef1 * 65536LL + l.sidedef2);
  }
  return h;
}

int SideSector(int sidedef) {
  if (sidedef < 0 || sidedef >= SideDefCount) return -1;
  int s = SideDefTable[sidedef].sector;
  return s >= 0 && s < SectorCount ? s : -1;
}

int SegSidedef(const SSeg& s, bool back) {
  const LineDef& l = LineDefTable[s.linedef];
  return (s.side == 0) != back ? l.sidedef1 : l.sidedef2;
}

// Which side of the partition a point lies on: 0 right (front), 1 left.
int PointSide(const SNode& n, double x, double y) {
  return (x - n.x) * n.dy - (y - n.y) * n.dx > 0 ? 0 : 1;
}

int SubsectorAt(double x, double y) {
  int child = G.root;
  while (!(child & SubsectorBit)) {
    const SNode& n = G.nodes[child];
    child = n.child[PointSide(n, x, y)];
  }
  return child & ~SubsectorBit;
}

// ---- The frame's state ----

struct VisPlane {
  double height;
  const Picture3D* flat;
  bool sky;
  int light;
  bool marked;   // the highlighted floor or ceiling
  int sector;
  int minx, maxx;
  std::vector<int16_t> top, bottom;
};

struct DrawSeg {
  int x1, x2;
  double depth1, depth2;   // view depth at x1 and x2
  int seg;
  bool solid;
  int clips;               // offset of the outlines in the pool (top, then bottom), -1 for solid
  int masked;              // offset of the masked columns, -1 when none
};

struct VisSprite {
  double depth;
  int x1, x2;
  double startFrac, step;   // picture column at x1, per column
  double textureMid;        // top of the picture above the eye
  double gx, gy;
  const Picture3D* picture;
  int colourMap;
  int thing;
};

struct Frame {
  int W = 0, H = 0;
  double centerX = 0, centerY = 0, focalX = 0, focalY = 0;
  double vx = 0, vy = 0, vz = 0, cosA = 1, sinA = 0, angle = 0;
  uint8_t* out = nullptr;
  std::vector<int16_t> ceilingClip, floorClip;
  struct Range { int first, last; };
  std::vector<Range> solid;
  std::deque<VisPlane> planes;   // a deque: growing it keeps the planes in place
  size_t planeCount = 0;
  std::vector<DrawSeg> drawSegs;
  std::vector<int16_t> pool;
  std::vector<VisSprite> sprites;
  std::vector<uint8_t> subVisited;
  const uint8_t* maps = nullptr;
  const Picture3D* sky = nullptr;
  Frame3D* request = nullptr;
  int highlightColour = 0;
  // The seg being drawn.
  int segFront = -1, segBack = -1, segSide = -1, segLinedef = -1;
};
Frame F;

// ---- Light ----

int LightNumber(int level, int contrast) {
  return std::clamp((level >> 4) + contrast, 0, 15);
}

// The light table for a wall column or a sprite at a view depth.
int ScaleLight(int lightNum, double depth) {
  int startMap = (15 - lightNum) * 4;
  int j = depth > 0 ? static_cast<int>(2560.0 / depth) : 47;
  j = std::min(j, 47);
  return std::clamp(startMap - j / 2, 0, LightTableCount - 1);
}

// The light table for a floor or ceiling row at a view depth.
int DepthLight(int lightNum, double depth) {
  int startMap = (15 - lightNum) * 4;
  int j = std::min(127, std::max(0, static_cast<int>(depth) >> 4));
  int scale = 160 / (j + 1);
  return std::clamp(startMap - scale / 2, 0, LightTableCount - 1);
}

const uint8_t* Map(int n) { return F.maps + n * 256; }

// ---- Columns ----

inline int WrapIndex(int v, int n) {
  if ((n & (n - 1)) == 0) return v & (n - 1);
  v %= n;
  return v < 0 ? v + n : v;
}

// A wall column from row y1 to y2: the texel row at row y is textureMid +
// (y - centerY) * iscale, repeated over the texture's height.
void WallColumn(int x, int y1, int y2, const Picture3D* tex, int column, double textureMid,
                double iscale, const uint8_t* map, bool marked) {
  if (y1 > y2) return;
  const uint8_t* src = tex->Column(WrapIndex(column, tex->width));
  int h = tex->height;
  // In fixed point from the texture's reference row, as the game steps:
  // the row at the eye's height gets exactly textureMid whatever y1 is.
  int64_t step = static_cast<int64_t>(iscale * 65536.0);
  int64_t frac = static_cast<int64_t>(std::llround(textureMid * 65536.0)) +
                 static_cast<int64_t>(std::floor((y1 - F.centerY) * static_cast<double>(step)));
  uint8_t* dest = F.out + static_cast<size_t>(y1) * F.W + x;
  if ((h & (h - 1)) == 0) {
    int mask = h - 1;
    for (int y = y1; y <= y2; y++, dest += F.W, frac += step) *dest = map[src[(frac >> 16) & mask]];
  } else {
    for (int y = y1; y <= y2; y++, dest += F.W, frac += step) {
      int v = static_cast<int>((frac >> 16) % h);
      if (v < 0) v += h;
      *dest = map[src[v]];
    }
  }
  if (marked) {
    uint8_t* d = F.out + static_cast<size_t>(y1) * F.W + x;
    for (int y = y1; y <= y2; y++, d += F.W)
      if (((x + y) & 7) == 0) *d = static_cast<uint8_t>(F.highlightColour);
  }
}

// A see-through column (masked middle textures, sprites): only the
// pixels the picture covers, once, between the clip rows.
void MaskedColumn(int x, int y1, int y2, const Picture3D* pic, int column, double textureMid,
                  double iscale, const uint8_t* map, bool marked, int thing) {
  if (column < 0 || column >= pic->width || y1 > y2) return;
  const uint8_t* src = pic->Column(column);
  const uint8_t* mask = pic->Mask(column);
  double frac = textureMid + (y1 - F.centerY) * iscale;
  Frame3D* r = F.request;
  for (int y = y1; y <= y2; y++, frac += iscale) {
    int v = static_cast<int>(std::floor(frac));
    if (v < 0 || v >= pic->height || !mask[v]) continue;
    uint8_t c = map[src[v]];
    if (marked && ((x + y) & 7) == 0) c = static_cast<uint8_t>(F.highlightColour);
    F.out[static_cast<size_t>(y) * F.W + x] = c;
    if (x == r->pickX && y == r->pickY) {
      if (thing >= 0) {
        r->picked = Pick3D{Surface3D::Thing, -1, -1, -1, thing};
      } else {
        r->picked = Pick3D{Surface3D::Middle, F.segLinedef, F.segSide, F.segFront, -1};
      }
    }
  }
}

// ---- Planes ----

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
  if (F.planeCount == F.planes.size()) F.planes.emplace_back();
  VisPlane& p = F.planes[F.planeCount++];
  p.height = height;
  p.flat = flat;
  p.sky = sky;
  p.light = light;
  p.marked = marked;
  p.sector = sector;
  p.minx = F.W;
  p.maxx = -1;
  p.top.assign(F.W + 2, 0x7FFF);
  p.bottom.assign(F.W + 2, 0);
  return &p;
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
  if (F.planeCount == F.planes.size()) F.planes.emplace_back();
  VisPlane& n = F.planes[F.planeCount++];   // the deque keeps *p where it is
  n.height = p->height;
  n.flat = p->flat;
  n.sky = p->sky;
  n.light = p->light;
  n.marked = p->marked;
  n.sector = p->sector;
  n.minx = x1;
  n.maxx = x2;
  n.top.assign(F.W + 2, 0x7FFF);
  n.bottom.assign(F.W + 2, 0);
  return &n;
}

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

// ---- Solid column ranges ----

template <typename Fn> void ForOpenRanges(int x1, int x2, bool close, Fn draw) {
  std::vector<Frame::Range>& s = F.solid;
  // s is sorted and holds sentinels at both ends.
  size_t i = 0;
  while (s[i].last < x1 - 1) i++;
  int x = x1;
  std::vector<std::pair<int, int>> open;
  for (size_t k = i; k < s.size() && x <= x2; k++) {
    if (s[k].first > x) open.push_back({x, std::min(x2, s[k].first - 1)});
    x = std::max(x, s[k].last + 1);
  }
  for (auto& r : open) draw(r.first, r.second);
  if (!close) return;
  // Merge [x1, x2] into the list.
  Frame::Range merged{x1, x2};
  std::vector<Frame::Range> next;
  next.reserve(s.size() + 1);
  bool placed = false;
  for (const Frame::Range& r : s) {
    if (r.last < merged.first - 1) {
      next.push_back(r);
    } else if (r.first > merged.last + 1) {
      if (!placed) next.push_back(merged), placed = true;
      next.push_back(r);
    } else {
      merged.first = std::min(merged.first, r.first);
      merged.last = std::max(merged.last, r.last);
    }
  }
  if (!placed) next.push_back(merged);
  s.swap(next);
}

bool AllClosed() { return F.solid.size() == 3 && F.solid[1].first <= 0 && F.solid[1].last >= F.W - 1; }

// ---- Walls ----

struct SegView {
  double fa, la, fb, lb;   // the seg's ends in view space (forward, left)
};

void ToView(double wx, double wy, double* f, double* l) {
  double dx = wx - F.vx, dy = wy - F.vy;
  *f = dx * F.cosA + dy * F.sinA;
  *l = -dx * F.sinA + dy * F.cosA;
}

double ScreenXOf(double f, double l) { return F.centerX - l / f * F.focalX; }

// Clips the segment to the 90-degree view; false when nothing is left.
bool ClipToView(double* fa, double* la, double* fb, double* lb) {
  // Two planes: f - l >= 0 (left edge) and f + l >= 0 (right edge).
  for (int sign : {-1, 1}) {
    double da = *fa + sign * *la, db = *fb + sign * *lb;
    if (da < 0 && db < 0) return false;
    if (da < 0 || db < 0) {
      double t = da / (da - db);
      double f = *fa + (*fb - *fa) * t, l = *la + (*lb - *la) * t;
      if (da < 0) *fa = f, *la = l;
      else *fb = f, *lb = l;
    }
  }
  return *fa > 1e-4 || *fb > 1e-4;
}

struct WallInfo {
  int seg;
  const SegView* view;
  double length, uBase;     // the seg's length, and texture u at its start
};

// The view depth and the distance along the seg (0..1) where the ray of
// column x meets the seg's line.
void ColumnHit(const SegView& v, int x, double* depth, double* s) {
  double t = (F.centerX - x) / F.focalX;
  double den = (v.lb - v.la) - t * (v.fb - v.fa);
  double num = t * v.fa - v.la;
  double ss = std::fabs(den) < 1e-12 ? 0 : num / den;
  *s = ss;
  *depth = v.fa + ss * (v.fb - v.fa);
  if (*depth < 1e-3) *depth = 1e-3;
}

void StoreWallRange(const WallInfo& w, int x1, int x2) {
  const SSeg& seg = G.segs[w.seg];
  const LineDef& line = LineDefTable[seg.linedef];
  int frontSide = SegSidedef(seg, false), backSide = SegSidedef(seg, true);
  int fsn = SideSector(frontSide);
  if (fsn < 0) return;
  const Sector& fs = SectorTable[fsn];
  int bsn = line.sidedef1 >= 0 && line.sidedef2 >= 0 ? SideSector(backSide) : -1;
  const Sector* bs = bsn >= 0 ? &SectorTable[bsn] : nullptr;
  const SideDef& side = SideDefTable[frontSide];
  F.segFront = fsn;
  F.segBack = bsn;
  F.segSide = frontSide;
  F.segLinedef = seg.linedef;

  double worldTop = fs.ceilh - F.vz, worldBottom = fs.floorh - F.vz;
  bool frontSky = IsSkyFlat(fs.ceilt);
  const Picture3D *midTex = nullptr, *topTex = nullptr, *bottomTex = nullptr, *maskTex = nullptr;
  double midMid = 0, topMid = 0, bottomMid = 0;
  bool markFloor = true, markCeiling = true;
  double worldHigh = 0, worldLow = 0;
  if (!bs) {
    midTex = WallTexture3D(side.normal);
    if (line.flags & LineFlagLowerUnpegged)
      midMid = fs.floorh + midTex->height - F.vz;
    else
      midMid = worldTop;
    midMid += side.yoff;
  } else {
    worldHigh = bs->ceilh - F.vz;
    worldLow = bs->floorh - F.vz;
    if (frontSky && IsSkyFlat(bs->ceilt)) worldTop = worldHigh;
    markFloor = worldLow != worldBottom || !TextureNameIs(bs->floort, fs.floort) ||
                bs->light != fs.light;
    markCeiling = worldHigh != worldTop || !TextureNameIs(bs->ceilt, fs.ceilt) || bs->light != fs.light;
    if (bs->ceilh <= fs.floorh || bs->floorh >= fs.ceilh) markFloor = markCeiling = true;
    // The game lets a floor run on into the next sector when the two look
    // the same; the picture is the same either way, but here each sector
    // keeps its own area, so that the pointer finds the sector it shows.
    if (bsn != fsn) markFloor = markCeiling = true;
    if (worldHigh < worldTop) {
      // A part that shows but has no texture is a fault of the level: the
      // warning pattern marks it.
      topTex = WallTexture3D(IsNoTexture(side.upper) ? "\x01" : side.upper);
      if (topTex) {
        if (line.flags & LineFlagUpperUnpegged)
          topMid = worldTop;
        else
          topMid = bs->ceilh + topTex->height - F.vz;
        topMid += side.yoff;
      }
    }
    if (worldLow > worldBottom) {
      bottomTex = WallTexture3D(IsNoTexture(side.lower) ? "\x01" : side.lower);
      if (bottomTex) {
        bottomMid = (line.flags & LineFlagLowerUnpegged) ? worldTop : worldLow;
        bottomMid += side.yoff;
      }
    }
    // A see-through middle texture: its columns are kept for the last pass.
    if (!IsNoTexture(side.normal)) maskTex = WallTexture3D(side.normal);
  }
  // A floor above the eye or a ceiling below it cannot be seen.
  if (fs.floorh >= F.vz) markFloor = false;
  if (fs.ceilh <= F.vz && !frontSky) markCeiling = false;

  // The game's fake contrast: walls along the x axis darker, along y lighter.
  const SVertex& a = G.vertexes[seg.v1];
  const SVertex& b = G.vertexes[seg.v2];
  int contrast = a.y == b.y ? -1 : (a.x == b.x ? 1 : 0);
  int lightNum = LightNumber(fs.light, contrast);

  VisPlane* floorPlane = markFloor ? CheckPlane(FindPlane(fs.floorh, fs.floort, LightNumber(fs.light, 0), fsn, false), x1, x2) : nullptr;
  VisPlane* ceilingPlane = markCeiling ? CheckPlane(FindPlane(fs.ceilh, fs.ceilt, LightNumber(fs.light, 0), fsn, true), x1, x2) : nullptr;

  const Pick3D& hl = F.request->highlight;
  auto marked = [&](Surface3D part) {
    return hl.surface == part && hl.sidedef == frontSide && hl.linedef == seg.linedef;
  };
  bool markTop = marked(Surface3D::Upper), markMid = marked(Surface3D::Middle), markBottom = marked(Surface3D::Lower);
  Frame3D* r = F.request;
  auto pickHere = [&](int x, int y1, int y2, Surface3D part, int sector) {
    if (x == r->pickX && r->pickY >= y1 && r->pickY <= y2)
      r->picked = Pick3D{part, part == Surface3D::Floor || part == Surface3D::Ceiling ? -1 : seg.linedef,
                         part == Surface3D::Floor || part == Surface3D::Ceiling ? -1 : frontSide, sector, -1};
  };

  DrawSeg ds;
  ds.x1 = x1;
  ds.x2 = x2;
  ds.seg = w.seg;
  ds.solid = !bs || bs->ceilh <= fs.floorh || bs->floorh >= fs.ceilh;
  ds.masked = -1;
  if (maskTex) {
    ds.masked = static_cast<int>(F.pool.size());
    F.pool.resize(F.pool.size() + (x2 - x1 + 1));
  }
  double d1 = 0, d2 = 0, s;
  ColumnHit(*w.view, x1, &d1, &s);
  ColumnHit(*w.view, x2, &d2, &s);
  ds.depth1 = d1;
  ds.depth2 = d2;

  for (int x = x1; x <= x2; x++) {
    double depth;
    ColumnHit(*w.view, x, &depth, &s);
    double scale = F.focalY / depth, iscale = depth / F.focalY;
    double u = w.uBase + s * w.length;
    int column = static_cast<int>(std::floor(u));
    const uint8_t* map = Map(ScaleLight(lightNum, depth));
    int cclip = F.ceilingClip[x], fclip = F.floorClip[x];
    double topFrac = F.centerY - worldTop * scale, bottomFrac = F.centerY - worldBottom * scale;
    int yl = static_cast<int>(std::ceil(topFrac));
    if (yl < cclip + 1) yl = cclip + 1;
    int yh = static_cast<int>(std::floor(bottomFrac));
    if (yh >= fclip) yh = fclip - 1;
    if (ceilingPlane) {
      int top = cclip + 1, bottom = std::min(yl - 1, fclip - 1);
      if (top <= bottom) {
        ceilingPlane->top[x] = static_cast<int16_t>(top);
        ceilingPlane->bottom[x] = static_cast<int16_t>(bottom);
        pickHere(x, top, bottom, Surface3D::Ceiling, fsn);
      }
    }
    if (floorPlane) {
      int top = std::max(yh + 1, cclip + 1), bottom = fclip - 1;
      if (top <= bottom) {
        floorPlane->top[x] = static_cast<int16_t>(top);
        floorPlane->bottom[x] = static_cast<int16_t>(bottom);
        pickHere(x, top, bottom, Surface3D::Floor, fsn);
      }
    }
    if (midTex) {
      WallColumn(x, yl, yh, midTex, column + side.xoff, midMid, iscale, map, markMid);
      pickHere(x, yl, yh, Surface3D::Middle, fsn);
      F.ceilingClip[x] = static_cast<int16_t>(F.H);
      F.floorClip[x] = -1;
      continue;
    }
    if (worldHigh < worldTop) {
      int mid = static_cast<int>(std::floor(F.centerY - worldHigh * scale));
      if (mid >= fclip) mid = fclip - 1;
      if (mid >= yl) {
        if (topTex) WallColumn(x, yl, mid, topTex, column + side.xoff, topMid, iscale, map, markTop);
        pickHere(x, yl, mid, Surface3D::Upper, fsn);
        F.ceilingClip[x] = static_cast<int16_t>(mid);
      } else {
        F.ceilingClip[x] = static_cast<int16_t>(yl - 1);
      }
    } else if (markCeiling) {
      F.ceilingClip[x] = static_cast<int16_t>(yl - 1);
    }
    if (worldLow > worldBottom) {
      int mid = static_cast<int>(std::ceil(F.centerY - worldLow * scale));
      if (mid <= F.ceilingClip[x]) mid = F.ceilingClip[x] + 1;
      if (mid <= yh) {
        if (bottomTex) WallColumn(x, mid, yh, bottomTex, column + side.xoff, bottomMid, iscale, map, markBottom);
        pickHere(x, mid, yh, Surface3D::Lower, fsn);
        F.floorClip[x] = static_cast<int16_t>(mid);
      } else {
        F.floorClip[x] = static_cast<int16_t>(yh + 1);
      }
    } else if (markFloor) {
      F.floorClip[x] = static_cast<int16_t>(yh + 1);
    }
    if (maskTex) F.pool[ds.masked + (x - x1)] = static_cast<int16_t>(WrapIndex(column + side.xoff, maskTex->width));
  }
  if (ds.solid) {
    ds.clips = -1;
  } else {
    ds.clips = static_cast<int>(F.pool.size());
    int n = x2 - x1 + 1;
    F.pool.resize(F.pool.size() + 2 * n);
    std::copy(F.ceilingClip.begin() + x1, F.ceilingClip.begin() + x2 + 1, F.pool.begin() + ds.clips);
    std::copy(F.floorClip.begin() + x1, F.floorClip.begin() + x2 + 1, F.pool.begin() + ds.clips + n);
  }
  F.drawSegs.push_back(ds);
}

void AddSeg(int segIndex) {
  const SSeg& seg = G.segs[segIndex];
  const SVertex& a = G.vertexes[seg.v1];
  const SVertex& b = G.vertexes[seg.v2];
  // Seen from behind (the viewer left of start -> end): nothing to draw.
  if ((b.x - a.x) * (F.vy - a.y) - (b.y - a.y) * (F.vx - a.x) >= 0) return;
  SegView v;
  ToView(a.x, a.y, &v.fa, &v.la);
  ToView(b.x, b.y, &v.fb, &v.lb);
  double fa = v.fa, la = v.la, fb = v.fb, lb = v.lb;
  if (!ClipToView(&fa, &la, &fb, &lb)) return;
  double sx1 = fa > 1e-6 ? ScreenXOf(fa, la) : 0, sx2 = fb > 1e-6 ? ScreenXOf(fb, lb) : F.W;
  int x1 = static_cast<int>(std::ceil(sx1)), x2 = static_cast<int>(std::ceil(sx2)) - 1;
  x1 = std::max(x1, 0);
  x2 = std::min(x2, F.W - 1);
  if (x1 > x2) return;

  const LineDef& line = LineDefTable[seg.linedef];
  int frontSide = SegSidedef(seg, false);
  int fsn = SideSector(frontSide);
  if (fsn < 0) return;
  int bsn = line.sidedef1 >= 0 && line.sidedef2 >= 0 ? SideSector(SegSidedef(seg, true)) : -1;
  bool solid = bsn < 0;
  if (!solid) {
    const Sector& fs = SectorTable[fsn];
    const Sector& bs = SectorTable[bsn];
    solid = bs.ceilh <= fs.floorh || bs.floorh >= fs.ceilh;
    // A line inside one sector that carries no middle texture shows
    // nothing. (Between two sectors that look the same it shows nothing
    // either, but there the floor and ceiling areas change sector.)
    if (!solid && bsn == fsn && bs.ceilh == fs.ceilh && bs.floorh == fs.floorh && bs.light == fs.light &&
        TextureNameIs(bs.floort, fs.floort) && TextureNameIs(bs.ceilt, fs.ceilt) &&
        IsNoTexture(SideDefTable[frontSide].normal))
      return;
  }
  WallInfo w{segIndex, &v, seg.length, seg.offset};
  ForOpenRanges(x1, x2, solid, [&](int r1, int r2) { StoreWallRange(w, r1, r2); });
}

// Whether any part of a node's box may be seen.
bool BoxVisible(const double* box) {
  double top = box[0], bottom = box[1], left = box[2], right = box[3];
  if (F.vx >= left && F.vx <= right && F.vy >= bottom && F.vy <= top) return true;
  // The box's corners in view space; the span of angles they cover.
  double cx[4] = {left, right, right, left}, cy[4] = {top, top, bottom, bottom};
  double minT = 1e30, maxT = -1e30;
  bool behind = false;
  for (int i = 0; i < 4; i++) {
    double f, l;
    ToView(cx[i], cy[i], &f, &l);
    if (f <= 1e-3) {
      behind = true;
      continue;
    }
    double t = l / f;
    minT = std::min(minT, t);
    maxT = std::max(maxT, t);
  }
  if (behind) {
    // A corner at or behind the eye: test the box against the two edges
    // of the view instead of projecting it.
    bool allOutLeft = true, allOutRight = true, allBehind = true;
    for (int i = 0; i < 4; i++) {
      double f, l;
      ToView(cx[i], cy[i], &f, &l);
      if (f - l >= 0) allOutLeft = false;
      if (f + l >= 0) allOutRight = false;
      if (f > 0) allBehind = false;
    }
    if (allOutLeft || allOutRight || allBehind) return false;
    return !AllClosed();
  }
  if (minT > 1.0 || maxT < -1.0) return false;
  double sx1 = F.centerX - std::min(maxT, 1.0) * F.focalX, sx2 = F.centerX - std::max(minT, -1.0) * F.focalX;
  int x1 = std::max(0, static_cast<int>(std::floor(sx1)) - 1), x2 = std::min(F.W - 1, static_cast<int>(std::ceil(sx2)) + 1);
  for (const Frame::Range& r : F.solid)
    if (r.first <= x1 && r.last >= x2) return false;
  return true;
}

void RenderSubsector(int n) {
  const SSub& sub = G.subs[n];
  F.subVisited[n] = 1;
  for (int i = 0; i < sub.count; i++) AddSeg(sub.first + i);
}

void RenderNode(int child) {
  if (AllClosed()) return;
  if (child & SubsectorBit) {
    RenderSubsector(child & ~SubsectorBit);
    return;
  }
  const SNode& n = G.nodes[child];
  int side = PointSide(n, F.vx, F.vy);
  RenderNode(n.child[side]);
  if (BoxVisible(n.box[side ^ 1])) RenderNode(n.child[side ^ 1]);
}

// ---- Things ----

void ProjectThing(int t) {
  const Thing& th = ThingTable[t];
  if (!F.request->monsters && IsMonsterType(th.type)) return;
  if (int skill = F.request->skill; skill > 0) {
    constexpr int MultiplayerOnly = 0x10;
    const int skillBit = skill <= 2 ? 0x01 : skill == 3 ? 0x02 : 0x04;
    if (th.type >= 2 && th.type <= 4) return;
    if ((th.flags & MultiplayerOnly) || !(th.flags & skillBit)) return;
  }
  int sub = SubsectorAt(th.x, th.y);
  if (!F.subVisited[sub]) return;
  int sector = G.subs[sub].sector;
  if (sector < 0) return;
  double f, l;
  ToView(th.x, th.y, &f, &l);
  if (f < 4) return;
  double viewAngle = std::atan2(th.y - F.vy, th.x - F.vx);
  double thingAngle = static_cast<double>(th.angle / 45 * 45) * M_PI / 180.0;
  SpriteChoice choice = SpriteFor(th.type, viewAngle - thingAngle);
  if (!choice.picture) return;
  const Picture3D* pic = choice.picture;
  double xscale = F.focalX / f;
  double right = -l - pic->leftOffset;
  double sx1 = F.centerX + right * xscale, sx2 = F.centerX + (right + pic->width) * xscale;
  int x1 = static_cast<int>(std::floor(sx1)), x2 = static_cast<int>(std::floor(sx2)) - 1;
  if (x2 < 0 || x1 >= F.W || x1 > x2) return;
  const Sector& sec = SectorTable[sector];
  double z = choice.hangs ? sec.ceilh - choice.hangs : sec.floorh;
  VisSprite vs;
  vs.depth = f;
  vs.step = choice.flipped ? -1.0 / xscale : 1.0 / xscale;
  vs.x1 = std::max(x1, 0);
  vs.x2 = std::min(x2, F.W - 1);
  // Columns are sampled as the game samples them: picture column 0 (the
  // last when mirrored) at x1, one column further per 1/xscale pixels.
  vs.startFrac = choice.flipped ? pic->width - 1 : 0;
  vs.startFrac += (vs.x1 - x1) * vs.step;
  vs.textureMid = z + pic->topOffset - F.vz;
  vs.gx = th.x;
  vs.gy = th.y;
  vs.picture = pic;
  vs.colourMap = ScaleLight(LightNumber(sec.light, 0), f);
  vs.thing = t;
  F.sprites.push_back(vs);
}

// The masked middle texture of a drawn seg, columns x1..x2 of it.
void DrawMaskedRange(DrawSeg& ds, int x1, int x2) {
  if (ds.masked < 0) return;
  const SSeg& seg = G.segs[ds.seg];
  const LineDef& line = LineDefTable[seg.linedef];
  int frontSide = SegSidedef(seg, false);
  int fsn = SideSector(frontSide), bsn = SideSector(SegSidedef(seg, true));
  if (fsn < 0 || bsn < 0) return;
  const Sector& fs = SectorTable[fsn];
  const Sector& bs = SectorTable[bsn];
  const SideDef& side = SideDefTable[frontSide];
  const Picture3D* tex = WallTexture3D(side.normal);
  double mid = (line.flags & LineFlagLowerUnpegged) ? std::max(fs.floorh, bs.floorh) + tex->height - F.vz
                                                    : std::min(fs.ceilh, bs.ceilh) - F.vz;
  mid += side.yoff;
  const SVertex& a = G.vertexes[seg.v1];
  const SVertex& b = G.vertexes[seg.v2];
  int contrast = a.y == b.y ? -1 : (a.x == b.x ? 1 : 0);
  int lightNum = LightNumber(fs.light, contrast);
  F.segLinedef = seg.linedef;
  F.segSide = frontSide;
  F.segFront = fsn;
  const Pick3D& hl = F.request->highlight;
  bool marked = hl.surface == Surface3D::Middle && hl.sidedef == frontSide && hl.linedef == seg.linedef;
  int n = ds.x2 - ds.x1 + 1;
  // The depth of each column again, from the seg's line.
  SegView v;
  ToView(a.x, a.y, &v.fa, &v.la);
  ToView(b.x, b.y, &v.fb, &v.lb);
  for (int x = std::max(x1, ds.x1); x <= std::min(x2, ds.x2); x++) {
    int16_t& col = F.pool[ds.masked + (x - ds.x1)];
    if (col == 0x7FFF) continue;
    double depth, s;
    ColumnHit(v, x, &depth, &s);
    double iscale = depth / F.focalY;
    int top = ds.clips >= 0 ? F.pool[ds.clips + (x - ds.x1)] + 1 : 0;
    int bottom = ds.clips >= 0 ? F.pool[ds.clips + n + (x - ds.x1)] - 1 : F.H - 1;
    double scale = F.focalY / depth;
    // The texture is drawn once, not repeated, from its top at mid.
    int y1 = std::max(top, static_cast<int>(std::ceil(F.centerY - mid * scale)));
    int y2 = std::min(bottom, static_cast<int>(std::floor(F.centerY - (mid - tex->height) * scale - 1e-9)));
    MaskedColumn(x, y1, y2, tex, col, mid, iscale, Map(ScaleLight(lightNum, depth)), marked, -1);
    col = 0x7FFF;
  }
}

bool PointOnSegFront(const SSeg& seg, double x, double y) {
  const SVertex& a = G.vertexes[seg.v1];
  const SVertex& b = G.vertexes[seg.v2];
  return (b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x) < 0;
}

void DrawSprite(const VisSprite& vs) {
  static std::vector<int> clipTop, clipBottom;
  clipTop.assign(F.W, -2);
  clipBottom.assign(F.W, -2);
  for (size_t k = F.drawSegs.size(); k-- > 0;) {
    DrawSeg& ds = F.drawSegs[k];
    if (ds.x1 > vs.x2 || ds.x2 < vs.x1) continue;
    int r1 = std::max(ds.x1, vs.x1), r2 = std::min(ds.x2, vs.x2);
    double nearDepth = std::min(ds.depth1, ds.depth2), farDepth = std::max(ds.depth1, ds.depth2);
    // The seg lies behind the thing: its see-through middle is drawn first.
    if (nearDepth > vs.depth ||
        (farDepth > vs.depth && PointOnSegFront(G.segs[ds.seg], vs.gx, vs.gy))) {
      DrawMaskedRange(ds, r1, r2);
      continue;
    }
    int n = ds.x2 - ds.x1 + 1;
    for (int x = r1; x <= r2; x++) {
      if (ds.solid) {
        if (clipBottom[x] == -2) clipBottom[x] = -1;
        if (clipTop[x] == -2) clipTop[x] = F.H;
      } else {
        if (clipBottom[x] == -2) clipBottom[x] = F.pool[ds.clips + n + (x - ds.x1)];
        if (clipTop[x] == -2) clipTop[x] = F.pool[ds.clips + (x - ds.x1)];
      }
    }
  }
  const Pick3D& hl = F.request->highlight;
  bool marked = hl.surface == Surface3D::Thing && hl.thing == vs.thing;
  const uint8_t* map = Map(vs.colourMap);
  double iscale = vs.depth / F.focalY;
  double frac = vs.startFrac;
  for (int x = vs.x1; x <= vs.x2; x++, frac += vs.step) {
    int top = clipTop[x] == -2 ? -1 : clipTop[x];
    int bottom = clipBottom[x] == -2 ? F.H : clipBottom[x];
    int column = static_cast<int>(std::floor(frac));
    double scale = F.focalY / vs.depth;
    int y1 = std::max(top + 1, static_cast<int>(std::ceil(F.centerY - vs.textureMid * scale)));
    int y2 = std::min(bottom - 1, static_cast<int>(std::floor(F.centerY - (vs.textureMid - vs.picture->height) * scale - 1e-9)));
    MaskedColumn(x, y1, y2, vs.picture, column, vs.textureMid, iscale, map, marked, vs.thing);
  }
}

void DrawThingsAndMasked() {
  F.sprites.clear();
  RequireObjects(KindThing, KindLineDef, KindSideDef, KindSector);
  for (int t = 0; t < ThingCount; t++) ProjectThing(t);
  std::sort(F.sprites.begin(), F.sprites.end(), [](const VisSprite& a, const VisSprite& b) { return a.depth > b.depth; });
  for (const VisSprite& vs : F.sprites) DrawSprite(vs);
  for (size_t k = F.drawSegs.size(); k-- > 0;) DrawMaskedRange(F.drawSegs[k], 0, F.W - 1);
}

}  // namespace

bool BuildScene3D(std::string* problem) {
  ForgetScene3D();
  RequireObjects(KindLineDef, KindSideDef, KindVertex, KindSector);
  if (LineDefCount <= 0 || SectorCount <= 0) {
    *problem = "The level has no linedefs or no sectors to show.";
    return false;
  }
  for (int i = 0; i < LineDefCount; i++) {
    const LineDef& l = LineDefTable[i];
    if (l.start < 0 || l.start >= VertexCount || l.end < 0 || l.end >= VertexCount ||
        l.sidedef1 >= SideDefCount || l.sidedef2 >= SideDefCount) {
      *problem = "LineDef " + std::to_string(i) + " refers to an object that does not exist.";
      return false;
    }
    if (l.sidedef1 < 0 && l.sidedef2 < 0) {
      *problem = "LineDef " + std::to_string(i) + " has no sidedef.";
      return false;
    }
  }
  const int16_t vertexes = VertexCount, levelChanged = LevelChanged, mapChanged = MapChanged;
  const int16_t minX = BoundsMinX, minY = BoundsMinY, maxX = BoundsMaxX, maxY = BoundsMaxY;
  // The builder beeps when it finds no partition (a level that is one
  // convex room): for a save that is a warning, here the view simply has
  // one subsector, so the build runs quietly.
  const auto wasQuieter = quieter;
  quieter = 1;
  BuildNodes(CreateInitialSegs());
  quieter = wasQuieter;
  bool overflow = NodeBuilderOverflowed();
  std::vector<uint8_t> segBytes = SegBytes(), subBytes = SSectorBytes(), nodeBytes = NodeTreeBytes();
  RequireObjects(KindVertex, KindLineDef, KindSideDef, KindSector);
  G.vertexes.resize(VertexCount);
  for (int i = 0; i < VertexCount; i++) G.vertexes[i] = {double(VertexTable[i].x), double(VertexTable[i].y)};
  // The level as it was: the split points belong to the built nodes only.
  ReleaseNodeBuilderOutput();
  if (VertexCount > vertexes) {
    VertexCount = vertexes;
    VertexTable = static_cast<Vertex*>(FarRealloc(VertexTable, (vertexes > 0 ? vertexes : 1) * sizeof(Vertex)));
  }
  LevelChanged = levelChanged;
  MapChanged = mapChanged;
  BoundsMinX = minX, BoundsMinY = minY, BoundsMaxX = maxX, BoundsMaxY = maxY;
  if (overflow || segBytes.empty() || subBytes.empty()) {
    *problem = "The nodes of this level cannot be built.";
    ForgetScene3D();
    return false;
  }
  RequireObjects(KindLineDef, KindSideDef, KindVertex, KindSector);
  for (size_t i = 0; i + 12 <= segBytes.size(); i += 12) {
    const uint8_t* p = &segBytes[i];
    SSeg s;
    s.v1 = static_cast<uint16_t>(LoadInt16(p));
    s.v2 = static_cast<uint16_t>(LoadInt16(p + 2));
    s.linedef = LoadInt16(p + 6);
    s.side = LoadInt16(p + 8);
    s.offset = LoadInt16(p + 10);
    if (s.v1 >= static_cast<int>(G.vertexes.size()) || s.v2 >= static_cast<int>(G.vertexes.size()) ||
        s.linedef < 0 || s.linedef >= LineDefCount) {
      *problem = "The nodes of this level cannot be built.";
      ForgetScene3D();
      return false;
    }
    const SVertex& a = G.vertexes[s.v1];
    const SVertex& b = G.vertexes[s.v2];
    s.length = std::hypot(b.x - a.x, b.y - a.y);
    G.segs.push_back(s);
  }
  for (size_t i = 0; i + 4 <= subBytes.size(); i += 4) {
    SSub s{LoadInt16(&subBytes[i + 2]), LoadInt16(&subBytes[i]), -1};
    if (s.first < 0 || s.count <= 0 || s.first + s.count > static_cast<int>(G.segs.size())) {
      *problem = "The nodes of this level cannot be built.";
      ForgetScene3D();
      return false;
    }
    // The sector of a subsector is that of the side its first seg runs along.
    for (int k = 0; k < s.count && s.sector < 0; k++)
      s.sector = SideSector(SegSidedef(G.segs[s.first + k], false));
    G.subs.push_back(s);
  }
  int subCount = static_cast<int>(G.subs.size());
  for (size_t i = 0; i + 28 <= nodeBytes.size(); i += 28) {
    const uint8_t* p = &nodeBytes[i];
    SNode n;
    n.x = LoadInt16(p);
    n.y = LoadInt16(p + 2);
    n.dx = LoadInt16(p + 4);
    n.dy = LoadInt16(p + 6);
    for (int c = 0; c < 2; c++)
      for (int k = 0; k < 4; k++) n.box[c][k] = LoadInt16(p + 8 + c * 8 + k * 2);
    for (int c = 0; c < 2; c++) n.child[c] = static_cast<uint16_t>(LoadInt16(p + 24 + c * 2));
    G.nodes.push_back(n);
  }
  int nodeCount = static_cast<int>(G.nodes.size());
  for (const SNode& n : G.nodes)
    for (int c : n.child)
      if ((c & SubsectorBit) ? (c & ~SubsectorBit) >= subCount : c >= nodeCount) {
        *problem = "The nodes of this level cannot be built.";
        ForgetScene3D();
        return false;
      }
  G.root = nodeCount > 0 ? nodeCount - 1 : SubsectorBit;
  G.geometry = GeometryHash();
  G.ready = true;
  return true;
}

void ForgetScene3D() { G = Scene(); }

bool Scene3DReady() { return G.ready; }

bool Scene3DMatchesLevel() { return G.ready && G.geometry == GeometryHash(); }

int SectorAt3D(double x, double y) {
  if (!G.ready) return -1;
  RequireObjects(KindLineDef, KindSideDef, KindSector);
  return G.subs[SubsectorAt(x, y)].sector;
}

void RenderFrame3D(const Camera3D& camera, Frame3D* frame) {
  frame->picked = Pick3D{};
  if (!G.ready || !frame->pixels) return;
  RequireObjects(KindThing, KindLineDef, KindSideDef, KindSector);
  F.request = frame;
  F.W = frame->width;
  F.H = frame->height;
  F.out = frame->pixels;
  F.centerX = F.W / 2.0;
  F.centerY = F.H / 2.0;
  F.focalX = F.W / 2.0;
  F.focalY = F.H * 0.8;
  F.vx = camera.x;
  F.vy = camera.y;
  F.vz = camera.z;
  F.angle = camera.angle;
  F.cosA = std::cos(camera.angle);
  F.sinA = std::sin(camera.angle);
  F.ceilingClip.assign(F.W, -1);
  F.floorClip.assign(F.W, static_cast<int16_t>(F.H));
  F.solid.assign({{-1000000, -1}, {F.W, 1000000}});
  F.planeCount = 0;
  F.drawSegs.clear();
  F.pool.clear();
  F.subVisited.assign(G.subs.size(), 0);
  F.maps = LightTables3D();
  F.sky = WallTexture3D(frame->sky.c_str());
  F.highlightColour = NearestPaletteIndex(255, 255, 0);
  std::memset(F.out, 0, static_cast<size_t>(F.W) * F.H);
  RenderNode(G.root);
  for (size_t i = 0; i < F.planeCount; i++) DrawPlane(F.planes[i]);
  DrawThingsAndMasked();
}

std::string SkyTextureOf(const char* levelName) {
  std::string name(levelName ? levelName : "");
  if (name.size() >= 4 && name[0] == 'E' && name[2] == 'M') {
    int episode = name[1] - '0';
    bool heretic = FindMasterEntry(MasterDirectory, "IMPXA1") != nullptr;
    if (heretic) return episode == 2 ? "SKY2" : (episode == 3 || episode == 5) ? "SKY3" : "SKY1";
    if (episode >= 1 && episode <= 4) return "SKY" + std::to_string(episode);
    return "SKY1";
  }
  if (name.size() >= 5 && name.compare(0, 3, "MAP") == 0) {
    int map = std::atoi(name.c_str() + 3);
    return map < 12 ? "SKY1" : map < 21 ? "SKY2" : "SKY3";
  }
  return "SKY1";
}
