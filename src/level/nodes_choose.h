// Choosing the partition of a list of segs: the candidates handed to the
// chooser and the working memory it scores them in. The builder of the tree
// (nodes_build.cpp) makes the lists; the scoring itself is in
// nodes_choose.cpp. The records are here because a subtree built on a helper
// thread keeps a scratch of its own.
#pragma once
#include <algorithm>
#include <atomic>
#include <cstdint>

#include "level/nodes.h"
#include "level/nodes_cut.h"
#include "level/nodes_pool.h"

namespace nodebuild {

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

struct ScoringTree {
  BuilderVector<BoxNode> nodes;
  // The list's segs in tree order, as columns: their coordinates, and
  // which of their ends are split vertexes (SegLine::split).
  BuilderVector<int32_t> sx, ex, sy, ey;
  BuilderVector<uint8_t> split;
  BuilderVector<uint64_t> keys;  // while it is built (BoxBuild)
};

// The lowest score a line can still reach, from its counts so far, when the
// split factor is not negative. Counts only grow. And every seg adds at
// least one to the sum of the two sides, a cut seg two, so at the end
// right + left is at least the number of segs plus the cuts found so far,
// and the larger side at least half of that. This second bound gives up on
// lines that cut many segs long before either side has grown large.
inline int LeastScore(int larger, int total, int cuts, int diagonal, int factor) {
  return std::max(larger, (total + cuts + 1) / 2) + factor * (diagonal + cuts);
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

struct Choice {
  int score = 32767;
  int32_t index = -1;
};

struct ScoringWork;
// One helper's share of scoring a list: lines from the shared counter,
// with counts and a best choice of its own (slot `slot` of the scratch).
struct ChooserScratch;
struct ScoringHelp : PoolWork {
  ScoringWork* work;
  ChooserScratch* scratch;
  int slot;
  std::atomic<bool>* failed;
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

// Reserves the scratch for choosing from the list, on the thread that owns
// the list: the choice itself allocates nothing.
void PrepareScratch(ChooserScratch& s, const CandidateList& list, int factor);
// The position in the list of the chosen seg, or -1. The scratch must have
// been prepared for this list.
int32_t ChooseIndex(const CandidateList& list, int factor, ChooserScratch& scratch);

}  // namespace nodebuild
