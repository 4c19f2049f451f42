// A full redraw of the editor's 640x480 screen with a few thousand map
// lines, then presenting it: headless, rasterizing plus the conversion to
// the window's RGB texture; in a window (when a display is there) the whole
// present as well.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <random>
#include <vector>

#include "platform/bgi.h"
#include "platform/display.h"

namespace {

struct MapLine {
  int x1, y1, x2, y2, colour;
};

// Line lengths and directions like a zoomed-out level: mostly short walls,
// some long ones, a few reaching past the screen edges.
std::vector<MapLine> MakeLines(int count) {
  std::mt19937 rng(12345);
  std::uniform_int_distribution<int> px(-40, 680), py(-40, 520), len(-60, 60), longLen(-400, 400);
  std::vector<MapLine> lines;
  for (int i = 0; i < count; ++i) {
    int x = px(rng), y = py(rng);
    bool isLong = i % 10 == 0;
    int dx = isLong ? longLen(rng) : len(rng), dy = isLong ? longLen(rng) : len(rng);
    lines.push_back({x, y, x + dx, y + dy, 1 + i % 15});
  }
  return lines;
}

void Redraw(const std::vector<MapLine>& lines) {
  setfillstyle(SOLID_FILL, 0);
  bar(0, 0, 639, 479);
  for (const MapLine& l : lines) {
    setcolor(l.colour);
    line(l.x1, l.y1, l.x2, l.y2);
  }
  // The menu bar and the info bar.
  setfillstyle(SOLID_FILL, 7);
  bar(0, 0, 639, 16);
  bar(0, 468, 639, 479);
  setcolor(0);
  outtextxy(4, 4, "File  Edit  Search  Modes  Misc. Operations  Objects  Check  Help");
  outtextxy(4, 470, "Editing E1M1 on freedoom1.wad     Linedefs: 6951     Grid: 128");
}

void OpenScreen(bool headless) {
  if (headless) UseHeadlessBackend();
  int driver = VGA, mode = VGAHI;
  initgraph(&driver, &mode, "");
}

void BM_RedrawAndConvert(benchmark::State& state) {
  OpenScreen(true);
  std::vector<MapLine> lines = MakeLines(int(state.range(0)));
  std::vector<uint32_t> texture;
  for (auto _ : state) {
    Redraw(lines);
    ConvertFramebuffer(texture);
    benchmark::DoNotOptimize(texture.data());
  }
  closegraph();
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_RedrawAndConvert)->Arg(2000)->Arg(7000)->Unit(benchmark::kMillisecond);

void BM_RedrawAndPresentInWindow(benchmark::State& state) {
  if (!std::getenv("DISPLAY")) {
    state.SkipWithError("no display");
    for (auto _ : state) {
    }
    return;
  }
  OpenScreen(false);
  std::vector<MapLine> lines = MakeLines(int(state.range(0)));
  for (auto _ : state) {
    Redraw(lines);
    DisplayWait(0);  // presents at once
  }
  closegraph();
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_RedrawAndPresentInWindow)->Arg(7000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
