// Picture decoding and wall-texture composition on arbitrary entries: the
// input gives TEXTURE1, PNAMES and two picture entries (named in PNAMES as
// PATCH0 and PATCH1, and drawable as sprites), and every texture TEXTURE1
// names is composed and drawn on the headless 256-colour screen, as the
// texture chooser would, with its size looked up as the sidedef dialog
// does. A damaged entry must show as the cross or end with the program's
// message; nothing may read out of bounds.
#include <cstdint>
#include <cstring>

#include "toolkit/graphics.h"
#include "fuzz/fuzz_support.h"
#include "level/texnames.h"
#include "platform/memory.h"
#include "services/settings.h"
#include "viewers/pictures.h"
#include "wad/wadfile.h"

namespace {

const std::vector<const char*> Messages = {"error reading from", "out of memory", "\"", "texture "};

// PNAMES naming the two patches, unless the input brings its own.
std::vector<uint8_t> DefaultPNames() {
  std::vector<uint8_t> b = {2, 0, 0, 0};
  for (const char* n : {"PATCH0", "PATCH1"}) {
    char name[8] = {};
    std::memcpy(name, n, std::strlen(n));   // the names are shorter than 8
    b.insert(b.end(), name, name + 8);
  }
  return b;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::EnterScratchDirectory();
  fuzz::SetUpProgram();
  static char driver[] = "VESA";
  bgi = driver;
  video = 2;   // the editor's own 256-colour mode, 640 x 480
  fuzz::Run([] { EnterGraphics(); });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const size_t baseline = PlatformBytesInUse();
  std::vector<std::vector<uint8_t>> p = fuzz::Pieces(data, size, 4);
  if (p[1].empty()) p[1] = DefaultPNames();
  fuzz::WriteWad("PICS.WAD", "IWAD",
                 {{"PLAYPAL", std::vector<uint8_t>(768 * 14, 7)}, {"TEXTURE1", p[0]}, {"PNAMES", p[1]},
                  {"P_START", {}}, {"PATCH0", p[2]}, {"PATCH1", p[3]}, {"P_END", {}},
                  {"S_START", {}}, {"PATCH0", p[2]}, {"S_END", {}}});
  fuzz::CheckEnding(fuzz::Run([] {
    MountMainWad("PICS.WAD");
    DrawPicture(0, 0, 639, 479, "PATCH0");
    DrawPicture(-20, -20, 100, 3000, "PATCH1");
    LoadWallTextureNames();
    for (int i = 0; i < WallTextureCount && i < 64; i++) {
      char name[9] = {};
      std::strncpy(name, WallTextureNames[i], 8);
      int16_t width, height;
      LookUpTextureSize(&width, &height, name);
      PreviewWallTexture(200, 10, 600, 300, name);   // the chooser's area
    }
    ForgetWallTextureNames();
    CloseAllWads();
  }), Messages);
  ForgetWallTextureNames();
  CloseAllWads();
  if (PlatformBytesInUse() != baseline) {
    std::fprintf(stderr, "memory left behind: %zu bytes\n", PlatformBytesInUse() - baseline);
    std::abort();
  }
  return 0;
}
