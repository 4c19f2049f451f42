// Guarded allocation. Every request is rounded, a refused request first makes
// room by swapping the level's object arrays to disk and is then tried once
// more, and a second refusal ends the program: callers never see null.
#include "wad/memory.h"

#include <cstdint>
#include <new>
#include <thread>

#include "platform/memory.h"
#include "services/shell.h"

size_t RoundAllocationSize(size_t size) {
  // Large blocks grow in 4 KB steps so that arrays that are reallocated again
  // and again fall into a few size classes; small ones stay exact.
  if (size < 1024) return size;
  if (size > SIZE_MAX - 4095) return SIZE_MAX;   // cannot be served anyway
  return (size + 4095) / 4096 * 4096;
}

namespace {

// Set by a request that failed even after swapping, cleared by the next
// one that is served: the program's way out after such a failure makes no
// request in between, so the emergency save sees it.
bool Exhausted = false;

MakeRoomHook MakeRoom = nullptr;

void* MakeRoomKeeping(void* block) { return MakeRoom ? MakeRoom(block) : block; }

void* AllocateOrSwap(size_t rounded) {
  void* block = PlatformAlloc(rounded);
  if (!block) {
    MakeRoomKeeping(nullptr);
    block = PlatformAlloc(rounded);
  }
  if (block) Exhausted = false;
  return block;
}

void* ReallocateOrSwap(void* block, size_t rounded) {
  void* moved = PlatformRealloc(block, rounded);
  if (!moved) {
    // Swapping frees the level arrays; when the block being resized is one
    // of them, retry on the address the array has after the swap.
    void* current = MakeRoomKeeping(block);
    if (block != nullptr && current == nullptr)
      FatalError("BUG: an array that was not declared with RequireObjects was resized");
    moved = PlatformRealloc(current, rounded);
  }
  if (moved) Exhausted = false;
  return moved;
}

}  // namespace

void* MemAlloc(size_t size) {
  size_t rounded = RoundAllocationSize(size);
  void* block = AllocateOrSwap(rounded);
  if (!block) {
    Exhausted = true;
    FatalError("out of memory (cannot allocate %zu bytes)", rounded);
  }
  return block;
}

void* MemRealloc(void* block, size_t size) {
  size_t rounded = RoundAllocationSize(size);
  void* moved = ReallocateOrSwap(block, rounded);
  if (!moved) {
    Exhausted = true;
    FatalError("out of memory (cannot reallocate %zu bytes)", rounded);
  }
  return moved;
}

bool AllocatorFailed() { return Exhausted; }

void SetMakeRoomHook(MakeRoomHook hook) { MakeRoom = hook; }

void MemFree(void* block) { PlatformFree(block); }

void* FarAlloc(size_t size) {
  size_t rounded = RoundAllocationSize(size);
  void* block = AllocateOrSwap(rounded);
  if (!block) {
    Exhausted = true;
    FatalError("out of memory (cannot allocate %zu far bytes)", rounded);
  }
  return block;
}

void* FarRealloc(void* block, size_t size) {
  size_t rounded = RoundAllocationSize(size);
  void* moved = ReallocateOrSwap(block, rounded);
  if (!moved) {
    Exhausted = true;
    FatalError("out of memory (cannot reallocate %zu far bytes)", rounded);
  }
  return moved;
}

void FarFree(void* block) { PlatformFree(block); }

uint64_t FreeFarMemory() { return PlatformFreeMemory(); }

namespace {
std::thread::id HandlerThread;
bool InHandler = false;
}  // namespace

void OutOfMemoryHandler() {
  if (std::this_thread::get_id() != HandlerThread) throw std::bad_alloc();
  if (InHandler) {
    // Making room itself needed memory (a swap file's name): there is none.
    InHandler = false;
    Exhausted = true;
    FatalError("out of memory (cannot allocate a work buffer)");
  }
  InHandler = true;
  const size_t before = PlatformBytesInUse();
  MakeRoomKeeping(nullptr);
  const size_t after = PlatformBytesInUse();
  InHandler = false;
  if (after < before) return;   // room was made: the request is tried again
  Exhausted = true;
  FatalError("out of memory (cannot allocate a work buffer)");
}

void InstallOutOfMemoryHandler() {
  HandlerThread = std::this_thread::get_id();
  std::set_new_handler(OutOfMemoryHandler);
}
