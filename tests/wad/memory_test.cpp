#include "wad/memory.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>

#include <new>
#include <string>
#include <thread>

#include "level/level.h"
#include "platform/memory.h"
#include "support/testenv.h"
#include "wad/swap.h"

namespace {

struct GuardedMemory : testing::Test {
  void TearDown() override {
    PlatformSetAllocBudget(0);
    PlatformFailNextAllocations(0);
  }
};

// Runs fn expecting a fatal exit; returns what it printed.
template <typename F> std::string FatalOutput(F fn) {
  testing::internal::CaptureStdout();
  int status = CatchExit(fn);
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(status, 5);
  return out;
}

}  // namespace

TEST_F(GuardedMemory, RoundsLargeRequestsToPagesOnly) {
  struct { size_t request, rounded; } cases[] = {
      {0, 0}, {1, 1}, {1023, 1023}, {1024, 4096}, {4095, 4096},
      {4096, 4096}, {4097, 8192}, {61440, 61440}, {61441, 65536}, {1000000, 1003520},
  };
  for (auto c : cases) EXPECT_EQ(RoundAllocationSize(c.request), c.rounded) << c.request;
}

TEST_F(GuardedMemory, AllocatesTheRoundedSize) {
  size_t base = PlatformBytesInUse();
  void* small = MemAlloc(1023);
  EXPECT_EQ(PlatformBytesInUse(), base + 1023);
  void* big = FarAlloc(1024);
  EXPECT_EQ(PlatformBytesInUse(), base + 1023 + 4096);
  big = FarRealloc(big, 4097);
  EXPECT_EQ(PlatformBytesInUse(), base + 1023 + 8192);
  small = MemRealloc(small, 70000);   // no 16-bit cap any more
  EXPECT_EQ(PlatformBytesInUse(), base + 73728 + 8192);
  MemFree(small);
  FarFree(big);
  EXPECT_EQ(PlatformBytesInUse(), base);
}

TEST_F(GuardedMemory, FirstRefusalIsRetriedUnseenByTheCaller) {
  for (int op = 0; op < 4; op++) {
    void* block = op % 2 ? MemAlloc(16) : nullptr;
    PlatformFailNextAllocations(1);
    switch (op) {
      case 0: block = MemAlloc(5000); break;
      case 1: block = MemRealloc(block, 5000); break;
      case 2: block = FarAlloc(5000); break;
      case 3: block = FarRealloc(block, 5000); break;
    }
    ASSERT_NE(block, nullptr) << op;
    static_cast<char*>(block)[4999] = 1;
    MemFree(block);
  }
}

TEST_F(GuardedMemory, SecondRefusalIsFatalNamingTheRoundedSize) {
  struct {
    const char* message;
    int op;
  } cases[] = {
      {"out of memory (cannot allocate 8192 bytes)", 0},
      {"out of memory (cannot reallocate 8192 bytes)", 1},
      {"out of memory (cannot allocate 8192 far bytes)", 2},
      {"out of memory (cannot reallocate 8192 far bytes)", 3},
  };
  for (auto c : cases) {
    void* block = MemAlloc(16);
    std::string out = FatalOutput([&] {
      PlatformFailNextAllocations(2);
      switch (c.op) {
        case 0: MemAlloc(4097); break;
        case 1: MemRealloc(block, 4097); break;
        case 2: FarAlloc(4097); break;
        case 3: FarRealloc(block, 4097); break;
      }
    });
    EXPECT_NE(out.find(std::string("*** ") + c.message + " ***"), std::string::npos) << out;
    MemFree(block);   // a refused reallocation leaves the block in place
  }
}

// A shortage that swapping can relieve: the budget leaves no room until the
// undeclared arrays have gone to disk.
TEST_F(GuardedMemory, SwappingMakesRoomForTheRetry) {
  ThingCount = 1000;
  ThingTable = static_cast<Thing*>(FarAlloc(ThingCount * sizeof(Thing)));
  VertexCount = 500;
  VertexTable = static_cast<Vertex*>(FarAlloc(VertexCount * sizeof(Vertex)));
  for (int i = 0; i < ThingCount; i++) ThingTable[i] = Thing{int16_t(i), 2, 3, 4, 5};
  VertexTable[499] = Vertex{7, 8};
  ResetSwapSlots();
  RequireObjects(KindVertex);

  PlatformSetAllocBudget(PlatformBytesInUse() + 4096);
  void* block = MemAlloc(8000);   // 8192: fits only without the 12288-byte thing array
  PlatformSetAllocBudget(0);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(ThingTable, nullptr);            // left on disk
  EXPECT_EQ(ThingCount, 1000);
  ASSERT_NE(VertexTable, nullptr);           // declared, so read back
  EXPECT_EQ(VertexTable[499].y, 8);
  MemFree(block);

  RequireObjects(KindThing);
  ASSERT_NE(ThingTable, nullptr);
  EXPECT_EQ(ThingTable[999].x, 999);
  FarFree(ThingTable);
  FarFree(VertexTable);
  ThingTable = nullptr;
  VertexTable = nullptr;
  ThingCount = VertexCount = 0;
  RequireObjects(0);
}

// What the info bar shows as free: the budget's rest when there is a
// budget (never below 0, even when a lowered budget is already overdrawn),
// else the memory available to the process, whole (a wrapped or clamped
// figure is no figure).
TEST_F(GuardedMemory, FreeMemoryFollowsTheBudget) {
  size_t used = PlatformBytesInUse();
  PlatformSetAllocBudget(used + 12345);
  EXPECT_EQ(FreeFarMemory(), 12345u);
  void* block = FarAlloc(1000);
  EXPECT_EQ(FreeFarMemory(), 11345u);
  PlatformSetAllocBudget(used + 10);
  EXPECT_EQ(FreeFarMemory(), 0u);
  FarFree(block);
  PlatformSetAllocBudget(used + (size_t(1) << 33));
  EXPECT_EQ(FreeFarMemory(), uint64_t(1) << 33);
  PlatformSetAllocBudget(0);
  EXPECT_GT(FreeFarMemory(), 1000000u);
}

// Without a budget the figure is what this process may still take: an
// address-space limit (ulimit -v) caps it, far below the machine's memory.
TEST_F(GuardedMemory, FreeMemoryStaysWithinTheProcesssLimit) {
  PlatformSetAllocBudget(0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    unsigned long long kb = 0;
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
      if (std::sscanf(line.c_str(), "VmSize: %llu kB", &kb) == 1) break;
    constexpr uint64_t Room = 64 << 20;
    rlimit limit{};
    getrlimit(RLIMIT_AS, &limit);
    limit.rlim_cur = static_cast<rlim_t>(kb * 1024 + Room);
    if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(2);
    uint64_t free = FreeFarMemory();
    _exit(free > 0 && free <= Room ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

// A refused `new` outside the guarded allocators: on the program's own
// thread the level's arrays go to disk to make room, and when nothing can
// go the program ends with its message; on a helper thread it throws, for
// the code that started the helper to handle.
TEST_F(GuardedMemory, ARefusedNewSwapsThenEndsWithTheMessage) {
  InstallOutOfMemoryHandler();
  ThingCount = 1000;
  ThingTable = static_cast<Thing*>(FarAlloc(ThingCount * sizeof(Thing)));
  ThingTable[999] = Thing{9, 9, 9, 9, 9};
  ResetSwapSlots();
  RequireObjects(0);
  OutOfMemoryHandler();   // made room: the request is tried again
  EXPECT_EQ(ThingTable, nullptr);
  EXPECT_EQ(ThingCount, 1000);   // on disk
  std::string out = FatalOutput([] { OutOfMemoryHandler(); });   // nothing left to free
  EXPECT_NE(out.find("Program Error: *** out of memory (cannot allocate a work buffer) ***"), std::string::npos)
      << out;
  bool threw = false;
  std::thread helper([&] {
    try {
      OutOfMemoryHandler();
    } catch (const std::bad_alloc&) {
      threw = true;
    }
  });
  helper.join();
  EXPECT_TRUE(threw);
  std::set_new_handler(nullptr);
  // The fatal exit's clean-up forgot the level (and its swap file).
  EXPECT_EQ(ThingCount, 0);
  RequireObjects(0);
}
