// Guarded allocation: requests are rounded, a failure swaps the level's
// object arrays out and retries once, and a second failure is fatal, so
// callers never test for null.
#pragma once
#include <cstddef>
#include <cstdint>

void* MemAlloc(size_t size);
void* MemRealloc(void* block, size_t size);
void MemFree(void* block);
void* FarAlloc(size_t size);
void* FarRealloc(void* block, size_t size);
void FarFree(void* block);

// True when the latest request failed even after swapping (the program is
// then on its way out): the emergency save must not allocate any more.
bool AllocatorFailed();

// The bytes the allocators can still give before they must swap, as the
// info bar shows them.
uint64_t FreeFarMemory();

// Allocations outside the guarded allocators (the standard containers of the
// save, the REJECT and BLOCKMAP builders...) fail the same way: a refused
// `new` on the thread that installed this first makes room by swapping the
// level's arrays out and is tried again, and when that frees nothing the
// program ends with "out of memory" (its emergency save and clean-up run),
// never with an uncaught exception. On any other thread (the node builder's
// helpers, which must not touch the level) `new` throws as usual, and the
// code that started them does that part of the work itself.
void InstallOutOfMemoryHandler();
// The handler itself, for tests.
void OutOfMemoryHandler();

// How a refused request makes room. The swapper, which sits above the
// allocator (it allocates through it), registers itself here: the hook frees
// the level's object arrays to disk and returns where `keep`, when it is one
// of them, lives afterwards (null when it was not one of them and not null;
// `keep` itself otherwise). Without a hook a refused request is refused.
using MakeRoomHook = void* (*)(void* keep);
void SetMakeRoomHook(MakeRoomHook hook);

// 1023 stays 1023; 1024 becomes 4096; 4097 becomes 8192.
size_t RoundAllocationSize(size_t size);
