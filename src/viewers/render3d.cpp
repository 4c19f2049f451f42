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
//
// The pieces: render3d_scene.cpp builds the nodes the walk runs on, this
// file sets up a frame and walks the tree, render3d_walls.cpp draws the
// segs, render3d_planes.cpp the floors and ceilings, render3d_masked.cpp
// the things and see-through middles; render3d_light.h holds the fade.
#include "viewers/render3d.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "level/level.h"
#include "viewers/render3d_state.h"
#include "viewers/textures3d.h"
#include "wad/swap.h"
#include "wad/wadfile.h"

namespace render3d {

Frame F;

namespace {

// ---- The walk of the tree, front to back ----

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

}  // namespace

}  // namespace render3d

using namespace render3d;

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
  DrawPlanes();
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
