// The node builder: cuts the sides of the linedefs into segs, groups them
// into convex subsectors and builds the partition tree. Its output exists
// only while a level is saved.
//
// The builder's pieces: nodes_build.cpp (the driver and the tree),
// nodes_choose.cpp (the choice of a partition), nodes_split.cpp (the split
// of a list, with the cut rule of nodes_cut.h), nodes_subtrees.cpp (subtrees
// built on helper threads), nodes_pool.cpp (the threads and their memory)
// and nodes_output.cpp (the records written).
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

// The builder's arrays take their memory from the guarded allocator
// (wad/memory.h), like every other allocation: when memory runs short the
// level's arrays are swapped out and the request is retried, and a second
// failure ends the program with its message. The threads that help choose
// partitions allocate nothing: their memory is made ready beforehand.
void* NodeBuilderAllocate(size_t bytes);
void NodeBuilderFree(void* block);

template <typename T> struct BuilderAllocator {
  using value_type = T;
  BuilderAllocator() = default;
  template <typename U> BuilderAllocator(const BuilderAllocator<U>&) {}
  T* allocate(size_t n) { return static_cast<T*>(NodeBuilderAllocate(n * sizeof(T))); }
  void deallocate(T* block, size_t) { NodeBuilderFree(block); }
  template <typename U> bool operator==(const BuilderAllocator<U>&) const { return true; }
};
template <typename T> using BuilderVector = std::vector<T, BuilderAllocator<T>>;

// One side of a linedef, or a piece of one. The fields are those of a SEGS
// record, in its order.
struct Seg {
  uint16_t start, end;  // vertex numbers, unsigned (split vertexes may pass 32767)
  int16_t angle;        // game angle of end minus start
  int16_t linedef;
  int16_t flag;         // 0: the first sidedef (start to end); 1: the second
  int16_t offset;       // distance along the side to the seg's start
};

// The segs of the rebuild live in one pool; a list holds their numbers in
// list order, so the hot loops walk flat arrays.
extern BuilderVector<Seg> SegPool;
using SegList = BuilderVector<int32_t>;

struct SSector {      // SSECTORS record, widened (the extended form counts past 32767)
  int32_t count;      // number of segs
  int32_t first;      // number of its first seg in the output order
};

// A node's child that is a subsector: its number with this bit set. (The
// classic record marks it with 0x8000; the builder's children are wider, so
// that trees past 32767 subsectors can be written in the extended form.)
constexpr int32_t SubsectorChild = 0x40000000;

struct Node {
  int16_t x, y, dx, dy;                   // the partition line
  int16_t rminy, rmaxy, rminx, rmaxx;     // right box
  int16_t lminy, lmaxy, lminx, lmaxx;     // left box
  int32_t rightChild, leftChild;          // node number, or subsector | SubsectorChild
  Node* right;                            // null when the child is a subsector
  Node* left;
  int32_t number;
};

extern int32_t SegCount, SSectorCount, NodeCount;
extern SegList OutputSegs;                // seg pool numbers in output order
extern BuilderVector<SSector> SSectorList;  // in creation order
extern Node* RootNode;                    // null when the level is one subsector

// The initial segs: both sides of every linedef, in linedef order.
SegList CreateInitialSegs();
// The driver: progress, log lines, CreateNodes from the root, the beeps when
// no partition was possible. Leaves the output in the state above.
void BuildNodes(SegList initial);
bool CreateNodes(Node** node, int32_t* child, SegList& list);
// The pool number of the chosen seg, or -1.
int32_t ChoosePartition(const SegList& list);
bool SplitPointOf(const Seg& partition, const Seg& other, int16_t* x, int16_t* y);
int32_t MakeSubsector(const SegList& list);
void ComputeSegListBounds(const SegList& list, int16_t* minx, int16_t* maxx, int16_t* miny,
                          int16_t* maxy);
void WriteNodes(FILE* out, Node* node);
void FreeNodes(Node* node);
void ShowNodeBuilderProgress(int kind);

// Writers for the output (each returns the bytes written).
int32_t WriteSegs(FILE* out);
int32_t WriteSSectors(FILE* out);
// The same entries as bytes; NodeTreeBytes numbers the nodes as WriteNodes
// does, from 0.
std::vector<uint8_t> SegBytes();
std::vector<uint8_t> SSectorBytes();
std::vector<uint8_t> NodeTreeBytes();
// Releases the pool, the lists and the tree; the counts go back to 0.
void ReleaseNodeBuilderOutput();
// True when the output cannot be stored: a seg names its vertexes in 16
// bits, so no more than 65535 vertexes (split vertexes included). More than
// 32767 segs, subsectors, nodes or vertexes are stored in the extended form
// (level/xnodes.h), where only the subsectors' seg counts are written.
bool NodeBuilderOverflowed();

// How many threads may build (at least 1): the calling thread and helpers,
// which score partition candidates and build subtrees. The result does not
// depend on it. The helpers are started by the first build that wants them
// and kept, idle and with the stop signals held, for the rest of the run; a
// thread that cannot be started is done without.
extern int NodeBuilderThreads;

// Test hooks: when set, no thread can be started, as under a process or
// address-space limit; and the number of times a helper thread called the
// allocator (which it must never do) since the program started.
extern bool NodeBuilderThreadsRefused;
int NodeBuilderHelperAllocatorCalls();
