// One cycle of the editor loop while the pointer moves over E1M5 of
// freedoom1.wad (6951 linedefs) zoomed out: the pick, the highlight and the
// panel when the current object changes, and the pointer's coordinates. No
// full redraw: the map is drawn once before the timing starts.
//
//   cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DZANT_BENCH=ON
//   cmake --build build-bench --target loop_bench && build-bench/loop_bench
#include <benchmark/benchmark.h>

#include <cstdio>

#include "toolkit/graphics.h"
#include "editor/loop.h"
#include "toolkit/mouse.h"
#include "level/level.h"
#include "objects/picking.h"
#include "platform/headless.h"
#include "services/settings.h"
#include "wad/wadfile.h"

namespace {

constexpr const char* Iwad = "/usr/share/games/doom/freedoom1.wad";

bool OpenLevel() {
  static bool opened = false;
  if (opened) return true;
  if (std::FILE* f = std::fopen(Iwad, "rb")) {
    std::fclose(f);
  } else {
    return false;
  }
  UseHeadlessBackend();
  MountMainWad(Iwad);
  LoadLevel(1, 5);
  video = 0;   // 640x480 in 16 colours
  EnterGraphics();
  DetectMouse();
  quiet = 1;   // the highlight's tone would wait 10 ms on the virtual clock only
  opened = true;
  return true;
}

void BM_LoopCycle(benchmark::State& state) {
  if (!OpenLevel()) {
    state.SkipWithError("freedoom1.wad is not installed");
    return;
  }
  const ObjectKind modes[] = {KindThing, KindLineDef, KindVertex, KindSector};
  const ObjectKind mode = modes[state.range(0)];
  zoom = 10;
  EditorState editor;
  BeginEditorRun(&editor, 1, 5);
  editor.endWhenInputRunsOut = false;
  editor.activeKind = mode;
  EditorCycle(&editor);   // the full redraw
  // The pointer sweeps a band across the middle of the screen, 3 pixels a
  // cycle, so that the current object changes now and then.
  int x = 40, y = 120, dx = 3;
  long changes = 0;
  for (auto _ : state) {
    const int before = editor.hotObject;
    x += dx;
    if (x > 600 || x < 40) {
      dx = -dx;
      y = y >= 360 ? 120 : y + 7;
    }
    HeadlessPushMouse(x, y, 0);
    EditorCycle(&editor);
    changes += editor.hotObject != before;
  }
  // How often the highlight and the panel were redrawn.
  state.counters["changed"] = benchmark::Counter(static_cast<double>(changes), benchmark::Counter::kAvgIterations);
  EndEditorRun(&editor);
  state.SetLabel(mode == KindThing     ? "things"
                 : mode == KindLineDef ? "linedefs"
                 : mode == KindVertex  ? "vertexes"
                                       : "sectors");
}

// The worst case: the pointer jumps between two places every cycle, so that
// every cycle changes the current object (highlight, tone and panel).
void BM_LoopCycleEveryCycleAChange(benchmark::State& state) {
  if (!OpenLevel()) {
    state.SkipWithError("freedoom1.wad is not installed");
    return;
  }
  const ObjectKind modes[] = {KindThing, KindLineDef, KindVertex, KindSector};
  zoom = 10;
  EditorState editor;
  BeginEditorRun(&editor, 1, 5);
  editor.endWhenInputRunsOut = false;
  editor.activeKind = modes[state.range(0)];
  EditorCycle(&editor);
  // Two places on the screen that pick different objects.
  int points[2][2] = {{-1, -1}, {-1, -1}};
  int found[2] = {-1, -1}, count = 0;
  for (int y = 40; y < 440 && count < 2; y += 8)
    for (int x = 40; x < 600 && count < 2; x += 8) {
      const int n = PickObject(editor.activeKind, ScreenToMapX(x - 4), ScreenToMapY(y - 4), ScreenToMapX(x + 4),
                               ScreenToMapY(y + 4));
      if (n < 0 || (count == 1 && n == found[0])) continue;
      found[count] = n;
      points[count][0] = x;
      points[count][1] = y;
      count++;
    }
  long changes = 0;
  int n = 0;
  for (auto _ : state) {
    const int before = editor.hotObject;
    n ^= 1;
    HeadlessPushMouse(points[n][0], points[n][1], 0);
    EditorCycle(&editor);
    changes += editor.hotObject != before;
  }
  state.counters["changed"] = benchmark::Counter(static_cast<double>(changes), benchmark::Counter::kAvgIterations);
  EndEditorRun(&editor);
}

}  // namespace

BENCHMARK(BM_LoopCycle)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LoopCycleEveryCycleAChange)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
