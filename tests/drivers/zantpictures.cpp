// A small program for the window test of the object dialogs' choosers: it
// opens freedoom's E1M1 in the editor's 16-colour window, edits the first
// sidedef of linedef 0 and then sector 0 through EditSelectedObjects (the
// keys come from the window), and saves the level.
//
//   zantpictures IWAD SHOT.png OUTPUT.wad
//
// Whenever it waits for input with a screen that changed, it writes the
// framebuffer (through the current colours) to SHOT.png with "-N" before
// ".png" and prints "snap N WIDTHxHEIGHT", and "idle N" once it waits on
// that picture (tests/support/waitsnaps.h). It prints "ready", then
// "normal NAME" and "floor NAME" after each edit, and "saved 1" or
// "saved 0".
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "dialogs/objectdialogs.h"
#include "toolkit/graphics.h"
#include "level/level.h"
#include "level/save.h"
#include "level/texnames.h"
#include "platform/headless.h"
#include "services/settings.h"
#include "wad/swap.h"
#include "wad/wadfile.h"
#include "../support/waitsnaps.h"

namespace {

std::string Name8(const char* field) { return std::string(field, strnlen(field, 8)); }

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: zantpictures IWAD SHOT.png OUTPUT.wad\n");
    return 2;
  }
  expert = 1;   // no questions before the save
  video = 0;    // the 16-colour editor: the choosers open the temporary 256-colour mode
  MountMainWad(argv[1]);
  LoadWallTextureNames();
  LoadFlatNames();
  EnterGraphics();
  LoadLevel(1, 1);
  StartWaitSnapshots(argv[2]);
  std::printf("ready\n");
  std::fflush(stdout);

  SelectionList selection = nullptr;
  SelectObject(&selection, 0);
  EditSelectedObjects(0, 30, KindLineDef, selection);
  ClearSelectionList(&selection);
  RequireObjects(KindLineDef, KindSideDef);
  std::printf("normal %s\n", Name8(SideDefTable[LineDefTable[0].sidedef1].normal).c_str());
  std::fflush(stdout);

  SelectObject(&selection, 0);
  EditSelectedObjects(0, 30, KindSector, selection);
  ClearSelectionList(&selection);
  RequireObjects(KindSector);
  std::printf("floor %s\n", Name8(SectorTable[0].floort).c_str());
  std::fflush(stdout);

  StopWaitSnapshots();
  bool saved = SaveLevel(argv[3]);
  std::printf("saved %d\n", saved ? 1 : 0);
  std::fflush(stdout);
  LeaveGraphics();
  ForgetLevel();
  ForgetWallTextureNames();
  ForgetFlatNames();
  CloseAllWads();
  return 0;
}
