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
//
// This file holds the choice: the rule for short lists (ChooseInOrder), the
// tree of boxes and the line-by-line measurement for long ones, and the
// sharing of the lines among the helper threads.
#include <algorithm>
#include <atomic>
#include <cassert>
#include <cstdint>
#include <cstring>

#include "level/nodes_choose.h"

namespace nodebuild {
namespace {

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

// The common case of a seg reaching across, a seg of the level's own that
// the line surely cuts, counted where it is met; the others out of line.
inline void CountAcross(const Candidate& c, const SegLine& t, int64_t f1, int64_t f2, int& right, int& left,
                        int& splits) {
  if (t.split == 0 && SurelyCut(f1, f2, t)) {
    right++;
    left++;
    splits++;
    return;
  }
  CountStraddling(c, t, f1, f2, right, left, splits);
}

// Most segs lie wholly on one side, their ends on it or on the line: then
// the sum of the side values says the side (GoesRight), and it is counted
// without a branch, which could not foresee it. Only a seg reaching across
// or lying on the line takes the rule's longer way.
//
// `Along` tells the line's direction when it is known beforehand: most
// lines of a level run along an axis, and for them the side values come
// from one coordinate (the same values, with fewer products).
enum Along { AnyWay, AlongY, AlongX };   // AlongY: dx 0; AlongX: dy 0

template <Along along = AnyWay>
inline int64_t SideOf(const Candidate& c, int32_t x, int32_t y) {
  if constexpr (along == AlongY) return static_cast<int64_t>(c.dy) * (x - c.x0);
  else if constexpr (along == AlongX) return static_cast<int64_t>(c.dx) * (c.y0 - y);
  else return static_cast<int64_t>(c.dy) * x - static_cast<int64_t>(c.dx) * y - c.k;
}

// One seg, given its end points; `line` gives the whole record, which only
// the rule's longer way needs (the columns below put it together only then).
template <Along along, typename Line>
inline void CountEnds(const Candidate& c, int32_t sx, int32_t sy, int32_t ex, int32_t ey, Line line, int& right,
                      int& left, int& splits) {
  const int64_t f1 = SideOf<along>(c, sx, sy);
  const int64_t f2 = SideOf<along>(c, ex, ey);
  const int64_t sum = f1 + f2;
  const bool straddles = Straddles(f1, f2);
  if (straddles | (sum == 0)) [[unlikely]] {
    const SegLine t = line();
    if (straddles)
      CountAcross(c, t, f1, f2, right, left, splits);
    else
      (GoesRight(f1, f2, t, c.dx, c.dy) ? right : left)++;
    return;
  }
  right += sum > 0 ? 1 : 0;
  left += sum < 0 ? 1 : 0;
}

template <Along along = AnyWay>
inline void CountSeg(const Candidate& c, const SegLine& t, int& right, int& left, int& splits) {
  CountEnds<along>(c, t.sx, t.sy, t.ex, t.ey, [&] { return t; }, right, left, splits);
}

// The segs of a list as columns of coordinates (start x, end x, start y,
// end y), so that the common case below runs over plain arrays of one type,
// which the compiler turns into vector code.
struct SegColumns {
  const int32_t* sx;
  const int32_t* ex;
  const int32_t* sy;
  const int32_t* ey;
  const uint8_t* split;   // SegLine::split
};

inline SegLine LineAt(const SegColumns& cols, int32_t j) {
  return {cols.sx[j], cols.sy[j], cols.ex[j], cols.ey[j], cols.split[j]};
}

// For a line along an axis through coordinate p0, the side values of a
// seg's ends are one non-zero factor times d1 = a - p0 and d2 = b - p0 (a and
// b the ends' coordinates across the line), so the side follows from d1 and
// d2 alone, which need no products and fit in 32 bits: the sign of the
// factor (`flip` 0 when it is positive, -1 when negative) is applied to
// them. A seg on the line (d1 = d2 = 0) goes right when it runs along the
// axis the way the line does (GoesRight; s and e the ends' coordinates
// along the line, `backwards` 1 when the line runs towards lower ones).
// Over the segs [from, to) this adds the right and left of all but the segs
// reaching across the line, and returns the number of those, left to the
// rule's longer way. Built twice, for processors with wider vectors and
// for all others, the program taking the one its processor runs (the
// counts are integers: both give the same). The thread sanitizer's build
// takes the plain one: the choice is made by a resolver that the loader
// runs before that sanitizer's runtime is up, which the sanitizer's own
// code in the resolver does not survive.
#if defined(__SANITIZE_THREAD__)
#define ZANT_WIDER_VECTORS_TOO
#else
#define ZANT_WIDER_VECTORS_TOO [[gnu::target_clones("avx2", "default")]]
#endif
ZANT_WIDER_VECTORS_TOO int TallyAcross(const int32_t* a, const int32_t* b, const int32_t* s,
                                                          const int32_t* e, int32_t p0, int32_t flip,
                                                          int32_t backwards, int32_t from, int32_t to, int& right,
                                                          int& left) {
  int r = 0, l = 0, across = 0;
  for (int32_t j = from; j < to; j++) {
    const int32_t d1 = ((a[j] - p0) ^ flip) - flip, d2 = ((b[j] - p0) ^ flip) - flip, sum = d1 + d2;
    const int32_t straddles = ((d1 < 0) & (d2 > 0)) | ((d1 > 0) & (d2 < 0));
    const int32_t on = (d1 == 0) & (d2 == 0);
    const int32_t onRight = (e[j] > s[j]) ^ backwards;
    across += straddles;
    r += ((sum > 0) | (on & onRight)) & (straddles ^ 1);
    l += ((sum < 0) | (on & (onRight ^ 1))) & (straddles ^ 1);
  }
  right += r;
  left += l;
  return across;
}

// CountRun for a line along an axis, on the columns: all but the segs
// reaching across the line counted in vector code, those one by one.
template <Along along>
inline void CountRunAcross(const Candidate& c, const SegColumns& cols, int32_t from, int32_t to, int& right, int& left,
                           int& splits) {
  const int32_t* a = along == AlongY ? cols.sx : cols.sy;
  const int32_t* b = along == AlongY ? cols.ex : cols.ey;
  const int32_t* s = along == AlongY ? cols.sy : cols.sx;
  const int32_t* e = along == AlongY ? cols.ey : cols.ex;
  const int32_t p0 = along == AlongY ? c.x0 : c.y0;
  // The factor: dy for a line along y; -dx for one along x.
  const int32_t flip = (along == AlongY ? c.dy > 0 : c.dx < 0) ? 0 : -1;
  const int32_t backwards = (along == AlongY ? c.dy : c.dx) > 0 ? 0 : 1;
  int across = TallyAcross(a, b, s, e, p0, flip, backwards, from, to, right, left);
  for (int32_t j = from; across > 0; j++) {
    const int32_t d1 = a[j] - p0, d2 = b[j] - p0;
    if (((d1 < 0) & (d2 > 0)) | ((d1 > 0) & (d2 < 0))) {
      const SegLine t = LineAt(cols, j);
      CountAcross(c, t, SideOf<along>(c, t.sx, t.sy), SideOf<along>(c, t.ex, t.ey), right, left, splits);
      across--;
    }
  }
}

// CountSeg for a line in any direction, on the columns.
inline void CountSegAnyWay(const Candidate& c, const SegColumns& cols, int32_t j, int& right, int& left, int& splits) {
  CountEnds<AnyWay>(c, cols.sx[j], cols.sy[j], cols.ex[j], cols.ey[j], [&] { return LineAt(cols, j); }, right, left,
                    splits);
}

// Lists scored by ChooseInOrder this short have their columns on the stack.
constexpr int32_t MostColumns = 64;

inline void FillColumns(const SegLine* lines, int32_t n, int32_t (*columns)[MostColumns], uint8_t* split) {
  for (int32_t j = 0; j < n; j++) {
    columns[0][j] = lines[j].sx;
    columns[1][j] = lines[j].ex;
    columns[2][j] = lines[j].sy;
    columns[3][j] = lines[j].ey;
    split[j] = static_cast<uint8_t>(lines[j].split);
  }
}

template <Along along>
inline void CountRun(const Candidate& c, const SegLine* lines, int32_t from, int32_t to, int& right, int& left,
                     int& splits) {
  for (int32_t j = from; j < to; j++) CountSeg<along>(c, lines[j], right, left, splits);
}

// Candidate by candidate, seg by seg, giving a candidate up as soon as it
// cannot beat the best: the rule itself, used for short lists, where
// nothing else pays, and whenever a negative split factor lets scores fall
// as counts grow. A candidate given up is never taken, so giving up on the
// lower bound above rather than on the partial score only saves time.
//
// A candidate on the line of an earlier one (see LineCounts in nodes_choose.h) scores
// as that one did, and so can never beat it: it is not measured again.
// `lineIds` are the lines' numbers, `shift` 1 to take both ways along a
// line as one.
int32_t ChooseInOrder(const BuilderVector<SegLine>& lines, const BuilderVector<int32_t>& lineIds, int shift,
                      int factor) {
  int best = 32767;
  int32_t chosen = -1;
  const int32_t n = static_cast<int32_t>(lines.size());
  int32_t columns[4][MostColumns];
  uint8_t split[MostColumns];
  const SegColumns cols{columns[0], columns[1], columns[2], columns[3], split};
  const bool inColumns = n <= MostColumns;
  if (inColumns) FillColumns(lines.data(), n, columns, split);
  for (int32_t i = 0; i < n; i++) {
    Candidate c = CandidateOf(lines[i]);
    if (c.dx == 0 && c.dy == 0) continue;   // a seg of length 0 has no line
    // Without an early way out the comparisons run side by side.
    const int32_t key = lineIds[i] >> shift;
    int seen = 0;
    for (int32_t k = 0; k < i; k++) seen |= (lineIds[k] >> shift) == key ? 1 : 0;
    if (seen) continue;
    const int diagonal = (c.dx != 0 && c.dy != 0) ? 1 : 0;
    int right = 0, left = 0, splits = diagonal;
    bool givenUp = false;
    if (factor >= 0) {
      // The bound only grows with the counts, so it is enough to look at it
      // every few segs and at the end. Only a lower score than the best
      // beats it (the best came earlier): reaching the best is enough to
      // give up.
      constexpr int32_t Stride = 8;
      for (int32_t j = 0; j < n && !givenUp;) {
        const int32_t stop = std::min(n, j + Stride);
        if (c.dx == 0 && inColumns)
          CountRunAcross<AlongY>(c, cols, j, stop, right, left, splits);
        else if (c.dy == 0 && inColumns)
          CountRunAcross<AlongX>(c, cols, j, stop, right, left, splits);
        else if (c.dx == 0)
          CountRun<AlongY>(c, lines.data(), j, stop, right, left, splits);
        else if (c.dy == 0)
          CountRun<AlongX>(c, lines.data(), j, stop, right, left, splits);
        else
          CountRun<AnyWay>(c, lines.data(), j, stop, right, left, splits);
        j = stop;
        givenUp = LeastScore(std::max(right, left), n, splits - diagonal, diagonal, factor) >= best;
      }
    } else {
      for (int32_t j = 0; j < n && !givenUp; j++) {
        CountSeg(c, lines[j], right, left, splits);
        givenUp = std::max(right, left) + factor * splits > best;
      }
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

// Lists shorter than this are scored seg by seg (ChooseInOrder): for them
// a tree of boxes costs more to build than it saves.
constexpr int32_t DirectThreshold = 64;

// The key OrderLines sorts the lines by: the squared distance of the line
// through `l` from (cx, cy), as a float, whose bits order like the
// (non-negative) value.
inline uint32_t DistanceKey(const SegLine& l, double cx, double cy) {
  double dx = l.ex - l.sx, dy = l.ey - l.sy, length2 = dx * dx + dy * dy;
  double cross = dy * (cx - l.sx) - dx * (cy - l.sy);
  float distance2 = static_cast<float>(cross * cross / length2);
  uint32_t bits;
  std::memcpy(&bits, &distance2, sizeof bits);
  return bits;
}

// Leaves of up to 32 segs: smaller ones make more boxes to walk than they
// save seg tests.
constexpr int32_t LeafSize = 32;

// The most nodes and leaves of a box tree over n segs. A box of more than
// LeafSize segs is divided so that each part holds at least a quarter of
// them (BuildBoxTree), so every leaf of a divided box holds at least
// MinLeafSize; the scratch is made for that many, and only the room the
// walk of a line may use is written beforehand.
constexpr int32_t MinLeafSize = (LeafSize + 1 + 3) / 4;
void BoxTreeSize(int32_t n, int32_t* nodes, int32_t* leaves) {
  *leaves = n <= LeafSize ? 1 : n / MinLeafSize;
  *nodes = 2 * *leaves - 1;
}

// The tree is built on keys rather than on the segs themselves: a key
// holds the position in the list of one seg in its low half and, while a
// box is divided, the seg's coordinate along the axis of the division in
// its high half, so that the selection moves and compares single integers
// instead of whole segs. The segs are copied to the tree in the order of
// its leaves once their boxes are known.
struct BoxBuild {
  BuilderVector<BoxNode>& nodes;
  uint64_t* keys;
  const SegLine* from;            // the list's segs
  int32_t *sx, *ex, *sy, *ey;     // receive the segs' columns in leaf order
  uint8_t* split;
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
      b.sx[i] = s.sx;
      b.ex[i] = s.ex;
      b.sy[i] = s.sy;
      b.ey[i] = s.ey;
      b.split[i] = static_cast<uint8_t>(s.split);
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

// The tree over the list's segs `from`.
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
  for (BuilderVector<int32_t>* column : {&tree.sx, &tree.ex, &tree.sy, &tree.ey}) column->resize(n);
  tree.split.resize(n);
  BoxBuild b{tree.nodes,     tree.keys.data(), from.data(),       tree.sx.data(),
             tree.ex.data(), tree.sy.data(),   tree.ey.data(),    tree.split.data()};
  BuildBoxTree(b, 0, n, extent);
  int32_t most = 0, leaves = 0;
  BoxTreeSize(n, &most, &leaves);
  assert(static_cast<int32_t>(tree.nodes.size()) <= most);
}

// Counts the segs of one leaf box against the line.
template <Along along>
inline void MeasureLeaf(const ScoringTree& tree, const BoxNode& b, const Candidate& c, LineCounts& out) {
  int right = out.right, left = out.left, splits = out.splits;
  const SegColumns cols{tree.sx.data(), tree.ex.data(), tree.sy.data(), tree.ey.data(), tree.split.data()};
  if constexpr (along == AnyWay) {
    for (int32_t j = b.first; j < b.first + b.count; j++) CountSegAnyWay(c, cols, j, right, left, splits);
  } else {
    CountRunAcross<along>(c, cols, b.first, b.first + b.count, right, left, splits);
  }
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
template <Along along>
bool MeasureLineAlong(const ScoringTree& tree, const Candidate& c, int factor, int bound, LineCounts& out) {
  const int diagonal = (c.dx != 0 && c.dy != 0) ? 1 : 0;
  const int total = static_cast<int>(tree.sx.size());
  if (out.Least(total, diagonal, factor) > bound) return false;
  // While only whole boxes are counted there are no cuts, and the bound
  // above is passed exactly when one side holds more than this.
  const int most = bound - factor * diagonal;

  // The side value dy x - dx y - k, lowest and highest over a box, at the
  // corners picked once for the line.
  const int64_t dx = c.dx, dy = c.dy;
  const int lowX = dy >= 0 ? MinX : MaxX, highX = dy >= 0 ? MaxX : MinX;
  const int lowY = dx >= 0 ? MaxY : MinY, highY = dx >= 0 ? MinY : MaxY;
  const BoxNode* nodes = tree.nodes.data();
  const int32_t count = static_cast<int32_t>(tree.nodes.size());
  int32_t* crossed = out.crossed.data();   // room for every leaf (PrepareScratch)
  int32_t crossings = 0;
  int right = out.right, left = out.left;
  for (int32_t i = 0; i < count;) {
    const BoxNode& b = nodes[i];
    const int64_t low = SideOf<along>(c, b.bounds[lowX], b.bounds[lowY]);
    const int64_t high = SideOf<along>(c, b.bounds[highX], b.bounds[highY]);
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
    MeasureLeaf<along>(tree, nodes[crossed[j]], c, out);
    if (out.Least(total, diagonal, factor) > bound) return false;
  }
  return true;
}

bool MeasureLine(const ScoringTree& tree, const Candidate& c, int factor, int bound, LineCounts& out) {
  if (c.dx == 0) return MeasureLineAlong<AlongY>(tree, c, factor, bound, out);
  if (c.dy == 0) return MeasureLineAlong<AlongX>(tree, c, factor, bound, out);
  return MeasureLineAlong<AnyWay>(tree, c, factor, bound, out);
}

bool Better(int score, int32_t index, const Choice& than) {
  return than.index < 0 || score < than.score || (score == than.score && index < than.index);
}

}  // namespace

// What the threads scoring one list share. `order` holds the earliest seg
// of every line, in the order the lines are measured.
struct ScoringWork {
  const ScoringTree& tree;
  const BuilderVector<SegLine>& lines;
  const BuilderVector<int32_t>& order;
  int factor;
  std::atomic<int32_t> next{0};
  // The best choice any thread has found: its score in the high half, its
  // position in the low half, so that the lower value is the better choice
  // (Better) and one atomic minimum keeps it.
  std::atomic<uint64_t> best{PackedChoice(32767, INT32_MAX)};
  static constexpr uint64_t PackedChoice(int score, int32_t index) {
    return static_cast<uint64_t>(static_cast<uint32_t>(score)) << 32 | static_cast<uint32_t>(index);
  }
};

namespace {

// Lines are handed out in small chunks; every thread keeps its own best
// and lowers the shared best, which only ever prunes candidates that are
// worse than one already found, so the earliest of the lowest scores wins
// however the work was shared. A line after the best found so far (in list
// order) must score lower to win, one before it as low: the bound it is
// measured against is one less for the first.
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
      const uint64_t found = work.best.load(std::memory_order_relaxed);
      const int bound = static_cast<int>(found >> 32) - (m > static_cast<int32_t>(found & 0xFFFFFFFFu) ? 1 : 0);
      if (!MeasureLine(work.tree, c, factor, bound, counts)) continue;
      const int diagonal = (c.dx != 0 && c.dy != 0) ? 1 : 0;
      int score = std::max(counts.right, counts.left) + factor * (diagonal + counts.splits);
      if (counts.right == 0 || counts.left == 0 || score >= 32767 || !Better(score, m, best)) continue;
      best.score = score;
      best.index = m;
      const uint64_t mine = ScoringWork::PackedChoice(score, m);
      uint64_t current = work.best.load(std::memory_order_relaxed);
      while (mine < current && !work.best.compare_exchange_weak(current, mine)) {
      }
    }
  }
}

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

}  // namespace

void PrepareScratch(ChooserScratch& s, const CandidateList& list, int factor) {
  if (!ChoosesWithTree(list, factor)) return;
  const int32_t n = static_cast<int32_t>(list.lines.size());
  int32_t nodes = 0, leaves = 0;
  BoxTreeSize(n, &nodes, &leaves);
  ReserveFor(s.tree.split, n);
  ReserveFor(s.tree.nodes, nodes);
  ReserveFor(s.tree.keys, n);
  for (BuilderVector<int32_t>* column : {&s.tree.sx, &s.tree.ex, &s.tree.sy, &s.tree.ey}) ReserveFor(*column, n);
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

namespace {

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
// a float, whose bits order like the (non-negative) value; the lines are
// sorted by its exponent and first bit of mantissa only (distances within
// a factor of about 1.2 fall together, in list order), which orders them
// as well for this purpose as a full sort, in one pass of counting.
constexpr int OrderShift = 22;
constexpr int OrderBuckets = 512;   // a finite float's bits, shifted so, are below 510

void OrderLines(const CandidateList& list, ChooserScratch& s) {
  double cx = 0, cy = 0;
  for (const SegLine& l : list.lines) {
    cx += l.sx + l.ex;
    cy += l.sy + l.ey;
  }
  cx /= 2.0 * static_cast<double>(list.lines.size());
  cy /= 2.0 * static_cast<double>(list.lines.size());
  int32_t start[OrderBuckets + 1] = {};
  s.keys.clear();
  for (int32_t i : s.order) {
    const uint32_t bucket = DistanceKey(list.lines[i], cx, cy) >> OrderShift;
    s.keys.push_back(static_cast<uint64_t>(bucket) << 32 | static_cast<uint32_t>(i));
    start[bucket + 1]++;
  }
  for (int b = 0; b < OrderBuckets; b++) start[b + 1] += start[b];
  int32_t* order = s.order.data();
  for (uint64_t k : s.keys) order[start[k >> 32]++] = static_cast<int32_t>(k & 0xFFFFFFFFu);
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

}  // namespace

int32_t ChooseIndex(const CandidateList& list, int factor, ChooserScratch& scratch) {
  if (!ChoosesWithTree(list, factor)) return ChooseInOrder(list.lines, list.lineIds, list.pointSeg ? 0 : 1, factor);
  return ChooseWithTree(list, factor, scratch);
}

}  // namespace nodebuild
