// Runs the editor's misc operations menu once in the window, on a level of
// a WAD, for the end-to-end window test of the operations that take over
// the screen (the slanted 3D preview).
//
//   zantmisc WAD EPISODE MISSION SCREENSHOT.png
//
// The menu is that of the Vertices mode with vertex 0 selected. Whenever the
// program waits for input with a screen that changed, the framebuffer is
// written to SCREENSHOT.png with "-N" before ".png" and "snap N" is printed,
// and "idle N" once it waits on that picture (tests/support/waitsnaps.h), so
// the test sees each screen before it answers. "misc done" follows the
// menu's return, with the level's counts.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "dialogs/miscmenus.h"
#include "toolkit/graphics.h"
#include "level/level.h"
#include "objects/selection.h"
#include "platform/headless.h"
#include "services/settings.h"
#include "wad/wadfile.h"
#include "../support/waitsnaps.h"

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fprintf(stderr, "usage: zantmisc WAD EPISODE MISSION SCREENSHOT.png\n");
    return 2;
  }
  MountMainWad(argv[1]);
  LoadLevel(std::atoi(argv[2]), std::atoi(argv[3]));
  video = 0;   // the 16-colour mode: no game palette needed
  EnterGraphics();
  StartWaitSnapshots(argv[4]);
  std::printf("ready\n");
  std::fflush(stdout);
  SelectionList selection = nullptr;
  SelectObject(&selection, 0);
  RunMiscMenu(-1, -1, KindVertex, &selection);
  ClearSelectionList(&selection);
  StopWaitSnapshots();
  LeaveGraphics();
  std::printf("misc done %d %d %d\n", VertexCount, LineDefCount, SectorCount);
  std::fflush(stdout);
  ForgetLevel();
  CloseAllWads();
  return 0;
}
