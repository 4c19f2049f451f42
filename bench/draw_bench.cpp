// A full redraw of the editor's 640x480 screen with a few thousand map
// lines, then presenting it: headless, rasterizing plus the conversion to
// the window's RGB texture; in a window (when a display is there) the whole
// present as well. Then the editor's own RenderMap of freedoom's largest
// level, E1M5, in every edit mode.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <random>
#include <vector>

#include "toolkit/graphics.h"
#include "editor/mapdraw.h"
#include "level/level.h"
#include "platform/bgi.h"
#include "platform/display.h"
#include "platform/headless.h"
#include "services/settings.h"
#include "wad/swap.h"
#include "wad/wadfile.h"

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

// RenderMap of E1M5 (6951 linedefs) at 640x480 and the conversion to the
// window's texture. Arguments: edit mode, the zoom divisor (8 is the
// editor's start, 20 its farthest zoom, where the whole level shows), and
// the video Setting (2: 256 colours, the default; 0: 16-colour VGA).
void BM_RenderMapE1M5(benchmark::State& state) {
  static bool loaded = false;
  if (!loaded) {
    UseHeadlessBackend();
    MountMainWad("/usr/share/games/doom/freedoom1.wad");
    LoadLevel(1, 5);
    loaded = true;
  }
  auto mode = static_cast<ObjectKind>(state.range(0));
  video = static_cast<int16_t>(state.range(2));
  ResetGraphicsState();
  EnterGraphics();
  RequireObjects(KindThing, KindLineDef, KindSideDef, KindVertex, KindSector);
  ViewX = static_cast<int16_t>((BoundsMinX + BoundsMaxX) / 2);
  ViewY = static_cast<int16_t>((BoundsMinY + BoundsMaxY) / 2);
  ZoomFactor = 1.0f / static_cast<float>(state.range(1));
  infobar = 1;
  std::vector<uint32_t> texture;
  for (auto _ : state) {
    RenderMap(mode, 128, 0);
    ConvertFramebuffer(texture);
    benchmark::DoNotOptimize(texture.data());
  }
  LeaveGraphics();
  state.SetItemsProcessed(state.iterations() * LineDefCount);
}
BENCHMARK(BM_RenderMapE1M5)
    ->ArgNames({"mode", "zoom", "video"})
    ->ArgsProduct({{KindThing, KindLineDef, KindVertex, KindSector}, {8, 20}, {2, 0}})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
