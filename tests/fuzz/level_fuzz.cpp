// The level loader on arbitrary level entries: a fixed main WAD whose five
// object entries (THINGS, LINEDEFS, SIDEDEFS, VERTEXES, SECTORS) come from
// the input. A level that loads must hold only references in range; then
// its emergency save is written and must load back to the same level.
#include <cstdint>
#include <cstring>

#include "fuzz/fuzz_support.h"
#include "level/level.h"
#include "level/recovery.h"
#include "platform/memory.h"
#include "support/level_arrays.h"
#include "wad/memory.h"
#include "wad/wadfile.h"

namespace {

const std::vector<const char*> Messages = {"linedef ", "sidedef ", "level ", "out of memory", "inconsistency"};

void WriteLevel(const std::string& name, const std::vector<std::vector<uint8_t>>& objects) {
  std::vector<fuzz::Entry> entries = {{"E1M1", {}},      {"THINGS", objects[0]}, {"LINEDEFS", objects[1]},
                                      {"SIDEDEFS", objects[2]}, {"VERTEXES", objects[3]}, {"SEGS", {}},
                                      {"SSECTORS", {}},  {"NODES", {}},          {"SECTORS", objects[4]},
                                      {"REJECT", {}},    {"BLOCKMAP", {}}};
  fuzz::WriteWad(name, "IWAD", entries);
}

void CheckReferences() {
  RequireObjects(KindLineDef, KindSideDef);
  for (int i = 0; i < LineDefCount; i++) {
    const LineDef& l = LineDefTable[i];
    if (l.start < 0 || l.start >= VertexCount || l.end < 0 || l.end >= VertexCount || l.sidedef1 < -1 ||
        l.sidedef1 >= SideDefCount || l.sidedef2 < -1 || l.sidedef2 >= SideDefCount)
      std::abort();
  }
  for (int i = 0; i < SideDefCount; i++)
    if (SideDefTable[i].sector < -1 || SideDefTable[i].sector >= SectorCount) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::EnterScratchDirectory();
  fuzz::SetUpProgram();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const size_t baseline = PlatformBytesInUse();
  WriteLevel("MAIN.WAD", fuzz::Pieces(data, size, 5));
  std::string loaded;
  bool small = false;
  fuzz::CheckEnding(fuzz::Run([&] {
    MountMainWad("MAIN.WAD");
    LoadLevel(1, 1);
    CheckReferences();
    loaded = LevelBytes();
    // The rebuild of a large random level takes long; small ones show the
    // faults as well.
    small = LineDefCount <= 300;
    if (small) {
      LevelChanged = 1;
      FILE* sink = std::fopen("/dev/null", "w");
      RecoveryOutcome outcome = EmergencySave(sink);
      std::fclose(sink);
      if (outcome == RecoveryFailed || outcome == RecoveryNotNeeded) std::abort();
    }
    ForgetLevel();
    CloseAllWads();
  }), Messages);
  CloseAllWads();
  if (small && !LastRecoveryFileName().empty()) {
    // The recovery file loads back to the same objects.
    const std::string file = LastRecoveryFileName();
    int status = fuzz::Run([&] {
      MountMainWad("MAIN.WAD");
      MountPatchWad(file.c_str());
      LoadLevel(1, 1);
      if (LevelBytes() != loaded) std::abort();
      ForgetLevel();
      CloseAllWads();
    });
    if (status != -1) {
      std::fprintf(stderr, "recovery file does not load: %s\n", fuzz::Captured.c_str());
      std::abort();
    }
    CloseAllWads();
    unlink(file.c_str());
  }
  if (PlatformBytesInUse() != baseline) {
    std::fprintf(stderr, "memory left behind: %zu bytes\n", PlatformBytesInUse() - baseline);
    std::abort();
  }
  return 0;
}
