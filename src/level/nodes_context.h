// The state a tree is built in, shared by the pieces of the builder: the
// building of the tree (nodes_build.cpp), the splitting of a list by its
// partition (nodes_split.cpp) and the subtrees built on helper threads
// (nodes_subtrees.cpp). Each thread works in one context at a time, named by
// the thread-local `Current`.
#pragma once
#include <algorithm>
#include <cstdint>
#include <functional>
#include <unordered_map>
#include <utility>

#include "level/level.h"
#include "level/nodes.h"
#include "level/nodes_choose.h"
#include "level/nodes_cut.h"

namespace nodebuild {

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
using LineNumberMap = std::unordered_map<LineKey, int32_t, LineKeyHash, std::equal_to<LineKey>,
                                    BuilderAllocator<std::pair<const LineKey, int32_t>>>;

// The main context's line numbers (released with the builder's output).
extern LineNumberMap LineNumbers;

// The state one tree is built in. The level's tree is built in the main
// context, on the level's own tables and the builder's output; a subtree
// handed to a helper thread (BuildInBackground) is built in a context of its
// own, on copies, and merged into its parent's afterwards. Each numbers its
// vertexes, segs and subsectors on from what it started with. A subtree has
// no copy of the vertexes it was given, only the ones it makes: nothing it
// does reads where a vertex is (its candidates carry the coordinates of its
// segs, and a cut makes its vertex from those).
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
  BuilderVector<Vertex>* vertexes;   // null: the level's table (main context); else the ones made here
  int32_t vertexBase;                // a subtree's: the numbers below are its parent's
  bool* overflowed;
  PendingLefts* pending;
  ListSpares* spares;
  bool helper;
};

extern constinit thread_local BuildContext* Current;

// The places of the vertexes: in the main context only (see BuildContext).
inline const Vertex* Vertexes() { return VertexTable; }
inline int32_t VertexTotal() {
  return Current->vertexes ? Current->vertexBase + static_cast<int32_t>(Current->vertexes->size()) : VertexCount;
}
inline bool Overflowed() { return *Current->overflowed; }
inline SegLine LineOf(const Seg& seg) { return LineOf(seg, Vertexes()); }

// A new last vertex at (x, y): its number.
uint16_t NewVertex(int16_t x, int16_t y);

// The number of the line of `l` (see CandidateList), numbering new lines on
// from `base`: a subtree built in a context of its own numbers its new lines
// above all those of the lists it was given.
int32_t LineIdOf(const SegLine& l, LineNumberMap& numbers, int32_t base);
// The candidates of a list of the context's pool, numbered by its line
// numbers.
CandidateList LinesOf(const SegList& list);

// An array for a new list: one done with if there is one.
template <typename T> inline void TakeSpare(BuilderVector<BuilderVector<T>>& spares, BuilderVector<T>& into) {
  if (spares.empty()) return;
  into.swap(spares.back());
  spares.pop_back();
}

// An array done with, kept unless it is much larger than it needed to be
// (so that the arrays kept hold about what the lists they held did).
template <typename T> inline void GiveSpare(BuilderVector<BuilderVector<T>>& spares, BuilderVector<T>& array) {
  if (array.capacity() == 0) return;
  if (array.capacity() > 4 * array.size() + 64) {
    BuilderVector<T>().swap(array);
    return;
  }
  array.clear();
  spares.push_back(BuilderVector<T>());
  spares.back().swap(array);
}

void ReleaseCandidates(CandidateList& list);
void ReleaseList(SegList& list);

inline int32_t CountOf(size_t n) { return static_cast<int32_t>(n); }

// The nodes of a tree: the main context's from the guarded allocator (they
// are the output), a helper's from its own (they are copied when merged).
Node* NewNode();
void FreeHelperNodes(Node* node);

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

// Splits `list` by the partition line into `right` and `left` (see
// nodes_split.cpp).
void Distribute(const SegLine& partition, const SegList& list, const CandidateList& candidates, SideLists right,
                SideLists left);

// Subtrees built on helper threads (nodes_subtrees.cpp). While a helper is
// idle, the left list nearest the top of the tree still to be built is
// given to it.
void GiveAwayIfIdle();

// A node's left list, registered while its right subtree is built, and
// the subtree a helper built from it discarded however the node ends.
struct PendingScope {
  PendingLeft left;
  bool registered = false;
  PendingScope(SegList& list, CandidateList& candidates);
  // Before the left list is built here: no helper may be given it then.
  void Unregister();
  ~PendingScope();
  PendingScope(const PendingScope&) = delete;
  PendingScope& operator=(const PendingScope&) = delete;
};

// Gives back the scratch the helpers kept for their choices (see
// nodes_subtrees.cpp), while none is building.
void ReleaseHelperScratch();

// Waits for the subtree a helper built (or is building) from the pending
// left list and merges it where this thread would have built it; false
// when nobody took it (or the helper failed), and this thread must build it.
bool MergeGivenSubtree(PendingScope& pending, Node** nodeOut, int32_t* childOut);

// CreateNodes for a list whose candidates are known (`candidates`, one per
// seg of `list`, in its order).
bool CreateNodesWith(Node** nodeOut, int32_t* childOut, SegList& list, CandidateList& candidates);

}  // namespace nodebuild
