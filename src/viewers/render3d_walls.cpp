// The walls of the 3D view: each seg the tree walk meets is clipped to the
// 90-degree view, its screen columns found against those solid walls have
// already closed, and drawn as columns of its upper, lower and middle
// textures, pegged and offset as the game applies them. Each drawn range
// also marks the floor and ceiling areas around it, moves the clips that
// nearer walls leave for what lies behind, and is kept as a drawn seg for
// the things and see-through middles drawn last.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "level/level.h"
#include "viewers/render3d.h"
#include "viewers/render3d_light.h"
#include "viewers/render3d_state.h"
#include "viewers/textures3d.h"

namespace render3d {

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

namespace {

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

// ---- Walls ----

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

  const SVertex& a = G.vertexes[seg.v1];
  const SVertex& b = G.vertexes[seg.v2];
  int lightNum = WallLightNumber(fs.light, a.x, a.y, b.x, b.y);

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

}  // namespace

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

}  // namespace render3d
