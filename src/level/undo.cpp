// Undo and redo by snapshots. Each state is the level's five arrays as byte
// blocks (shared between states that hold the same bytes), the bounds and
// the two change flags. Comparing a new state with the last one costs a
// memcmp per array, far below what a user notices even on the largest
// levels, and it finds exactly whether an action changed anything.
#include "level/undo.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <deque>
#include <memory>
#include <unordered_set>
#include <vector>

#include "level/level.h"
#include "wad/memory.h"
#include "wad/swap.h"

namespace {

using Block = std::shared_ptr<const std::vector<uint8_t>>;

struct LevelState {
  Block arrays[5];   // things, linedefs, sidedefs, vertexes, sectors
  int16_t bounds[4];
  int16_t levelChanged, mapChanged;
};

std::deque<LevelState> UndoSteps;   // oldest first
std::vector<LevelState> RedoSteps;  // newest undo last
LevelState Current;                 // the state recorded last
// The level as it was loaded or last saved: what the master directory
// holds. Whether a state differs from it, and how, is what the change
// flags say after an undo or a redo.
LevelState Baseline;
bool Started = false;

struct ArrayRef {
  void** table;
  int32_t* count;
  size_t recordSize;
};

ArrayRef ArrayOf(int k) {
  switch (k) {
    case 0: return {reinterpret_cast<void**>(&ThingTable), &ThingCount, sizeof(Thing)};
    case 1: return {reinterpret_cast<void**>(&LineDefTable), &LineDefCount, sizeof(LineDef)};
    case 2: return {reinterpret_cast<void**>(&SideDefTable), &SideDefCount, sizeof(SideDef)};
    case 3: return {reinterpret_cast<void**>(&VertexTable), &VertexCount, sizeof(Vertex)};
    default: return {reinterpret_cast<void**>(&SectorTable), &SectorCount, sizeof(Sector)};
  }
}

bool SameBytes(const Block& block, const void* bytes, size_t size) {
  return block && block->size() == size && (size == 0 || std::memcmp(block->data(), bytes, size) == 0);
}

// The level as it is now; arrays equal to those of `like` share its blocks.
LevelState TakeState(const LevelState& like) {
  RequireObjects(KindThing, KindLineDef, KindSideDef, KindVertex, KindSector);
  LevelState s;
  for (int k = 0; k < 5; k++) {
    ArrayRef a = ArrayOf(k);
    size_t size = size_t(*a.count) * a.recordSize;
    const uint8_t* bytes = static_cast<const uint8_t*>(*a.table);
    if (SameBytes(like.arrays[k], bytes, size))
      s.arrays[k] = like.arrays[k];
    else
      s.arrays[k] = std::make_shared<const std::vector<uint8_t>>(bytes, bytes + size);
  }
  s.bounds[0] = BoundsMinX;
  s.bounds[1] = BoundsMinY;
  s.bounds[2] = BoundsMaxX;
  s.bounds[3] = BoundsMaxY;
  s.levelChanged = LevelChanged;
  s.mapChanged = MapChanged;
  return s;
}

bool SameLevel(const LevelState& a, const LevelState& b) {
  for (int k = 0; k < 5; k++)
    if (a.arrays[k] != b.arrays[k]) return false;
  return std::memcmp(a.bounds, b.bounds, sizeof a.bounds) == 0;
}

bool SameBlockBytes(const Block& a, const Block& b) {
  if (a == b) return true;
  if (!a || !b) return false;
  return *a == *b;
}

// The same level, whether or not the two states share their blocks.
bool SameContents(const LevelState& a, const LevelState& b) {
  for (int k = 0; k < 5; k++)
    if (!SameBlockBytes(a.arrays[k], b.arrays[k])) return false;
  return std::memcmp(a.bounds, b.bounds, sizeof a.bounds) == 0;
}

size_t BlockSize(const Block& b) { return b ? b->size() : 0; }

// The same for the node builder, REJECT and BLOCKMAP: linedefs, vertexes,
// the sectors of the sidedefs and the number of sectors. Things, textures,
// offsets and sector heights do not enter them.
bool SameGeometry(const LevelState& a, const LevelState& b) {
  if (!SameBlockBytes(a.arrays[1], b.arrays[1]) || !SameBlockBytes(a.arrays[3], b.arrays[3])) return false;
  if (BlockSize(a.arrays[4]) != BlockSize(b.arrays[4])) return false;
  const size_t sides = BlockSize(a.arrays[2]);
  if (sides != BlockSize(b.arrays[2])) return false;
  for (size_t at = offsetof(SideDef, sector); at < sides; at += sizeof(SideDef))
    if (std::memcmp(a.arrays[2]->data() + at, b.arrays[2]->data() + at, sizeof(int16_t)) != 0) return false;
  return std::memcmp(a.bounds, b.bounds, sizeof a.bounds) == 0;
}

// Puts a state back into the level's arrays (allocated as the editor's own
// operations allocate them, so swapping treats them alike).
void RestoreState(const LevelState& s) {
  RequireObjects(KindThing, KindLineDef, KindSideDef, KindVertex, KindSector);
  for (int k = 0; k < 5; k++) {
    ArrayRef a = ArrayOf(k);
    const std::vector<uint8_t>& bytes = *s.arrays[k];
    if (bytes.empty()) {
      if (*a.table) FarFree(*a.table);
      *a.table = nullptr;
      *a.count = 0;
      continue;
    }
    // Each allocation may swap the other arrays out; the ones done already
    // are required again at the end.
    *a.table = *a.table ? FarRealloc(*a.table, bytes.size()) : FarAlloc(bytes.size());
    std::memcpy(*a.table, bytes.data(), bytes.size());
    *a.count = static_cast<int16_t>(bytes.size() / a.recordSize);
  }
  BoundsMinX = s.bounds[0];
  BoundsMinY = s.bounds[1];
  BoundsMaxX = s.bounds[2];
  BoundsMaxY = s.bounds[3];
  // The flags tell how the level now differs from the one the master
  // directory holds (loaded or saved since): not at all, in what the node
  // builder does not read, or in its geometry, whose nodes a save must then
  // rebuild rather than copy.
  if (SameContents(s, Baseline)) {
    LevelChanged = Baseline.levelChanged;
    MapChanged = Baseline.mapChanged;
  } else {
    LevelChanged = 1;
    MapChanged = SameGeometry(s, Baseline) ? Baseline.mapChanged : int16_t{1};
  }
}

size_t StateBytes(const LevelState& s, std::unordered_set<const void*>* seen) {
  size_t total = sizeof(LevelState);
  for (const Block& b : s.arrays)
    if (b && seen->insert(b.get()).second) total += b->capacity();
  return total;
}

void TrimHistory() {
  while (static_cast<int>(UndoSteps.size()) > UndoMaximumSteps) UndoSteps.pop_front();
  while (static_cast<int>(UndoSteps.size()) > UndoMinimumSteps && UndoHistoryBytes() > UndoMemoryBudget)
    UndoSteps.pop_front();
}

}  // namespace

void StartUndoHistory() {
  ForgetUndoHistory();
  Current = TakeState(LevelState{});
  Baseline = Current;
  Started = true;
}

void ForgetUndoHistory() {
  UndoSteps.clear();
  RedoSteps.clear();
  Current = LevelState{};
  Baseline = LevelState{};
  Started = false;
}

bool NoteLevelAction() {
  if (!Started) StartUndoHistory();
  LevelState now = TakeState(Current);
  if (SameLevel(now, Current)) {
    // Only the flags moved (a save cleared them): nothing to undo, but the
    // state to go back to carries them from now on.
    Current.levelChanged = now.levelChanged;
    Current.mapChanged = now.mapChanged;
    return false;
  }
  UndoSteps.push_back(std::move(Current));
  Current = std::move(now);
  RedoSteps.clear();
  TrimHistory();
  return true;
}

void NoteLevelSaved() {
  if (Started) Baseline = TakeState(Current);   // the level as written
}

namespace {

// How many records of a kind differ between two states of the same count,
// and whether all of them differ in their position alone (the first two
// fields of things and vertexes are x and y).
struct RecordChanges {
  int changed = 0;
  bool positionsOnly = true;
};

RecordChanges CompareRecords(const Block& a, const Block& b, size_t recordSize, bool hasPosition) {
  RecordChanges c;
  if (a == b) return c;
  const size_t size = std::min(BlockSize(a), BlockSize(b));
  for (size_t at = 0; at + recordSize <= size; at += recordSize) {
    const uint8_t *x = a->data() + at, *y = b->data() + at;
    if (std::memcmp(x, y, recordSize) == 0) continue;
    c.changed++;
    if (!hasPosition || std::memcmp(x + 4, y + 4, recordSize - 4) != 0) c.positionsOnly = false;
  }
  return c;
}

std::string Counted(int n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// What turns `before` into `after`, as a user would name it: "move of 3
// vertices", "insertion of 1 thing", "deletion of 1 vertex, 2 linedefs and
// 2 sidedefs", the kinds in the order a user thinks of them. A deletion
// renumbers the objects after it and the references to them, which is no
// change of the user's: records are compared one for one only where no
// such renumbering can have happened (new objects are appended, so an
// insertion renumbers nothing).
std::string DescribeChange(const LevelState& before, const LevelState& after) {
  struct KindName {
    int array;
    const char *one, *many;
    bool hasPosition;
    int refers[2];   // the arrays its records refer to by number (-1: none)
  };
  constexpr KindName kinds[] = {{0, "thing", "things", true, {-1, -1}},
                                {3, "vertex", "vertices", true, {-1, -1}},
                                {1, "linedef", "linedefs", false, {3, 2}},
                                {2, "sidedef", "sidedefs", false, {4, -1}},
                                {4, "sector", "sectors", false, {-1, -1}}};
  auto count = [](const LevelState& s, int array) {
    return static_cast<int>(BlockSize(s.arrays[array]) / ArrayOf(array).recordSize);
  };
  auto shrank = [&](int array) { return array >= 0 && count(after, array) < count(before, array); };
  std::vector<std::string> inserted, deleted, moved, changed;
  for (const KindName& k : kinds) {
    const int was = count(before, k.array), now = count(after, k.array);
    if (now > was) inserted.push_back(Counted(now - was, k.one, k.many));
    if (now < was) deleted.push_back(Counted(was - now, k.one, k.many));
    if (shrank(k.array) || shrank(k.refers[0]) || shrank(k.refers[1])) continue;
    RecordChanges c = CompareRecords(before.arrays[k.array], after.arrays[k.array], ArrayOf(k.array).recordSize,
                                     k.hasPosition);
    if (c.changed > 0) (c.positionsOnly ? moved : changed).push_back(Counted(c.changed, k.one, k.many));
  }
  std::string text;
  auto add = [&](const char* what, const std::vector<std::string>& parts) {
    if (parts.empty()) return;
    if (!text.empty()) text += "; ";
    text += what;
    for (size_t i = 0; i < parts.size(); i++)
      text += (i == 0 ? " " : i + 1 == parts.size() ? " and " : ", ") + parts[i];
  };
  add("insertion of", inserted);
  add("deletion of", deleted);
  add("move of", moved);
  add("change of", changed);
  return text.empty() ? "change of the level's bounds" : text;
}

// One step from `from` to `to`: the current state joins `back`, the level
// takes the state `from` held last, which is then the current one with the
// flags it was given.
template <typename From, typename Back> void StepTo(From& from, Back& back) {
  back.push_back(std::move(Current));
  Current = std::move(from.back());
  from.pop_back();
  RestoreState(Current);
  Current.levelChanged = LevelChanged;
  Current.mapChanged = MapChanged;
}

}  // namespace

bool UndoLevelAction(std::string* what) {
  if (!Started) return false;
  NoteLevelAction();   // an action not yet noted is undone first
  if (UndoSteps.empty()) return false;
  // What is undone is the action that led from the step to the level now.
  if (what) *what = DescribeChange(UndoSteps.back(), Current);
  StepTo(UndoSteps, RedoSteps);
  return true;
}

bool RedoLevelAction(std::string* what) {
  if (!Started || RedoSteps.empty()) return false;
  if (!SameLevel(TakeState(Current), Current)) return false;   // changed since: the redo steps no longer apply
  if (what) *what = DescribeChange(Current, RedoSteps.back());
  StepTo(RedoSteps, UndoSteps);
  return true;
}

int UndoStepCount() { return static_cast<int>(UndoSteps.size()); }
int RedoStepCount() { return static_cast<int>(RedoSteps.size()); }

size_t UndoHistoryBytes() {
  std::unordered_set<const void*> seen;
  size_t total = Current.arrays[0] ? StateBytes(Current, &seen) : 0;
  for (const LevelState& s : UndoSteps) total += StateBytes(s, &seen);
  for (const LevelState& s : RedoSteps) total += StateBytes(s, &seen);
  return total;
}
