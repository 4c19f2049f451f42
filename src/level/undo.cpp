// Undo and redo by snapshots. Each state is the level's five arrays as byte
// blocks (shared between states that hold the same bytes), the bounds and
// the two change flags. Comparing a new state with the last one costs a
// memcmp per array, far below what a user notices even on the largest
// levels, and it finds exactly whether an action changed anything.
#include "level/undo.h"

#include <cstring>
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
  int saveGeneration;   // how many saves had happened when it was taken
};

std::deque<LevelState> UndoSteps;   // oldest first
std::vector<LevelState> RedoSteps;  // newest undo last
LevelState Current;                 // the state recorded last
bool Started = false;
int SaveGeneration = 0;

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
  s.saveGeneration = SaveGeneration;
  return s;
}

bool SameLevel(const LevelState& a, const LevelState& b) {
  for (int k = 0; k < 5; k++)
    if (a.arrays[k] != b.arrays[k]) return false;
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
  if (s.saveGeneration == SaveGeneration) {
    LevelChanged = s.levelChanged;
    MapChanged = s.mapChanged;
  } else {
    // Saved since: the file now holds another level than this state, and
    // the nodes a save would copy belong to that other level.
    LevelChanged = 1;
    MapChanged = 1;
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
  Started = true;
}

void ForgetUndoHistory() {
  UndoSteps.clear();
  RedoSteps.clear();
  Current = LevelState{};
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
    Current.saveGeneration = now.saveGeneration;
    return false;
  }
  UndoSteps.push_back(std::move(Current));
  Current = std::move(now);
  RedoSteps.clear();
  TrimHistory();
  return true;
}

void NoteLevelSaved() { SaveGeneration++; }

namespace {

// One step from `from` to `to`: the current state joins `back`, the level
// takes the state `from` held last, which is then the current one with the
// flags it was given.
template <typename From, typename Back> void StepTo(From& from, Back& back) {
  back.push_back(std::move(Current));
  Current = std::move(from.back());
  from.pop_back();
  RestoreState(Current);
  Current.saveGeneration = SaveGeneration;
  Current.levelChanged = LevelChanged;
  Current.mapChanged = MapChanged;
}

}  // namespace

bool UndoLevelAction() {
  if (!Started) return false;
  NoteLevelAction();   // an action not yet noted is undone first
  if (UndoSteps.empty()) return false;
  StepTo(UndoSteps, RedoSteps);
  return true;
}

bool RedoLevelAction() {
  if (!Started || RedoSteps.empty()) return false;
  if (!SameLevel(TakeState(Current), Current)) return false;   // changed since: the redo steps no longer apply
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
