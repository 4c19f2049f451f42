// The platform allocator: the C heap, with a small header in front of every
// block that records its size, so that an allocation budget can be enforced
// and the bytes in use counted for the tests.
#include "platform/memory.h"

#include <malloc.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <unistd.h>

namespace {

// The header keeps the block behind it aligned as malloc would.
struct alignas(std::max_align_t) BlockHeader {
  size_t size;
};

size_t AllocBudget = 0;      // 0: no cap
int FailuresPending = 0;     // requests still to refuse
size_t BytesInUse = 0;

BlockHeader* HeaderOf(void* block) { return static_cast<BlockHeader*>(block) - 1; }

// Decides whether the test hooks refuse a request for a block of newSize
// bytes that replaces a live block of oldSize bytes (0 for a new block).
bool Refused(size_t newSize, size_t oldSize) {
  if (FailuresPending > 0) {
    FailuresPending--;
    return true;
  }
  if (AllocBudget == 0) return false;
  size_t others = BytesInUse - oldSize;
  return newSize > AllocBudget || others > AllocBudget - newSize;
}

}  // namespace

void* PlatformAlloc(size_t size) {
  if (Refused(size, 0)) return nullptr;
  if (size > SIZE_MAX - sizeof(BlockHeader)) return nullptr;
  auto* header = static_cast<BlockHeader*>(std::malloc(sizeof(BlockHeader) + size));
  if (!header) return nullptr;
  header->size = size;
  BytesInUse += size;
  return header + 1;
}

void* PlatformRealloc(void* block, size_t size) {
  if (!block) return PlatformAlloc(size);
  BlockHeader* old = HeaderOf(block);
  size_t oldSize = old->size;
  if (Refused(size, oldSize)) return nullptr;
  if (size > SIZE_MAX - sizeof(BlockHeader)) return nullptr;
  auto* header = static_cast<BlockHeader*>(std::realloc(old, sizeof(BlockHeader) + size));
  if (!header) return nullptr;   // the old block stays valid
  header->size = size;
  BytesInUse = BytesInUse - oldSize + size;
  return header + 1;
}

void PlatformFree(void* block) {
  if (!block) return;
  BlockHeader* header = HeaderOf(block);
  BytesInUse -= header->size;
  std::free(header);
}

void PlatformSetAllocBudget(size_t bytes) { AllocBudget = bytes; }
void PlatformFailNextAllocations(int n) { FailuresPending = n > 0 ? n : 0; }
size_t PlatformBytesInUse() { return BytesInUse; }

namespace {

// MemAvailable counts what the kernel can hand out without swapping (free
// pages plus reclaimable caches), which is what "free" means to a user; the
// free page count is the fallback for kernels without it.
uint64_t SystemAvailableMemory() {
  if (std::FILE* f = std::fopen("/proc/meminfo", "r")) {
    char line[128];
    unsigned long long kb = 0;
    bool found = false;
    while (!found && std::fgets(line, sizeof line, f))
      found = std::sscanf(line, "MemAvailable: %llu kB", &kb) == 1;
    std::fclose(f);
    if (found) return kb * 1024;
  }
  long pages = sysconf(_SC_AVPHYS_PAGES), pageSize = sysconf(_SC_PAGESIZE);
  if (pages <= 0 || pageSize <= 0) return 0;
  return static_cast<uint64_t>(pages) * static_cast<uint64_t>(pageSize);
}

}  // namespace

uint64_t PlatformFreeMemory() {
  if (AllocBudget != 0) return BytesInUse < AllocBudget ? AllocBudget - BytesInUse : 0;
  return SystemAvailableMemory();
}

void PlatformLimitHeaps(int heaps) { mallopt(M_ARENA_MAX, heaps > 1 ? heaps : 1); }
