// What the 3D view draws last, far to near: the things, as the sprite
// frame the camera sees, and the see-through middle textures of two-sided
// lines. Both are drawn only where their pictures cover, clipped by the
// outlines the nearer walls left; a seg's middle behind a thing is drawn
// before the thing, so that each covers the other as it stands.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "level/level.h"
#include "viewers/render3d.h"
#include "viewers/render3d_light.h"
#include "viewers/render3d_state.h"
#include "viewers/sprites3d.h"
#include "viewers/textures3d.h"
#include "wad/swap.h"

namespace render3d {

namespace {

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
  int lightNum = WallLightNumber(fs.light, a.x, a.y, b.x, b.y);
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

}  // namespace

void DrawThingsAndMasked() {
  F.sprites.clear();
  RequireObjects(KindThing, KindLineDef, KindSideDef, KindSector);
  for (int t = 0; t < ThingCount; t++) ProjectThing(t);
  std::sort(F.sprites.begin(), F.sprites.end(), [](const VisSprite& a, const VisSprite& b) { return a.depth > b.depth; });
  for (const VisSprite& vs : F.sprites) DrawSprite(vs);
  for (size_t k = F.drawSegs.size(); k-- > 0;) DrawMaskedRange(F.drawSegs[k], 0, F.W - 1);
}

}  // namespace render3d
