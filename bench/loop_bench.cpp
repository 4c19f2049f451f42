// One cycle of the editor loop while the pointer moves over E1M5 of
// freedoom1.wad (6951 linedefs) zoomed out: the pick, the highlight and the
// panel when the current object changes, and the pointer's coordinates. No
// full redraw: the map is drawn once before the timing starts.
//
//   cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DZANT_BENCH=ON
//   cmake --build build-bench --target loop_bench && build-bench/loop_bench
#include <benchmark/benchmark.h>

#include <cstdio>

#include "editor/graphics.h"
#include "editor/loop.h"
#include "editor/mouse.h"
#include "level/level.h"
#include "platform/display.h"
#include "platform/headless.h"
#include "shell/settings.h"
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

}  // namespace

BENCHMARK(BM_LoopCycle)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
