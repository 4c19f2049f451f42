// Subtrees built on the helper threads: the left list of a node, copied,
// built in a context of its own while this
// thread builds the right one, and merged back numbered exactly as the
// one-thread build would have numbered it.
#include <algorithm>
#include <cstdint>
#include <iterator>
#include <new>
#include <utility>

#include "level/nodes_context.h"

namespace nodebuild {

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
  SegList output;
  BuilderVector<SSector> ssectors;
  BuilderVector<Vertex> vertexes;    // the new ones, numbered from baseVertexes
  bool overflowed = false;
  PendingLefts pending;
  ListSpares spares;
  BuildContext context{};
  SegList list;
  CandidateList candidates;          // the list's, as its parent numbered them
  int32_t baseVertexes = 0;
  Node* root = nullptr;
  int32_t child = 0;
  bool failed = false;
  ~Subtree() { FreeHelperNodes(root); }
};

namespace {

// The scratch of a choice is only needed while the choice is made, and a
// thread makes one choice at a time: a subtree it builds while it waits for
// another is built between two of its choices, never during one. So each
// helper keeps one scratch for all the subtrees it builds: none is held by
// a subtree waiting to be merged, and none is made anew for every subtree,
// which left the helpers' heaps with pieces of every size. (The scratches
// are a quarter of the builder's memory at its peak on four threads.) A
// line of the cache each, as their helpers write them apart.
struct alignas(64) HelperScratchSlot {
  ChooserScratch scratch;
};
HelperScratchSlot HelperScratch[64];

// Any other thread that builds a subtree (the main thread while it waits
// for one) uses the scratch of the context it is in, which is its own.
ChooserScratch* ScratchOfThisThread() {
  const int helper = HelperNumber();
  return helper >= 0 ? &HelperScratch[helper].scratch : Current->scratch;
}

// Once nobody builds it any more.
void DiscardSubtree(Subtree* subtree) {
  if (!subtree) return;
  if (subtree->state != PoolWork::Unqueued) TakeBackOrWait(subtree, false);
  subtree->~Subtree();
  NodeBuilderFree(subtree);
}

void RunSubtree(PoolWork* work) {
  Subtree* t = static_cast<Subtree*>(work);
  ThreadValueScope<bool> system(SystemMemory, true), helper(InHelperThread, false);
  t->context.scratch = ScratchOfThisThread();
  ThreadValueScope<BuildContext*> context(Current, &t->context);
  try {
    CreateNodesWith(&t->root, &t->child, t->list, t->candidates);
  } catch (...) {
    t->failed = true;
  }
  // The merge reads the tree, the segs and the vertexes alone; the rest
  // goes now, not when the parent comes back to the node, which may be
  // long after.
  LineNumberMap().swap(t->lineNumbers);
  t->spares = ListSpares();
}

// Offers the subtree of the left list to the helpers; null when this thread
// will build it itself. What the helper needs is copied here: the left segs
// do not change until the builder comes back to them, but the pool they are
// in grows and moves meanwhile. (The candidates are copied too, not taken:
// the main thread's come from its guarded allocator, which a helper must
// not give memory back to; the parent lets its own go once the subtree is
// offered, see GiveAwayIfIdle.) The vertexes are not: with four threads the
// copies of the whole table kept by the subtrees in flight were near a
// megabyte of 64 tiled copies of a level, and none was ever read.
Subtree* BuildInBackground(const SegList& left, const CandidateList& candidates) {
  Subtree* subtree = nullptr;
  try {
    ThreadValueScope<bool> system(SystemMemory, true);
    subtree = new (NodeBuilderAllocate(sizeof(Subtree))) Subtree;
    subtree->baseVertexes = VertexTotal();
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
  // The scratch is the thread's that builds it (RunSubtree).
  t->context = {&t->pool,    &t->lineNumbers, lineBase,      nullptr,     &t->output, &t->ssectors,
                &t->vertexes, t->baseVertexes, &t->overflowed, &t->pending, &t->spares, true};
  t->run = RunSubtree;
  if (!Offer(t)) {
    DiscardSubtree(t);
    return nullptr;
  }
  return t;
}

}  // namespace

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
    // The helper has a copy: this context's go to its spares, for its next
    // lists, rather than wait for the node beside the copy (up to twenty
    // subtrees are in flight at once). MergeGivenSubtree gets them back.
    if (p.given) ReleaseCandidates(*p.candidates);
    return;
  }
}

PendingScope::PendingScope(SegList& list, CandidateList& candidates) : left{&list, &candidates} {
  PendingLefts& pending = *Current->pending;
  if (pending.count < static_cast<int>(std::size(pending.at))) {
    pending.at[pending.count++] = &left;
    registered = true;
  }
}

void PendingScope::Unregister() {
  if (registered) Current->pending->count--;
  registered = false;
}

PendingScope::~PendingScope() {
  Unregister();
  DiscardSubtree(left.given);
}

namespace {

int32_t RenumberedSubsector(int32_t child, int32_t base) { return ((child & ~SubsectorChild) + base) | SubsectorChild; }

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

// Room for `more` elements at the end of `v`. Reserved exactly, the tables
// a merge appends to moved whole at every merge, and each left behind a
// freed block a little too small for the next one.
template <typename T> void MakeRoom(BuilderVector<T>& v, size_t more) {
  if (v.capacity() - v.size() < more) v.reserve(std::max(v.size() + more, 2 * v.capacity()));
}

// Appends what the helper built to this context, numbered on from what this
// context has made meanwhile: exactly as if it had been built here next.
void MergeSubtree(Subtree& subtree, Node** nodeOut, int32_t* childOut) {
  const int32_t base = subtree.baseVertexes;
  const int32_t shift = VertexTotal() - base;
  for (const Vertex& v : subtree.vertexes) {
    if (VertexTotal() >= MaxVertexes) {   // no room for another vertex number
      *Current->overflowed = true;
      break;
    }
    NewVertex(v.x, v.y);
  }
  if (subtree.overflowed) *Current->overflowed = true;
  BuilderVector<Seg>& pool = *Current->pool;
  const int32_t poolBase = static_cast<int32_t>(pool.size());
  MakeRoom(pool, subtree.pool.size());
  for (Seg seg : subtree.pool) {
    if (seg.start >= base) seg.start = static_cast<uint16_t>(seg.start + shift);
    if (seg.end >= base) seg.end = static_cast<uint16_t>(seg.end + shift);
    pool.push_back(seg);
  }
  SegList& output = *Current->output;
  const int32_t segBase = static_cast<int32_t>(output.size());
  MakeRoom(output, subtree.output.size());
  for (int32_t t : subtree.output) output.push_back(t + poolBase);
  BuilderVector<SSector>& ssectors = *Current->ssectors;
  const int32_t subsectorBase = static_cast<int32_t>(ssectors.size());
  for (const SSector& ss : subtree.ssectors) ssectors.push_back({ss.count, CountOf(ss.first + segBase)});
  *childOut = subtree.root ? 0 : RenumberedSubsector(subtree.child, subsectorBase);
  CopyTree(subtree.root, nodeOut, subsectorBase);
  if (!Current->helper) {
    SSectorCount = CountOf(SSectorList.size());
    SegCount = CountOf(OutputSegs.size());
    ShowNodeBuilderProgress(KindSSector);
  }
}

}  // namespace

// Only the slots a choice was prepared in (its order is reserved then):
// writing the others would take their pages for nothing.
void ReleaseHelperScratch() {
  for (HelperScratchSlot& slot : HelperScratch)
    if (slot.scratch.order.capacity() != 0) slot.scratch = ChooserScratch();
}

// The parent let its candidates of a given list go (GiveAwayIfIdle). When
// it builds the list itself after all, it gets them back: the copy, when
// nobody took the subtree; none is needed once the level overflowed (the
// list becomes one subsector); else they are made again from the list,
// which only the main context can (they are a function of the vertexes, and
// their lines are numbered already, so they come out as they were), so a
// subtree fails in turn, up to the main thread.
bool MergeGivenSubtree(PendingScope& pending, Node** nodeOut, int32_t* childOut) {
  Subtree* given = pending.left.given;
  if (!given) return false;
  if (!TakeBackOrWait(given, true)) {
    *pending.left.candidates = std::move(given->candidates);
    return false;
  }
  if (Overflowed()) return false;
  if (given->failed) {
    if (Current->helper) throw HelperCannotAllocate{};
    *pending.left.candidates = LinesOf(*pending.left.left);
    return false;
  }
  MergeSubtree(*given, nodeOut, childOut);
  return true;
}

}  // namespace nodebuild
