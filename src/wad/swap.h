// The level's object arrays can live on disk: an allocation that fails
// writes them to temporary files, and an operation declares the kinds it is
// about to touch so that those are read back first.
//
// An array is resident (its table pointer is set), swapped out (pointer
// null, count above 0, its slot names the file holding exactly count x
// record-size bytes) or empty (count 0, never written to disk).
#pragma once
#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "wad/objectkind.h"

// One swappable array of the level: where its table pointer and its count
// live and the size of its records, which are written to disk as they lie
// in memory.
struct SwappableArray {
  ObjectKind kind;
  void** table;
  int32_t* count;
  size_t recordSize;
};
// The level's five arrays in slot order (Thing, LineDef, SideDef, Vertex,
// Sector). The level module owns and defines this table; swapping only
// walks it.
extern const SwappableArray LevelArrays[5];

// The marker a slot holds when no temporary file belongs to it.
constexpr const char* NoSwapFile = "...";

struct SwapSlot {
  bool needed;          // named by the latest RequireObjects
  // The temporary file holding the array, or "...". Room for a full path:
  // the temporary directory comes from $TMPDIR and may be long.
  char fileName[4096];
};
extern SwapSlot SwapSlots[5];   // Thing, LineDef, SideDef, Vertex, Sector

// Bytes moved to and from a swap file per write or read call.
constexpr size_t SwapChunkSize = 32768;

void ResetSwapSlots();
// The list of object kinds ends at the first code that is 0 or negative;
// codes of kinds that are never swapped (segs, nodes...) are ignored.
void RequireObjectList(std::initializer_list<int> kinds);
// RequireObjects(KindLineDef, KindVertex), RequireObjects(0), ...
template <typename... Kinds> inline void RequireObjects(Kinds... kinds) {
  RequireObjectList({static_cast<int>(kinds)...});
}
void SwapInNeeded();
// Throws away the swapped-out copy of one kind's array, if it has one: the
// file is deleted and the slot forgotten; the array stays absent. Forgetting
// the level uses it, since reading an array back only to free it would need
// the very memory that is short when a fatal error cleans up.
void DiscardSwapFile(ObjectKind kind);
// Where the bytes of an array that is not in memory are: the slot's file,
// or else the file of a swap-in that did not complete (the slot forgets it
// before reading, but a failed read leaves it on disk). Null when there is
// neither. The emergency save reads the arrays from these.
const char* SwapFileOfKind(ObjectKind kind);
// Called by the allocators after a failed first attempt: writes every
// resident array out, then reads the needed ones back.
void SwapOutAll();
// SwapOutAll for an allocator that was resizing `block`: when the block is
// one of the level arrays, the swap frees it (and may read it back at a new
// address), so the retry must use the address the array has afterwards.
// Returns that address, or nullptr when the array stayed on disk; any other
// block is returned unchanged.
void* SwapOutAllKeeping(void* block);

// The swap file of one array: its bytes exactly, moved in chunks of
// SwapChunkSize (a remainder of exactly SwapChunkSize is one chunk). Every
// failure is fatal; a file that cannot be written is removed first, one that
// cannot be read is left where it is. ReadSwapFile allocates the block
// (FarAlloc), fills it and deletes the file.
void WriteSwapFile(const char* name, const void* bytes, size_t size);
void* ReadSwapFile(const char* name, size_t size);

// Test hook: when set, called with the size of every chunk written to or
// read from a swap file, in order.
extern void (*SwapChunkHook)(bool writing, size_t bytes);
