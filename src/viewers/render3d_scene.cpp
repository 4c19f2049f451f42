// The scene the 3D view walks: the level's nodes, built in memory by the
// editor's node builder and read back into plain tables of vertexes, segs,
// subsectors and nodes. The level itself is left exactly as it was (the
// builder's split vertexes and output are dropped), so that opening the
// view never marks the level changed; a hash of its geometry tells the view
// when an edit or an undo calls for a new build.
#include <cmath>
#include <string>
#include <vector>

#include "level/level.h"
#include "level/nodes.h"
#include "services/settings.h"
#include "viewers/render3d.h"
#include "viewers/render3d_state.h"
#include "wad/bytes.h"
#include "wad/memory.h"
#include "wad/swap.h"

namespace render3d {

Scene G;

namespace {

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

}  // namespace


int SubsectorAt(double x, double y) {
  int child = G.root;
  while (!(child & SubsectorBit)) {
    const SNode& n = G.nodes[child];
    child = n.child[PointSide(n, x, y)];
  }
  return child & ~SubsectorBit;
}

}  // namespace render3d

using namespace render3d;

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
