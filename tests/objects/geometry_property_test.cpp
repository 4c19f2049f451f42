// Long random sequences of editing operations (fixed seeds) on a real level
// and on small synthetic ones: after every step each reference must be in
// range, deletions must leave exactly the survivors, and the lists the
// operations keep must still name the same objects.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "geometry_fixture.h"
#include "objects/edit.h"
#include "objects/picking.h"
#include "objects/vertices.h"
#include "platform/memory.h"
#include "services/settings.h"
#include "support/testenv.h"
#include "wad/swap.h"
#include "wad/wadfile.h"

namespace {

std::string Pos(int v) { return std::to_string(VertexTable[v].x) + "," + std::to_string(VertexTable[v].y); }

std::string SectorText(int s) {
  const Sector& c = SectorTable[s];
  return std::to_string(c.floorh) + "/" + std::to_string(c.ceilh) + "/" + std::to_string(c.light) + "/" +
         std::to_string(c.tag);
}

std::string SideText(int sd, const std::set<int>& goneSectors = {}) {
  if (sd < 0) return "-";
  int s = SideDefTable[sd].sector;
  if (goneSectors.count(s)) return "-";
  return std::to_string(SideDefTable[sd].xoff) + ":" + std::to_string(SideDefTable[sd].yoff) + "@" +
         (s < 0 ? std::string("none") : SectorText(s));
}

std::string LineText(int i, const std::set<int>& goneSectors = {}) {
  const LineDef& l = LineDefTable[i];
  return Pos(l.start) + ">" + Pos(l.end) + " " + std::to_string(l.flags) + "/" + std::to_string(l.type) + "/" +
         std::to_string(l.tag) + " " + SideText(l.sidedef1, goneSectors) + " " + SideText(l.sidedef2, goneSectors);
}

std::string ThingText(int i) {
  const Thing& t = ThingTable[i];
  return std::to_string(t.x) + "," + std::to_string(t.y) + "/" + std::to_string(t.type) + "/" + std::to_string(t.angle);
}

std::vector<std::string> Lines(const std::set<int>& goneSectors = {}) {
  std::vector<std::string> out;
  for (int i = 0; i < LineDefCount; i++) out.push_back(LineText(i, goneSectors));
  return out;
}

// A grid of n x n square rooms of 64 units, sharing their walls, moved off
// the 8-unit grid by (3, 5) so that copies and new vertexes round.
FixtureLevel GridLevel(int n) {
  FixtureLevel level = RoomGrid(n, 3, 5);
  for (int s = 0; s < n * n; s++) level.sectorTags[s] = s % 3;
  for (int t = 0; t < 5; t++) level.things.push_back({20 * t + 7, 30, 90 * t, t + 1, 7});
  return level;
}

struct Randomizer {
  std::mt19937 rng;
  explicit Randomizer(unsigned seed) : rng(seed) {}
  int Below(int n) { return n <= 0 ? 0 : int(rng() % unsigned(n)); }
  // Up to max distinct numbers below count, in random order.
  std::vector<int> Numbers(int count, int max) {
    std::vector<int> out;
    int want = 1 + Below(max);
    for (int k = 0; k < want && count > 0; k++) {
      int n = Below(count);
      if (std::find(out.begin(), out.end(), n) == out.end()) out.push_back(n);
    }
    return out;
  }
};

int Count(ObjectKind kind) { return LastObjectNumber(kind) + 1; }

constexpr ObjectKind EditKinds[] = {KindThing, KindLineDef, KindVertex, KindSector};

void CheckDeletion(Randomizer& r) {
  const ObjectKind kinds[] = {KindThing, KindLineDef, KindSideDef, KindVertex, KindSector};
  const ObjectKind kind = kinds[r.Below(5)];
  std::vector<int> gone = r.Numbers(Count(kind), 3);
  if (gone.empty()) return;
  std::set<int> goneSet(gone.begin(), gone.end());
  std::vector<std::string> expectedLines, expectedThings, expectedVertexes;
  for (int i = 0; i < ThingCount; i++)
    if (kind != KindThing || !goneSet.count(i)) expectedThings.push_back(ThingText(i));
  for (int i = 0; i < VertexCount; i++)
    if (kind != KindVertex || !goneSet.count(i)) expectedVertexes.push_back(Pos(i));
  std::set<int> goneSides = kind == KindSideDef ? goneSet : std::set<int>();
  for (int i = 0; i < LineDefCount; i++) {
    const LineDef& l = LineDefTable[i];
    if (kind == KindLineDef && goneSet.count(i)) continue;
    if (kind == KindVertex && (goneSet.count(l.start) || goneSet.count(l.end))) continue;
    if (kind == KindSideDef) {
      // A removed sidedef leaves its linedef with -1 in that field.
      const std::string s1 = goneSides.count(l.sidedef1) ? "-" : SideText(l.sidedef1);
      const std::string s2 = goneSides.count(l.sidedef2) ? "-" : SideText(l.sidedef2);
      expectedLines.push_back(Pos(l.start) + ">" + Pos(l.end) + " " + std::to_string(l.flags) + "/" +
                              std::to_string(l.type) + "/" + std::to_string(l.tag) + " " + s1 + " " + s2);
      continue;
    }
    expectedLines.push_back(LineText(i, kind == KindSector ? goneSet : std::set<int>()));
  }
  SelectionList list = MakeList(gone);
  RemoveObjects(kind, &list);
  ASSERT_EQ(list, nullptr);
  ASSERT_EQ(BadReference(), "") << "removing kind " << kind;
  std::vector<std::string> things, vertexes;
  for (int i = 0; i < ThingCount; i++) things.push_back(ThingText(i));
  for (int i = 0; i < VertexCount; i++) vertexes.push_back(Pos(i));
  ASSERT_EQ(things, expectedThings);
  ASSERT_EQ(vertexes, expectedVertexes);
  ASSERT_EQ(Lines(), expectedLines) << "removing kind " << kind;
  if (kind == KindLineDef || kind == KindVertex) {
    ASSERT_EQ(MapChanged, 1);
  }
}

void CheckDuplication(Randomizer& r) {
  const ObjectKind kind = EditKinds[r.Below(4)];
  std::vector<int> from = r.Numbers(Count(kind), 3);
  if (from.empty()) return;
  std::vector<std::string> before;
  for (int n : from) {
    if (kind == KindThing) before.push_back(ThingText(n));
    if (kind == KindVertex) before.push_back(std::to_string(VertexTable[n].x & ~7) + "," + std::to_string(VertexTable[n].y & ~7));
    if (kind == KindLineDef) {
      const LineDef& l = LineDefTable[n];
      before.push_back(std::to_string(VertexTable[l.start].x & ~7) + "," + std::to_string(VertexTable[l.start].y & ~7) +
                       ">" + std::to_string(VertexTable[l.end].x & ~7) + "," + std::to_string(VertexTable[l.end].y & ~7));
    }
    if (kind == KindSector) before.push_back(SectorText(n));
  }
  const int oldCount = Count(kind);
  SelectionList list = MakeList(from);
  DuplicateObjects(kind, list);
  ASSERT_EQ(BadReference(), "");
  std::vector<int> copies = ListNumbers(list);
  ASSERT_EQ(copies.size(), from.size());
  for (size_t k = 0; k < copies.size(); k++) {
    int n = copies[k];
    ASSERT_GE(n, oldCount);
    ASSERT_LT(n, Count(kind));
    std::string now;
    if (kind == KindThing) now = ThingText(n);
    if (kind == KindVertex) now = Pos(n);
    if (kind == KindLineDef) now = Pos(LineDefTable[n].start) + ">" + Pos(LineDefTable[n].end);
    if (kind == KindSector) now = SectorText(n);
    ASSERT_EQ(now, before[k]);
  }
  ClearSelectionList(&list);
}

void RandomDrag(Randomizer& r) {
  const ObjectKind kind = EditKinds[r.Below(4)];
  std::vector<int> numbers = r.Numbers(Count(kind), 4);
  if (numbers.empty()) return;
  SelectionList list = MakeList(numbers);
  const int grid = r.Below(2) * 8;
  const int x = BoundsMinX + r.Below(BoundsMaxX - BoundsMinX + 1), y = BoundsMinY + r.Below(BoundsMaxY - BoundsMinY + 1);
  DragPoint ref;
  DragObjects(kind, nullptr, x, y, grid, &ref);
  DragObjects(kind, list, x + r.Below(200) - 100, y + r.Below(200) - 100, grid, &ref);
  ClearSelectionList(&list);
}

// Moves some vertexes onto others or onto linedefs, then cleans up; the
// list must afterwards name vertexes at the places the moved ones took.
void CheckMerge(Randomizer& r) {
  std::vector<int> moved = r.Numbers(VertexCount, 2);
  if (moved.empty() || LineDefCount == 0) return;
  for (int v : moved) {
    if (r.Below(2)) {
      int w = r.Below(VertexCount);
      VertexTable[v] = VertexTable[w];
    } else {
      const LineDef& l = LineDefTable[r.Below(LineDefCount)];
      VertexTable[v].x = int16_t((VertexTable[l.start].x + VertexTable[l.end].x) / 2);
      VertexTable[v].y = int16_t((VertexTable[l.start].y + VertexTable[l.end].y) / 2);
    }
  }
  std::set<std::string> places;
  for (int v : moved) places.insert(Pos(v));
  SelectionList list = MakeList(moved);
  MergeAfterMove(&list);
  ASSERT_EQ(BadReference(), "");
  for (int v : ListNumbers(list)) {
    ASSERT_LT(v, VertexCount);
    ASSERT_TRUE(places.count(Pos(v))) << Pos(v);
  }
  ClearSelectionList(&list);
}

void CheckHalving(Randomizer& r) {
  std::vector<int> lines = r.Numbers(LineDefCount, 2);
  if (lines.empty()) return;
  std::vector<std::string> starts;
  for (int n : lines) starts.push_back(Pos(LineDefTable[n].start));
  const int before = LineDefCount;
  SelectionList list = MakeList(lines);
  HalveLineDefs(list);
  ASSERT_EQ(BadReference(), "");
  ASSERT_EQ(LineDefCount, before + int(lines.size()));
  std::vector<int> now = ListNumbers(list);
  ASSERT_EQ(now, lines);
  for (size_t k = 0; k < lines.size(); k++) {
    ASSERT_EQ(Pos(LineDefTable[lines[k]].start), starts[k]);
    // The second half runs on from where the first now ends.
    ASSERT_EQ(LineDefTable[before + k].start, LineDefTable[lines[k]].end);
  }
  ClearSelectionList(&list);
}

void RandomStep(Randomizer& r) {
  switch (r.Below(11)) {
    case 0: {
      const ObjectKind kinds[] = {KindThing, KindLineDef, KindSideDef, KindVertex, KindSector};
      ObjectKind kind = kinds[r.Below(5)];
      if (kind == KindLineDef && VertexCount == 0) return;
      int source = r.Below(3) ? r.Below(Count(kind)) : -1;
      if (Count(kind) == 0) source = -1;
      CreateObject(kind, source, BoundsMinX + r.Below(500), BoundsMinY + r.Below(500));
      if (kind == KindLineDef) {   // as the editor does: between two vertexes
        LineDefTable[LineDefCount - 1].start = int16_t(r.Below(VertexCount));
        LineDefTable[LineDefCount - 1].end = int16_t(r.Below(VertexCount));
      }
      return;
    }
    case 1:
    case 2: return CheckDeletion(r);
    case 3: return CheckDuplication(r);
    case 4: return RandomDrag(r);
    case 5: {
      const ObjectKind kind = EditKinds[r.Below(4)];
      SelectionList list = MakeList(r.Numbers(Count(kind), 4));
      TurnAndScaleObjects(kind, list, r.Below(628) / 100.0, 0.5 + r.Below(150) / 100.0);
      ClearSelectionList(&list);
      return;
    }
    case 6: {
      SelectionList list = MakeList(r.Numbers(LineDefCount, 3));
      ReverseLineDefs(list, r.Below(2));
      ClearSelectionList(&list);
      return;
    }
    case 7: {
      // Only vertexes that can be joined: notices would wait for keys.
      std::vector<int> joinable;
      for (int v : r.Numbers(VertexCount, 3)) {
        int starts = 0, ends = 0;
        for (int i = 0; i < LineDefCount; i++) {
          starts += LineDefTable[i].start == v;
          ends += LineDefTable[i].end == v;
        }
        if (starts == 1 && ends == 1) joinable.push_back(v);
      }
      if (joinable.size() > 1) joinable.erase(joinable.begin() + 1, joinable.end());
      SelectionList list = MakeList(joinable);
      JoinLineDefsAtVertices(list);
      ClearSelectionList(&list);
      return;
    }
    case 8: {
      std::vector<int> numbers = r.Numbers(VertexCount, 3);
      if (numbers.size() < 2) return;
      SelectionList list = MakeList(numbers);
      const int before = VertexCount;
      FuseVertices(&list);
      ASSERT_EQ(list, nullptr);
      ASSERT_EQ(VertexCount, before - int(numbers.size()) + 1);
      return;
    }
    case 9: return CheckMerge(r);
    case 10: return CheckHalving(r);
  }
}

// rebuild, if given, starts a fresh level once deletions and fusions have
// worn the level down to a few linedefs, or copies have made it large.
void RunSequence(unsigned seed, int steps, void (*rebuild)(Randomizer&) = nullptr) {
  Randomizer r(seed);
  for (int step = 0; step < steps; step++) {
    SCOPED_TRACE(testing::Message() << "seed " << seed << " step " << step);
    if (rebuild && (LineDefCount < 4 || LineDefCount > 200)) rebuild(r);
    RandomStep(r);
    if (testing::Test::HasFatalFailure()) return;
    ASSERT_EQ(BadReference(), "");
  }
}

struct GeometryProperty : ::testing::Test {
  HeadlessScreen screen;
  void SetUp() override {
    expert = 1;   // the clean-up asks nothing
    ResetSwapSlots();
  }
  void TearDown() override {
    expert = 0;
    ClearLevel();
  }
};

TEST_F(GeometryProperty, RandomEditsOnSmallLevels) {
  for (unsigned seed : {1u, 2u, 3u, 4u}) {
    RunSequence(seed, 600, [](Randomizer& r) { BuildLevel(GridLevel(1 + r.Below(4))); });
    if (HasFatalFailure()) return;
  }
}

TEST_F(GeometryProperty, RandomEditsOnARealLevel) {
  ScratchDir dir;
  testing::internal::CaptureStdout();
  MountMainWad(FreedoomWad);
  LoadLevel(1, 2);
  testing::internal::GetCapturedStdout();
  ASSERT_GT(LineDefCount, 100);
  ASSERT_EQ(BadReference(), "");
  RunSequence(7, 150);
  ForgetLevel();
  CloseAllWads();
}

// Under a tight allocation budget the arrays are written out to disk and
// read back, at new addresses, at some allocation inside the operation; a
// different budget moves that point. Wherever it falls, the operation must
// leave the level it leaves with memory to spare.
TEST_F(GeometryProperty, OperationsGiveTheSameLevelWhereverTheArraysAreSwappedOut) {
  ScratchDir dir;
  const std::string oldTmp = getenv("TMPDIR") ? getenv("TMPDIR") : "";
  setenv("TMPDIR", dir.path.c_str(), 1);   // the swap files
  struct Op { const char* what; void (*run)(); } ops[] = {
      {"remove vertexes", [] { WithList({4, 0}, [](SelectionList* l) { RemoveObjects(KindVertex, l); }); }},
      {"remove linedefs", [] { WithList({3, 1}, [](SelectionList* l) { RemoveObjects(KindLineDef, l); }); }},
      {"remove a sector", [] { WithList({1}, [](SelectionList* l) { RemoveObjects(KindSector, l); }); }},
      {"copy sectors", [] { WithList({0, 3}, [](SelectionList* l) { DuplicateObjects(KindSector, *l); }); }},
      {"copy things", [] { WithList({0, 2}, [](SelectionList* l) { DuplicateObjects(KindThing, *l); }); }},
      {"turn sectors", [] { WithList({1, 2}, [](SelectionList* l) { TurnAndScaleObjects(KindSector, *l, 1.0, 1.5); }); }},
      {"drag sectors", [] {
         static DragPoint ref;
         DragObjects(KindSector, nullptr, 0, 0, 8, &ref);
         WithList({2}, [](SelectionList* l) { DragObjects(KindSector, *l, 21, -13, 8, &ref); });
       }},
      {"halve linedefs", [] { WithList({0, 5}, [](SelectionList* l) { HalveLineDefs(*l); }); }},
      {"join at a corner", [] { WithList({0}, [](SelectionList* l) { JoinLineDefsAtVertices(*l); }); }},
      {"fuse vertexes", [] { WithList({4, 8, 1}, [](SelectionList* l) { FuseVertices(l); }); }},
      {"merge after a move", [] {
         RequireObjects(KindVertex);
         VertexTable[4] = VertexTable[0];                        // onto a vertex
         VertexTable[7] = {int16_t(VertexTable[2].x), 37};       // onto a wall
         WithList({4, 7}, [](SelectionList* l) { MergeAfterMove(l); });
       }},
      {"collect sectors", [] {
         SelectionList l = CollectObjectsInBox(KindSector, 0, 0, 70, 200);
         RemoveObjects(KindSector, &l);
       }},
  };
  // Many things and unused sectors: whichever arrays an operation needs,
  // swapping the others out makes room, so a swap never ends in running out.
  FixtureLevel level = GridLevel(2);
  for (int i = 0; i < 1500; i++) level.things.push_back({i, -i, 0, 1, 7});
  for (int i = 0; i < 600; i++) level.sectorTags.push_back(7);
  static size_t chunks;
  SwapChunkHook = [](bool, size_t) { chunks++; };
  for (const Op& op : ops) {
    BuildLevel(level);
    op.run();
    const std::string expected = LevelBytes();
    chunks = 0;
    ASSERT_TRUE(SameUnderEveryMemorySlack(level, op.run, expected, 16)) << op.what;
    EXPECT_GT(chunks, 0u) << op.what;
  }
  SwapChunkHook = nullptr;
  setenv("TMPDIR", oldTmp.c_str(), 1);
  if (oldTmp.empty()) unsetenv("TMPDIR");
}

}  // namespace
