// The cost the undo history adds to an editor action on the largest
// freedoom level (E1M5): recording a step after a small edit (one vertex or
// one thing moved), recording after an action that changed nothing, and
// undoing and redoing a step.
#include <benchmark/benchmark.h>

#include "level/level.h"
#include "level/undo.h"
#include "platform/headless.h"
#include "wad/swap.h"
#include "wad/wadfile.h"

namespace {

void LoadLargestLevel() {
  static bool loaded = false;
  if (loaded) return;
  UseHeadlessBackend();
  MountMainWad("/usr/share/games/doom/freedoom1.wad");
  LoadLevel(1, 5);
  loaded = true;
}

void BM_RecordVertexMove(benchmark::State& state) {
  LoadLargestLevel();
  StartUndoHistory();
  int n = 0;
  for (auto _ : state) {
    RequireObjects(KindVertex);
    VertexTable[n++ % VertexCount].x ^= 8;
    MapChanged = LevelChanged = 1;
    benchmark::DoNotOptimize(NoteLevelAction());
  }
  state.counters["history_MB"] = double(UndoHistoryBytes()) / (1 << 20);
  ForgetUndoHistory();
}
BENCHMARK(BM_RecordVertexMove)->Unit(benchmark::kMicrosecond)->Iterations(100);

void BM_RecordThingMove(benchmark::State& state) {
  LoadLargestLevel();
  StartUndoHistory();
  int n = 0;
  for (auto _ : state) {
    RequireObjects(KindThing);
    ThingTable[n++ % ThingCount].angle ^= 90;
    LevelChanged = 1;
    benchmark::DoNotOptimize(NoteLevelAction());
  }
  ForgetUndoHistory();
}
BENCHMARK(BM_RecordThingMove)->Unit(benchmark::kMicrosecond)->Iterations(100);

void BM_RecordNothingChanged(benchmark::State& state) {
  LoadLargestLevel();
  StartUndoHistory();
  for (auto _ : state) benchmark::DoNotOptimize(NoteLevelAction());
  ForgetUndoHistory();
}
BENCHMARK(BM_RecordNothingChanged)->Unit(benchmark::kMicrosecond);

void BM_UndoAndRedo(benchmark::State& state) {
  LoadLargestLevel();
  StartUndoHistory();
  RequireObjects(KindLineDef);
  LineDefTable[0].flags ^= 1;
  NoteLevelAction();
  for (auto _ : state) {
    UndoLevelAction();
    RedoLevelAction();
  }
  ForgetUndoHistory();
}
BENCHMARK(BM_UndoAndRedo)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
