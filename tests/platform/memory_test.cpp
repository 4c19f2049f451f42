/*
 * Checks how the platform allocator counts live bytes and how it can be made to refuse requests.
 * The tests compare against the count at their start, since other blocks may already be live. The
 * budget and the number of forced failures outlast a single test, so the fixture sets both back to
 * 0 afterwards.
 */
#include "platform/memory.h"

#include <gtest/gtest.h>

#include <cstring>

// Every test leaves the hooks as it found them: no budget, no failures.
struct PlatformMemory : testing::Test {
  void TearDown() override {
    PlatformSetAllocBudget(0);
    PlatformFailNextAllocations(0);
  }
};

TEST_F(PlatformMemory, CountsLiveBytesThroughReallocAndFree) {
  size_t base = PlatformBytesInUse();
  void* a = PlatformAlloc(100);
  void* b = PlatformAlloc(0);   // a valid block, not null
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(PlatformBytesInUse(), base + 100);
  std::memset(a, 0x5A, 100);
  a = PlatformRealloc(a, 5000);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(static_cast<unsigned char*>(a)[99], 0x5A);
  EXPECT_EQ(PlatformBytesInUse(), base + 5000);
  PlatformFree(a);
  PlatformFree(b);
  PlatformFree(nullptr);
  EXPECT_EQ(PlatformBytesInUse(), base);
}

TEST_F(PlatformMemory, FailNextRefusesExactlyThatManyRequests) {
  PlatformFailNextAllocations(2);
  void* keep = nullptr;
  EXPECT_EQ(PlatformAlloc(10), nullptr);
  // Reallocating null is a request like any other, so it uses up the second refusal.
  EXPECT_EQ(PlatformRealloc(keep, 10), nullptr);
  void* c = PlatformAlloc(10);
  EXPECT_NE(c, nullptr);
  PlatformFree(c);
}

TEST_F(PlatformMemory, BudgetCapsLiveBytesAndRefusedReallocKeepsBlock) {
  size_t base = PlatformBytesInUse();
  PlatformSetAllocBudget(base + 1000);
  void* a = PlatformAlloc(600);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(PlatformAlloc(500), nullptr);   // 1100 would be live
  void* b = PlatformAlloc(400);             // exactly at the cap
  ASSERT_NE(b, nullptr);
  std::memset(a, 7, 600);
  // With 400 bytes in b, 601 would make 1001. The new size replaces the old 600 in this sum.
  EXPECT_EQ(PlatformRealloc(a, 601), nullptr);
  EXPECT_EQ(static_cast<unsigned char*>(a)[599], 7);   // still ours
  PlatformFree(b);
  a = PlatformRealloc(a, 1000);   // the freed room counts again
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(PlatformBytesInUse(), base + 1000);
  PlatformFree(a);
}
