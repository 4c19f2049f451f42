// The validity check of node builder output, run on every rebuild of a
// save: a fault means the level may not play as drawn, and the user is
// told, though the level is saved all the same.
#include "level/bspcheck.h"

#include <cmath>
#include <cstdarg>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>

#include "level/geometry.h"
#include "level/level.h"

namespace {

struct CSeg { int start, end, angle, linedef, flag, offset; };
struct CNode { int x, y, dx, dy, rmaxy, rminy, rminx, rmaxx, lmaxy, lminy, lminx, lmaxx, right, left; };

int Get16(const std::vector<uint8_t>& b, size_t at) {
  return static_cast<int16_t>(b[at] | (b[at + 1] << 8));
}

struct Checker {
  std::vector<CSeg> segs;
  std::vector<std::pair<int, int>> ssectors;   // count, first
  std::vector<CNode> nodes;
  std::vector<std::string> problems;
  // The vertexes each linedef side passes through (its chain of pieces).
  std::map<std::pair<int, int>, std::set<int>> chains;
  // The vertexes no linedef uses: those the builder made where it cut.
  std::vector<char> splitVertex;
  WrongSides sides;
  double tolerance = WrongSideTolerance;
  // Nodes another builder made: its seg angles and offsets follow its own
  // rounding, so only the structure and the geometry are held to account.
  bool foreign = false;

  void Problem(const char* format, ...) __attribute__((format(printf, 2, 3))) {
    if (problems.size() >= 40) return;
    char text[300];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    problems.push_back(text);
  }

  const Vertex& V(int n) { return VertexTable[n]; }

  // Signed value of the side rule: positive right of the line.
  static double Side(double x0, double y0, double dx, double dy, double x, double y) {
    return dy * (x - x0) - dx * (y - y0);
  }

  // A cut that was refused because its point fell within 7 units of an end
  // point leaves a seg reaching across a line; such a crossing is allowed.
  bool RefusedCut(const CSeg& s, double x0, double y0, double dx, double dy,
                  const std::vector<std::pair<int, int>>& nearPoints) {
    // Try both the piece's line and the linedef's: a short piece between
    // rounded split points can point a little off its linedef.
    const LineDef& ld = LineDefTable[s.linedef];
    for (auto [a, b] : {std::pair<int, int>{s.start, s.end}, std::pair<int, int>{ld.start, ld.end}}) {
      double sx = V(a).x, sy = V(a).y;
      double tdx = V(b).x - sx, tdy = V(b).y - sy;
      double d = dy * tdx - dx * tdy;
      if (d == 0) continue;
      // Where the seg's line meets the partition line.
      double t = (dx * (sy - y0) - dy * (sx - x0)) / d;
      double cx = sx + t * tdx, cy = sy + t * tdy;
      auto near = [&](double vx, double vy) { return std::fabs(cx - vx) <= 8 && std::fabs(cy - vy) <= 8; };
      for (auto [vx, vy] : nearPoints)
        if (near(vx, vy)) return true;
      for (int v : chains[{s.linedef, s.flag}])
        if (near(V(v).x, V(v).y)) return true;
    }
    return false;
  }

  void CollectSegs(int child, std::vector<int>& out) {
    if (child & 0x8000) {
      int ss = child & 0x7FFF;
      if (ss >= static_cast<int>(ssectors.size())) return;
      for (int i = ssectors[ss].second; i < ssectors[ss].second + ssectors[ss].first; i++) out.push_back(i);
    } else if (child < static_cast<int>(nodes.size())) {
      CollectSegs(nodes[child].right, out);
      CollectSegs(nodes[child].left, out);
    }
  }

  // How far the seg end points filed under one child lie on the wrong side
  // of the node's line, measured across the line (see WrongSideTolerance).
  // Further than the tolerance, the game draws the seg in the wrong order
  // and counts it to the wrong subsector.
  void MeasureSide(int n, int child, bool right) {
    const CNode& node = nodes[n];
    std::vector<int> list;
    CollectSegs(child, list);
    double length = std::hypot(node.dx, node.dy);
    for (int i : list) {
      const CSeg& s = segs[i];
      double worst = 0;
      for (int v : {s.start, s.end}) {
        double f = Side(node.x, node.y, node.dx, node.dy, V(v).x, V(v).y) / length;
        worst = std::max(worst, right ? -f : f);
      }
      if (worst > 0) sides.segs++;
      if (worst > 2) sides.over2++;
      if (worst > sides.worst) sides.worst = worst;
      if (worst > tolerance)
        Problem("node %d: seg %d filed %s lies %.1f units on the other side", n, i, right ? "right" : "left",
                worst);
    }
  }

  void CheckNodeSide(int n, int child, bool right) {
    const CNode& node = nodes[n];
    std::vector<int> list;
    CollectSegs(child, list);
    double length = std::hypot(node.dx, node.dy);
    int minx = right ? node.rminx : node.lminx, maxx = right ? node.rmaxx : node.lmaxx;
    int miny = right ? node.rminy : node.lminy, maxy = right ? node.rmaxy : node.lmaxy;
    for (int i : list) {
      const CSeg& s = segs[i];
      for (int v : {s.start, s.end}) {
        if (V(v).x < minx || V(v).x > maxx || V(v).y < miny || V(v).y > maxy)
          Problem("node %d: seg %d outside its %s box", n, i, right ? "right" : "left");
      }
      // Closer in: a seg may reach across the line where its cut was refused
      // near one of its end points, and its split vertexes may stray from
      // its line, each cut rounding the point it makes on a piece that
      // already strays (up to 4 units seen on random levels). Anything else
      // is a seg filed on the wrong side.
      for (int v : {s.start, s.end}) {
        double f = Side(node.x, node.y, node.dx, node.dy, V(v).x, V(v).y) / length;
        double wrong = right ? -f : f;
        if (wrong > 5 && !RefusedCut(s, node.x, node.y, node.dx, node.dy, {})) {
          Problem("node %d: seg %d filed %s lies %.1f units over the line, away from any refused cut", n, i,
                  right ? "right" : "left", wrong);
          break;
        }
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
      double x0 = V(p.start).x, y0 = V(p.start).y, dx = V(p.end).x - x0, dy = V(p.end).y - y0;
      for (int b = first; b < first + count; b++) {
        if (a == b) continue;
        const CSeg& s = segs[b];
        double f1 = Side(x0, y0, dx, dy, V(s.start).x, V(s.start).y);
        double f2 = Side(x0, y0, dx, dy, V(s.end).x, V(s.end).y);
        std::vector<std::pair<int, int>> ends = {{V(p.start).x, V(p.start).y}, {V(p.end).x, V(p.end).y},
                                                 {V(s.start).x, V(s.start).y}, {V(s.end).x, V(s.end).y}};
        if ((Behind(s.start, f1, dx, dy) || Behind(s.end, f2, dx, dy)) && !RefusedCut(s, x0, y0, dx, dy, ends)) {
          Problem("subsector %d: seg %d lies left of seg %d", ss, b, a);
          return;
        }
        if (f1 == 0 && f2 == 0) {
          double sdx = V(s.end).x - V(s.start).x, sdy = V(s.end).y - V(s.start).y;
          if (sdx * dx + sdy * dy < 0) Problem("subsector %d: segs %d and %d face each other", ss, a, b);
        }
      }
    }
  }

  void CheckCoverage() {
    std::map<std::pair<int, int>, std::vector<int>> bySide;
    for (size_t i = 0; i < segs.size(); i++) bySide[{segs[i].linedef, segs[i].flag}].push_back(static_cast<int>(i));
    for (int l = 0; l < LineDefCount; l++) {
      const LineDef& ld = LineDefTable[l];
      for (int flag : {0, 1}) {
        bool present = (flag == 0 ? ld.sidedef1 : ld.sidedef2) != -1;
        auto it = bySide.find({l, flag});
        if (!present) {
          if (it != bySide.end()) Problem("linedef %d side %d has segs but no sidedef", l, flag);
          continue;
        }
        if (it == bySide.end()) {
          Problem("linedef %d side %d has no segs", l, flag);
          continue;
        }
        int from = flag == 0 ? ld.start : ld.end, to = flag == 0 ? ld.end : ld.start;
        int16_t angle = DirectionAngle(V(to).x - V(from).x, V(to).y - V(from).y);
        std::map<int, int> byStart;
        for (int i : it->second) {
          if (!byStart.emplace(segs[i].start, i).second) Problem("linedef %d side %d: two segs start at one vertex", l, flag);
          if (!foreign && segs[i].angle != angle) Problem("linedef %d side %d: seg %d has angle %d", l, flag, i, segs[i].angle);
        }
        // Each cut adds the rounded length from the start of the piece it
        // cut, so offsets may stray from the true distance by a unit a cut.
        int at = from, used = 0;
        while (at != to) {
          auto next = byStart.find(at);
          if (next == byStart.end()) {
            Problem("linedef %d side %d: the segs break off at vertex %d", l, flag, at);
            break;
          }
          const CSeg& s = segs[next->second];
          double distance = std::hypot(V(s.start).x - V(from).x, V(s.start).y - V(from).y);
          if (!foreign && std::fabs(s.offset - distance) > 1 + used)
            Problem("linedef %d side %d: seg %d has offset %d at %.1f units", l, flag, next->second, s.offset, distance);
          used++;
          at = s.end;
          if (used > static_cast<int>(it->second.size())) break;
        }
        if (used != static_cast<int>(it->second.size())) Problem("linedef %d side %d: %d segs, %d in the chain", l, flag, static_cast<int>(it->second.size()), used);
      }
    }
  }

  void Run(const std::vector<uint8_t>& segBytes, const std::vector<uint8_t>& ssectorBytes,
           const std::vector<uint8_t>& nodeBytes) {
    for (size_t i = 0; i + 12 <= segBytes.size(); i += 12)
      segs.push_back({Get16(segBytes, i) & 0xFFFF, Get16(segBytes, i + 2) & 0xFFFF, Get16(segBytes, i + 4),
                      Get16(segBytes, i + 6), Get16(segBytes, i + 8), Get16(segBytes, i + 10)});
    for (size_t i = 0; i + 4 <= ssectorBytes.size(); i += 4)
      ssectors.push_back({Get16(ssectorBytes, i), Get16(ssectorBytes, i + 2)});
    for (size_t i = 0; i + 28 <= nodeBytes.size(); i += 28) {
      int f[14];
      for (int k = 0; k < 14; k++) f[k] = Get16(nodeBytes, i + 2 * k);
      nodes.push_back({f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7], f[8], f[9], f[10], f[11],
                       f[12] & 0xFFFF, f[13] & 0xFFFF});
    }
    splitVertex.assign(VertexCount, 1);
    for (int l = 0; l < LineDefCount; l++)
      for (int v : {LineDefTable[l].start, LineDefTable[l].end})
        if (v >= 0 && v < VertexCount) splitVertex[v] = 0;
    for (const CSeg& s : segs) {
      if (s.start >= VertexCount || s.end >= VertexCount || s.linedef < 0 || s.linedef >= LineDefCount) {
        Problem("seg refers to a missing vertex or linedef");
        return;
      }
      chains[{s.linedef, s.flag}].insert(s.start);
      chains[{s.linedef, s.flag}].insert(s.end);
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
        if (child & 0x8000) {
          if ((child & 0x7FFF) >= static_cast<int>(ssectors.size())) Problem("node %d: no subsector %d", static_cast<int>(n), child & 0x7FFF);
          else ssUses[child & 0x7FFF]++;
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
    for (size_t n = 0; n < nodes.size(); n++) {
      if (nodes[n].dx == 0 && nodes[n].dy == 0) {
        // No line to divide by: the game puts everything on one side.
        Problem("node %d has a partition line of length 0", static_cast<int>(n));
        continue;
      }
      MeasureSide(static_cast<int>(n), nodes[n].right, true);
      MeasureSide(static_cast<int>(n), nodes[n].left, false);
      CheckNodeSide(static_cast<int>(n), nodes[n].right, true);
      CheckNodeSide(static_cast<int>(n), nodes[n].left, false);
    }
    for (size_t k = 0; k < ssectors.size(); k++) CheckConvex(static_cast<int>(k));
    CheckCoverage();
  }
};

}  // namespace

std::vector<std::string> CheckBspEntries(const std::vector<uint8_t>& segs, const std::vector<uint8_t>& ssectors,
                                         const std::vector<uint8_t>& nodes, WrongSides* sides, double tolerance) {
  Checker checker;
  checker.tolerance = tolerance;
  checker.Run(segs, ssectors, nodes);
  if (sides) *sides = checker.sides;
  return checker.problems;
}

std::vector<std::string> CheckStoredBspEntries(const std::vector<uint8_t>& segs, const std::vector<uint8_t>& ssectors,
                                               const std::vector<uint8_t>& nodes) {
  Checker checker;
  checker.foreign = true;
  checker.Run(segs, ssectors, nodes);
  return checker.problems;
}

std::string BspFaultPlace(const std::string& problem) {
  size_t colon = problem.find(':');
  return colon == std::string::npos ? std::string() : problem.substr(0, colon);
}
