// The editor loop's tests: a small level built straight in the object
// arrays, the loop stepped one cycle at a time over queued input, and the
// Settings the loop reads put back afterwards.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "editor/loop.h"
#include "editor/mapdraw.h"
#include "level/level.h"
#include "platform/clock.h"
#include "platform/headless.h"
#include "platform/keyboard.h"
#include "services/settings.h"
#include "support/level_arrays.h"
#include "support/screen.h"
#include "wad/names.h"

// A level of the loop's tests: its bounds cover its vertexes, and it is no
// level of the master directory.
struct LoopLevel : LevelRecords {
  void Load() const {
    LevelRecords::Load();
    if (!vertexes.empty()) SetBoundsFromVertexes();
    LevelEntry = nullptr;
  }
};

inline Sector LoopRoom(int floor, int ceiling, int light) {
  Sector s = RoomSector(floor, ceiling, light, "FLAT1", "CEIL1");
  s.type = 7;
  s.tag = 3;
  return s;
}

// Two square rooms side by side, 128 units each, sharing linedef 2;
// sector 2 is referenced by no sidedef. Both rooms are drawn clockwise, so
// their insides lie on the right of their linedefs.
//
//   v1 ----L1---- v2 ----L4---- v4
//   |              |              |
//   L0  sector 0   L2  sector 1   L5
//   |              |              |
//   v0 ----L3---- v3 ----L6---- v5
inline LoopLevel TwoRooms() {
  LoopLevel l;
  l.vertexes = {{0, 0}, {0, 128}, {128, 128}, {128, 0}, {256, 128}, {256, 0}};
  l.linedefs = {WallLine(0, 1, 0), WallLine(1, 2, 1), WallLine(2, 3, 2, 3), WallLine(3, 0, 4),
                WallLine(2, 4, 5), WallLine(4, 5, 6), WallLine(5, 3, 7)};
  l.sidedefs = {WallSide(0), WallSide(0), WallSide(0), WallSide(1),
                WallSide(0), WallSide(1), WallSide(1), WallSide(1)};
  l.sectors = {LoopRoom(0, 128, 160), LoopRoom(16, 96, 200), LoopRoom(0, 64, 100)};
  l.things = {{64, 64, 90, 1, 7}, {192, 64, 0, 2, 7}};
  return l;
}

// True when a notice or question at the default position shows these lines
// (the box sizes itself to its longest line, at least `minimum` characters).
inline bool BoxShown(const std::string& line1, const std::string& line2, int minimum) {
  const int w = std::max<int>({minimum, int(line1.size()), int(line2.size())});
  const int h = line2.empty() ? 43 : 53;
  const int x = (ScreenMaxX - w * 8 - 22) / 2, y = (ScreenMaxY - h) / 2;
  return TextShown(x + 10, y + 8, line1, 15) && (line2.empty() || TextShown(x + 10, y + 18, line2, 15));
}

class LoopTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    Enter(0);   // 640x480 in 16 colours
    saved = {zoom, fakecursor, expert, addselbox, select0, swapbuttons, infobar, quiet};
    zoom = 1;
    fakecursor = 0;
    expert = 0;
    addselbox = 0;
    select0 = 0;
    swapbuttons = 0;
    quiet = 1;   // only beeps take time then: see Beeps()
    CursorStep = 20;
  }
  void TearDown() override {
    EndEditorRun(&state);
    ForgetLevel();
    LevelEntry = nullptr;
    zoom = saved[0];
    fakecursor = saved[1];
    expert = saved[2];
    addselbox = saved[3];
    select0 = saved[4];
    swapbuttons = saved[5];
    infobar = saved[6];
    quiet = saved[7];
    ScreenTest::TearDown();
  }
  void WithMouse() {
    DetectMouse();
    ASSERT_EQ(MousePresent, 1);
  }
  void Begin(const LoopLevel& level) {
    level.Load();
    BeginEditorRun(&state, 1, 1);
    state.endWhenInputRunsOut = false;
    // The screen centre lies on a linedef of most fixtures; the pointer
    // starts where it picks nothing.
    CursorX = 600;
    CursorY = 400;
    SetMousePosition(CursorX, CursorY);
  }
  // One cycle; the run must still be going.
  void Cycle() { ASSERT_TRUE(EditorCycle(&state)) << "the editor quit"; }
  // Cycles while input is queued, then the rest of the run as RunEditor
  // would go on (the empty queue answering Esc); false when the editor quit.
  bool Finish() {
    state.endWhenInputRunsOut = true;
    for (int i = 0; i < 10000; i++)
      if (!EditorCycle(&state)) return false;
    return true;
  }
  // Each key in a cycle of its own.
  void Keys(std::initializer_list<int> codes, int shift = 0) {
    for (int c : codes) {
      HeadlessPushKey(c, shift);
      Cycle();
    }
  }
  // The pointer to a map point (through the mouse), and a second cycle
  // there: a cycle after a key was handled with more keys waiting does not
  // pick (the panel waits for typed-ahead keys), the one after it does.
  void PointAt(int mapX, int mapY, int buttons = 0) {
    HeadlessPushMouse(MapToScreenX(mapX), MapToScreenY(mapY), buttons);
    Cycle();
    Cycle();
  }
  // How many beeps a call made: with quiet on only SoundBeep takes time
  // (100 ms of the virtual clock each), apart from the box blink.
  template <typename F> int Beeps(F run) {
    const uint32_t t0 = PlatformTicks();
    run();
    return static_cast<int>((PlatformTicks() - t0) / 100);
  }
  std::vector<int> Selected() const {
    std::vector<int> numbers;
    for (SelectionList n = state.selection; n; n = n->next) numbers.push_back(n->number);
    return numbers;
  }
  EditorState state;
  std::vector<int16_t> saved;
};
