// The node builder. At every level of the tree it takes the seg whose line
// divides the remaining segs most evenly, paying `splitfactor` for every seg
// the line would cut and once more for a line that is neither horizontal
// nor vertical; the first of equally good candidates wins. A seg the line
// crosses is cut there, unless the point lies within 7 units of one of the
// seg's own end points or one of its ends is a split vertex that rounding
// left within sqrt(2) units of the line; a seg left whole goes to the side
// where most of it lies. A seg of length 0 has no line and is never a
// partition.
//
// Scoring is the expensive part: every candidate is measured against every
// seg of its list. The result must not depend on how fast we are, so the
// scoring below is an exact evaluation of the same rule, only organised
// differently: the segs of a list are grouped into a tree of boxes, and a box
// that lies wholly on one side of a candidate's line counts all its segs at
// once; the candidates on one line are measured together; a line is given
// up as soon as a lower bound on its score exceeds the best score found;
// candidates are shared among threads, and whatever thread finds a score,
// the earliest candidate of the lowest score is taken. Short lists, where
// none of this pays, are scored by the rule as it stands.
#include "level/nodes.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <condition_variable>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <thread>
#include <utility>
#include <unordered_map>

#include "level/geometry.h"
#include "level/level.h"
#include "level/records.h"
#include "platform/cpu.h"
#include "platform/signals.h"
#include "shell/notices.h"
#include "shell/settings.h"
#include "shell/shell.h"
#include "wad/bytes.h"
#include "wad/memory.h"
#include "wad/swap.h"
#include "wad/utilities.h"

BuilderVector<Seg> SegPool;
int16_t SegCount = 0, SSectorCount = 0, NodeCount = 0;
SegList OutputSegs;
BuilderVector<SSector> SSectorList;
Node* RootNode = nullptr;

// One thread per processor the process may use (a run pinned to two cores
// gets two), at most four: past that the shared bound gains little.
static int DefaultThreadCount() { return std::min(PlatformCpuCount(), 4); }
int NodeBuilderThreads = DefaultThreadCount();
bool NodeBuilderThreadsRefused = false;

// The format's object numbers are 16-bit: past 32767 subsectors or nodes,
// or 65535 vertexes, the output is refused (segs past 32767 and vertexes
// past it take the extended form, level/xnodes.h).
constexpr int32_t MaxObjects = 32767;
constexpr int32_t MaxVertexes = 65535;
static bool OutputOverflowed = false;
static int32_t NodesMade = 0;
static int32_t ProgressBaseVertexCount = 0;

// ---------------------------------------------------------------------------
// Geometry shared by scoring and distribution

namespace {

// A piece of work for the helper threads (see HelperPool below).
struct PoolWork {
  void (*run)(PoolWork*);   // on whatever thread takes it
  enum State { Unqueued, Queued, Running, Done } state = Unqueued;   // under the pool's lock
};

// The vertexes from this number on are split vertexes, made by the builder
// where it cut a seg; those below, the level's own (see CreateInitialSegs).
int32_t FirstSplitVertex = 32767;

struct SegLine {   // a seg's end points as coordinates
  int32_t sx, sy, ex, ey;
  int32_t split;   // bit 0: the start is a split vertex; bit 1: the end
};

// The vertexes of the tree being built (see BuildContext below).
const Vertex* Vertexes();

SegLine LineOf(const Seg& seg, const Vertex* vertexes) {
  const Vertex& s = vertexes[seg.start];
  const Vertex& e = vertexes[seg.end];
  return {s.x, s.y, e.x, e.y, (seg.start >= FirstSplitVertex ? 1 : 0) | (seg.end >= FirstSplitVertex ? 2 : 0)};
}
SegLine LineOf(const Seg& seg) { return LineOf(seg, Vertexes()); }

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

inline bool Straddles(int64_t f1, int64_t f2) { return f1 != 0 && f2 != 0 && (f1 > 0) != (f2 > 0); }

// A seg reaching across the line that is not cut goes where most of it
// lies: to the side of the end point farther from the line (of its start
// when both are as far). Filed by its start, a seg that barely begins on
// one side would lie almost wholly on the other, and the game would draw it
// in the wrong order and in the wrong subsector.
inline bool FartherEndRight(int64_t f1, int64_t f2) {
  return (f2 < 0 ? -f2 : f2) > (f1 < 0 ? -f1 : f1) ? f2 > 0 : f1 > 0;
}

inline bool NearPoint(int x, int y, int vx, int vy) {
  return std::abs(x - vx) <= 7 && std::abs(y - vy) <= 7;
}

// Where the lines through s and t cross, in double precision, truncated.
bool LinesCross(const SegLine& s, const SegLine& t, int* px, int* py) {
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
  *px = static_cast<int>(fx);
  *py = static_cast<int>(fy);
  return true;
}

// Which of t's end points are split vertexes lying closer to the line along
// (dx, dy) than sqrt(2) units (bit 0 the start, bit 1 the end), given the
// side values f1 and f2 of t's ends: |f| / length < sqrt(2), exactly.
//
// A split vertex, its coordinates truncated, lies that close to the line
// that cut it, on either side; so the piece beginning there may reach
// across that line by a fraction of a unit. Cutting it there again only
// follows the rounding: a line that meets the piece at a shallow angle
// crosses it tens of units along, and the piece left over, its start
// rounded off the line once more, reaches across again. The same line, or
// a nearly parallel neighbour, then cuts it again in its own subtree, level
// after level, and each cut, made on the piece's own line, turns what is
// left a little further about its far end: on dense random geometry the
// pieces strayed up to 19 units from their linedef and onto the wrong side
// of the lines above them. Such a seg is taken to end on the line: it is
// left whole and goes to the side of its other end (UncutGoesRight),
// reaching across by less than sqrt(2) units. (A vertex of the level's own
// is never moved by rounding; one that close to a line is cut as before.)
inline int SplitEndsNearLine(int64_t f1, int64_t f2, const SegLine& t, int64_t dx, int64_t dy) {
  if (t.split == 0) return 0;
  const __int128 limit = 2 * static_cast<__int128>(dx * dx + dy * dy);
  return ((t.split & 1) && static_cast<__int128>(f1) * f1 < limit ? 1 : 0) |
         ((t.split & 2) && static_cast<__int128>(f2) * f2 < limit ? 2 : 0);
}

// Where the partition line through s meets the seg t, rounded: refused
// within 7 units (in x and in y) of one of t's end points, so that no
// sliver of a seg is cut off; where the point lies along s does not matter,
// as s only stands for its infinite line. Since the products are exact in
// double precision and the division is correctly rounded, the same two
// lines give the same point whichever segs describe them.
bool RoundedCrossing(const SegLine& s, const SegLine& t, int16_t* px, int16_t* py) {
  int x, y;
  if (!LinesCross(s, t, &x, &y)) return false;
  if (NearPoint(x, y, t.sx, t.sy) || NearPoint(x, y, t.ex, t.ey)) return false;
  *px = static_cast<int16_t>(x);
  *py = static_cast<int16_t>(y);
  return true;
}

// Where the partition line through s cuts the seg t: at its rounded
// crossing, unless a split vertex at one of t's ends lies within rounding
// distance of the line (SplitEndsNearLine; the side values of t's ends
// change by one factor whichever segs describe the line, which it does not
// see). `near` receives those ends when the crossing alone would be cut.
bool CrossingPoint(const SegLine& s, const SegLine& t, int16_t* px, int16_t* py, int* near = nullptr) {
  if (near) *near = 0;
  if (!RoundedCrossing(s, t, px, py)) return false;
  if (t.split == 0) return true;
  const int64_t dx = s.ex - s.sx, dy = s.ey - s.sy;
  const int ends = SplitEndsNearLine(SideValue(s.sx, s.sy, dx, dy, t.sx, t.sy),
                                     SideValue(s.sx, s.sy, dx, dy, t.ex, t.ey), t, dx, dy);
  if (near) *near = ends;
  return ends == 0;
}

// The side of a seg reaching across the line that is not cut. One whose
// cut was refused only for a split vertex on the line as far as rounding
// can tell (`near`, from CrossingPoint) goes to the side of its other end,
// since it is taken to end on the line (with both ends that close, it lies
// along the line). Any other goes to the side of its farther end.
inline bool UncutGoesRight(int64_t f1, int64_t f2, int near) {
  if (near == 1) return f2 > 0;
  if (near == 2) return f1 > 0;
  return FartherEndRight(f1, f2);
}

// ---------------------------------------------------------------------------
// Scoring

struct Candidate {
  int32_t x0, y0, dx, dy;
  int64_t k;   // SideValue(x0, y0, dx, dy, x, y) is dy x - dx y - k
  const SegLine* line;
};

Candidate CandidateOf(const SegLine& s) {
  const int32_t dx = s.ex - s.sx, dy = s.ey - s.sy;
  return {s.sx, s.sy, dx, dy, static_cast<int64_t>(dy) * s.sx - static_cast<int64_t>(dx) * s.sy, &s};
}

// Adds one seg to a candidate's counts.
// Whether the line whose side values at t's ends are f1 and f2 (of opposite
// signs) surely cuts t, without working out the point: the point divides t
// in the ratio |f1| : |f2|, and when it lies more than 9 units (in x or in
// y) from each of t's end points, the point CrossingPoint computes, exact
// to far less than a unit and then truncated, lies more than 7 units from
// them (whether a split vertex refuses the cut is asked besides). Segs near
// the edge of the coordinates are left to CrossingPoint.
inline bool SurelyCut(int64_t f1, int64_t f2, const SegLine& t) {
  if (std::min({t.sx, t.sy, t.ex, t.ey}) <= -32760 || std::max({t.sx, t.sy, t.ex, t.ey}) >= 32760) return false;
  const int64_t a1 = f1 < 0 ? -f1 : f1, a2 = f2 < 0 ? -f2 : f2;
  const int64_t far = 9 * (a1 + a2);
  const int64_t tdx = std::abs(t.ex - t.sx), tdy = std::abs(t.ey - t.sy);
  return (a1 * tdx > far || a1 * tdy > far) && (a2 * tdx > far || a2 * tdy > far);
}

// A seg reaching across the line: cut, or wholly to one side.
[[gnu::noinline]] void CountStraddling(const Candidate& c, const SegLine& t, int64_t f1, int64_t f2, int& right,
                                       int& left, int& splits) {
  int16_t x, y;
  int near = 0;
  bool cut;
  if (SurelyCut(f1, f2, t)) {
    near = SplitEndsNearLine(f1, f2, t, c.dx, c.dy);
    cut = near == 0;
  } else {
    cut = CrossingPoint(*c.line, t, &x, &y, &near);
  }
  if (cut) {
    right++;
    left++;
    splits++;
    return;
  }
  (UncutGoesRight(f1, f2, near) ? right : left)++;
}

// Most segs lie wholly on one side, their ends on it or on the line: then
// the sum of the side values says the side (GoesRight), and it is counted
// without a branch, which could not foresee it. Only a seg reaching across
// or lying on the line takes the rule's longer way.
inline void CountSeg(const Candidate& c, const SegLine& t, int& right, int& left, int& splits) {
  const int64_t f1 = static_cast<int64_t>(c.dy) * t.sx - static_cast<int64_t>(c.dx) * t.sy - c.k;
  const int64_t f2 = static_cast<int64_t>(c.dy) * t.ex - static_cast<int64_t>(c.dx) * t.ey - c.k;
  const int64_t sum = f1 + f2;
  const bool straddles = ((f1 < 0) & (f2 > 0)) | ((f1 > 0) & (f2 < 0));
  if (straddles | (sum == 0)) [[unlikely]] {
    if (straddles)
      CountStraddling(c, t, f1, f2, right, left, splits);
    else
      (GoesRight(f1, f2, t, c.dx, c.dy) ? right : left)++;
    return;
  }
  right += sum > 0 ? 1 : 0;
  left += sum < 0 ? 1 : 0;
}

// The lowest score a line can still reach, from its counts so far, when the
// split factor is not negative. Counts only grow. And every seg adds at
// least one to the sum of the two sides, a cut seg two, so at the end
// right + left is at least the number of segs plus the cuts found so far,
// and the larger side at least half of that. This second bound gives up on
// lines that cut many segs long before either side has grown large.
inline int LeastScore(int larger, int total, int cuts, int diagonal, int factor) {
  return std::max(larger, (total + cuts + 1) / 2) + factor * (diagonal + cuts);
}

// Candidate by candidate, seg by seg, giving a candidate up as soon as it
// cannot beat the best: the rule itself, used for short lists, where
// nothing else pays, and whenever a negative split factor lets scores fall
// as counts grow. A candidate given up is never taken, so giving up on the
// lower bound above rather than on the partial score only saves time.
//
// A candidate on the line of an earlier one (see LineCounts below) scores
// as that one did, and so can never beat it: it is not measured again.
// `lineIds` are the lines' numbers, `shift` 1 to take both ways along a
// line as one.
int32_t ChooseInOrder(const BuilderVector<SegLine>& lines, const BuilderVector<int32_t>& lineIds, int shift,
                      int factor) {
  int best = 32767;
  int32_t chosen = -1;
  const int32_t n = static_cast<int32_t>(lines.size());
  for (int32_t i = 0; i < n; i++) {
    Candidate c = CandidateOf(lines[i]);
    if (c.dx == 0 && c.dy == 0) continue;   // a seg of length 0 has no line
    bool seen = false;
    for (int32_t k = 0; k < i && !seen; k++) seen = (lineIds[k] >> shift) == (lineIds[i] >> shift);
    if (seen) continue;
    const int diagonal = (c.dx != 0 && c.dy != 0) ? 1 : 0;
    int right = 0, left = 0, splits = diagonal;
    bool givenUp = false;
    for (int32_t j = 0; j < n && !givenUp; j++) {
      CountSeg(c, lines[j], right, left, splits);
      int larger = std::max(right, left);
      int least = factor < 0 ? larger + factor * splits
                             : LeastScore(larger, n, splits - diagonal, diagonal, factor);
      givenUp = least > best;
    }
    if (givenUp || right == 0 || left == 0) continue;
    int score = std::max(right, left) + factor * splits;
    if (score < best) {
      best = score;
      chosen = i;
    }
  }
  return chosen;
}

// A tree of boxes over the segs of one list, stored in pre-order: a node's
// first child follows it, and `skip` is the node after its subtree (so a
// leaf is a node whose skip is the next node). Small records, so that the
// walk, which visits many boxes for every line, stays in the cache.
struct BoxNode {
  int16_t bounds[4];      // minimum x, maximum x, minimum y, maximum y
  int32_t count;          // segs below
  int32_t first;          // a leaf's first seg in the permuted array
  int32_t skip;
};
enum { MinX, MaxX, MinY, MaxY };

// Leaves of up to 16 segs: smaller ones make more boxes to walk than they
// save seg tests.
constexpr int32_t LeafSize = 16;

// The tree is built on keys rather than on the segs themselves: a key
// holds the position in the list of one seg in its low half and, while a
// box is divided, the seg's coordinate along the axis of the division in
// its high half, so that the selection moves and compares single integers
// instead of whole segs. The segs are copied to the tree in the order of
// its leaves once their boxes are known.
struct BoxBuild {
  BuilderVector<BoxNode>& nodes;
  BuilderVector<SegLine>& segs;   // receives the segs in leaf order
  uint64_t* keys;
  const SegLine* from;            // the list's segs
};

// Twice the middle of a seg along one axis, from -65536 up: biased so that
// the key orders like the value.
constexpr int32_t KeyBias = 65536;
inline uint64_t KeyOf(int32_t twiceMiddle, uint64_t key) {
  return static_cast<uint64_t>(static_cast<uint32_t>(twiceMiddle + KeyBias)) << 32 | (key & 0xFFFFFFFFu);
}

// Moves the keys [lo, hi) below `pivot` to the front, in place; returns
// where the others begin. The keys of the segs along an axis fall in no
// order a branch could foresee, so every key is swapped to the end of the
// smaller ones and only their count depends on it.
int32_t PartitionKeys(uint64_t* keys, int32_t lo, int32_t hi, uint64_t pivot) {
  int32_t j = lo;
  for (int32_t i = lo; i < hi; i++) {
    const uint64_t x = keys[i];
    keys[i] = keys[j];
    keys[j] = x;
    j += x < pivot ? 1 : 0;
  }
  return j;
}

// Puts the k-th smallest of the distinct keys [lo, hi) at k, the smaller
// ones before it and the larger after, as std::nth_element does.
void SelectKey(uint64_t* keys, int32_t lo, int32_t hi, int32_t k) {
  while (hi - lo > 2) {
    const int32_t m = lo + (hi - lo) / 2;
    const uint64_t a = keys[lo], b = keys[m], c = keys[hi - 1];
    const uint64_t pivot = std::max(std::min(a, b), std::min(std::max(a, b), c));
    const int32_t smaller = PartitionKeys(keys, lo, hi, pivot);
    // The pivot is the smallest of the larger keys.
    int32_t j = smaller;
    while (keys[j] != pivot) j++;
    std::swap(keys[j], keys[smaller]);
    j = smaller;
    if (j == k) return;
    if (k < j)
      hi = j;
    else
      lo = j + 1;
  }
  if (hi - lo == 2 && keys[lo] > keys[lo + 1]) std::swap(keys[lo], keys[lo + 1]);
}

// `extent` is roughly the extent of the segs [lo, hi) (x range, then y
// range), enough to choose the axis to split along; each box's own bounds
// are gathered from its children's, or from its segs for a leaf, and so are
// exact.
void BuildBoxTree(BoxBuild& b, int32_t lo, int32_t hi, const int32_t extent[4]) {
  BuilderVector<BoxNode>& nodes = b.nodes;
  int32_t index = static_cast<int32_t>(nodes.size());
  nodes.push_back({});
  int32_t minx, miny, maxx, maxy;
  uint64_t* keys = b.keys;
  if (hi - lo > LeafSize) {
    int32_t low[4] = {extent[0], extent[1], extent[2], extent[3]};
    int32_t high[4] = {extent[0], extent[1], extent[2], extent[3]};
    const bool alongX = extent[1] - extent[0] >= extent[3] - extent[2];
    uint64_t least = UINT64_MAX, most = 0;
    for (int32_t i = lo; i < hi; i++) {
      const SegLine& s = b.from[keys[i] & 0xFFFFFFFFu];
      keys[i] = KeyOf(alongX ? s.sx + s.ex : s.sy + s.ey, keys[i]);
      least = std::min(least, keys[i]);
      most = std::max(most, keys[i]);
    }
    // Divided in the middle of the segs' middles, in one pass; where that
    // leaves fewer than a quarter of them on one side, at their median,
    // which lies among the keys of the other side.
    const uint64_t split = ((least >> 32) + (most >> 32) + 1) / 2 << 32;
    int32_t mid = PartitionKeys(keys, lo, hi, split);
    if (4 * (mid - lo) < hi - lo || 4 * (hi - mid) < hi - lo) {
      const int32_t half = lo + (hi - lo) / 2;
      if (half >= mid)
        SelectKey(keys, mid, hi, half);
      else
        SelectKey(keys, lo, mid, half);
      mid = half;
    }
    const int32_t middle = (static_cast<int32_t>(keys[mid] >> 32) - KeyBias) / 2;
    if (alongX)
      low[1] = high[0] = middle;
    else
      low[3] = high[2] = middle;
    BuildBoxTree(b, lo, mid, low);
    const int32_t second = nodes[index + 1].skip;
    BuildBoxTree(b, mid, hi, high);
    const int16_t* a = nodes[index + 1].bounds;
    const int16_t* c = nodes[second].bounds;
    minx = std::min(a[MinX], c[MinX]);
    maxx = std::max(a[MaxX], c[MaxX]);
    miny = std::min(a[MinY], c[MinY]);
    maxy = std::max(a[MaxY], c[MaxY]);
  } else {
    minx = miny = INT32_MAX;
    maxx = maxy = INT32_MIN;
    for (int32_t i = lo; i < hi; i++) {
      const SegLine& s = b.from[keys[i] & 0xFFFFFFFFu];
      b.segs[i] = s;
      minx = std::min(minx, std::min(s.sx, s.ex));
      maxx = std::max(maxx, std::max(s.sx, s.ex));
      miny = std::min(miny, std::min(s.sy, s.ey));
      maxy = std::max(maxy, std::max(s.sy, s.ey));
    }
  }
  BoxNode& box = nodes[index];
  box.bounds[MinX] = static_cast<int16_t>(minx);
  box.bounds[MaxX] = static_cast<int16_t>(maxx);
  box.bounds[MinY] = static_cast<int16_t>(miny);
  box.bounds[MaxY] = static_cast<int16_t>(maxy);
  box.count = hi - lo;
  box.first = lo;
  box.skip = static_cast<int32_t>(nodes.size());
}

struct ScoringTree {
  BuilderVector<BoxNode> nodes;
  BuilderVector<SegLine> segs;   // the list's segs in tree order
  BuilderVector<uint64_t> keys;  // while it is built (BoxBuild)
};

// The tree over the list's segs `from`; tree.segs must hold as many segs.
void BuildBoxTree(ScoringTree& tree, const BuilderVector<SegLine>& from) {
  const int32_t n = static_cast<int32_t>(from.size());
  int32_t minx = INT32_MAX, maxx = INT32_MIN, miny = INT32_MAX, maxy = INT32_MIN;
  tree.keys.clear();
  for (int32_t i = 0; i < n; i++) {
    const SegLine& s = from[i];
    minx = std::min(minx, std::min(s.sx, s.ex));
    maxx = std::max(maxx, std::max(s.sx, s.ex));
    miny = std::min(miny, std::min(s.sy, s.ey));
    maxy = std::max(maxy, std::max(s.sy, s.ey));
    tree.keys.push_back(static_cast<uint64_t>(i));
  }
  const int32_t extent[4] = {minx, maxx, miny, maxy};
  tree.nodes.clear();
  BoxBuild b{tree.nodes, tree.segs, tree.keys.data(), from.data()};
  BuildBoxTree(b, 0, n, extent);
}

// Candidates on the same line classify every other seg alike. Their side
// values differ only by a non-zero factor: positive for those running the
// same way, which therefore count the same segs right and left, negative for
// those running the other way, which count the same segs with right and
// left exchanged. (The rule for segs on the line itself exchanges them too,
// except for a seg of length 0, whose side does not depend on the way the
// line runs: lists holding one keep the two ways apart.) The score, the
// larger side plus the cuts, does not change when the sides are exchanged,
// and the crossing points depend on the line alone (see CrossingPoint), so
// every member of a line scores the same: a line is measured once, and of
// its members only the earliest can be chosen.
struct LineCounts {
  int right = 0, left = 0, splits = 0;
  BuilderVector<int32_t> crossed;   // room for the leaf boxes the line runs through

  void Reset() { right = left = splits = 0; }
  int Least(int total, int diagonal, int factor) const {
    return LeastScore(std::max(right, left), total, splits, diagonal, factor);
  }
};

// Counts the segs of one leaf box against the line.
inline void MeasureLeaf(const ScoringTree& tree, const BoxNode& b, const Candidate& c, LineCounts& out) {
  int right = out.right, left = out.left, splits = out.splits;
  const SegLine* segs = tree.segs.data();
  for (int32_t j = b.first; j < b.first + b.count; j++) CountSeg(c, segs[j], right, left, splits);
  out.right = right;
  out.left = left;
  out.splits = splits;
}

// Measures the line against every seg, or gives up (false) as soon as it
// is sure to score above the bound.
//
// First the boxes are walked: a box wholly on one side is counted at once,
// and the leaves the line runs through are only noted, so that a line that
// leaves too many segs on one side is given up before a single seg has been
// looked at. Then the noted leaves are measured seg by seg. The counts are
// sums, so the order in which they are gathered cannot change them.
bool MeasureLine(const ScoringTree& tree, const Candidate& c, int factor, int bound, LineCounts& out) {
  const int diagonal = (c.dx != 0 && c.dy != 0) ? 1 : 0;
  const int total = static_cast<int>(tree.segs.size());
  if (out.Least(total, diagonal, factor) > bound) return false;
  // While only whole boxes are counted there are no cuts, and the bound
  // above is passed exactly when one side holds more than this.
  const int most = bound - factor * diagonal;

  // The side value dy x - dx y - k, lowest and highest over a box, at the
  // corners picked once for the line.
  const int64_t dx = c.dx, dy = c.dy, k = dy * c.x0 - dx * c.y0;
  const int lowX = dy >= 0 ? MinX : MaxX, highX = dy >= 0 ? MaxX : MinX;
  const int lowY = dx >= 0 ? MaxY : MinY, highY = dx >= 0 ? MinY : MaxY;
  const BoxNode* nodes = tree.nodes.data();
  const int32_t count = static_cast<int32_t>(tree.nodes.size());
  int32_t* crossed = out.crossed.data();   // room for every leaf (PrepareScratch)
  int32_t crossings = 0;
  int right = out.right, left = out.left;
  for (int32_t i = 0; i < count;) {
    const BoxNode& b = nodes[i];
    int64_t low = dy * b.bounds[lowX] - dx * b.bounds[lowY] - k;
    int64_t high = dy * b.bounds[highX] - dx * b.bounds[highY] - k;
    if (low > 0) {
      right += b.count;
      if (right > most) return false;
    } else if (high < 0) {
      left += b.count;
      if (left > most) return false;
    } else if (b.skip == i + 1) {
      crossed[crossings++] = i;
    } else {
      i++;
      continue;
    }
    i = b.skip;
  }
  out.right = right;
  out.left = left;
  for (int32_t j = 0; j < crossings; j++) {
    MeasureLeaf(tree, nodes[crossed[j]], c, out);
    if (out.Least(total, diagonal, factor) > bound) return false;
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

// What the threads scoring one list share. `order` holds the earliest seg
// of every line, in the order the lines are measured.
struct ScoringWork {
  const ScoringTree& tree;
  const BuilderVector<SegLine>& lines;
  const BuilderVector<int32_t>& order;
  int factor;
  std::atomic<int32_t> next{0};
  std::atomic<int> bound{32767};
};

// Lines are handed out in small chunks; every thread keeps its own best
// and lowers the shared bound, which only ever prunes candidates that are
// worse than one already found, so the earliest of the lowest scores wins
// however the work was shared.
void ScoreLines(ScoringWork& work, LineCounts& counts, Choice& best) {
  constexpr int32_t Chunk = 8;
  const int32_t n = static_cast<int32_t>(work.order.size());
  const int factor = work.factor;
  for (;;) {
    int32_t start = work.next.fetch_add(Chunk, std::memory_order_relaxed);
    if (start >= n) return;
    int32_t stop = std::min(n, start + Chunk);
    for (int32_t k = start; k < stop; k++) {
      const int32_t m = work.order[k];
      Candidate c = CandidateOf(work.lines[m]);
      counts.Reset();
      if (!MeasureLine(work.tree, c, factor, work.bound.load(std::memory_order_relaxed), counts)) continue;
      const int diagonal = (c.dx != 0 && c.dy != 0) ? 1 : 0;
      int score = std::max(counts.right, counts.left) + factor * (diagonal + counts.splits);
      if (counts.right == 0 || counts.left == 0 || score >= 32767 || !Better(score, m, best)) continue;
      best.score = score;
      best.index = m;
      int current = work.bound.load(std::memory_order_relaxed);
      while (score < current && !work.bound.compare_exchange_weak(current, score)) {
      }
    }
  }
}

// One helper's share of scoring a list: lines from the shared counter,
// with counts and a best choice of its own (slot `slot` of the scratch).
struct ChooserScratch;
struct ScoringHelp : PoolWork {
  ScoringWork* work;
  ChooserScratch* scratch;
  int slot;
  std::atomic<bool>* failed;
};

// The list handed to the chooser: the segs' coordinates (with which of
// their ends are split vertexes), and for each the number of its line
// (twice the line's number, plus 1 when the seg runs against the line's own
// direction; 0 for a seg of length 0). A function of the segs' vertexes
// alone, so that the choice can run beside the rest of the builder.
struct CandidateList {
  BuilderVector<SegLine> lines;
  BuilderVector<int32_t> lineIds;
  bool pointSeg = false;   // some seg has length 0
};

// The working memory of one choice. It is all reserved beforehand on the
// main thread (PrepareScratch), where running short can swap the level out
// or end the program with its message; the choice itself, which may run on
// other threads, allocates nothing.
struct ChooserScratch {
  ScoringTree tree;
  BuilderVector<int32_t> order;
  BuilderVector<uint64_t> keys;
  BuilderVector<char> lineSeen;          // all 0 outside a call
  BuilderVector<LineCounts> counts;     // one per scoring thread
  BuilderVector<Choice> choices;
  BuilderVector<ScoringHelp> helps;     // the work offered to helpers
  int threads = 1;
};

// The most nodes and leaves of a box tree over n segs: every division
// leaves segs on both sides (BuildBoxTree).
void BoxTreeSize(int32_t n, int32_t* nodes, int32_t* leaves) {
  *leaves = std::max(1, n);
  *nodes = 2 * *leaves - 1;
}

constexpr int32_t DirectThreshold = 20;
// Lists this long are scored by the idle helpers too: below it, handing
// out the lines costs more than sharing them saves.
constexpr int32_t ThreadThreshold = 300;

bool ChoosesWithTree(const CandidateList& list, int factor) {
  return factor >= 0 && static_cast<int32_t>(list.lines.size()) >= DirectThreshold;
}

template <typename T> void ReserveFor(BuilderVector<T>& v, size_t n) {
  if (v.capacity() < n) {
    BuilderVector<T>().swap(v);   // nothing to keep: no copy at twice the size
    v.reserve(n);
  }
}

void PrepareScratch(ChooserScratch& s, const CandidateList& list, int factor) {
  if (!ChoosesWithTree(list, factor)) return;
  const int32_t n = static_cast<int32_t>(list.lines.size());
  int32_t nodes = 0, leaves = 0;
  BoxTreeSize(n, &nodes, &leaves);
  ReserveFor(s.tree.segs, n);
  ReserveFor(s.tree.nodes, nodes);
  ReserveFor(s.tree.keys, n);
  ReserveFor(s.order, n);
  ReserveFor(s.keys, n);
  int32_t lastId = 0;
  for (int32_t id : list.lineIds) lastId = std::max(lastId, id);
  if (s.lineSeen.size() <= static_cast<size_t>(lastId)) s.lineSeen.resize(lastId + 1, 0);
  s.threads = n >= ThreadThreshold ? std::max(1, NodeBuilderThreads) : 1;
  if (s.counts.size() < static_cast<size_t>(s.threads)) s.counts.resize(s.threads);
  for (LineCounts& c : s.counts) {
    ReserveFor(c.crossed, leaves);
    if (c.crossed.size() < static_cast<size_t>(leaves)) c.crossed.resize(leaves);
  }
  ReserveFor(s.choices, s.threads);
  ReserveFor(s.helps, s.threads);
}

// The earliest seg of every line, in list order: the only member of a line
// that can be chosen. With a seg of length 0 in the list, the two ways
// along a line are kept apart. Segs of length 0 have no line and are no
// candidates (a node along one would have dx = dy = 0, a line that is no
// line, hiding one of its subtrees from the game).
void FirstOfEachLine(const CandidateList& list, ChooserScratch& s) {
  const int32_t n = static_cast<int32_t>(list.lines.size());
  const int shift = list.pointSeg ? 0 : 1;
  s.order.clear();
  for (int32_t i = 0; i < n; i++) {
    if (list.lineIds[i] == 0) continue;
    size_t key = static_cast<size_t>(list.lineIds[i]) >> shift;
    if (s.lineSeen[key]) continue;
    s.lineSeen[key] = 1;
    s.order.push_back(i);
  }
  for (int32_t i : s.order) s.lineSeen[static_cast<size_t>(list.lineIds[i]) >> shift] = 0;
}

// Lines through the middle of the segs tend to divide them best; measured
// first, they give a low bound early, against which most other lines are
// given up after a few boxes. (The order cannot change the choice.) The
// key is the squared distance of the line from the centre of the segs, as
// a float, whose bits order like the (non-negative) value.
void OrderLines(const CandidateList& list, ChooserScratch& s) {
  double cx = 0, cy = 0;
  for (const SegLine& l : list.lines) {
    cx += l.sx + l.ex;
    cy += l.sy + l.ey;
  }
  cx /= 2.0 * static_cast<double>(list.lines.size());
  cy /= 2.0 * static_cast<double>(list.lines.size());
  s.keys.clear();
  for (int32_t i : s.order) {
    const SegLine& l = list.lines[i];
    double dx = l.ex - l.sx, dy = l.ey - l.sy, length2 = dx * dx + dy * dy;
    double cross = dy * (cx - l.sx) - dx * (cy - l.sy);
    float distance2 = static_cast<float>(cross * cross / length2);
    uint32_t bits;
    std::memcpy(&bits, &distance2, sizeof bits);
    s.keys.push_back(static_cast<uint64_t>(bits) << 32 | static_cast<uint32_t>(i));
  }
  std::sort(s.keys.begin(), s.keys.end());
  s.order.clear();
  for (uint64_t k : s.keys) s.order.push_back(static_cast<int32_t>(k & 0xFFFFFFFFu));
}

// Threads that help the builder: a thread that cannot allocate (see
// NodeBuilderAllocate) or fails in any other way gives up and says so, and
// the work is done again on the thread that asked for it.
thread_local bool InHelperThread = false;
// A thread building a subtree (and the main thread while it prepares one)
// takes memory from the system directly, not from the guarded allocator,
// which belongs to the main thread; when the system refuses, the subtree is
// given up and built again on the main thread. Every block says where it
// came from, so that it goes back there whichever thread releases it.
thread_local bool SystemMemory = false;
struct alignas(16) BlockTag {
  uint64_t fromSystem;
};
std::atomic<int> HelperAllocatorCalls{0};

// Gives a thread-local a value for as long as it lives: work taken from the
// pool runs on whatever thread takes it, which gets its own back afterwards.
template <typename T> struct ThreadValueScope {
  T& variable;
  T was;
  ThreadValueScope(T& v, T value) : variable(v), was(v) { variable = value; }
  ~ThreadValueScope() { variable = was; }
  ThreadValueScope(const ThreadValueScope&) = delete;
  ThreadValueScope& operator=(const ThreadValueScope&) = delete;
};
struct HelperCannotAllocate {};

// The helper threads: a fixed set, started when the builder first has work
// for them and kept, idle, for the rest of the run, so that the hundreds
// of pieces of work of one WAD cost no thread starts. A piece of work is
// queued by the thread that will need its result; an idle helper takes the
// oldest (the largest: work is queued top down), and the thread that
// queued it takes back what nobody took and does it itself. A thread
// waiting for its work to be done by another meanwhile does queued work
// of its own choosing, so no processor idles while there is work.
//
// The pool is never destroyed: helpers may still be waiting in it while
// the program ends.
struct HelperPool {
  std::mutex lock;
  std::condition_variable workQueued; // helpers: there is work
  std::condition_variable finished;   // waiters: some work is done
  PoolWork* queue[64];                // oldest first
  int queued = 0;
  int started = 0;                    // helper threads running (at most 63)
  int allowed = 0;                    // of those, the ones that may take work (NodeBuilderThreads - 1)
  uint64_t waitingHelpers = 0;        // helper k waiting for work: bit k
  int waiters = 0;                    // threads waiting for their own work to be done
  // Threads that would take queued work now, less the work already queued:
  // kept up to date under the lock, read without it at every node.
  std::atomic<int> idle{0};

  void Recount() {
    const uint64_t mask = allowed >= 64 ? ~uint64_t{0} : (uint64_t{1} << allowed) - 1;
    idle.store(std::popcount(waitingHelpers & mask) + waiters - queued, std::memory_order_relaxed);
  }
};

HelperPool& Pool() {
  static HelperPool* pool = new HelperPool;
  return *pool;
}

// Runs one piece of work taken from the queue; the lock is held on entry
// and on return.
void RunTaken(HelperPool& pool, std::unique_lock<std::mutex>& held, PoolWork* work) {
  work->state = PoolWork::Running;
  held.unlock();
  work->run(work);
  held.lock();
  work->state = PoolWork::Done;
  pool.finished.notify_all();
}

// Takes the work at `at` out of the queue.
PoolWork* Unqueue(HelperPool& pool, PoolWork** at) {
  PoolWork* work = *at;
  std::copy(at + 1, pool.queue + pool.queued, at);
  pool.queued--;
  pool.Recount();
  return work;
}

PoolWork* TakeOldest(HelperPool& pool) { return Unqueue(pool, pool.queue); }

void HelperMain(int index) {
  HelperPool& pool = Pool();
  std::unique_lock<std::mutex> held(pool.lock);
  for (;;) {
    pool.waitingHelpers |= uint64_t{1} << index;
    pool.Recount();
    pool.workQueued.wait(held, [&] { return index < pool.allowed && pool.queued > 0; });
    pool.waitingHelpers &= ~(uint64_t{1} << index);
    pool.Recount();
    RunTaken(pool, held, TakeOldest(pool));
  }
}

// Makes as many helpers available as NodeBuilderThreads asks for, starting
// those that are missing; a helper the system will not start (a process or
// address-space limit, no memory for its stack) is done without.
void ReadyHelpers() {
  HelperPool& pool = Pool();
  const int wanted = NodeBuilderThreadsRefused ? 0 : std::clamp(NodeBuilderThreads - 1, 0, 63);
  std::unique_lock<std::mutex> held(pool.lock);
  // Started with the stop signals held, which they keep: the signals are
  // the main thread's, whose reads they must interrupt.
  StopSignalsHeld signalsHeld;
  while (pool.started < wanted) {
    try {
      std::thread(HelperMain, pool.started).detach();
    } catch (...) {
      break;
    }
    pool.started++;
  }
  const int allowed = std::min(wanted, pool.started);
  if (allowed != pool.allowed) {
    pool.allowed = allowed;
    pool.Recount();
    pool.workQueued.notify_all();
  }
}

// Threads that would take queued work now, less the work already queued.
int IdleHelpers() { return Pool().idle.load(std::memory_order_relaxed); }

// Queues the work; false when there is no room (it is then the caller's).
bool Offer(PoolWork* work) {
  HelperPool& pool = Pool();
  std::lock_guard<std::mutex> held(pool.lock);
  if (pool.queued == static_cast<int>(std::size(pool.queue))) return false;
  work->state = PoolWork::Queued;
  pool.queue[pool.queued++] = work;
  pool.Recount();
  pool.workQueued.notify_all();
  pool.finished.notify_all();   // a waiter may take it too
  return true;
}

// Takes back work nobody has taken (false), or waits until it is done
// (true), doing queued work meanwhile when `help` (not for short waits,
// nor while unwinding, where work that fails could not be reported).
bool TakeBackOrWait(PoolWork* work, bool help) {
  HelperPool& pool = Pool();
  std::unique_lock<std::mutex> held(pool.lock);
  if (work->state == PoolWork::Queued) {
    Unqueue(pool, std::find(pool.queue, pool.queue + pool.queued, work));
    work->state = PoolWork::Unqueued;
    return false;
  }
  while (work->state != PoolWork::Done) {
    if (help && pool.queued > 0) {
      RunTaken(pool, held, TakeOldest(pool));
      continue;
    }
    if (help) {
      pool.waiters++;
      pool.Recount();
    }
    pool.finished.wait(held);
    if (help) {
      pool.waiters--;
      pool.Recount();
    }
  }
  return true;
}

void RunScoringHelp(PoolWork* w) {
  auto* help = static_cast<ScoringHelp*>(w);
  ThreadValueScope<bool> helper(InHelperThread, true);
  try {
    ScoreLines(*help->work, help->scratch->counts[help->slot], help->scratch->choices[help->slot]);
  } catch (...) {
    *help->failed = true;
  }
}

// Scores the list on the calling thread and the idle helpers. May throw
// HelperCannotAllocate on a helper thread only.
int32_t ChooseWithTree(const CandidateList& list, int factor, ChooserScratch& s) {
  s.tree.segs.assign(list.lines.begin(), list.lines.end());
  BuildBoxTree(s.tree, list.lines);
  FirstOfEachLine(list, s);
  OrderLines(list, s);

  for (int attempt = 0;; attempt++) {
    // The second attempt, after a helper failed, runs alone. Helpers are
    // only asked when idle: one that is busy would start late, and the
    // lines it took would hold up this choice.
    const int threads = attempt == 0 ? std::min(s.threads, 1 + std::max(0, IdleHelpers())) : 1;
    ScoringWork work{s.tree, list.lines, s.order, factor};
    s.choices.assign(threads, Choice{});
    std::atomic<bool> helperFailed{false};
    s.helps.clear();
    for (int t = 1; t < threads; t++) {
      ScoringHelp help;
      help.run = RunScoringHelp;
      help.work = &work;
      help.scratch = &s;
      help.slot = t;
      help.failed = &helperFailed;
      s.helps.push_back(help);   // reserved: no allocation
    }
    size_t offered = 0;
    while (offered < s.helps.size() && Offer(&s.helps[offered])) offered++;
    ScoreLines(work, s.counts[0], s.choices[0]);
    // Work not yet taken is taken back: the lines are all handed out, and
    // a helper that never ran has no choice to give.
    for (size_t k = 0; k < offered; k++) TakeBackOrWait(&s.helps[k], false);
    s.helps.clear();
    if (helperFailed) continue;
    Choice best;
    for (const Choice& c : s.choices)
      if (c.index >= 0 && Better(c.score, c.index, best)) best = c;
    return best.index;
  }
}

// The position in the list of the chosen seg, or -1. The scratch must have
// been prepared for this list.
int32_t ChooseIndex(const CandidateList& list, int factor, ChooserScratch& scratch) {
  if (!ChoosesWithTree(list, factor)) return ChooseInOrder(list.lines, list.lineIds, list.pointSeg ? 0 : 1, factor);
  return ChooseWithTree(list, factor, scratch);
}

// The main thread's scratch, kept from list to list and released with the
// builder's output.
ChooserScratch MainScratch;

// The lines of the segs, numbered as they are met: the direction reduced
// to lowest terms with the sign fixed (x positive, or x 0 and y positive),
// and the line's offset along its normal. A seg of length 0 has no line;
// all of them share number 0, as they classify every seg alike.
struct LineKey {
  int32_t ux, uy;
  int64_t c;
  bool operator==(const LineKey& o) const { return ux == o.ux && uy == o.uy && c == o.c; }
};
struct LineKeyHash {
  size_t operator()(const LineKey& k) const {
    uint64_t h = static_cast<uint64_t>(k.c) * 0x9E3779B97F4A7C15ull;
    h ^= (static_cast<uint64_t>(static_cast<uint32_t>(k.ux)) << 32 | static_cast<uint32_t>(k.uy)) * 0xC2B2AE3D27D4EB4Full;
    return static_cast<size_t>(h ^ (h >> 29));
  }
};
std::unordered_map<LineKey, int32_t, LineKeyHash, std::equal_to<LineKey>,
                   BuilderAllocator<std::pair<const LineKey, int32_t>>>
    LineNumbers;
using LineNumberMap = decltype(LineNumbers);

uint32_t GreatestCommonDivisor(uint32_t a, uint32_t b) {
  while (b != 0) {
    uint32_t r = a % b;
    a = b;
    b = r;
  }
  return a;
}

// Numbers new lines on from `base`: a subtree built in a context of its own
// numbers its new lines above all those of the lists it was given.
int32_t LineIdOf(const SegLine& l, LineNumberMap& numbers, int32_t base) {
  int32_t dx = l.ex - l.sx, dy = l.ey - l.sy;
  if (dx == 0 && dy == 0) return 0;
  int32_t g = static_cast<int32_t>(GreatestCommonDivisor(static_cast<uint32_t>(std::abs(dx)),
                                                          static_cast<uint32_t>(std::abs(dy))));
  int32_t ux = dx / g, uy = dy / g;
  bool reversed = ux < 0 || (ux == 0 && uy < 0);
  if (reversed) {
    ux = -ux;
    uy = -uy;
  }
  LineKey key{ux, uy, static_cast<int64_t>(uy) * l.sx - static_cast<int64_t>(ux) * l.sy};
  auto found = numbers.try_emplace(key, base + static_cast<int32_t>(numbers.size()) + 1).first;
  return found->second * 2 + (reversed ? 1 : 0);
}

// The state one tree is built in. The level's tree is built in the main
// context, on the level's own tables and the builder's output; a subtree
// handed to a helper thread (BuildInBackground) is built in a context of its
// own, on copies, and merged into its parent's afterwards. Each numbers its
// vertexes, segs and subsectors on from what it started with.
// The left lists a context has still to build, its nodes' in tree order
// from the top (see GiveAwayIfIdle).
struct Subtree;
struct PendingLeft {
  SegList* left;
  CandidateList* candidates;
  Subtree* given = nullptr;   // the helper's copy, once given away
};
struct PendingLefts {
  PendingLeft* at[256];
  int count = 0;
};

// The arrays of lists done with, kept for the next lists of the context:
// a node makes six arrays and drops three, and taking them from the
// allocator and giving them back cost more than filling them.
struct ListSpares {
  BuilderVector<SegList> segs;
  BuilderVector<BuilderVector<SegLine>> lines;
  BuilderVector<BuilderVector<int32_t>> ids;
};

struct BuildContext {
  BuilderVector<Seg>* pool;
  LineNumberMap* lineNumbers;
  int32_t lineBase;                  // where its line numbers begin
  ChooserScratch* scratch;
  SegList* output;
  BuilderVector<SSector>* ssectors;
  BuilderVector<Vertex>* vertexes;   // null: the level's table (main context)
  bool* overflowed;
  int32_t* nodesMade;
  PendingLefts* pending;
  ListSpares* spares;
  bool helper;
};

PendingLefts MainPending;
ListSpares MainSpares;
BuildContext MainContext{&SegPool,   &LineNumbers,     0,          &MainScratch, &OutputSegs,  &SSectorList,
                         nullptr,    &OutputOverflowed, &NodesMade, &MainPending, &MainSpares, false};
thread_local BuildContext* Current = &MainContext;

const Vertex* Vertexes() { return Current->vertexes ? Current->vertexes->data() : VertexTable; }
int32_t VertexTotal() { return Current->vertexes ? static_cast<int32_t>(Current->vertexes->size()) : VertexCount; }
bool Overflowed() { return *Current->overflowed || *Current->nodesMade > MaxObjects; }

// A new last vertex at (x, y): its number.
uint16_t NewVertex(int16_t x, int16_t y) {
  if (Current->vertexes) {
    Current->vertexes->push_back(Vertex{x, y});
    return static_cast<uint16_t>(Current->vertexes->size() - 1);
  }
  AppendVertex(x, y, MaxVertexes);
  RequireObjects(KindVertex);
  return static_cast<uint16_t>(VertexCount - 1);
}

// The candidates of a list of the context's pool, numbered by its line
// numbers (the context's own thread only: it owns them). Only the first
// list is made so: the lists below it are made as their segs are
// distributed, with the lines and numbers already known (Distribute).
CandidateList LinesOf(const SegList& list) {
  CandidateList out;
  out.lines.reserve(list.size());
  out.lineIds.reserve(list.size());
  BuilderVector<Seg>& pool = *Current->pool;
  for (int32_t s : list) {
    // Fetched afresh for every seg: numbering a new line allocates, and an
    // allocation may swap the vertex table out and read it back elsewhere.
    SegLine l = LineOf(pool[s]);
    out.lines.push_back(l);
    out.lineIds.push_back(LineIdOf(l, *Current->lineNumbers, Current->lineBase));
    if (l.sx == l.ex && l.sy == l.ey) out.pointSeg = true;
  }
  return out;
}

// An array for a new list: one done with if there is one.
template <typename T> void TakeSpare(BuilderVector<BuilderVector<T>>& spares, BuilderVector<T>& into) {
  if (spares.empty()) return;
  into.swap(spares.back());
  spares.pop_back();
}

// An array done with, kept unless it is much larger than it needed to be
// (so that the arrays kept hold about what the lists they held did).
template <typename T> void GiveSpare(BuilderVector<BuilderVector<T>>& spares, BuilderVector<T>& array) {
  if (array.capacity() == 0) return;
  if (array.capacity() > 4 * array.size() + 64) {
    BuilderVector<T>().swap(array);
    return;
  }
  array.clear();
  spares.push_back(BuilderVector<T>());
  spares.back().swap(array);
}

void ReleaseCandidates(CandidateList& list) {
  GiveSpare(Current->spares->lines, list.lines);
  GiveSpare(Current->spares->ids, list.lineIds);
}

void ReleaseList(SegList& list) { GiveSpare(Current->spares->segs, list); }

void AddCandidate(CandidateList& list, const SegLine& line, int32_t id) {
  list.lines.push_back(line);
  list.lineIds.push_back(id);
  if (line.sx == line.ex && line.sy == line.ey) list.pointSeg = true;
}

int16_t CountOf(size_t n) { return static_cast<int16_t>(std::min<size_t>(n, MaxObjects)); }

// The nodes of a tree: the main context's from the guarded allocator (they
// are the output), a helper's from its own (they are copied when merged).
Node* NewNode() {
  if (Current->helper) return static_cast<Node*>(NodeBuilderAllocate(sizeof(Node)));
  return static_cast<Node*>(MemAlloc(sizeof(Node)));
}

void FreeHelperNodes(Node* node) {
  if (!node) return;
  FreeHelperNodes(node->right);
  FreeHelperNodes(node->left);
  NodeBuilderFree(node);
}

// Building the left subtree of a node on a helper thread while this thread
// builds the right one. In the order of the one-thread build the left
// subtree's vertexes, segs and subsectors come after all of the right
// subtree's; the helper numbers its own from where the right subtree began,
// and when both are done the left subtree's numbers move up by what the
// right subtree made. Nothing else depends on them: the choices and the cuts
// depend on the coordinates alone. So the result is the same whichever
// thread builds what. A subtree of fewer segs than this is not worth the
// copies a helper needs.
constexpr size_t SubtreeThreshold = 96;

struct Subtree : PoolWork {
  BuilderVector<Seg> pool;           // the left list's segs, and the pieces cut from them
  LineNumberMap lineNumbers;
  ChooserScratch scratch;
  SegList output;
  BuilderVector<SSector> ssectors;
  BuilderVector<Vertex> vertexes;    // the parent's as they were, then the new ones
  bool overflowed = false;
  int32_t nodesMade = 0;
  PendingLefts pending;
  ListSpares spares;
  BuildContext context{};
  SegList list;
  CandidateList candidates;          // the list's, as its parent numbered them
  int32_t baseVertexes = 0;
  Node* root = nullptr;
  int16_t child = 0;
  bool failed = false;
  ~Subtree() { FreeHelperNodes(root); }
};

// Once nobody builds it any more.
void DiscardSubtree(Subtree* subtree) {
  if (!subtree) return;
  if (subtree->state != PoolWork::Unqueued) TakeBackOrWait(subtree, false);
  subtree->~Subtree();
  NodeBuilderFree(subtree);
}


bool CreateNodesWith(Node** nodeOut, int16_t* childOut, SegList& list, CandidateList& candidates);

void RunSubtree(PoolWork* work) {
  Subtree* t = static_cast<Subtree*>(work);
  ThreadValueScope<bool> system(SystemMemory, true), helper(InHelperThread, false);
  ThreadValueScope<BuildContext*> context(Current, &t->context);
  try {
    CreateNodesWith(&t->root, &t->child, t->list, t->candidates);
  } catch (...) {
    t->failed = true;
  }
}

// Offers the subtree of the left list to the helpers; null when this thread
// will build it itself. What the helper needs is copied here: the left segs
// and their vertexes do not change until the builder comes back to them,
// but the tables they are in grow and move meanwhile.
Subtree* BuildInBackground(const SegList& left, const CandidateList& candidates) {
  Subtree* subtree = nullptr;
  try {
    ThreadValueScope<bool> system(SystemMemory, true);
    subtree = new (NodeBuilderAllocate(sizeof(Subtree))) Subtree;
    const int32_t vertexes = VertexTotal();
    subtree->vertexes.assign(Vertexes(), Vertexes() + vertexes);
    subtree->baseVertexes = vertexes;
    const BuilderVector<Seg>& pool = *Current->pool;
    subtree->pool.reserve(left.size() + left.size() / 4);
    subtree->list.reserve(left.size());
    for (int32_t t : left) {
      subtree->list.push_back(static_cast<int32_t>(subtree->pool.size()));
      subtree->pool.push_back(pool[t]);
    }
    subtree->candidates = candidates;
  } catch (const HelperCannotAllocate&) {
    DiscardSubtree(subtree);
    return nullptr;
  }
  Subtree* t = subtree;
  const int32_t lineBase = Current->lineBase + static_cast<int32_t>(Current->lineNumbers->size());
  t->context = {&t->pool,      &t->lineNumbers, lineBase,   &t->scratch,   &t->output, &t->ssectors,
                &t->vertexes, &t->overflowed,  &t->nodesMade, &t->pending, &t->spares, true};
  t->run = RunSubtree;
  if (!Offer(t)) {
    DiscardSubtree(t);
    return nullptr;
  }
  return t;
}

// While a helper is idle, the left list nearest the top of the tree still
// to be built is given to it, whichever node of the tree this thread is at:
// a subtree is offered when it is needed, not only when its node is made,
// so a helper that is done is given more work at once. The list is copied
// here, on the thread that owns it; nothing changes it until this thread
// comes back to its node, which then waits for the helper's subtree and
// merges it exactly where it would have built it.
void GiveAwayIfIdle() {
  if (NodeBuilderThreads <= 1 || IdleHelpers() <= 0) return;
  PendingLefts& pending = *Current->pending;
  for (int i = 0; i < pending.count; i++) {
    PendingLeft& p = *pending.at[i];
    if (p.given || p.left->size() < SubtreeThreshold) continue;
    p.given = BuildInBackground(*p.left, *p.candidates);
    return;
  }
}

// A node's left list, registered while its right subtree is built, and
// the subtree a helper built from it discarded however the node ends.
struct PendingScope {
  PendingLeft left;
  bool registered = false;
  PendingScope(SegList& list, CandidateList& candidates) : left{&list, &candidates} {
    PendingLefts& pending = *Current->pending;
    if (pending.count < static_cast<int>(std::size(pending.at))) {
      pending.at[pending.count++] = &left;
      registered = true;
    }
  }
  // Before the left list is built here: no helper may be given it then.
  void Unregister() {
    if (registered) Current->pending->count--;
    registered = false;
  }
  ~PendingScope() {
    Unregister();
    DiscardSubtree(left.given);
  }
  PendingScope(const PendingScope&) = delete;
  PendingScope& operator=(const PendingScope&) = delete;
};

int16_t RenumberedSubsector(int16_t child, int32_t base) {
  int32_t n = (static_cast<uint16_t>(child) & 0x7FFF) + base;
  if (n > MaxObjects) *Current->overflowed = true;
  return static_cast<int16_t>(static_cast<uint16_t>(n & 0x7FFF) | 0x8000);
}

// Copies a helper's tree into this context, linked as it is made.
void CopyTree(const Node* from, Node** out, int32_t subsectorBase) {
  if (!from) {
    *out = nullptr;
    return;
  }
  Node* node = NewNode();
  *node = *from;
  node->right = node->left = nullptr;
  *out = node;
  if (!from->right) node->rightChild = RenumberedSubsector(from->rightChild, subsectorBase);
  if (!from->left) node->leftChild = RenumberedSubsector(from->leftChild, subsectorBase);
  CopyTree(from->right, &node->right, subsectorBase);
  CopyTree(from->left, &node->left, subsectorBase);
}

// Appends what the helper built to this context, numbered on from what this
// context has made meanwhile: exactly as if it had been built here next.
void MergeSubtree(Subtree& subtree, Node** nodeOut, int16_t* childOut) {
  const int32_t base = subtree.baseVertexes;
  const int32_t shift = VertexTotal() - base;
  for (size_t v = static_cast<size_t>(base); v < subtree.vertexes.size(); v++) {
    if (VertexTotal() >= MaxVertexes) {   // no room for another vertex number
      *Current->overflowed = true;
      break;
    }
    NewVertex(subtree.vertexes[v].x, subtree.vertexes[v].y);
  }
  if (subtree.overflowed) *Current->overflowed = true;
  BuilderVector<Seg>& pool = *Current->pool;
  const int32_t poolBase = static_cast<int32_t>(pool.size());
  pool.reserve(pool.size() + subtree.pool.size());
  for (Seg seg : subtree.pool) {
    if (seg.start >= base) seg.start = static_cast<uint16_t>(seg.start + shift);
    if (seg.end >= base) seg.end = static_cast<uint16_t>(seg.end + shift);
    pool.push_back(seg);
  }
  SegList& output = *Current->output;
  const int32_t segBase = static_cast<int32_t>(output.size());
  output.reserve(output.size() + subtree.output.size());
  for (int32_t t : subtree.output) output.push_back(t + poolBase);
  BuilderVector<SSector>& ssectors = *Current->ssectors;
  const int32_t subsectorBase = static_cast<int32_t>(ssectors.size());
  for (const SSector& ss : subtree.ssectors) ssectors.push_back({ss.count, CountOf(ss.first + segBase)});
  // Segs past 32767 go into the extended nodes (level/xnodes.h).
  if (ssectors.size() > static_cast<size_t>(MaxObjects)) *Current->overflowed = true;
  *Current->nodesMade += subtree.nodesMade;
  *childOut = subtree.root ? 0 : RenumberedSubsector(subtree.child, subsectorBase);
  CopyTree(subtree.root, nodeOut, subsectorBase);
  if (!Current->helper) {
    SSectorCount = CountOf(SSectorList.size());
    SegCount = CountOf(OutputSegs.size());
    ShowNodeBuilderProgress(KindSSector);
  }
}

// ---------------------------------------------------------------------------
// Output

}  // namespace

// ---------------------------------------------------------------------------

void* NodeBuilderAllocate(size_t bytes) {
  if (InHelperThread) {
    // Only the main thread may swap the level out or end the program.
    HelperAllocatorCalls++;
    throw HelperCannotAllocate{};
  }
  if (SystemMemory) {
    void* block = bytes <= SIZE_MAX - sizeof(BlockTag) ? std::malloc(sizeof(BlockTag) + bytes) : nullptr;
    if (!block) throw HelperCannotAllocate{};
    static_cast<BlockTag*>(block)->fromSystem = 1;
    return static_cast<BlockTag*>(block) + 1;
  }
  auto* tag = static_cast<BlockTag*>(FarAlloc(sizeof(BlockTag) + bytes));
  tag->fromSystem = 0;
  return tag + 1;
}

void NodeBuilderFree(void* block) {
  if (InHelperThread) HelperAllocatorCalls++;
  if (!block) return;
  BlockTag* tag = static_cast<BlockTag*>(block) - 1;
  if (tag->fromSystem)
    std::free(tag);
  else
    FarFree(tag);
}

int NodeBuilderHelperAllocatorCalls() { return HelperAllocatorCalls.load(); }

SegList CreateInitialSegs() {
  RequireObjects(KindLineDef, KindVertex);
  FirstSplitVertex = VertexCount;
  SegList list;
  // Linedef numbers past 32767 are kept as their 16-bit pattern, which
  // the SEGS record and the extended form store unsigned.
  for (int32_t k = 0; k < LineDefCount; k++) {
    const int16_t i = static_cast<int16_t>(k);
    // Copies: growing the pool may swap the arrays out and read them back
    // elsewhere.
    const LineDef ld = LineDefTable[k];
    const Vertex s = VertexTable[VertexNumber(ld.start)];
    const Vertex e = VertexTable[VertexNumber(ld.end)];
    if (ld.sidedef1 != -1) {
      SegPool.push_back({static_cast<uint16_t>(ld.start), static_cast<uint16_t>(ld.end),
                         DirectionAngle(e.x - s.x, e.y - s.y), i, 0, 0});
      list.push_back(static_cast<int32_t>(SegPool.size() - 1));
    }
    if (ld.sidedef2 != -1) {
      SegPool.push_back({static_cast<uint16_t>(ld.end), static_cast<uint16_t>(ld.start),
                         DirectionAngle(s.x - e.x, s.y - e.y), i, 1, 0});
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
  ReadyHelpers();
  if (initial.empty()) {
    // No linedefs: there is nothing to partition and no subsector to make,
    // so SEGS, SSECTORS and NODES are written empty.
    WriteLog("\tNo linedefs: SEGS, SSECTORS and NODES are left empty.\n");
  } else {
    int16_t child = 0;
    bool divided = CreateNodes(&RootNode, &child, initial);
    if (NodeBuilderOverflowed()) {
      WriteLog("\tThe level needs more than 32767 subsectors or nodes, or 65535 vertexes.\n");
    } else if (!divided) {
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

namespace {

bool CreateNodesOn(Node** nodeOut, int16_t* childOut, SegList& list, CandidateList& candidates, int32_t k);

// The position in the list of its partition, or -1.
int32_t ChooseFrom(const CandidateList& candidates) {
  PrepareScratch(*Current->scratch, candidates, splitfactor);
  return ChooseIndex(candidates, splitfactor, *Current->scratch);
}

// CreateNodes for a list whose candidates are known (`candidates`, one per
// seg of `list`, in its order).
bool CreateNodesWith(Node** nodeOut, int16_t* childOut, SegList& list, CandidateList& candidates) {
  return CreateNodesOn(nodeOut, childOut, list, candidates, Overflowed() ? -1 : ChooseFrom(candidates));
}

}  // namespace

bool CreateNodes(Node** nodeOut, int16_t* childOut, SegList& list) {
  CandidateList candidates = LinesOf(list);
  return CreateNodesWith(nodeOut, childOut, list, candidates);
}

// Splits `list` by the partition line into `right` and `left`: a seg
// reaching across is cut where the line crosses it, unless that point lies
// within 7 units of one of its end points or a split vertex at one of its
// ends lies within rounding distance of the line (CrossingPoint); uncut, it
// goes to the side of its farther end point (UncutGoesRight). When no vertex
// number is left for a cut, the output is marked as overflowed (and will be
// refused) and the seg is left whole. The candidates of the two lists are
// made on the way: a seg keeps its line and its number, and the pieces of
// a cut seg are numbered here.
// The bounds of the segs of a list, as ComputeSegListBounds gives them.
// (Coordinates are 16-bit; kept in full words, they are compared without
// conversions.)
struct ListBounds {
  int32_t minx = 32767, maxx = -32767, miny = 32767, maxy = -32767;
  void Add(int32_t x, int32_t y) {
    minx = x < minx ? x : minx;
    maxx = x > maxx ? x : maxx;
    miny = y < miny ? y : miny;
    maxy = y > maxy ? y : maxy;
  }
};

struct SideLists {
  SegList& segs;
  CandidateList& candidates;
  ListBounds& bounds;
};

static void Distribute(const SegLine& partition, const SegList& list, const CandidateList& candidates,
                       SideLists right, SideLists left) {
  const int32_t dx = partition.ex - partition.sx, dy = partition.ey - partition.sy;
  ListSpares& spares = *Current->spares;
  for (SideLists* side : {&right, &left}) {
    TakeSpare(spares.segs, side->segs);
    TakeSpare(spares.lines, side->candidates.lines);
    TakeSpare(spares.ids, side->candidates.lineIds);
    side->segs.reserve(list.size() / 2 + 8);
    side->candidates.lines.reserve(list.size() / 2 + 8);
    side->candidates.lineIds.reserve(list.size() / 2 + 8);
  }
  BuilderVector<Seg>& pool = *Current->pool;
  auto put = [&](bool toRight, int32_t t, const SegLine& line, int32_t id) {
    SideLists& side = toRight ? right : left;
    side.segs.push_back(t);
    AddCandidate(side.candidates, line, id);
    side.bounds.Add(line.sx, line.sy);
    side.bounds.Add(line.ex, line.ey);
  };
  const size_t n = list.size();
  for (size_t k = 0; k < n; k++) {
    const int32_t t = list[k];
    const SegLine line = candidates.lines[k];
    const int32_t id = candidates.lineIds[k];
    int64_t f1 = SideValue(partition.sx, partition.sy, dx, dy, line.sx, line.sy);
    int64_t f2 = SideValue(partition.sx, partition.sy, dx, dy, line.ex, line.ey);
    int16_t x, y;
    if (!Straddles(f1, f2)) {
      put(GoesRight(f1, f2, line, dx, dy), t, line, id);
      continue;
    }
    int near = 0;
    bool cut = CrossingPoint(partition, line, &x, &y, &near);
    if (cut && VertexTotal() >= MaxVertexes) {   // no room for another vertex number
      *Current->overflowed = true;
      cut = false;
    }
    if (!cut) {
      put(UncutGoesRight(f1, f2, near), t, line, id);
      continue;
    }
    // The new vertex is a split vertex: the end of the first piece, the
    // start of the second.
    const bool startRight = f1 > 0;
    const SegLine first{line.sx, line.sy, x, y, (line.split & 1) | 2};
    const SegLine second{x, y, line.ex, line.ey, 1 | (line.split & 2)};
    const uint16_t vertex = NewVertex(x, y);
    Seg piece = pool[t];
    piece.start = vertex;
    piece.offset = static_cast<int16_t>(piece.offset + VectorLength(x - line.sx, y - line.sy));
    pool[t].end = vertex;
    pool.push_back(piece);
    const int32_t pieceNumber = static_cast<int32_t>(pool.size() - 1);
    put(startRight, t, first, LineIdOf(first, *Current->lineNumbers, Current->lineBase));
    put(!startRight, pieceNumber, second, LineIdOf(second, *Current->lineNumbers, Current->lineBase));
    if (!Current->helper) ShowNodeBuilderProgress(KindVertex);
  }
}

namespace {

// CreateNodes with the partition already chosen (its position in the
// list, or -1). The node is linked into the tree as soon as it exists, so
// that whatever happens below, ReleaseNodeBuilderOutput finds it.
bool CreateNodesOn(Node** nodeOut, int16_t* childOut, SegList& list, CandidateList& candidates, int32_t k) {
  if (k < 0) {
    *nodeOut = nullptr;
    *childOut = static_cast<int16_t>(MakeSubsector(list) | 0x8000);
    ReleaseList(list);
    ReleaseCandidates(candidates);
    return false;
  }
  const SegLine partition = candidates.lines[k];
  SegList right, left;
  CandidateList rightCandidates, leftCandidates;
  ListBounds rightBounds, leftBounds;
  Distribute(partition, list, candidates, {right, rightCandidates, rightBounds}, {left, leftCandidates, leftBounds});
  ReleaseList(list);
  ReleaseCandidates(candidates);
  if (Overflowed()) {
    // The level cannot be saved: dividing further would only take time, and
    // a cut that could not be made may have left one side empty.
    right.insert(right.end(), left.begin(), left.end());
    *nodeOut = nullptr;
    *childOut = static_cast<int16_t>(MakeSubsector(right) | 0x8000);
    return false;
  }
  if (right.empty() || left.empty()) {
    if (Current->helper) throw HelperCannotAllocate{};   // the main thread says it
    FatalError("could not split the Segs list (this is a BUG!)");
  }

  Node* node = NewNode();
  *node = Node{};
  *nodeOut = node;
  *childOut = 0;
  (*Current->nodesMade)++;
  node->x = static_cast<int16_t>(partition.sx);
  node->y = static_cast<int16_t>(partition.sy);
  node->dx = static_cast<int16_t>(partition.ex - partition.sx);
  node->dy = static_cast<int16_t>(partition.ey - partition.sy);

  PendingScope pending(left, leftCandidates);
  GiveAwayIfIdle();
  // The boxes of the two lists as ComputeSegListBounds would find them.
  node->rminx = static_cast<int16_t>(rightBounds.minx);
  node->rmaxx = static_cast<int16_t>(rightBounds.maxx);
  node->rminy = static_cast<int16_t>(rightBounds.miny);
  node->rmaxy = static_cast<int16_t>(rightBounds.maxy);
  node->lminx = static_cast<int16_t>(leftBounds.minx);
  node->lmaxx = static_cast<int16_t>(leftBounds.maxx);
  node->lminy = static_cast<int16_t>(leftBounds.miny);
  node->lmaxy = static_cast<int16_t>(leftBounds.maxy);
  CreateNodesWith(&node->right, &node->rightChild, right, rightCandidates);
  SegList().swap(right);
  pending.Unregister();
  // What no helper has taken yet is built here, from the lists as they
  // are; what a helper built, or is building, is waited for and merged.
  Subtree* given = pending.left.given;
  if (given && TakeBackOrWait(given, true) && !given->failed && !Overflowed()) {
    MergeSubtree(*given, &node->left, &node->leftChild);
  } else {
    CreateNodesWith(&node->left, &node->leftChild, left, leftCandidates);
  }
  return true;
}

}  // namespace

int32_t ChoosePartition(const SegList& list) {
  const int32_t chosen = ChooseFrom(LinesOf(list));
  return chosen < 0 ? -1 : list[chosen];
}

bool SplitPointOf(const Seg& partition, const Seg& other, int16_t* x, int16_t* y) {
  return CrossingPoint(LineOf(partition), LineOf(other), x, y);
}

int16_t MakeSubsector(const SegList& list) {
  SegList& output = *Current->output;
  BuilderVector<SSector>& ssectors = *Current->ssectors;
  ssectors.push_back({CountOf(list.size()), CountOf(output.size())});
  output.insert(output.end(), list.begin(), list.end());
  // Segs past 32767 go into the extended nodes (level/xnodes.h).
  if (ssectors.size() > static_cast<size_t>(MaxObjects)) *Current->overflowed = true;
  if (!Current->helper) {
    SSectorCount = CountOf(SSectorList.size());
    SegCount = CountOf(OutputSegs.size());
    ShowNodeBuilderProgress(KindSSector);
  }
  return static_cast<int16_t>(CountOf(ssectors.size()) - 1);
}

void ComputeSegListBounds(const SegList& list, int16_t* minx, int16_t* maxx, int16_t* miny,
                          int16_t* maxy) {
  *maxx = -32767;
  *maxy = -32767;
  *minx = 32767;
  *miny = 32767;
  const BuilderVector<Seg>& pool = *Current->pool;
  const Vertex* vertexes = Vertexes();
  for (int32_t s : list) {
    for (int32_t v : {pool[s].start, pool[s].end}) {
      const Vertex& p = vertexes[v];
      *minx = std::min(*minx, p.x);
      *maxx = std::max(*maxx, p.x);
      *miny = std::min(*miny, p.y);
      *maxy = std::max(*maxy, p.y);
    }
  }
}

// The records of the tree below `node`, children first, numbered on from
// NodeCount.
static void AppendNodes(std::vector<uint8_t>& bytes, Node* node) {
  if (node->right) {
    AppendNodes(bytes, node->right);
    node->rightChild = node->right->number;
  }
  if (node->left) {
    AppendNodes(bytes, node->left);
    node->leftChild = node->left->number;
  }
  bytes.resize(bytes.size() + NodeRecordSize);
  EncodeNode({node->x, node->y, node->dx, node->dy, node->rmaxy, node->rminy, node->rminx, node->rmaxx, node->lmaxy,
              node->lminy, node->lminx, node->lmaxx, node->rightChild, node->leftChild},
             &bytes[bytes.size() - NodeRecordSize]);
  node->number = NodeCount;
  NodeCount++;
}

// One write for the whole tree: a stream call per record cost more than
// encoding them.
void WriteNodes(FILE* out, Node* node) {
  std::vector<uint8_t> bytes;
  AppendNodes(bytes, node);
  PutBytes(out, bytes.data(), static_cast<int32_t>(bytes.size()));
}

std::vector<uint8_t> NodeTreeBytes() {
  NodeCount = 0;
  std::vector<uint8_t> bytes;
  if (RootNode) AppendNodes(bytes, RootNode);
  return bytes;
}

void FreeNodes(Node* node) {
  if (!node) return;
  FreeNodes(node->right);
  FreeNodes(node->left);
  MemFree(node);
}

void ShowNodeBuilderProgress(int kind) {
  if (kind == KindSideDef) ProgressBaseVertexCount = VertexCount;
  if (!CountersShown()) return;   // nobody to show them to (a rebuild without the editor)
  char line1[40], line2[40];
  switch (kind) {
    case KindVertex:
      std::snprintf(line1, sizeof line1, "Number of Vertices: %d", VertexCount);
      ShowCounters(0, line1, nullptr);
      break;
    case KindSideDef:
      std::snprintf(line1, sizeof line1, "Number of SideDefs: %d", SideDefCount);
      ShowCounters(30, line1, nullptr);
      break;
    case KindSSector: {
      std::snprintf(line1, sizeof line1, "Number of Segs:     %d", SegCount);
      std::snprintf(line2, sizeof line2, "Number of SSectors: %d", SSectorCount);
      int total = SideDefCount + VertexCount - ProgressBaseVertexCount;
      ShowCounters(60, line1, line2, total > 0 ? static_cast<float>(SegCount) / total : 1.0f);
      break;
    }
    default:
      break;
  }
}

std::vector<uint8_t> SegBytes() {
  std::vector<uint8_t> bytes(OutputSegs.size() * SegRecordSize);
  for (size_t i = 0; i < OutputSegs.size(); i++) {
    const Seg& s = SegPool[OutputSegs[i]];
    EncodeSeg({s.start, s.end, s.angle, s.linedef, s.flag, s.offset}, &bytes[i * SegRecordSize]);
  }
  return bytes;
}

std::vector<uint8_t> SSectorBytes() {
  std::vector<uint8_t> bytes(SSectorList.size() * SubSectorRecordSize);
  for (size_t i = 0; i < SSectorList.size(); i++)
    EncodeSubSector({SSectorList[i].count, SSectorList[i].first}, &bytes[i * SubSectorRecordSize]);
  return bytes;
}

static int32_t WriteAll(FILE* out, const std::vector<uint8_t>& bytes) {
  if (!bytes.empty()) PutBytes(out, bytes.data(), static_cast<int32_t>(bytes.size()));
  return static_cast<int32_t>(bytes.size());
}

int32_t WriteSegs(FILE* out) { return WriteAll(out, SegBytes()); }
int32_t WriteSSectors(FILE* out) { return WriteAll(out, SSectorBytes()); }

void ReleaseNodeBuilderOutput() {
  FreeNodes(RootNode);
  RootNode = nullptr;
  BuilderVector<Seg>().swap(SegPool);
  decltype(LineNumbers)().swap(LineNumbers);
  MainScratch = ChooserScratch();
  MainSpares = ListSpares();
  SegList().swap(OutputSegs);
  BuilderVector<SSector>().swap(SSectorList);
  SegCount = SSectorCount = NodeCount = 0;
  OutputOverflowed = false;
  NodesMade = 0;
}

bool NodeBuilderOverflowed() { return OutputOverflowed || NodesMade > MaxObjects; }
