// Mounting a large patch WAD over freedoom1.wad: 70,000 entries of new
// names (each one looked up in the master directory, then added), and the
// same WAD again (every name found and replaced). The prompt's start-up
// waits for this before it appears.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/headless.h"
#include "wad/wadfile.h"

namespace {

constexpr int Entries = 70000;

void Put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; i++) out.push_back(uint8_t(v >> (8 * i)));
}

// A patch WAD of `Entries` one-byte entries named N0000000, N0000001, ...
const char* LargePatchWad() {
  static std::string name;
  if (!name.empty() && access(name.c_str(), R_OK) == 0) return name.c_str();
  name = "/tmp/zant-mount-bench-" + std::to_string(getpid()) + ".wad";
  std::vector<uint8_t> bytes = {'P', 'W', 'A', 'D'};
  Put32(bytes, Entries);
  Put32(bytes, 12 + Entries);
  for (int i = 0; i < Entries; i++) bytes.push_back(uint8_t(i));
  for (int i = 0; i < Entries; i++) {
    Put32(bytes, uint32_t(12 + i));
    Put32(bytes, 1);
    char entry[9];
    std::snprintf(entry, sizeof entry, "N%07d", i);
    bytes.insert(bytes.end(), entry, entry + 8);
  }
  FILE* f = std::fopen(name.c_str(), "wb");
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
  return name.c_str();
}

void BM_MountLargePatchWad(benchmark::State& state) {
  UseHeadlessBackend();
  const char* patch = LargePatchWad();
  // Its lines (one per entry) are not what is measured.
  std::fflush(stdout);
  const int screen = dup(STDOUT_FILENO), nothing = open("/dev/null", O_WRONLY);
  dup2(nothing, STDOUT_FILENO);
  for (auto _ : state) {
    state.PauseTiming();
    CloseAllWads();
    MountMainWad("/usr/share/games/doom/freedoom1.wad");
    state.ResumeTiming();
    MountPatchWad(patch);
    if (state.range(0) == 2) MountPatchWad(patch);
  }
  CloseAllWads();
  std::fflush(stdout);
  dup2(screen, STDOUT_FILENO);
  close(screen);
  close(nothing);
  unlink(patch);
}
BENCHMARK(BM_MountLargePatchWad)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
