// The platform allocator behind the guarded allocators of wad/memory.h.
// Tests can make it refuse requests, so that the swap-and-retry path and the
// out-of-memory exits are exercised for real.
#pragma once
#include <cstddef>
#include <cstdint>

void* PlatformAlloc(size_t size);               // nullptr on failure
void* PlatformRealloc(void* block, size_t size); // nullptr on failure, block kept
void PlatformFree(void* block);

// Test hooks. A budget caps the bytes live at once (0 = no cap); a failure
// count makes the next n allocation or reallocation requests fail outright.
void PlatformSetAllocBudget(size_t bytes);
void PlatformFailNextAllocations(int n);
size_t PlatformBytesInUse();

// The bytes that can still be allocated: what the budget leaves when one is
// set, otherwise the memory available to the process: the least of what
// the system reports as available, what its memory cgroup still allows and
// what its address-space limit leaves (0 when the system reports nothing).
uint64_t PlatformFreeMemory();
// Test hook: without a budget, PlatformFreeMemory reports this figure
// instead of the system's, which changes from one moment to the next and
// would make two drawings of the same screen differ. 0: the system's.
void PlatformPretendAvailableMemory(uint64_t bytes);

// Lets the threads allocate from at most `heaps` heaps instead of a heap
// per thread: each heap adds to the memory a program takes, but threads
// that allocate much and share one heap wait for each other.
void PlatformLimitHeaps(int heaps);
// Gives the pages of the heaps' free memory back to the system: what one
// thread freed stays with its heap, where another thread cannot reuse it.
void PlatformReturnFreeMemory();
