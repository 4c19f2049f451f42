// Writes a tiled level (tests/support/tiling.h) into a PWAD of its own, for
// the benchmarks and for trying large levels by hand:
//   zanttile IN.WAD LEVEL COLUMNSxROWS OUT.WAD [MARKER]
#include <cstdio>
#include <cstdlib>
#include <string>

#include "support/tiling.h"
#include "support/wadwriter.h"

int main(int argc, char** argv) {
  TilingRequest r;
  if (argc < 5 || std::sscanf(argv[3], "%dx%d", &r.columns, &r.rows) != 2) {
    std::fprintf(stderr, "usage: zanttile IN.WAD LEVEL COLUMNSxROWS OUT.WAD [MARKER]\n");
    return 2;
  }
  r.wadPath = argv[1];
  r.level = argv[2];
  if (argc > 5) r.marker = argv[5];
  std::string why;
  const std::vector<uint8_t> bytes = TiledLevelWad(r, &why);
  if (bytes.empty()) {
    std::fprintf(stderr, "zanttile: %s\n", why.c_str());
    return 1;
  }
  FILE* out = std::fopen(argv[4], "wb");
  if (!out || std::fwrite(bytes.data(), 1, bytes.size(), out) != bytes.size() || std::fclose(out) != 0) {
    std::fprintf(stderr, "zanttile: cannot write %s\n", argv[4]);
    return 1;
  }
  return 0;
}
