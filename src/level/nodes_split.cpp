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

void AddCandidate(CandidateList& list, const SegLine& line, int32_t id) {
  list.lines.push_back(line);
  list.lineIds.push_back(id);
  if (line.sx == line.ex && line.sy == line.ey) list.pointSeg = true;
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
void Distribute(const SegLine& partition, const SegList& list, const CandidateList& candidates,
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

}  // namespace nodebuild
