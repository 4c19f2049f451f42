// The node builder on arbitrary small geometries: up to 64 vertexes in a
// small square (so that lines cross, touch and overlap often), linedefs
// between them with one or two sides, a few sectors. The rebuild must end
// with a tree the validity checker accepts, or refuse cleanly (the format's
// limits); a BUG message, a crash or a hang (libFuzzer's -timeout) is a
// finding.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "level/level.h"
#include "level/nodes.h"
#include "level/save.h"
#include "platform/memory.h"
#include "support/bsp_check.h"
#include "support/level_arrays.h"

namespace {

const std::vector<const char*> Messages = {"out of memory"};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::EnterScratchDirectory();
  fuzz::SetUpProgram();
  return 0;
}

// Input: byte 0 the vertex count (1..64), byte 1 the coordinate span
// (the square's side, 2..512), then 2 bytes per vertex, then 3 bytes per
// linedef: start, end (modulo the count) and its sides (bit 0 a left side,
// bits 1-2 its sector).
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const size_t baseline = PlatformBytesInUse();
  int count = data[0] % 64 + 1;
  int span = 2 + data[1] * 2;
  size_t at = 2;
  std::vector<Vertex> vertexes;
  for (int i = 0; i < count; i++, at += 2) {
    uint8_t x = at < size ? data[at] : static_cast<uint8_t>(i * 37);
    uint8_t y = at + 1 < size ? data[at + 1] : static_cast<uint8_t>(i * 91);
    vertexes.push_back(Vertex{static_cast<int16_t>(x * span / 256 * 8), static_cast<int16_t>(y * span / 256 * 8)});
  }
  std::vector<ArrayLine> lines;
  for (; at + 2 < size && lines.size() < 200; at += 3) {
    ArrayLine l{data[at] % count, data[at + 1] % count};
    // A linedef of no length is no wall; the checker cannot say what its
    // segs should cover, so it is left out here.
    if (vertexes[l.start].x == vertexes[l.end].x && vertexes[l.start].y == vertexes[l.end].y) continue;
    l.sidedef1 = 0;
    l.sidedef2 = (data[at + 2] & 1) ? 0 : -1;
    lines.push_back(l);
  }
  if (lines.empty()) return 0;
  SetArrayLevel(vertexes, lines, 4);
  for (int i = 0; i < SideDefCount; i++) SideDefTable[i].sector = static_cast<int16_t>(i % 4);
  SetBoundsFromVertexes();
  ReferenceNodes output;
  int status = fuzz::Run([&] { output = BuildRealNodes(); });
  fuzz::CheckEnding(status, Messages);
  if (status == -1 && !NodeBuilderOverflowed()) {
    std::vector<std::string> faults = CheckBsp(output);
    if (!faults.empty()) {
      std::fprintf(stderr, "invalid tree: %s\n", faults[0].c_str());
      std::abort();
    }
  }
  ReleaseNodeBuilderOutput();
  ClearArrayLevel();
  if (PlatformBytesInUse() != baseline) {
    std::fprintf(stderr, "memory left behind: %zu bytes\n", PlatformBytesInUse() - baseline);
    std::abort();
  }
  return 0;
}
