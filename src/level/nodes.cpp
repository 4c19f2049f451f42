// The node builder. At every level of the tree it takes the seg whose line
// divides the remaining segs most evenly, paying `splitfactor` for every seg
// the line would cut and once more for a line that is neither horizontal
// nor vertical; the first of equally good candidates wins.
//
// Scoring is the expensive part: every candidate is measured against every
// seg of its list. The result must not depend on how fast we are, so the
// scoring below is an exact evaluation of the same rule, only organised
// differently: the segs of a list are grouped into a tree of boxes, and a box
// that lies wholly on one side of a candidate's line counts all its segs at
// once; candidates are shared among threads, and whatever thread finds a
// score, the earliest candidate of the lowest score is taken.
#include "level/nodes.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <thread>

#include "editor/graphics.h"
#include "editor/mouse.h"
#include "level/level.h"
#include "objects/edit.h"
#include "shell/settings.h"
#include "shell/shell.h"
#include "wad/memory.h"
#include "wad/swap.h"
#include "wad/utilities.h"

std::vector<Seg> SegPool;
int16_t SegCount = 0, SSectorCount = 0, NodeCount = 0;
SegList OutputSegs;
std::vector<SSector> SSectorList;
Node* RootNode = nullptr;

static int DefaultThreadCount() {
  unsigned n = std::thread::hardware_concurrency();
  return n == 0 ? 1 : static_cast<int>(std::min(n, 4u));
}
int NodeBuilderThreads = DefaultThreadCount();

// The format's object numbers are 16-bit: past 32767 the output is refused.
constexpr int32_t MaxObjects = 32767;
static bool OutputOverflowed = false;
static int32_t NodesMade = 0;
static int16_t ProgressBaseVertexCount = 0;

// ---------------------------------------------------------------------------
// Geometry shared by scoring and distribution

namespace {

struct SegLine {   // a seg's end points as coordinates
  int32_t sx, sy, ex, ey;
};

SegLine LineOf(const Seg& seg) {
  const Vertex& s = VertexTable[seg.start];
  const Vertex& e = VertexTable[seg.end];
  return {s.x, s.y, e.x, e.y};
}

// Positive: right of the line through (x0, y0) along (dx, dy); negative:
// left; 0: on it. (The difference of the two products the side rule
// compares; 64 bits so that no coordinates can overflow it.)
inline int64_t SideValue(int64_t x0, int64_t y0, int64_t dx, int64_t dy, int64_t x, int64_t y) {
  return dy * (x - x0) - dx * (y - y0);
}

// The side rule for a whole seg, given the side values of its end points.
inline bool GoesRight(int64_t f1, int64_t f2, const SegLine& t, int32_t dx, int32_t dy) {
  if (f1 != 0) return f1 > 0;
  if (f2 != 0) return f2 > 0;
  return ((t.ex - t.sx > 0) == (dx > 0)) && ((t.ey - t.sy > 0) == (dy > 0));
}

inline bool NearPoint(int x, int y, int vx, int vy) {
  return std::abs(x - vx) <= 7 && std::abs(y - vy) <= 7;
}

// Where the lines through s and t cross, in double precision, truncated.
// A point within 7 units of one of the four end points is refused, so that
// no sliver of a seg is cut off.
bool CrossingPoint(const SegLine& s, const SegLine& t, int16_t* px, int16_t* py) {
  double sx = s.sx, sy = s.sy, sdx = s.ex - s.sx, sdy = s.ey - s.sy;
  double tx = t.sx, ty = t.sy, tdx = t.ex - t.sx, tdy = t.ey - t.sy;
  double d = sdy * tdx - sdx * tdy;
  if (d == 0) return false;
  double c1 = sy * sdx - sx * sdy;
  double c2 = ty * tdx - tx * tdy;
  double fx = (sdx * c2 - tdx * c1) / d;
  double fy = (sdy * c2 - tdy * c1) / d;
  // Only lines that cross a seg are ever cut, so the point lies on the map;
  // anything else cannot be a vertex.
  if (!(std::fabs(fx) < 32768.0 && std::fabs(fy) < 32768.0)) return false;
  int x = static_cast<int>(fx), y = static_cast<int>(fy);
  if (NearPoint(x, y, s.sx, s.sy) || NearPoint(x, y, s.ex, s.ey) || NearPoint(x, y, t.sx, t.sy) ||
      NearPoint(x, y, t.ex, t.ey))
    return false;
  *px = static_cast<int16_t>(x);
  *py = static_cast<int16_t>(y);
  return true;
}

// ---------------------------------------------------------------------------
// Scoring

struct Candidate {
  int32_t x0, y0, dx, dy;
  const SegLine* line;
};

Candidate CandidateOf(const SegLine& s) { return {s.sx, s.sy, s.ex - s.sx, s.ey - s.sy, &s}; }

// Adds one seg to a candidate's counts.
inline void CountSeg(const Candidate& c, const SegLine& t, int& right, int& left, int& splits) {
  int64_t f1 = SideValue(c.x0, c.y0, c.dx, c.dy, t.sx, t.sy);
  int64_t f2 = SideValue(c.x0, c.y0, c.dx, c.dy, t.ex, t.ey);
  if (f1 != 0 && f2 != 0 && (f1 > 0) != (f2 > 0)) {
    int16_t x, y;
    if (CrossingPoint(*c.line, t, &x, &y)) {
      right++;
      left++;
      splits++;
      return;
    }
    (f1 > 0 ? right : left)++;
    return;
  }
  (GoesRight(f1, f2, t, c.dx, c.dy) ? right : left)++;
}

// Candidate by candidate, seg by seg, stopping a candidate as soon as it is
// worse than the best: the rule itself, used for small lists (and whenever a
// negative split factor makes partial scores meaningful).
int32_t ChooseInOrder(const std::vector<SegLine>& lines, int factor) {
  int best = 32767;
  int32_t chosen = -1;
  const int32_t n = static_cast<int32_t>(lines.size());
  for (int32_t i = 0; i < n; i++) {
    Candidate c = CandidateOf(lines[i]);
    int right = 0, left = 0, splits = (c.dx != 0 && c.dy != 0) ? 1 : 0;
    for (int32_t j = 0; j < n; j++) {
      CountSeg(c, lines[j], right, left, splits);
      if (std::max(right, left) + factor * splits > best) break;
    }
    if (right > 0 && left > 0) {
      int score = std::max(right, left) + factor * splits;
      if (score < best) {
        best = score;
        chosen = i;
      }
    }
  }
  return chosen;
}

// A tree of boxes over the segs of one list, stored in pre-order: a node's
// first child follows it, and `skip` is the node after its subtree.
struct BoxNode {
  int32_t minx, miny, maxx, maxy;
  int32_t count;
  int32_t first, last;   // the segs of a leaf in the permuted array
  int32_t skip;
  bool leaf;
};

constexpr int32_t LeafSize = 8;

void BuildBoxTree(std::vector<BoxNode>& nodes, std::vector<SegLine>& segs, int32_t lo, int32_t hi) {
  int32_t index = static_cast<int32_t>(nodes.size());
  nodes.push_back({});
  BoxNode box{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN, hi - lo, lo, hi, 0, false};
  for (int32_t i = lo; i < hi; i++) {
    const SegLine& s = segs[i];
    box.minx = std::min({box.minx, s.sx, s.ex});
    box.maxx = std::max({box.maxx, s.sx, s.ex});
    box.miny = std::min({box.miny, s.sy, s.ey});
    box.maxy = std::max({box.maxy, s.sy, s.ey});
  }
  if (hi - lo <= LeafSize) {
    box.leaf = true;
  } else {
    int32_t mid = lo + (hi - lo) / 2;
    if (box.maxx - box.minx >= box.maxy - box.miny)
      std::nth_element(segs.begin() + lo, segs.begin() + mid, segs.begin() + hi,
                       [](const SegLine& a, const SegLine& b) { return a.sx + a.ex < b.sx + b.ex; });
    else
      std::nth_element(segs.begin() + lo, segs.begin() + mid, segs.begin() + hi,
                       [](const SegLine& a, const SegLine& b) { return a.sy + a.ey < b.sy + b.ey; });
    BuildBoxTree(nodes, segs, lo, mid);
    BuildBoxTree(nodes, segs, mid, hi);
  }
  box.skip = static_cast<int32_t>(nodes.size());
  nodes[index] = box;
}

struct ScoringTree {
  std::vector<BoxNode> nodes;
  std::vector<SegLine> segs;   // the list's segs in tree order
};

// Candidates that lie on the same line and run the same way classify every
// other seg alike: their side values differ only by a positive factor, and
// the crossing points they compute are the same (the products are exact in
// double precision and the division is correctly rounded, so equal ratios
// give equal points). They differ only where a crossing falls within 7
// units of their own end points. So a line is measured once for all its
// candidates, keeping aside the crossings that might lie near one of them.
struct LineGroup {
  std::vector<int32_t> members;   // candidate indexes, increasing
  int32_t minx, miny, maxx, maxy; // the members' end points, widened by 8
};

struct Crossing {
  int16_t x, y;
  bool startRight;
};

struct GroupCounts {
  int right = 0, left = 0, splits = 0;   // settled for every member
  int uncertainRight = 0, uncertainLeft = 0;
  std::vector<Crossing> uncertain;       // cuts that a member may refuse
  std::vector<int32_t> crossed;          // leaf boxes the line runs through
};

// The crossing of the lines through s and t, without the refusal near s's
// own end points (which depends on the member).
bool RawCrossing(const SegLine& s, const SegLine& t, int16_t* px, int16_t* py) {
  double sx = s.sx, sy = s.sy, sdx = s.ex - s.sx, sdy = s.ey - s.sy;
  double tx = t.sx, ty = t.sy, tdx = t.ex - t.sx, tdy = t.ey - t.sy;
  double d = sdy * tdx - sdx * tdy;
  if (d == 0) return false;
  double c1 = sy * sdx - sx * sdy;
  double c2 = ty * tdx - tx * tdy;
  double fx = (sdx * c2 - tdx * c1) / d;
  double fy = (sdy * c2 - tdy * c1) / d;
  if (!(std::fabs(fx) < 32768.0 && std::fabs(fy) < 32768.0)) return false;
  int x = static_cast<int>(fx), y = static_cast<int>(fy);
  if (NearPoint(x, y, t.sx, t.sy) || NearPoint(x, y, t.ex, t.ey)) return false;
  *px = static_cast<int16_t>(x);
  *py = static_cast<int16_t>(y);
  return true;
}

// The lowest score any member of the group can still reach from the counts
// so far. Counts only grow: the uncertain crossings go at least to the side
// of their start. And every seg adds at least one to the sum of the two
// sides, a cut seg two, so at the end right + left is at least the number
// of segs plus the cuts settled so far, and the larger side at least half
// of that. The second bound is what gives up early on lines that cut many
// segs, long before either side has grown large.
inline int LeastScore(const GroupCounts& c, int total, int diagonal, int factor) {
  int larger = std::max(c.right + c.uncertainRight, c.left + c.uncertainLeft);
  int half = (total + c.splits + 1) / 2;
  return std::max(larger, half) + factor * (diagonal + c.splits);
}

// Counts the segs of one leaf box against the group's line.
inline void MeasureLeaf(const ScoringTree& tree, const BoxNode& b, const LineGroup& group,
                        const Candidate& c, GroupCounts& out) {
  const int64_t dx = c.dx, dy = c.dy;
  for (int32_t j = b.first; j < b.last; j++) {
    const SegLine& t = tree.segs[j];
    int64_t f1 = SideValue(c.x0, c.y0, dx, dy, t.sx, t.sy);
    int64_t f2 = SideValue(c.x0, c.y0, dx, dy, t.ex, t.ey);
    if (f1 != 0 && f2 != 0 && (f1 > 0) != (f2 > 0)) {
      int16_t x, y;
      if (!RawCrossing(*c.line, t, &x, &y)) {
        (f1 > 0 ? out.right : out.left)++;
      } else if (x < group.minx || x > group.maxx || y < group.miny || y > group.maxy) {
        out.right++;   // too far from every member to be refused
        out.left++;
        out.splits++;
      } else {
        out.uncertain.push_back({x, y, f1 > 0});
        (f1 > 0 ? out.uncertainRight : out.uncertainLeft)++;
      }
    } else {
      (GoesRight(f1, f2, t, c.dx, c.dy) ? out.right : out.left)++;
    }
  }
}

// Measures the group's line against every seg, or gives up (false) as soon
// as every member is sure to score above the bound.
//
// First the boxes are walked: a box wholly on one side is counted at once,
// and the leaves the line runs through are only noted, so that a line that
// leaves too many segs on one side is given up before a single seg has been
// looked at. Then the noted leaves are measured seg by seg. The counts are
// sums, so the order in which they are gathered cannot change them.
bool MeasureGroup(const ScoringTree& tree, const LineGroup& group, const Candidate& c, int factor,
                  int bound, GroupCounts& out) {
  const int64_t dx = c.dx, dy = c.dy;
  const int diagonal = (c.dx != 0 && c.dy != 0) ? 1 : 0;
  const BoxNode* nodes = tree.nodes.data();
  const int32_t count = static_cast<int32_t>(tree.nodes.size());
  const int total = static_cast<int>(tree.segs.size());
  if (LeastScore(out, total, diagonal, factor) > bound) return false;
  out.crossed.clear();
  for (int32_t i = 0; i < count;) {
    const BoxNode& b = nodes[i];
    int64_t ax = dy * (b.minx - c.x0), bx = dy * (b.maxx - c.x0);
    int64_t ay = dx * (b.miny - c.y0), by = dx * (b.maxy - c.y0);
    int64_t low = std::min(ax, bx) - std::max(ay, by);
    int64_t high = std::max(ax, bx) - std::min(ay, by);
    if (low > 0) {
      out.right += b.count;
    } else if (high < 0) {
      out.left += b.count;
    } else if (b.leaf) {
      out.crossed.push_back(i);
    } else {
      i++;
      continue;
    }
    i = b.skip;
    if (LeastScore(out, total, diagonal, factor) > bound) return false;
  }
  for (int32_t i : out.crossed) {
    MeasureLeaf(tree, nodes[i], group, c, out);
    if (LeastScore(out, total, diagonal, factor) > bound) return false;
  }
  return true;
}

struct Choice {
  int score = 32767;
  int32_t index = -1;
};

bool Better(int score, int32_t index, const Choice& than) {
  return than.index < 0 || score < than.score || (score == than.score && index < than.index);
}

// Groups are handed out in small chunks; every thread keeps its own best
// and lowers the shared bound, which only ever prunes candidates that are
// worse than one already found, so the earliest of the lowest scores wins
// however the work was shared.
void ScoreGroups(const ScoringTree& tree, const std::vector<SegLine>& lines,
                 const std::vector<LineGroup>& groups, int factor, std::atomic<int32_t>& next,
                 std::atomic<int>& bound, Choice& best) {
  constexpr int32_t Chunk = 8;
  const int32_t n = static_cast<int32_t>(groups.size());
  GroupCounts counts;
  for (;;) {
    int32_t start = next.fetch_add(Chunk, std::memory_order_relaxed);
    if (start >= n) return;
    int32_t stop = std::min(n, start + Chunk);
    for (int32_t g = start; g < stop; g++) {
      const LineGroup& group = groups[g];
      Candidate c = CandidateOf(lines[group.members[0]]);
      counts.right = counts.left = counts.splits = counts.uncertainRight = counts.uncertainLeft = 0;
      counts.uncertain.clear();
      if (!MeasureGroup(tree, group, c, factor, bound.load(std::memory_order_relaxed), counts)) continue;
      const int diagonal = (c.dx != 0 && c.dy != 0) ? 1 : 0;
      for (int32_t m : group.members) {
        const SegLine& s = lines[m];
        int right = counts.right, left = counts.left, splits = diagonal + counts.splits;
        for (const Crossing& x : counts.uncertain) {
          if (NearPoint(x.x, x.y, s.sx, s.sy) || NearPoint(x.x, x.y, s.ex, s.ey)) {
            (x.startRight ? right : left)++;
          } else {
            right++;
            left++;
            splits++;
          }
        }
        int score = std::max(right, left) + factor * splits;
        if (right == 0 || left == 0 || score >= 32767 || !Better(score, m, best)) continue;
        best.score = score;
        best.index = m;
        int current = bound.load(std::memory_order_relaxed);
        while (score < current && !bound.compare_exchange_weak(current, score)) {
        }
      }
    }
  }
}

int64_t GreatestCommonDivisor(int64_t a, int64_t b) {
  while (b != 0) {
    int64_t r = a % b;
    a = b;
    b = r;
  }
  return a;
}

// The candidates by line and direction.
std::vector<LineGroup> GroupByLine(const std::vector<SegLine>& lines) {
  struct Key {
    int64_t ux, uy, c;
    int32_t index;
  };
  std::vector<Key> keys;
  keys.reserve(lines.size());
  for (int32_t i = 0; i < static_cast<int32_t>(lines.size()); i++) {
    const SegLine& s = lines[i];
    int64_t dx = s.ex - s.sx, dy = s.ey - s.sy;
    int64_t g = GreatestCommonDivisor(dx < 0 ? -dx : dx, dy < 0 ? -dy : dy);
    int64_t ux = g ? dx / g : 0, uy = g ? dy / g : 0;
    keys.push_back({ux, uy, uy * s.sx - ux * s.sy, i});
  }
  std::sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) {
    if (a.ux != b.ux) return a.ux < b.ux;
    if (a.uy != b.uy) return a.uy < b.uy;
    if (a.c != b.c) return a.c < b.c;
    return a.index < b.index;
  });
  std::vector<LineGroup> groups;
  for (size_t k = 0; k < keys.size(); k++) {
    if (k == 0 || keys[k].ux != keys[k - 1].ux || keys[k].uy != keys[k - 1].uy || keys[k].c != keys[k - 1].c)
      groups.push_back({{}, INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN});
    LineGroup& g = groups.back();
    const SegLine& s = lines[keys[k].index];
    g.members.push_back(keys[k].index);
    g.minx = std::min({g.minx, s.sx - 8, s.ex - 8});
    g.maxx = std::max({g.maxx, s.sx + 8, s.ex + 8});
    g.miny = std::min({g.miny, s.sy - 8, s.ey - 8});
    g.maxy = std::max({g.maxy, s.sy + 8, s.ey + 8});
  }
  // Lines through the middle of the segs tend to divide them best; measured
  // first, they give a low bound early, against which most other lines are
  // given up after a few boxes. (The order cannot change the choice.)
  double cx = 0, cy = 0;
  for (const SegLine& s : lines) {
    cx += s.sx + s.ex;
    cy += s.sy + s.ey;
  }
  cx /= 2.0 * static_cast<double>(lines.size());
  cy /= 2.0 * static_cast<double>(lines.size());
  std::vector<std::pair<double, int32_t>> order;
  order.reserve(groups.size());
  for (int32_t g = 0; g < static_cast<int32_t>(groups.size()); g++) {
    const SegLine& s = lines[groups[g].members[0]];
    double dx = s.ex - s.sx, dy = s.ey - s.sy, length = std::hypot(dx, dy);
    double distance = length > 0 ? std::fabs(dy * (cx - s.sx) - dx * (cy - s.sy)) / length : 0;
    order.push_back({distance, groups[g].members[0]});
  }
  std::vector<int32_t> byIndex(lines.size());
  for (int32_t g = 0; g < static_cast<int32_t>(groups.size()); g++) byIndex[groups[g].members[0]] = g;
  std::sort(order.begin(), order.end());
  std::vector<LineGroup> sorted;
  sorted.reserve(groups.size());
  for (const auto& o : order) sorted.push_back(std::move(groups[byIndex[o.second]]));
  return sorted;
}

constexpr int32_t TreeThreshold = 20;
constexpr int32_t ThreadThreshold = 768;

int32_t ChooseWithTree(const std::vector<SegLine>& lines, int factor) {
  ScoringTree tree;
  tree.segs = lines;
  tree.nodes.reserve(lines.size() / 4 + 4);
  if (static_cast<int32_t>(lines.size()) < TreeThreshold) {
    // A short list is one box, walked seg by seg.
    BoxNode all{INT32_MIN / 4, INT32_MIN / 4, INT32_MAX / 4, INT32_MAX / 4, static_cast<int32_t>(lines.size()),
                0, static_cast<int32_t>(lines.size()), 1, true};
    tree.nodes.push_back(all);
  } else {
    BuildBoxTree(tree.nodes, tree.segs, 0, static_cast<int32_t>(tree.segs.size()));
  }
  const std::vector<LineGroup> groups = GroupByLine(lines);

  std::atomic<int32_t> next{0};
  std::atomic<int> bound{32767};
  int threads = static_cast<int32_t>(lines.size()) >= ThreadThreshold ? std::max(1, NodeBuilderThreads) : 1;
  std::vector<Choice> choices(threads);
  std::vector<std::thread> workers;
  for (int t = 1; t < threads; t++)
    workers.emplace_back(ScoreGroups, std::cref(tree), std::cref(lines), std::cref(groups), factor,
                         std::ref(next), std::ref(bound), std::ref(choices[t]));
  ScoreGroups(tree, lines, groups, factor, next, bound, choices[0]);
  for (std::thread& w : workers) w.join();

  Choice best;
  for (const Choice& c : choices)
    if (c.index >= 0 && Better(c.score, c.index, best)) best = c;
  return best.index;
}

// The position in the list of the chosen seg, or -1. A function of the
// coordinates alone, so that it can run beside the rest of the builder.
int32_t ChooseIndex(const std::vector<SegLine>& lines, int factor) {
  return factor < 0 ? ChooseInOrder(lines, factor) : ChooseWithTree(lines, factor);
}

std::vector<SegLine> LinesOf(const SegList& list) {
  std::vector<SegLine> lines;
  lines.reserve(list.size());
  for (int32_t s : list) lines.push_back(LineOf(SegPool[s]));
  return lines;
}

// While the right subtree of a node is built, a helper thread can already
// choose the left list's partition: the left segs and their vertexes do not
// change until the builder comes back to them.
std::atomic<int> HelpersBusy{0};
constexpr size_t HelperThreshold = 192;

struct PendingChoice {
  std::vector<SegLine> lines;
  int32_t index = -1;
  std::thread worker;
  ~PendingChoice() {
    if (worker.joinable()) worker.join();
  }
};

// ---------------------------------------------------------------------------
// Output

void PutInt16(uint8_t* p, int16_t v) {
  uint16_t u = static_cast<uint16_t>(v);
  p[0] = static_cast<uint8_t>(u & 0xFF);
  p[1] = static_cast<uint8_t>(u >> 8);
}

int16_t CountOf(size_t n) { return static_cast<int16_t>(std::min<size_t>(n, MaxObjects)); }

}  // namespace

// ---------------------------------------------------------------------------

SegList CreateInitialSegs() {
  RequireObjects(KindLineDef, KindVertex);
  SegList list;
  for (int16_t i = 0; i < LineDefCount; i++) {
    const LineDef& ld = LineDefTable[i];
    const Vertex& s = VertexTable[ld.start];
    const Vertex& e = VertexTable[ld.end];
    if (ld.sidedef1 != -1) {
      SegPool.push_back({ld.start, ld.end, DirectionAngle(e.x - s.x, e.y - s.y), i, 0, 0});
      list.push_back(static_cast<int32_t>(SegPool.size() - 1));
    }
    if (ld.sidedef2 != -1) {
      SegPool.push_back({ld.end, ld.start, DirectionAngle(s.x - e.x, s.y - e.y), i, 1, 0});
      list.push_back(static_cast<int32_t>(SegPool.size() - 1));
    }
  }
  return list;
}

void BuildNodes(SegList initial) {
  ShowNodeBuilderProgress(KindVertex);
  ShowNodeBuilderProgress(KindSideDef);
  WriteLog(": Starting Nodes builder...\n");
  WriteLog("\tNumber of Vertices: %d\n", VertexCount);
  WriteLog("\tNumber of Segs:     %d\n", static_cast<int>(initial.size()));
  RequireObjects(KindVertex);
  if (initial.empty()) {
    // No linedefs: there is nothing to partition and no subsector to make,
    // so SEGS, SSECTORS and NODES are written empty.
    WriteLog("\tNo linedefs: SEGS, SSECTORS and NODES are left empty.\n");
  } else {
    int16_t child = 0;
    if (!CreateNodes(&RootNode, &child, initial)) {
      SoundBeep();
      SoundBeep();
      SoundBeep();
      WriteLog("\nError: CreateNodes failed!\n\n");
      SoundBeep();
      SoundBeep();
      SoundBeep();
    }
  }
  WriteLog(": Nodes created OK.\n");
  WriteLog("\tNumber of Vertices: %d\n", VertexCount);
  WriteLog("\tNumber of SideDefs: %d\n", SideDefCount);
  WriteLog("\tNumber of Segs:     %d\n", SegCount);
  WriteLog("\tNumber of SSectors: %d\n", SSectorCount);
}

static bool CreateNodesOn(Node** nodeOut, int16_t* childOut, SegList& list, int32_t p);

bool CreateNodes(Node** nodeOut, int16_t* childOut, SegList& list) {
  return CreateNodesOn(nodeOut, childOut, list, ChoosePartition(list));
}

// CreateNodes with the partition already chosen (a pool number, or -1).
static bool CreateNodesOn(Node** nodeOut, int16_t* childOut, SegList& list, int32_t p) {
  Node* node = static_cast<Node*>(MemAlloc(sizeof(Node)));
  if (p < 0) {
    MemFree(node);
    *nodeOut = nullptr;
    *childOut = static_cast<int16_t>(MakeSubsector(list) | 0x8000);
    return false;
  }
  NodesMade++;
  const SegLine partition = LineOf(SegPool[p]);
  const int32_t dx = partition.ex - partition.sx, dy = partition.ey - partition.sy;
  node->x = static_cast<int16_t>(partition.sx);
  node->y = static_cast<int16_t>(partition.sy);
  node->dx = static_cast<int16_t>(dx);
  node->dy = static_cast<int16_t>(dy);

  SegList right, left;
  right.reserve(list.size() / 2 + 8);
  left.reserve(list.size() / 2 + 8);
  for (int32_t t : list) {
    const Seg seg = SegPool[t];
    const SegLine line = LineOf(seg);
    int64_t f1 = SideValue(partition.sx, partition.sy, dx, dy, line.sx, line.sy);
    int64_t f2 = SideValue(partition.sx, partition.sy, dx, dy, line.ex, line.ey);
    bool toRight = GoesRight(f1, f2, line, dx, dy);
    (toRight ? right : left).push_back(t);
    if (!(toRight ? f2 < 0 : f2 > 0)) continue;
    int16_t x, y;
    if (!CrossingPoint(partition, line, &x, &y)) continue;
    if (VertexCount >= MaxObjects) {   // no room for another vertex number
      OutputOverflowed = true;
      continue;
    }
    CreateObject(KindVertex, -2, x, y);
    RequireObjects(KindVertex);
    int16_t cut = static_cast<int16_t>(VertexCount - 1);
    Seg piece = seg;
    piece.start = cut;
    piece.offset = static_cast<int16_t>(seg.offset + VectorLength(x - line.sx, y - line.sy));
    SegPool[t].end = cut;
    SegPool.push_back(piece);
    (toRight ? left : right).push_back(static_cast<int32_t>(SegPool.size() - 1));
    ShowNodeBuilderProgress(KindVertex);
  }
  SegList().swap(list);
  if (right.empty() || left.empty()) FatalError("could not split the Segs list (this is a BUG!)");

  PendingChoice pending;
  if (NodeBuilderThreads > 1 && left.size() >= HelperThreshold && HelpersBusy.load() < NodeBuilderThreads - 1) {
    HelpersBusy++;
    pending.lines = LinesOf(left);
    pending.worker = std::thread([&pending, factor = static_cast<int>(splitfactor)] {
      pending.index = ChooseIndex(pending.lines, factor);
      HelpersBusy--;
    });
  }
  ComputeSegListBounds(right, &node->rminx, &node->rmaxx, &node->rminy, &node->rmaxy);
  CreateNodes(&node->right, &node->rightChild, right);
  SegList().swap(right);
  ComputeSegListBounds(left, &node->lminx, &node->lmaxx, &node->lminy, &node->lmaxy);
  if (pending.worker.joinable()) {
    pending.worker.join();
    CreateNodesOn(&node->left, &node->leftChild, left, pending.index < 0 ? -1 : left[pending.index]);
  } else {
    CreateNodes(&node->left, &node->leftChild, left);
  }
  node->number = 0;
  *nodeOut = node;
  *childOut = 0;
  return true;
}

int32_t ChoosePartition(const SegList& list) {
  int32_t chosen = ChooseIndex(LinesOf(list), splitfactor);
  return chosen < 0 ? -1 : list[chosen];
}

bool SplitPointOf(const Seg& partition, const Seg& other, int16_t* x, int16_t* y) {
  return CrossingPoint(LineOf(partition), LineOf(other), x, y);
}

int16_t MakeSubsector(const SegList& list) {
  SSectorList.push_back({CountOf(list.size()), SegCount});
  OutputSegs.insert(OutputSegs.end(), list.begin(), list.end());
  if (OutputSegs.size() > static_cast<size_t>(MaxObjects) || SSectorList.size() > static_cast<size_t>(MaxObjects))
    OutputOverflowed = true;
  SSectorCount = CountOf(SSectorList.size());
  SegCount = CountOf(OutputSegs.size());
  ShowNodeBuilderProgress(KindSSector);
  return static_cast<int16_t>(SSectorCount - 1);
}

void ComputeSegListBounds(const SegList& list, int16_t* minx, int16_t* maxx, int16_t* miny,
                          int16_t* maxy) {
  *maxx = -32767;
  *maxy = -32767;
  *minx = 32767;
  *miny = 32767;
  for (int32_t s : list) {
    for (int16_t v : {SegPool[s].start, SegPool[s].end}) {
      const Vertex& p = VertexTable[v];
      *minx = std::min(*minx, p.x);
      *maxx = std::max(*maxx, p.x);
      *miny = std::min(*miny, p.y);
      *maxy = std::max(*maxy, p.y);
    }
  }
}

void WriteNodes(FILE* out, Node* node) {
  if (node->right) {
    WriteNodes(out, node->right);
    node->rightChild = node->right->number;
  }
  if (node->left) {
    WriteNodes(out, node->left);
    node->leftChild = node->left->number;
  }
  const int16_t fields[14] = {node->x,     node->y,     node->dx,    node->dy,    node->rmaxy,
                              node->rminy, node->rminx, node->rmaxx, node->lmaxy, node->lminy,
                              node->lminx, node->lmaxx, node->rightChild, node->leftChild};
  uint8_t record[28];
  for (int i = 0; i < 14; i++) PutInt16(record + 2 * i, fields[i]);
  PutBytes(out, record, sizeof record);
  node->number = NodeCount;
  NodeCount++;
}

void FreeNodes(Node* node) {
  if (!node) return;
  FreeNodes(node->right);
  FreeNodes(node->left);
  MemFree(node);
}

void ShowNodeBuilderProgress(int kind) {
  if (kind == KindSideDef) ProgressBaseVertexCount = VertexCount;
  if (ScreenMode == 0) return;   // no screen to show it on (a rebuild without the editor)
  if (MousePresent) MouseHide();
  switch (kind) {
    case KindVertex:
      DrawRaisedBox(0, 0, 203, 22);
      ScreenText(10, 8, "Number of Vertices: %d", VertexCount);
      break;
    case KindSideDef:
      DrawRaisedBox(0, 30, 203, 52);
      ScreenText(10, 38, "Number of SideDefs: %d", SideDefCount);
      break;
    case KindSSector: {
      DrawRaisedBox(0, 60, 203, 92);
      ScreenText(10, 68, "Number of Segs:     %d", SegCount);
      ScreenText(10, 78, "Number of SSectors: %d", SSectorCount);
      int total = SideDefCount + VertexCount - ProgressBaseVertexCount;
      DrawMeter(225, 28, ScreenMaxX - 10, 48, total > 0 ? static_cast<float>(SegCount) / total : 1.0f);
      break;
    }
    default:
      break;
  }
  if (MousePresent) MouseShow();
}

int32_t WriteSegs(FILE* out) {
  std::vector<uint8_t> bytes(OutputSegs.size() * 12);
  for (size_t i = 0; i < OutputSegs.size(); i++) {
    const Seg& s = SegPool[OutputSegs[i]];
    const int16_t fields[6] = {s.start, s.end, s.angle, s.linedef, s.flag, s.offset};
    for (int k = 0; k < 6; k++) PutInt16(&bytes[i * 12 + 2 * k], fields[k]);
  }
  if (!bytes.empty()) PutBytes(out, bytes.data(), static_cast<int32_t>(bytes.size()));
  return static_cast<int32_t>(bytes.size());
}

int32_t WriteSSectors(FILE* out) {
  std::vector<uint8_t> bytes(SSectorList.size() * 4);
  for (size_t i = 0; i < SSectorList.size(); i++) {
    PutInt16(&bytes[i * 4], SSectorList[i].count);
    PutInt16(&bytes[i * 4 + 2], SSectorList[i].first);
  }
  if (!bytes.empty()) PutBytes(out, bytes.data(), static_cast<int32_t>(bytes.size()));
  return static_cast<int32_t>(bytes.size());
}

void ReleaseNodeBuilderOutput() {
  FreeNodes(RootNode);
  RootNode = nullptr;
  std::vector<Seg>().swap(SegPool);
  SegList().swap(OutputSegs);
  std::vector<SSector>().swap(SSectorList);
  SegCount = SSectorCount = NodeCount = 0;
  OutputOverflowed = false;
  NodesMade = 0;
}

bool NodeBuilderOverflowed() { return OutputOverflowed || NodesMade > MaxObjects; }
