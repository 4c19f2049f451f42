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

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>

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

// One number from a file of the system (a cgroup's limit or usage); false
// when it cannot be read or says "max".
bool ReadNumberFile(const char* name, uint64_t& value) {
  std::FILE* f = std::fopen(name, "r");
  if (!f) return false;
  unsigned long long number = 0;
  bool read = std::fscanf(f, "%llu", &number) == 1;
  std::fclose(f);
  value = number;
  return read;
}

// What the process's memory cgroup still allows (version 2, else version
// 1, as the container sees its own group at the root); UINT64_MAX without
// a limit. A container's limit is often far below the machine's memory.
uint64_t CgroupRoom() {
  uint64_t limit = 0, usage = 0;
  if ((ReadNumberFile("/sys/fs/cgroup/memory.max", limit) && ReadNumberFile("/sys/fs/cgroup/memory.current", usage)) ||
      (ReadNumberFile("/sys/fs/cgroup/memory/memory.limit_in_bytes", limit) &&
       ReadNumberFile("/sys/fs/cgroup/memory/memory.usage_in_bytes", usage)))
    return usage < limit ? limit - usage : 0;
  return UINT64_MAX;
}

// What the address-space limit (ulimit -v) leaves; UINT64_MAX without one.
uint64_t AddressSpaceRoom() {
  rlimit limit{};
  if (getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return UINT64_MAX;
  unsigned long long kb = 0;
  if (std::FILE* f = std::fopen("/proc/self/status", "r")) {
    char line[128];
    bool found = false;
    while (!found && std::fgets(line, sizeof line, f)) found = std::sscanf(line, "VmSize: %llu kB", &kb) == 1;
    std::fclose(f);
  }
  uint64_t used = kb * 1024;
  return used < limit.rlim_cur ? limit.rlim_cur - used : 0;
}

}  // namespace

uint64_t PretendedAvailable = 0;

void PlatformPretendAvailableMemory(uint64_t bytes) { PretendedAvailable = bytes; }

uint64_t PlatformFreeMemory() {
  if (AllocBudget != 0) return BytesInUse < AllocBudget ? AllocBudget - BytesInUse : 0;
  if (PretendedAvailable != 0) return PretendedAvailable;
  uint64_t free = SystemAvailableMemory();
  free = std::min(free, CgroupRoom());
  free = std::min(free, AddressSpaceRoom());
  return free;
}

void PlatformLimitHeaps(int heaps) { mallopt(M_ARENA_MAX, heaps > 1 ? heaps : 1); }

void PlatformReturnFreeMemory() { malloc_trim(0); }
