// The validity check of node builder output, run on every rebuild of a
// save: a fault means the level may not play as drawn, and the user is
// told, though the level is saved all the same.
#include "level/bspcheck.h"

#include <cmath>
#include <cstdarg>
#include <algorithm>
#include <cstdio>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <utility>

#include "level/geometry.h"
#include "level/level.h"
#include "level/records.h"
#include "level/xnodes.h"

namespace {

// The checker holds every seg of a level at once, beside the level and its
// entries: in the widths of the records (a vertex number of the extended
// form and a linedef number, unsigned, need more than 16 bits), so that the
// check of a large level is not what takes the most memory of a rebuild.
struct CSeg {
  int32_t start, end, linedef;
  int16_t angle, flag, offset;
  int16_t sx, sy, ex, ey;   // the end points, read once from the vertex table
};
CSeg SegOf(const SegRecord& r) {
  return {r.start, r.end, r.linedef, static_cast<int16_t>(r.angle), static_cast<int16_t>(r.flag),
          static_cast<int16_t>(r.offset), 0, 0, 0, 0};
}
// A node's children as the checker holds them, whichever form the tree was
// read from: a node number, or a subsector number with this bit set.
constexpr int SubsectorChild = ExtendedSubsectorChild;
using CNode = NodeRecord;

struct Ends { int16_t sx, sy, ex, ey; };

// The smallest box around a set of seg end points.
struct Box {
  int minx = INT_MAX, miny = INT_MAX, maxx = INT_MIN, maxy = INT_MIN;
  void Add(int x, int y) {
    minx = std::min(minx, x);
    maxx = std::max(maxx, x);
    miny = std::min(miny, y);
    maxy = std::max(maxy, y);
  }
  void Add(const Box& b) {
    minx = std::min(minx, b.minx);
    maxx = std::max(maxx, b.maxx);
    miny = std::min(miny, b.miny);
    maxy = std::max(maxy, b.maxy);
  }
};

// The segs under one child of a node: a run of the tree's seg order.
struct SegRun { int from, count; };

struct Checker {
  std::vector<CSeg> segs;
  std::vector<std::pair<int, int>> ssectors;   // count, first
  std::vector<CNode> nodes;
  std::vector<std::string> problems;
  // The segs of each linedef, in seg order: byLine[lineFirst[l]] up to
  // byLine[lineFirst[l + 1]]. A linedef side's chain of pieces is found
  // there, without a search structure per side.
  std::vector<int> lineFirst, byLine;
  // The segs in the order the tree visits them (right child first), so
  // that the segs under any node are one run of it.
  std::vector<int> treeOrder;
  std::vector<Ends> treeEnds;  // their end points, in that order, read in one sweep per node
  std::vector<int> closer;     // places in treeOrder of the segs under the node being checked that need a closer look
  std::vector<SegRun> nodeRun;   // per node: its whole subtree
  std::vector<int> ssAt;      // per subsector: where its segs start in treeOrder
  std::vector<Box> nodeBox, ssBox;   // around the seg end points under each node and in each subsector
  // The vertexes no linedef uses: those the builder made where it cut.
  std::vector<char> splitVertex;
  WrongSides sides;
  double tolerance = WrongSideTolerance;
  // Nodes another builder made: its seg angles and offsets follow its own
  // rounding, so only the structure and the geometry are held to account.
  bool foreign = false;

  bool faultFound = false;
  // At most a few dozen problems are kept, but the first fault always is,
  // however many quirks came before it.
  void Problem(const char* format, ...) __attribute__((format(printf, 2, 3))) {
    char text[300];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    const bool fault = KindOfBspProblem(text).fault;
    if (problems.size() >= 40 && (faultFound || !fault)) return;
    faultFound = faultFound || fault;
    problems.push_back(text);
  }

  // The level's records: the vertexes (split vertexes included) and the
  // linedefs the segs refer to.
  const Vertex* vertexes = nullptr;
  const LineDef* linedefs = nullptr;
  int vertexCount = 0, linedefCount = 0;

  const Vertex& V(int n) { return vertexes[n]; }

  // Signed value of the side rule: positive right of the line.
  static double Side(double x0, double y0, double dx, double dy, double x, double y) {
    return dy * (x - x0) - dx * (y - y0);
  }

  // A cut that was refused because its point fell within 7 units of an end
  // point leaves a seg reaching across a line; such a crossing is allowed.
  bool RefusedCut(const CSeg& s, double x0, double y0, double dx, double dy, const std::pair<int, int>* nearPoints,
                  int nearCount) {
    // Whether the line through (ax, ay) and (bx, by) meets the partition
    // line near one of the given points or a vertex the linedef side passes
    // through (the ends of its pieces).
    auto crossesNear = [&](double ax, double ay, double bx, double by) {
      double tdx = bx - ax, tdy = by - ay;
      double d = dy * tdx - dx * tdy;
      if (d == 0) return false;
      double t = (dx * (ay - y0) - dy * (ax - x0)) / d;
      double cx = ax + t * tdx, cy = ay + t * tdy;
      auto near = [&](double vx, double vy) { return std::fabs(cx - vx) <= 8 && std::fabs(cy - vy) <= 8; };
      for (int k = 0; k < nearCount; k++)
        if (near(nearPoints[k].first, nearPoints[k].second)) return true;
      for (int at = lineFirst[s.linedef]; at < lineFirst[s.linedef + 1]; at++) {
        const CSeg& piece = segs[byLine[at]];
        if (piece.flag != s.flag) continue;
        if (near(piece.sx, piece.sy) || near(piece.ex, piece.ey)) return true;
      }
      return false;
    };
    // Try the piece's line and the linedef's: a short piece between rounded
    // split points can point a little off its linedef.
    const LineDef& ld = linedefs[s.linedef];
    const Vertex& ls = V(VertexNumber(ld.start));
    const Vertex& le = V(VertexNumber(ld.end));
    if (crossesNear(s.sx, s.sy, s.ex, s.ey) || crossesNear(ls.x, ls.y, le.x, le.y))
      return true;
    // And the lines the seg had before later cuts shortened it: from one of
    // its ends to a vertex further along its side. (The cut refused at
    // (390,75) on a seg from the split vertex (383,69) to its linedef's end
    // (488,160) lies 7.65 units along from that vertex, but 8.05 on the
    // line of the piece later cut from it, and 8.07 on its linedef's.)
    for (int at = lineFirst[s.linedef]; at < lineFirst[s.linedef + 1]; at++) {
      const CSeg& piece = segs[byLine[at]];
      if (piece.flag != s.flag) continue;
      if (piece.offset > s.offset && crossesNear(s.sx, s.sy, piece.ex, piece.ey)) return true;
      if (piece.offset < s.offset && crossesNear(piece.sx, piece.sy, s.ex, s.ey)) return true;
    }
    return false;
  }

  SegRun ChildRun(int child) const {
    if (child & SubsectorChild) return {ssAt[child & ~SubsectorChild], ssectors[child & ~SubsectorChild].first};
    return nodeRun[child];
  }

  // The tree's seg order, from the sizes of the subtrees (children come
  // before their parents, so one pass up and one down). Only for a tree
  // whose shape has been checked: every node and subsector used once.
  void OrderSegs() {
    const int n = static_cast<int>(nodes.size());
    nodeRun.assign(n, {0, 0});
    ssAt.assign(ssectors.size(), 0);
    auto size = [&](int child) { return child & SubsectorChild ? ssectors[child & ~SubsectorChild].first : nodeRun[child].count; };
    for (int k = 0; k < n; k++) nodeRun[k].count = size(nodes[k].right) + size(nodes[k].left);
    for (int k = n - 1; k >= 0; k--) {
      int at = nodeRun[k].from;
      for (int child : {nodes[k].right, nodes[k].left}) {
        if (child & SubsectorChild) ssAt[child & ~SubsectorChild] = at;
        else nodeRun[child].from = at;
        at += size(child);
      }
    }
    treeOrder.assign(segs.size(), 0);
    treeEnds.assign(segs.size(), {});
    for (size_t ss = 0; ss < ssectors.size(); ss++)
      for (int i = 0; i < ssectors[ss].first; i++) {
        const int at = ssAt[ss] + i, seg = ssectors[ss].second + i;
        treeOrder[at] = seg;
        treeEnds[at] = {segs[seg].sx, segs[seg].sy, segs[seg].ex, segs[seg].ey};
      }
    ssBox.assign(ssectors.size(), {});
    for (size_t ss = 0; ss < ssectors.size(); ss++)
      for (int i = ssectors[ss].second; i < ssectors[ss].second + ssectors[ss].first; i++) {
        ssBox[ss].Add(segs[i].sx, segs[i].sy);
        ssBox[ss].Add(segs[i].ex, segs[i].ey);
      }
    nodeBox.assign(n, {});
    for (int k = 0; k < n; k++)
      for (int child : {nodes[k].right, nodes[k].left}) nodeBox[k].Add(BoxOf(child));
  }

  const Box& BoxOf(int child) const { return child & SubsectorChild ? ssBox[child & ~SubsectorChild] : nodeBox[child]; }

  // The exact side value in whole numbers (as Side, which is exact too):
  // positive right of the node's line.
  static int64_t SideOf(const CNode& node, int x, int y) {
    return int64_t(node.dy) * (x - node.x) - int64_t(node.dx) * (y - node.y);
  }

  // The seg end points under each child of a node, against the node's line
  // and box. Each seg is measured (see MeasureSide); the few that lie over
  // the line or outside the box are then looked at closer (CheckNodeSide),
  // all the measured ones first, as their problems are reported in that
  // order.
  void CheckNode(int n) {
    const CNode& node = nodes[n];
    const double length = std::hypot(node.dx, node.dy);
    closer.clear();
    size_t closerRight = 0;
    for (bool right : {true, false}) {
      const Box stated = right ? Box{node.rminx, node.rminy, node.rmaxx, node.rmaxy}
                               : Box{node.lminx, node.lminy, node.lmaxx, node.lmaxy};
      SweepChild(n, right ? node.right : node.left, right, stated, length);
      if (right) closerRight = closer.size();
    }
    for (size_t c = 0; c < closer.size(); c++) CheckNodeSide(n, treeOrder[closer[c]], c < closerRight, length);
  }

  // The segs under one child (or grandchild...) of node n, in tree order.
  // Where the box around them lies inside the node's box for that side and
  // wholly on that side of the line (the side value, linear, is extreme at
  // the box's corners), none of them can be over the line or outside, and
  // they are passed over; elsewhere the search goes down to the subsectors
  // that reach over, and their segs are swept one by one.
  void SweepChild(int n, int child, bool right, const Box& stated, double length) {
    const CNode& node = nodes[n];
    const Box& b = BoxOf(child);
    if (b.minx >= stated.minx && b.maxx <= stated.maxx && b.miny >= stated.miny && b.maxy <= stated.maxy) {
      int64_t low = INT64_MAX, high = INT64_MIN;
      for (int x : {b.minx, b.maxx})
        for (int y : {b.miny, b.maxy}) {
          const int64_t f = SideOf(node, x, y);
          low = std::min(low, f);
          high = std::max(high, f);
        }
      if (right ? low >= 0 : high <= 0) return;
    }
    if (!(child & SubsectorChild)) {
      SweepChild(n, nodes[child].right, right, stated, length);
      SweepChild(n, nodes[child].left, right, stated, length);
      return;
    }
    const SegRun run = ChildRun(child);
    for (int k = run.from; k < run.from + run.count; k++) {
      const Ends& e = treeEnds[k];
      const int64_t a = SideOf(node, e.sx, e.sy), c = SideOf(node, e.ex, e.ey);
      const int64_t over = right ? -std::min(a, c) : std::max(a, c);
      const bool outside = e.sx < stated.minx || e.sx > stated.maxx || e.sy < stated.miny || e.sy > stated.maxy ||
                           e.ex < stated.minx || e.ex > stated.maxx || e.ey < stated.miny || e.ey > stated.maxy;
      if (over <= 0 && !outside) continue;
      if (over > 0) MeasureSide(n, treeOrder[k], right, static_cast<double>(over) / length);
      closer.push_back(k);
    }
  }

  // How far one seg filed under a child lies on the wrong side of the
  // node's line at its worse end, measured across the line (see
  // WrongSideTolerance). Further than the tolerance, the game draws the seg
  // in the wrong order and counts it to the wrong subsector.
  void MeasureSide(int n, int i, bool right, double worst) {
    if (worst > 0) sides.segs++;
    if (worst > 2) sides.over2++;
    if (worst > sides.worst) sides.worst = worst;
    if (worst > tolerance)
      Problem("node %d: seg %d filed %s lies %.1f units on the other side", n, i, right ? "right" : "left", worst);
  }

  void CheckNodeSide(int n, int i, bool right, double length) {
    const CNode& node = nodes[n];
    const int minx = right ? node.rminx : node.lminx, maxx = right ? node.rmaxx : node.lmaxx;
    const int miny = right ? node.rminy : node.lminy, maxy = right ? node.rmaxy : node.lmaxy;
    const CSeg& s = segs[i];
    for (auto [x, y] : {std::pair<int, int>{s.sx, s.sy}, std::pair<int, int>{s.ex, s.ey}})
      if (x < minx || x > maxx || y < miny || y > maxy)
        Problem("node %d: seg %d outside its %s box", n, i, right ? "right" : "left");
    // Closer in: a seg may reach across the line where its cut was refused
    // near one of its end points, and its split vertexes may stray from
    // its line, each cut rounding the point it makes on a piece that
    // already strays (up to 4 units seen on random levels). Anything else
    // is a seg filed on the wrong side.
    for (auto [x, y] : {std::pair<int, int>{s.sx, s.sy}, std::pair<int, int>{s.ex, s.ey}}) {
      double raw = Side(node.x, node.y, node.dx, node.dy, x, y);
      if (right) raw = -raw;
      if (!(raw > 0)) continue;
      const double wrong = raw / length;
      if (wrong > 5 && !RefusedCut(s, node.x, node.y, node.dx, node.dy, nullptr, 0)) {
        Problem("node %d: seg %d filed %s lies %.1f units over the line, away from any refused cut", n, i,
                right ? "right" : "left", wrong);
        break;
      }
    }
  }

  // Whether an end point whose side value against a seg's line along
  // (dx, dy) is f lies behind it. A split vertex lies where the rounding of
  // its coordinates put it, up to sqrt(2) units off the line that cut its
  // linedef, and the builder takes it to lie on any line that close (it
  // does not cut a seg there): so close, it is not behind.
  bool Behind(int v, double f, double dx, double dy) {
    if (f >= 0) return false;
    return !splitVertex[v] || f * f >= 2 * (dx * dx + dy * dy);
  }

  void CheckConvex(int ss) {
    auto [count, first] = ssectors[ss];
    for (int a = first; a < first + count; a++) {
      const CSeg& p = segs[a];
      double x0 = p.sx, y0 = p.sy, dx = p.ex - x0, dy = p.ey - y0;
      for (int b = first; b < first + count; b++) {
        if (a == b) continue;
        const CSeg& s = segs[b];
        double f1 = Side(x0, y0, dx, dy, s.sx, s.sy);
        double f2 = Side(x0, y0, dx, dy, s.ex, s.ey);
        if (Behind(s.start, f1, dx, dy) || Behind(s.end, f2, dx, dy)) {
          const std::pair<int, int> ends[4] = {{p.sx, p.sy}, {p.ex, p.ey}, {s.sx, s.sy}, {s.ex, s.ey}};
          if (!RefusedCut(s, x0, y0, dx, dy, ends, 4)) {
            Problem("subsector %d: seg %d lies left of seg %d", ss, b, a);
            return;
          }
        }
        if (f1 == 0 && f2 == 0) {
          double sdx = s.ex - s.sx, sdy = s.ey - s.sy;
          if (sdx * dx + sdy * dy < 0) Problem("subsector %d: segs %d and %d face each other", ss, a, b);
        }
      }
    }
  }

  void CheckCoverage() {
    std::vector<int> side;                       // the segs of one linedef side, in seg order
    std::vector<std::pair<int, int>> byStart;    // their start vertexes, with their place in `side`
    std::vector<char> repeated;                  // per place: an earlier seg starts at the same vertex
    for (int l = 0; l < linedefCount; l++) {
      const LineDef& ld = linedefs[l];
      for (int flag : {0, 1}) {
        bool present = (flag == 0 ? ld.sidedef1 : ld.sidedef2) != -1;
        side.clear();
        for (int at = lineFirst[l]; at < lineFirst[l + 1]; at++)
          if (segs[byLine[at]].flag == flag) side.push_back(byLine[at]);
        if (!present) {
          if (!side.empty()) Problem("linedef %d side %d has segs but no sidedef", l, flag);
          continue;
        }
        if (side.empty()) {
          Problem("linedef %d side %d has no segs", l, flag);
          continue;
        }
        const int count = static_cast<int>(side.size());
        int from = VertexNumber(flag == 0 ? ld.start : ld.end), to = VertexNumber(flag == 0 ? ld.end : ld.start);
        int16_t angle = DirectionAngle(V(to).x - V(from).x, V(to).y - V(from).y);
        byStart.clear();
        for (int k = 0; k < count; k++) byStart.push_back({segs[side[k]].start, k});
        std::sort(byStart.begin(), byStart.end());
        repeated.assign(count, 0);
        for (int k = 1; k < count; k++)
          if (byStart[k].first == byStart[k - 1].first) repeated[byStart[k].second] = 1;
        for (int k = 0; k < count; k++) {
          if (repeated[k]) Problem("linedef %d side %d: two segs start at one vertex", l, flag);
          if (!foreign && segs[side[k]].angle != angle)
            Problem("linedef %d side %d: seg %d has angle %d", l, flag, side[k], segs[side[k]].angle);
        }
        // Each cut adds the rounded length from the start of the piece it
        // cut, so offsets may stray from the true distance by a unit a cut.
        int at = from, used = 0;
        while (at != to) {
          // The first seg that starts there, as the chain is followed.
          auto next = std::lower_bound(byStart.begin(), byStart.end(), std::pair<int, int>{at, -1});
          if (next == byStart.end() || next->first != at) {
            Problem("linedef %d side %d: the segs break off at vertex %d", l, flag, at);
            break;
          }
          const int i = side[next->second];
          const CSeg& s = segs[i];
          double distance = std::hypot(s.sx - V(from).x, s.sy - V(from).y);
          if (!foreign && std::fabs(s.offset - distance) > 1 + used)
            Problem("linedef %d side %d: seg %d has offset %d at %.1f units", l, flag, i, s.offset, distance);
          used++;
          at = s.end;
          if (used > count) break;
        }
        if (used != count) Problem("linedef %d side %d: %d segs, %d in the chain", l, flag, count, used);
      }
    }
  }

  // The tree in either form. An extended one names the vertexes of
  // VERTEXES it uses and adds its own after them: the checker's vertexes
  // are then those, which the caller's array must outlive.
  std::vector<Vertex> extendedVertexes;
  void Run(const std::vector<uint8_t>& segBytes, const std::vector<uint8_t>& ssectorBytes,
           const std::vector<uint8_t>& nodeBytes) {
    if (IsExtendedNodes(nodeBytes)) {
      RunExtended(segBytes, ssectorBytes, nodeBytes);
      return;
    }
    segs.reserve(segBytes.size() / SegRecordSize);
    for (size_t i = 0; i + SegRecordSize <= segBytes.size(); i += SegRecordSize) {
      const SegRecord r = DecodeSeg(&segBytes[i]);
      segs.push_back(SegOf(r));
    }
    ssectors.reserve(ssectorBytes.size() / SubSectorRecordSize);
    for (size_t i = 0; i + SubSectorRecordSize <= ssectorBytes.size(); i += SubSectorRecordSize) {
      const SubSectorRecord r = DecodeSubSector(&ssectorBytes[i]);
      ssectors.push_back({r.count, r.first});
    }
    nodes.reserve(nodeBytes.size() / NodeRecordSize);
    for (size_t i = 0; i + NodeRecordSize <= nodeBytes.size(); i += NodeRecordSize) {
      CNode node = DecodeNode(&nodeBytes[i]);
      for (int* child : {&node.right, &node.left})
        if (*child & 0x8000) *child = (*child & 0x7FFF) | SubsectorChild;
      nodes.push_back(node);
    }
    RunDecoded();
  }

  void RunExtended(const std::vector<uint8_t>& segBytes, const std::vector<uint8_t>& ssectorBytes,
                   const std::vector<uint8_t>& nodeBytes) {
    ExtendedNodes tree;
    std::string why;
    if (!DecodeExtendedNodes(nodeBytes, &tree, &why)) {
      Problem("%s", why.c_str());
      return;
    }
    if (!segBytes.empty() || !ssectorBytes.empty()) Problem("SEGS and SSECTORS are not empty beside extended nodes");
    if (tree.levelVertexes > vertexCount) {
      Problem("the extended nodes use %d vertexes of VERTEXES, which holds %d", tree.levelVertexes, vertexCount);
      return;
    }
    extendedVertexes.assign(vertexes, vertexes + tree.levelVertexes);
    extendedVertexes.insert(extendedVertexes.end(), tree.addedVertexes.begin(), tree.addedVertexes.end());
    vertexes = extendedVertexes.data();
    vertexCount = static_cast<int>(extendedVertexes.size());
    // The form keeps no seg angles or offsets: the engines work them out.
    foreign = true;
    // Taken over table by table, each copy let go once made: the check of a
    // large level would otherwise hold the tree twice.
    segs.reserve(tree.segs.size());
    for (const SegRecord& r : tree.segs) segs.push_back(SegOf({r.start, r.end, 0, r.linedef, r.flag, 0}));
    std::vector<SegRecord>().swap(tree.segs);
    ssectors.reserve(tree.ssectors.size());
    for (const SubSectorRecord& r : tree.ssectors) ssectors.push_back({r.count, r.first});
    std::vector<SubSectorRecord>().swap(tree.ssectors);
    nodes = std::move(tree.nodes);
    RunDecoded();
  }

  void RunDecoded() {
    splitVertex.assign(vertexCount, 1);
    for (int l = 0; l < linedefCount; l++)
      for (int v : {VertexNumber(linedefs[l].start), VertexNumber(linedefs[l].end)})
        if (v >= 0 && v < vertexCount) splitVertex[v] = 0;
    for (CSeg& s : segs) {
      if (s.start >= vertexCount || s.end >= vertexCount || s.linedef < 0 || s.linedef >= linedefCount) {
        Problem("seg refers to a missing vertex or linedef");
        return;
      }
      s.sx = V(s.start).x;
      s.sy = V(s.start).y;
      s.ex = V(s.end).x;
      s.ey = V(s.end).y;
    }
    // The segs by linedef, in seg order (a counting sort).
    lineFirst.assign(linedefCount + 1, 0);
    for (const CSeg& s : segs) lineFirst[s.linedef + 1]++;
    for (int l = 0; l < linedefCount; l++) lineFirst[l + 1] += lineFirst[l];
    byLine.assign(segs.size(), 0);
    {
      std::vector<int> next(lineFirst.begin(), lineFirst.end() - 1);
      for (size_t i = 0; i < segs.size(); i++) byLine[next[segs[i].linedef]++] = static_cast<int>(i);
    }
    // Subsectors cover the segs in order.
    int expected = 0;
    for (size_t k = 0; k < ssectors.size(); k++) {
      if (ssectors[k].second != expected || ssectors[k].first <= 0) Problem("subsector %d does not follow on", static_cast<int>(k));
      expected = ssectors[k].second + ssectors[k].first;
    }
    if (expected != static_cast<int>(segs.size())) Problem("the subsectors hold %d of %d segs", expected, static_cast<int>(segs.size()));
    if (!problems.empty()) return;
    // Tree shape: children before parents, every node and subsector used once.
    std::vector<int> ssUses(ssectors.size()), nodeUses(nodes.size());
    for (size_t n = 0; n < nodes.size(); n++) {
      for (int child : {nodes[n].right, nodes[n].left}) {
        if (child & SubsectorChild) {
          if ((child & ~SubsectorChild) >= static_cast<int>(ssectors.size())) Problem("node %d: no subsector %d", static_cast<int>(n), child & ~SubsectorChild);
          else ssUses[child & ~SubsectorChild]++;
        } else if (child >= static_cast<int>(n)) {
          Problem("node %d: child %d is not written before it", static_cast<int>(n), child);
        } else {
          nodeUses[child]++;
        }
      }
    }
    if (nodes.empty() && ssectors.size() > 1) Problem("%d subsectors without nodes", static_cast<int>(ssectors.size()));
    for (size_t k = 0; k < ssUses.size() && !nodes.empty(); k++)
      if (ssUses[k] != 1) Problem("subsector %d used %d times", static_cast<int>(k), ssUses[k]);
    for (size_t n = 0; n + 1 < nodeUses.size(); n++)
      if (nodeUses[n] != 1) Problem("node %d used %d times", static_cast<int>(n), nodeUses[n]);
    if (!problems.empty()) return;
    OrderSegs();
    for (size_t n = 0; n < nodes.size(); n++) {
      if (nodes[n].dx == 0 && nodes[n].dy == 0) {
        // No line to divide by: the game puts everything on one side.
        Problem("node %d has a partition line of length 0", static_cast<int>(n));
        continue;
      }
      CheckNode(static_cast<int>(n));
    }
    for (size_t k = 0; k < ssectors.size(); k++) CheckConvex(static_cast<int>(k));
    CheckCoverage();
  }
};

// The level in memory.
void UseLevelInMemory(Checker& checker) {
  checker.vertexes = VertexTable;
  checker.vertexCount = VertexCount;
  checker.linedefs = LineDefTable;
  checker.linedefCount = LineDefCount;
}

}  // namespace

std::vector<std::string> CheckBspEntries(const std::vector<uint8_t>& segs, const std::vector<uint8_t>& ssectors,
                                         const std::vector<uint8_t>& nodes, WrongSides* sides, double tolerance) {
  Checker checker;
  UseLevelInMemory(checker);
  checker.tolerance = tolerance;
  checker.Run(segs, ssectors, nodes);
  if (sides) *sides = checker.sides;
  return checker.problems;
}

std::vector<std::string> CheckWrittenBspEntries(const std::vector<uint8_t>& vertexBytes,
                                                const std::vector<uint8_t>& linedefBytes,
                                                const std::vector<uint8_t>& segs, const std::vector<uint8_t>& ssectors,
                                                const std::vector<uint8_t>& nodes) {
  std::vector<Vertex> vertexes(vertexBytes.size() / VertexRecordSize);
  for (size_t i = 0; i < vertexes.size(); i++) vertexes[i] = DecodeVertex(&vertexBytes[VertexRecordSize * i]);
  std::vector<LineDef> linedefs(linedefBytes.size() / LineDefRecordSize);
  for (size_t i = 0; i < linedefs.size(); i++) linedefs[i] = DecodeLineDef(&linedefBytes[LineDefRecordSize * i]);
  Checker checker;
  checker.vertexes = vertexes.data();
  checker.vertexCount = static_cast<int>(std::min<size_t>(vertexes.size(), 65536));
  checker.linedefs = linedefs.data();
  checker.linedefCount = static_cast<int>(std::min<size_t>(linedefs.size(), 65536));
  checker.Run(segs, ssectors, nodes);
  return checker.problems;
}

std::vector<std::string> CheckStoredBspEntries(const std::vector<uint8_t>& segs, const std::vector<uint8_t>& ssectors,
                                               const std::vector<uint8_t>& nodes) {
  Checker checker;
  UseLevelInMemory(checker);
  checker.foreign = true;
  checker.Run(segs, ssectors, nodes);
  return checker.problems;
}

BspProblemKind KindOfBspProblem(const std::string& problem) {
  // The texts the checker writes, by a piece of each that no other has.
  struct Pattern {
    const char* text;
    BspProblemKind kind;
  };
  static const Pattern patterns[] = {
      {"lies left of seg", {"non-convex-subsector", false}},
      {"face each other", {"facing-segs", false}},
      {"two segs start at one vertex", {"overlapping-segs", false}},
      {"has angle", {"seg-angle", false}},
      {"has offset", {"seg-offset", false}},
      {"units on the other side", {"seg-across-line", true}},
      {"away from any refused cut", {"misfiled-seg", true}},
      {"outside its", {"seg-outside-box", true}},
      {"has segs but no sidedef", {"seg-without-sidedef", true}},
      {"has no segs", {"side-without-segs", true}},
      {"break off at vertex", {"broken-side", true}},
      {"in the chain", {"broken-side", true}},
      {"missing vertex or linedef", {"bad-reference", true}},
      {"does not follow on", {"subsector-order", true}},
      {"the subsectors hold", {"subsector-order", true}},
      {": no subsector", {"bad-child", true}},
      {"is not written before it", {"bad-child", true}},
      {"subsectors without nodes", {"not-a-tree", true}},
      {" used ", {"not-a-tree", true}},
      {"partition line of length 0", {"zero-length-partition", true}},
  };
  for (const Pattern& p : patterns)
    if (problem.find(p.text) != std::string::npos) return p.kind;
  return {"fault", true};   // anything else is taken for the worse
}

std::string BspFaultPlace(const std::string& problem) {
  size_t colon = problem.find(':');
  return colon == std::string::npos ? std::string() : problem.substr(0, colon);
}

std::string RebuiltNodesNotice(const std::string& level, const std::vector<std::string>& problems) {
  if (problems.empty()) return std::string();
  std::string place = BspFaultPlace(problems[0]);
  return "The nodes of " + level + " fail a check " + (place.empty() ? "(" + problems[0] + ")" : "at " + place) +
         ": the level may not play correctly.";
}
