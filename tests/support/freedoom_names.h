// freedoom1.wad mounted as the main WAD with its wall texture and flat name
// lists read, for the suites of the dialogs that choose names (its real
// lists hold 8-character names).
#pragma once
#include <gtest/gtest.h>

#include "level/texnames.h"
#include "support/testenv.h"
#include "wad/wadfile.h"

// What it prints while loading is swallowed.
inline void MountFreedoomNames() {
  testing::internal::CaptureStdout();
  MountMainWad(FreedoomWad);
  LoadWallTextureNames();
  LoadFlatNames();
  testing::internal::GetCapturedStdout();
}

inline void ForgetFreedoomNames() {
  ForgetWallTextureNames();
  ForgetFlatNames();
  CloseAllWads();
}
