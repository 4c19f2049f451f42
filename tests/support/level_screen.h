// The editor's screen over a level that the menus change and a save writes
// out: the tests of the menus on real levels share how it is set up and
// everything it leaves behind.
#pragma once
#include "level/level.h"
#include "level/nodes.h"
#include "services/settings.h"
#include "support/screen.h"
#include "wad/swap.h"
#include "wad/wadfile.h"

class LevelScreenTest : public ScreenTest {
 protected:
  // The 16-colour mode with nothing swapped out and no questions asked (a
  // save rebuilds without asking).
  void SetUp() override {
    ScreenTest::SetUp();
    Enter(0);
    ResetSwapSlots();
    expert = 1;
  }
  // The node builder's output, the level, the WADs and the Settings released.
  void TearDown() override {
    ReleaseNodeBuilderOutput();
    ForgetLevel();
    CloseAllWads();
    ResetSettings();
    ScreenTest::TearDown();
  }
};
