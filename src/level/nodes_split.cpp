// Splitting a list of segs by its partition: every seg goes right or left,
// a seg the line crosses is cut in two at a new split vertex (the rule of
// the cut is in nodes_cut.h), and the candidates of both sides are made on
// the way, with their lines numbered, so that the lists below need no new
// pass over the vertexes.
#include <cstdint>
#include <cstdlib>

#include "level/geometry.h"
#include "level/nodes_context.h"

namespace nodebuild {

namespace {

uint32_t GreatestCommonDivisor(uint32_t a, uint32_t b) {
  while (b != 0) {
    uint32_t r = a % b;
    a = b;
    b = r;
  }
  return a;
}

}  // namespace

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

namespace {

// Where each seg of a list goes: to the left, to the right, or cut in two.
enum Destination : uint8_t { ToLeft = 0, ToRight = 1, CutInTwo = 2 };

// The destinations of the list being distributed, and the crossings of the
// segs to cut, in list order; kept per thread for the next list.
thread_local BuilderVector<uint8_t> Destinations;
struct Crossing {
  int16_t x, y;
};
thread_local BuilderVector<Crossing> Crossings;

// The side of every seg, as the rule says (see Distribute), and the number
// of segs each side receives. A seg wholly on one side, its ends on it or
// on the line, goes by the sign of the sum of their side values; only a seg
// reaching across takes the longer way. Most segs are of the first kind,
// and their side is found without a branch, which could not foresee it.
void ChooseDestinations(const SegLine& partition, const CandidateList& candidates, size_t* toRight, size_t* toLeft) {
  const int32_t dx = partition.ex - partition.sx, dy = partition.ey - partition.sy;
  const size_t n = candidates.lines.size();
  Destinations.resize(n);
  Crossings.clear();
  uint8_t* destination = Destinations.data();
  const SegLine* lines = candidates.lines.data();
  size_t right = 0, cuts = 0;
  const int32_t room = MaxVertexes - VertexTotal();   // vertex numbers left for cuts
  for (size_t k = 0; k < n; k++) {
    const SegLine& line = lines[k];
    const int64_t f1 = SideValue(partition.sx, partition.sy, dx, dy, line.sx, line.sy);
    const int64_t f2 = SideValue(partition.sx, partition.sy, dx, dy, line.ex, line.ey);
    const int64_t sum = f1 + f2;
    uint8_t where;
    if (Straddles(f1, f2)) [[unlikely]] {
      int16_t x, y;
      int near = 0;
      bool cut = CrossingPoint(partition, line, &x, &y, &near);
      if (cut && static_cast<int32_t>(cuts) >= room) {   // no room for another vertex number
        *Current->overflowed = true;
        cut = false;
      }
      if (cut) {
        Crossings.push_back({x, y});
        cuts++;
        where = CutInTwo;
      } else {
        where = UncutGoesRight(f1, f2, near) ? ToRight : ToLeft;
      }
    } else {
      // GoesRight for a seg that does not reach across: on the line (both
      // side values 0), right when it runs the line's way.
      where = ((sum > 0) | ((sum == 0) & RunsAlong(line, dx, dy))) ? ToRight : ToLeft;
    }
    destination[k] = where;
    right += where == ToRight ? 1 : 0;
  }
  *toRight = right + cuts;
  *toLeft = n - right;   // every cut seg leaves a piece on each side
}

// The ends of an array being filled in place: where the next entry goes.
struct SideOut {
  int32_t* segs;
  SegLine* lines;
  int32_t* ids;
  ListBounds bounds;
  bool pointSeg = false;
};

inline void Put(SideOut& side, int32_t seg, const SegLine& line, int32_t id) {
  *side.segs++ = seg;
  *side.lines++ = line;
  *side.ids++ = id;
  side.bounds.Add(line.sx, line.sy);
  side.bounds.Add(line.ex, line.ey);
  side.pointSeg |= line.sx == line.ex && line.sy == line.ey;
}

void SizeSide(SideLists& side, ListSpares& spares, size_t count) {
  TakeSpare(spares.segs, side.segs);
  TakeSpare(spares.lines, side.candidates.lines);
  TakeSpare(spares.ids, side.candidates.lineIds);
  side.segs.resize(count);
  side.candidates.lines.resize(count);
  side.candidates.lineIds.resize(count);
}

}  // namespace

// Splits `list` by the partition line into `right` and `left`: a seg
// reaching across is cut where the line crosses it, unless that point lies
// within 7 units of one of its end points or a split vertex at one of its
// ends lies within rounding distance of the line (CrossingPoint); uncut, it
// goes to the side of its farther end point (UncutGoesRight). When no vertex
// number is left for a cut, the output is marked as overflowed (and will be
// refused) and the seg is left whole. The candidates of the two lists are
// made on the way: a seg keeps its line and its number, and the pieces of
// a cut seg are numbered here.
//
// The sides are chosen first, so that both lists are made at their final
// size and filled in place, in list order as before.
void Distribute(const SegLine& partition, const SegList& list, const CandidateList& candidates,
                       SideLists right, SideLists left) {
  size_t toRight = 0, toLeft = 0;
  ChooseDestinations(partition, candidates, &toRight, &toLeft);
  ListSpares& spares = *Current->spares;
  SizeSide(right, spares, toRight);
  SizeSide(left, spares, toLeft);
  SideOut out[2];
  out[ToRight] = {right.segs.data(), right.candidates.lines.data(), right.candidates.lineIds.data(), right.bounds};
  out[ToLeft] = {left.segs.data(), left.candidates.lines.data(), left.candidates.lineIds.data(), left.bounds};
  BuilderVector<Seg>& pool = *Current->pool;
  const uint8_t* destination = Destinations.data();
  const Crossing* crossing = Crossings.data();
  const size_t n = list.size();
  for (size_t k = 0; k < n; k++) {
    const int32_t t = list[k];
    const SegLine& line = candidates.lines[k];
    const uint8_t where = destination[k];
    if (where != CutInTwo) [[likely]] {
      Put(out[where], t, line, candidates.lineIds[k]);
      continue;
    }
    // The new vertex is a split vertex: the end of the first piece, the
    // start of the second.
    const int16_t x = crossing->x, y = crossing->y;
    crossing++;
    const int32_t dx = partition.ex - partition.sx, dy = partition.ey - partition.sy;
    const bool startRight = SideValue(partition.sx, partition.sy, dx, dy, line.sx, line.sy) > 0;
    const SegLine first{line.sx, line.sy, x, y, (line.split & 1) | 2};
    const SegLine second{x, y, line.ex, line.ey, 1 | (line.split & 2)};
    const uint16_t vertex = NewVertex(x, y);
    Seg piece = pool[t];
    piece.start = vertex;
    piece.offset = static_cast<int16_t>(piece.offset + VectorLength(x - line.sx, y - line.sy));
    pool[t].end = vertex;
    pool.push_back(piece);
    const int32_t pieceNumber = static_cast<int32_t>(pool.size() - 1);
    Put(out[startRight ? ToRight : ToLeft], t, first, LineIdOf(first, *Current->lineNumbers, Current->lineBase));
    Put(out[startRight ? ToLeft : ToRight], pieceNumber, second,
        LineIdOf(second, *Current->lineNumbers, Current->lineBase));
    if (!Current->helper) ShowNodeBuilderProgress(KindVertex);
  }
  right.bounds = out[ToRight].bounds;
  left.bounds = out[ToLeft].bounds;
  right.candidates.pointSeg = out[ToRight].pointSeg;
  left.candidates.pointSeg = out[ToLeft].pointSeg;
}

}  // namespace nodebuild
