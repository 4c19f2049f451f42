#include "objects/selection.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "level/level.h"
#include "level/nodes.h"
#include "platform/memory.h"
#include "support/testenv.h"

namespace {

std::vector<int> Numbers(SelectionList list) {
  std::vector<int> out;
  for (; list; list = list->next) out.push_back(list->number);
  return out;
}

SelectionList Build(const std::vector<int>& added) {
  SelectionList list = nullptr;
  for (int n : added) SelectObject(&list, n);
  return list;
}

TEST(Selection, NewestNumberComesFirst) {
  SelectionList list = Build({5, 9, 7});
  EXPECT_EQ(Numbers(list), (std::vector<int>{7, 9, 5}));
  SelectObject(&list, 0);
  EXPECT_EQ(list->number, 0);
  ClearSelectionList(&list);
}

TEST(Selection, UnSelectRemovesEveryCopyAndKeepsTheOrder) {
  struct Case {
    std::vector<int> added;
    int removed;
    std::vector<int> left;
  };
  const Case cases[] = {
      {{1, 2, 3, 4}, 4, {3, 2, 1}},      // the head
      {{1, 2, 3, 4}, 1, {4, 3, 2}},      // the tail
      {{1, 2, 3, 4}, 3, {4, 2, 1}},      // the middle
      {{6, 2, 6, 6, 8}, 6, {8, 2}},      // several copies, adjacent and apart
      {{1, 2}, 5, {2, 1}},               // not in the list
      {{3}, 3, {}},                      // the only one
      {{}, 0, {}},                       // an empty list
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.added) + " without " + std::to_string(c.removed));
    SelectionList list = Build(c.added);
    UnSelectObject(&list, c.removed);
    EXPECT_EQ(Numbers(list), c.left);
    EXPECT_EQ(list == nullptr, c.left.empty());
    ClearSelectionList(&list);
  }
}

TEST(Selection, ContainsAndClear) {
  SelectionList list = nullptr;
  EXPECT_FALSE(SelectionContains(list, 0));
  size_t before = PlatformBytesInUse();
  list = Build({0, 32767, 12});
  EXPECT_TRUE(SelectionContains(list, 0));
  EXPECT_TRUE(SelectionContains(list, 32767));
  EXPECT_TRUE(SelectionContains(list, 12));
  EXPECT_FALSE(SelectionContains(list, 13));
  ClearSelectionList(&list);
  EXPECT_EQ(list, nullptr);
  EXPECT_EQ(PlatformBytesInUse(), before);   // every node released
  ClearSelectionList(&list);                 // clearing an empty list is harmless
}

TEST(Selection, NegativeNumbersAreInternalErrors) {
  SelectionList list = Build({4});
  struct Case {
    void (*call)(SelectionList*, int);
    int number;
    const char* message;
  };
  const Case cases[] = {
      {SelectObject, -1, "BUG: SelectObject called with -1"},
      {UnSelectObject, -3, "BUG: UnSelectObject called with -3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    testing::internal::CaptureStdout();
    int status = CatchExit([&] { c.call(&list, c.number); });
    std::fflush(stdout);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(status, 5);
    EXPECT_NE(out.find(c.message), std::string::npos) << out;
    EXPECT_EQ(Numbers(list), std::vector<int>{4});
  }
  ClearSelectionList(&list);
}

TEST(Selection, LastObjectNumberIsTheCountMinusOne) {
  ThingCount = 0, LineDefCount = 7, SideDefCount = 12, VertexCount = 1, SectorCount = 3;
  SegCount = 40, SSectorCount = 9, NodeCount = 8;
  struct Case {
    int kind, last;   // plain codes: out-of-range ones too
  };
  const Case cases[] = {
      {KindThing, -1},   {KindLineDef, 6}, {KindSideDef, 11}, {KindVertex, 0},  {KindSeg, 39},
      {KindSSector, 8},  {KindNode, -1},   {KindSector, 2},   {KindReject, -1}, {KindBlockmap, -1},
      {0, -1},           {11, -1},
  };
  for (const Case& c : cases) EXPECT_EQ(LastObjectNumber(c.kind), c.last) << "kind " << c.kind;
  ThingCount = LineDefCount = SideDefCount = VertexCount = SectorCount = 0;
  SegCount = SSectorCount = NodeCount = 0;
}

}  // namespace
