// PROVISIONAL: unguarded allocation until the real allocators land.
#include "wad/memory.h"

#include <cstdlib>

#include "shell/shell.h"

size_t RoundAllocationSize(size_t size) { return size >= 1024 ? (size + 4095) / 4096 * 4096 : size; }
void* MemAlloc(size_t size) { void* p = std::malloc(RoundAllocationSize(size) ? RoundAllocationSize(size) : 1); if (!p) FatalError("out of memory"); return p; }
void* MemRealloc(void* block, size_t size) { void* p = std::realloc(block, RoundAllocationSize(size) ? RoundAllocationSize(size) : 1); if (!p) FatalError("out of memory"); return p; }
void MemFree(void* block) { std::free(block); }
void* FarAlloc(size_t size) { return MemAlloc(size); }
void* FarRealloc(void* block, size_t size) { return MemRealloc(block, size); }
void FarFree(void* block) { std::free(block); }
