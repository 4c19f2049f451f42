// Building the tree: the initial segs, the driver, and at every node the
// choice of a partition (nodes_choose.cpp), the split of the list
// (nodes_split.cpp) and the two subtrees, the left one perhaps on a helper
// thread (nodes_subtrees.cpp). The builder's output lives here too, as the
// main context builds into it.
#include <cstdint>

#include "level/geometry.h"
#include "level/level.h"
#include "level/nodes.h"
#include "level/nodes_context.h"
#include "platform/memory.h"
#include "services/notices.h"
#include "services/settings.h"
#include "services/shell.h"
#include "wad/memory.h"
#include "wad/swap.h"
#include "wad/utilities.h"

BuilderVector<Seg> SegPool;
int32_t SegCount = 0, SSectorCount = 0, NodeCount = 0;
SegList OutputSegs;
BuilderVector<SSector> SSectorList;
Node* RootNode = nullptr;

namespace nodebuild {

int32_t FirstSplitVertex = 32767;
LineNumberMap LineNumbers;

namespace {

bool OutputOverflowed = false;

// The main thread's scratch, kept from list to list and released once the
// tree is built.
ChooserScratch MainScratch;

PendingLefts MainPending;
ListSpares MainSpares;
BuildContext MainContext{&SegPool, &LineNumbers,      0,           &MainScratch, &OutputSegs, &SSectorList,
                         nullptr,  0,                 &OutputOverflowed, &MainPending, &MainSpares, false};

// What the building of the tree needed and its output does not: the
// scratch of the first choice alone is as large as the level, and the
// entries made after the tree (the REJECT, the BLOCKMAP, the node entries)
// took fresh memory beside it. What the helpers used is free by now, but
// in their own heaps, which the entries cannot take from; given back to
// the system at once (64 tiled copies of a level on four cores: 15.1 MB
// at the peak without, 13.1 MB with; 0.3 to 0.4 ms). Done once here rather
// than after every large subtree: that cost 4 % of the time there.
void ReleaseWorkingMemory() {
  LineNumberMap().swap(LineNumbers);
  MainScratch = ChooserScratch();
  MainSpares = ListSpares();
  ReleaseHelperScratch();
  if (NodeBuilderThreads > 1) PlatformReturnFreeMemory();
}

}  // namespace

constinit thread_local BuildContext* Current = &MainContext;

// A new last vertex at (x, y): its number.
uint16_t NewVertex(int16_t x, int16_t y) {
  if (Current->vertexes) {
    Current->vertexes->push_back(Vertex{x, y});
    return static_cast<uint16_t>(VertexTotal() - 1);
  }
  AppendVertex(x, y, MaxVertexes);
  RequireObjects(KindVertex);
  return static_cast<uint16_t>(VertexCount - 1);
}

void ReleaseCandidates(CandidateList& list) {
  GiveSpare(Current->spares->lines, list.lines);
  GiveSpare(Current->spares->ids, list.lineIds);
}

void ReleaseList(SegList& list) { GiveSpare(Current->spares->segs, list); }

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

}  // namespace nodebuild

using namespace nodebuild;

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
    int32_t child = 0;
    bool divided = CreateNodes(&RootNode, &child, initial);
    if (NodeBuilderOverflowed()) {
      WriteLog("\tThe level needs more than 65535 vertexes.\n");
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
  ReleaseWorkingMemory();
  WriteLog(": Nodes created OK.\n");
  WriteLog("\tNumber of Vertices: %d\n", VertexCount);
  WriteLog("\tNumber of SideDefs: %d\n", SideDefCount);
  WriteLog("\tNumber of Segs:     %d\n", SegCount);
  WriteLog("\tNumber of SSectors: %d\n", SSectorCount);
}

namespace {

bool CreateNodesOn(Node** nodeOut, int32_t* childOut, SegList& list, CandidateList& candidates, int32_t k);

// The position in the list of its partition, or -1.
int32_t ChooseFrom(const CandidateList& candidates) {
  PrepareScratch(*Current->scratch, candidates, splitfactor);
  return ChooseIndex(candidates, splitfactor, *Current->scratch);
}

}  // namespace

namespace nodebuild {

// CreateNodes for a list whose candidates are known (`candidates`, one per
// seg of `list`, in its order).
bool CreateNodesWith(Node** nodeOut, int32_t* childOut, SegList& list, CandidateList& candidates) {
  return CreateNodesOn(nodeOut, childOut, list, candidates, Overflowed() ? -1 : ChooseFrom(candidates));
}

}  // namespace nodebuild

bool CreateNodes(Node** nodeOut, int32_t* childOut, SegList& list) {
  CandidateList candidates = LinesOf(list);
  return CreateNodesWith(nodeOut, childOut, list, candidates);
}

namespace {

// CreateNodes with the partition already chosen (its position in the
// list, or -1). The node is linked into the tree as soon as it exists, so
// that whatever happens below, ReleaseNodeBuilderOutput finds it.
bool CreateNodesOn(Node** nodeOut, int32_t* childOut, SegList& list, CandidateList& candidates, int32_t k) {
  if (k < 0) {
    *nodeOut = nullptr;
    *childOut = MakeSubsector(list) | SubsectorChild;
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
    *childOut = MakeSubsector(right) | SubsectorChild;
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
  if (!MergeGivenSubtree(pending, &node->left, &node->leftChild))
    CreateNodesWith(&node->left, &node->leftChild, left, leftCandidates);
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

int32_t MakeSubsector(const SegList& list) {
  SegList& output = *Current->output;
  BuilderVector<SSector>& ssectors = *Current->ssectors;
  ssectors.push_back({CountOf(list.size()), CountOf(output.size())});
  output.insert(output.end(), list.begin(), list.end());
  // Segs and subsectors past 32767 go into the extended nodes
  // (level/xnodes.h).
  if (!Current->helper) {
    SSectorCount = CountOf(SSectorList.size());
    SegCount = CountOf(OutputSegs.size());
    ShowNodeBuilderProgress(KindSSector);
  }
  return CountOf(ssectors.size()) - 1;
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
void ReleaseNodeBuilderOutput() {
  FreeNodes(RootNode);
  RootNode = nullptr;
  BuilderVector<Seg>().swap(SegPool);
  decltype(LineNumbers)().swap(LineNumbers);
  MainScratch = ChooserScratch();
  MainSpares = ListSpares();
  ReleaseHelperScratch();
  SegList().swap(OutputSegs);
  BuilderVector<SSector>().swap(SSectorList);
  SegCount = SSectorCount = NodeCount = 0;
  OutputOverflowed = false;
}

bool NodeBuilderOverflowed() { return OutputOverflowed; }
