// What the pieces of the 3D renderer share: the scene built from the level's
// nodes (render3d_scene.cpp), and the state of the frame being drawn that
// the tree walk (render3d.cpp), the walls (render3d_walls.cpp), the floors
// and ceilings (render3d_planes.cpp) and the things and see-through middles
// (render3d_masked.cpp) fill in and read in turn. One frame is drawn at a
// time, so the state is one module-level record of each kind; the small
// helpers every column calls stand here inline, so that splitting the
// renderer into files costs no call per pixel column.
#pragma once
#include <cmath>
#include <cstdint>
#include <deque>
#include <vector>

#include "level/level.h"
#include "viewers/render3d.h"
#include "viewers/textures3d.h"

namespace render3d {

constexpr int LineFlagLowerUnpegged = 0x10, LineFlagUpperUnpegged = 0x08;
constexpr int SubsectorBit = 0x8000;

// ---- The scene: the level's nodes as the view walks them ----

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
};
extern Scene G;

inline int SideSector(int sidedef) {
  if (sidedef < 0 || sidedef >= SideDefCount) return -1;
  int s = SideDefTable[sidedef].sector;
  return s >= 0 && s < SectorCount ? s : -1;
}

inline int SegSidedef(const SSeg& s, bool back) {
  const LineDef& l = LineDefTable[s.linedef];
  return (s.side == 0) != back ? l.sidedef1 : l.sidedef2;
}

// Which side of the partition a point lies on: 0 right (front), 1 left.
inline int PointSide(const SNode& n, double x, double y) {
  return (x - n.x) * n.dy - (y - n.y) * n.dx > 0 ? 0 : 1;
}

// The subsector holding a map point, through the nodes.
int SubsectorAt(double x, double y);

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
extern Frame F;

// The light table n of the frame's COLORMAP.
inline const uint8_t* Map(int n) { return F.maps + n * 256; }

inline int WrapIndex(int v, int n) {
  if ((n & (n - 1)) == 0) return v & (n - 1);
  v %= n;
  return v < 0 ? v + n : v;
}

// True when solid walls close every column: nothing further can show.
inline bool AllClosed() { return F.solid.size() == 3 && F.solid[1].first <= 0 && F.solid[1].last >= F.W - 1; }

// ---- View space ----

struct SegView {
  double fa, la, fb, lb;   // the seg's ends in view space (forward, left)
};

inline void ToView(double wx, double wy, double* f, double* l) {
  double dx = wx - F.vx, dy = wy - F.vy;
  *f = dx * F.cosA + dy * F.sinA;
  *l = -dx * F.sinA + dy * F.cosA;
}

// The view depth and the distance along the seg (0..1) where the ray of
// column x meets the seg's line.
inline void ColumnHit(const SegView& v, int x, double* depth, double* s) {
  double t = (F.centerX - x) / F.focalX;
  double den = (v.lb - v.la) - t * (v.fb - v.fa);
  double num = t * v.fa - v.la;
  double ss = std::fabs(den) < 1e-12 ? 0 : num / den;
  *s = ss;
  *depth = v.fa + ss * (v.fb - v.fa);
  if (*depth < 1e-3) *depth = 1e-3;
}

// ---- What each piece offers the others ----

// render3d_walls.cpp: a seg's visible columns drawn and the clips they
// leave; one column of a repeating texture (walls and the sky).
void AddSeg(int segIndex);
void WallColumn(int x, int y1, int y2, const Picture3D* tex, int column, double textureMid,
                double iscale, const uint8_t* map, bool marked);
// render3d_planes.cpp: the floor or ceiling area a wall's columns add to,
// and the areas drawn once the walls are done.
VisPlane* FindPlane(double height, const char* flatName, int light, int sector, bool ceiling);
VisPlane* CheckPlane(VisPlane* p, int x1, int x2);
void DrawPlanes();
// render3d_masked.cpp: the things and see-through middles, far to near.
void DrawThingsAndMasked();

}  // namespace render3d
