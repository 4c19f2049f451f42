// The 3D view's renderer on one core: a frame of freedoom1's E1M1 from the
// player 1 start at 640x480, and a tour of freedoom2's largest level (MAP12,
// 10,884 linedefs) seen from every thing in it, eight ways each, reporting
// the worst frame; and building the view's nodes for that level. Run on one
// core: taskset -c 2 build-rel/view3d_bench
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "../tests/support/maplevel.h"
#include "level/level.h"
#include "level/nodes.h"
#include "platform/bgi.h"
#include "platform/headless.h"
#include "viewers/render3d.h"
#include "wad/swap.h"
#include "wad/wadfile.h"

namespace {

void OpenLevel(const char* wad, const char* level) {
  static std::string open;
  std::string key = std::string(wad) + level;
  if (open == key) return;
  if (open.empty()) UseHeadlessBackend();
  if (!open.empty()) CloseAllWads();
  NodeBuilderThreads = 1;
  MountMainWad(wad);
  maplevel::LoadLevelNamed(level);
  std::string problem;
  BuildScene3D(&problem);
  open = key;
}

Camera3D PlayerStart() {
  Camera3D c;
  RequireObjects(KindThing, KindSector);
  for (int i = 0; i < ThingCount; i++)
    if (ThingTable[i].type == 1) {
      c.x = ThingTable[i].x;
      c.y = ThingTable[i].y;
      c.angle = ThingTable[i].angle * M_PI / 180.0;
    }
  int s = SectorAt3D(c.x, c.y);
  RequireObjects(KindSector);
  c.z = SectorTable[s].floorh + EyeHeight3D;
  return c;
}

void BM_FrameE1M1Start(benchmark::State& state) {
  OpenLevel("/usr/share/games/doom/freedoom1.wad", "E1M1");
  std::vector<uint8_t> pixels(640 * 480);
  Frame3D frame;
  frame.pixels = pixels.data();
  frame.sky = "SKY1";
  Camera3D c = PlayerStart();
  RenderFrame3D(c, &frame);   // the textures are decoded once, on entry
  for (auto _ : state) {
    RenderFrame3D(c, &frame);
    benchmark::DoNotOptimize(pixels.data());
  }
}
BENCHMARK(BM_FrameE1M1Start)->Unit(benchmark::kMillisecond);

// The same frame as the view shows it: put on the 640x480 256-colour screen
// and converted to the window's RGB texture, as every present does.
void BM_FrameE1M1StartShown(benchmark::State& state) {
  OpenLevel("/usr/share/games/doom/freedoom1.wad", "E1M1");
  int driver = installuserdriver("VESA", nullptr), mode = 2;
  initgraph(&driver, &mode, "");
  std::vector<uint8_t> image(4 + 640 * 480);
  const int16_t wm1 = 639, hm1 = 479;
  std::memcpy(image.data(), &wm1, 2);
  std::memcpy(image.data() + 2, &hm1, 2);
  Frame3D frame;
  frame.pixels = image.data() + 4;
  Camera3D c = PlayerStart();
  RenderFrame3D(c, &frame);
  std::vector<uint32_t> texture;
  for (auto _ : state) {
    RenderFrame3D(c, &frame);
    putimage(0, 0, image.data(), COPY_PUT);
    ConvertFramebuffer(texture);
    benchmark::DoNotOptimize(texture.data());
  }
  closegraph();
}
BENCHMARK(BM_FrameE1M1StartShown)->Unit(benchmark::kMillisecond);

// Every thing's place, at its floor's eye height, eight directions each.
std::vector<Camera3D> Tour() {
  std::vector<Camera3D> tour;
  RequireObjects(KindThing);
  std::vector<Thing> things(ThingTable, ThingTable + ThingCount);
  for (const Thing& t : things) {
    int s = SectorAt3D(t.x, t.y);
    if (s < 0) continue;
    RequireObjects(KindSector);
    for (int k = 0; k < 8; k++) {
      Camera3D c;
      c.x = t.x;
      c.y = t.y;
      c.z = SectorTable[s].floorh + EyeHeight3D;
      c.angle = k * M_PI / 4;
      tour.push_back(c);
    }
  }
  return tour;
}

void BM_WalkMAP12(benchmark::State& state) {
  OpenLevel("/usr/share/games/doom/freedoom2.wad", "MAP12");
  std::vector<uint8_t> pixels(640 * 480);
  Frame3D frame;
  frame.pixels = pixels.data();
  frame.sky = "SKY2";
  std::vector<Camera3D> tour = Tour();
  for (const Camera3D& c : tour) RenderFrame3D(c, &frame);
  double worst = 0, total = 0;
  size_t frames = 0;
  for (auto _ : state) {
    for (const Camera3D& c : tour) {
      auto t0 = std::chrono::steady_clock::now();
      RenderFrame3D(c, &frame);
      double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
      worst = std::max(worst, ms);
      total += ms;
      frames++;
    }
    benchmark::DoNotOptimize(pixels.data());
  }
  state.counters["frames"] = static_cast<double>(tour.size());
  state.counters["worst_ms"] = worst;
  state.counters["mean_ms"] = frames ? total / frames : 0;
}
BENCHMARK(BM_WalkMAP12)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_BuildSceneMAP12(benchmark::State& state) {
  OpenLevel("/usr/share/games/doom/freedoom2.wad", "MAP12");
  for (auto _ : state) {
    std::string problem;
    benchmark::DoNotOptimize(BuildScene3D(&problem));
  }
}
BENCHMARK(BM_BuildSceneMAP12)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
