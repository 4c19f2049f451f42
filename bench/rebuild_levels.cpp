// Rebuilds every level of an IWAD the way the editor's save does: each of
// E1M1 to E4M9 is loaded and saved with its nodes, segs, subsectors, REJECT
// and BLOCKMAP rebuilt, into one patch WAD per level in the output
// directory. Timed from outside (see run_rebuild_bench.sh).
//
//   rebuild_levels IWAD OUTDIR [--threads N]
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "level/level.h"
#include "level/nodes.h"
#include "level/save.h"
#include "services/settings.h"
#include "wad/wadfile.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s IWAD OUTDIR [--threads N]\n", argv[0]);
    return 2;
  }
  if (argc >= 5 && std::strcmp(argv[3], "--threads") == 0) NodeBuilderThreads = std::atoi(argv[4]);
  MountMainWad(argv[1]);
  expert = 1;
  for (int e = 1; e <= 4; e++) {
    for (int m = 1; m <= 9; m++) {
      char level[8];
      std::snprintf(level, sizeof level, "E%dM%d", e, m);
      if (!FindMasterEntry(MasterDirectory, level)) continue;
      LoadLevel(e, m);
      MapChanged = 1;
      // The master directory keeps the name: it must outlive the save.
      std::string name = std::string(argv[2]) + "/" + level + ".WAD";
      SaveLevel(strdup(name.c_str()));
      ForgetLevel();
    }
  }
  CloseAllWads();
  return 0;
}
