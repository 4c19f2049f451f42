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

// The bytes still free for the allocators, as the info bar shows them:
// clamped to what a 32-bit unsigned number holds.
uint32_t FreeFarMemory();

// 1023 stays 1023; 1024 becomes 4096; 4097 becomes 8192.
size_t RoundAllocationSize(size_t size);
