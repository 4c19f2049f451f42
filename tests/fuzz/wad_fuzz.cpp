// A coverage-guided fuzz target for the WAD reader, the utilities, the level
// loader and the name lists. The build only compiles it; running it needs a
// compiler with libFuzzer, and it runs for as long as one cares to let it.
// Each command below is one line, wrapped here:
//
//   cmake -S . -B build-fuzz -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
//     -DCMAKE_BUILD_TYPE=Debug -DZANT_TESTS=OFF
//     "-DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link,address,undefined -O1 -g"
//   cmake --build build-fuzz --target zantlib
//   clang++ -std=c++20 -fsanitize=fuzzer,address,undefined -O1 -g -Isrc tests/fuzz/wad_fuzz.cpp
//     build-fuzz/libzantlib.a $(pkg-config --libs sdl2 libpng) -o build-fuzz/wad_fuzz
//   build-fuzz/wad_fuzz -max_total_time=600 -max_len=65536 CORPUS_DIR
//
// Each input is a WAD file. It is mounted as the main WAD (an IWAD) or as a
// patch WAD over a small sound main WAD (anything else), and everything that
// reads it runs. An ending through FatalError must carry one of the
// program's messages and leave no memory behind; anything else aborts.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz/fuzz_support.h"
#include "level/level.h"
#include "level/texnames.h"
#include "platform/headless.h"
#include "platform/memory.h"
#include "services/shell.h"
#include "wad/swap.h"
#include "wad/utilities.h"
#include "wad/wadfile.h"

namespace {

std::string Dir;
std::string MainName, InputName, BuiltName;

using fuzz::Captured;
using fuzz::Run;

// A main WAD with one level and the marker ranges, for patches to land on.
void WriteMainWad() {
  std::vector<fuzz::Entry> entries;
  for (const char* n : {"E1M1", "THINGS", "LINEDEFS", "SIDEDEFS", "VERTEXES", "SEGS", "SSECTORS", "NODES",
                        "SECTORS", "REJECT", "BLOCKMAP", "TEXTURE1", "F1_START", "F1_END"})
    entries.push_back({n, {}});
  fuzz::WriteWad(MainName, "IWAD", entries);
}

bool Known(const std::string& m) {
  static const char* const prefixes[] = {
      "\"", "error reading from", "linedef ", "sidedef ", "level ", "out of memory",
  };
  for (const char* p : prefixes)
    if (m.rfind(p, 0) == 0) return true;
  return m.find("\" is not an understandable PWAD file (error with ") != std::string::npos;
}

void CheckEnding(int status) {
  if (status == -1) return;
  if (status != 5) std::abort();
  size_t at = Captured.find("Program Error: *** ");
  if (at == std::string::npos) std::abort();
  std::string message = Captured.substr(at + 19);
  if (!Known(message)) {
    std::fprintf(stderr, "unexpected message: %s\n", message.c_str());
    std::abort();
  }
}

void MountInput(bool asMain) {
  if (asMain) {
    MountMainWad(InputName.c_str());
  } else {
    MountMainWad(MainName.c_str());
    MountPatchWad(InputName.c_str());
  }
  ReleaseUnusedWads();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  UseHeadlessBackend();
  char tmpl[] = "/tmp/zant-fuzz-XXXXXX";
  if (!mkdtemp(tmpl)) std::abort();
  Dir = tmpl;
  MainName = Dir + "/MAIN.WAD";
  InputName = Dir + "/INPUT.WAD";
  BuiltName = Dir + "/BUILT.WAD";
  WriteMainWad();
  ResetSwapSlots();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const size_t baseline = PlatformBytesInUse();
  fuzz::WriteFile(InputName, data, size);
  bool asMain = size >= 4 && std::memcmp(data, "IWAD", 4) == 0;

  CheckEnding(Run([&] {
    MountInput(asMain);
    FILE* sink = std::fopen("/dev/null", "w");
    PrintMasterListing(sink);
    for (WadFile* w = WadFileList; w; w = w->next) PrintWadListing(sink, w);
    if (MasterDirectory) {
      char name[9] = {};
      std::memcpy(name, MasterDirectory->dir.name, 8);
      HexDumpEntry(sink, name);
      SaveEntryAsPatchWad(sink, name);
    }
    std::fclose(sink);
    BuildWadFile(BuiltName.c_str(), !asMain);
    CloseAllWads();
  }));
  CloseAllWads();

  // Every level marker the file names is loaded.
  for (int episode = 1; episode <= 4; episode++)
    for (int mission = 1; mission <= 9; mission++) {
      char marker[8];
      std::snprintf(marker, sizeof marker, "E%dM%d", episode, mission);
      bool named = false;
      for (size_t i = 0; i + 4 <= size && !named; i++) named = std::memcmp(data + i, marker, 4) == 0;
      if (!named) continue;
      CheckEnding(Run([&] {
        MountInput(asMain);
        LoadLevel(episode, mission);
        RequireObjects(KindLineDef, KindSideDef);
        for (int i = 0; i < LineDefCount; i++) {
          const LineDef& l = LineDefTable[i];
          if (l.start < 0 || l.start >= VertexCount || l.end < 0 || l.end >= VertexCount ||
              l.sidedef1 < -1 || l.sidedef1 >= SideDefCount || l.sidedef2 < -1 || l.sidedef2 >= SideDefCount)
            std::abort();
        }
        for (int i = 0; i < SideDefCount; i++)
          if (SideDefTable[i].sector < -1 || SideDefTable[i].sector >= SectorCount) std::abort();
        ForgetLevel();
        CloseAllWads();
      }));
      CloseAllWads();
    }

  CheckEnding(Run([&] {
    MountInput(asMain);
    LoadWallTextureNames();
    LoadFlatNames();
    ForgetWallTextureNames();
    ForgetFlatNames();
    CloseAllWads();
  }));
  CloseAllWads();
  if (PlatformBytesInUse() != baseline) {
    std::fprintf(stderr, "memory left behind: %zu bytes\n", PlatformBytesInUse() - baseline);
    std::abort();
  }
  return 0;
}
