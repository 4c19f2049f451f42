// For the test programs the real-window tests drive (tests/drivers): what
// the program shows each time it waits for input, and when it is known to
// wait on it.
//
// Each wait that finds a changed screen writes the framebuffer to
// BASE-N.png and prints "snap N WIDTHxHEIGHT"; once the program waits on a
// picture with nothing more to draw before input comes, it prints "idle N",
// N the number of that picture. "idle" comes once a picture, so a test that
// sent input waits for the next "idle" line and looks at that snapshot:
// never for a quiet while, which a loaded machine stretches.
//
// The platform calls the wait hook from two places. A waiting read blocks
// right after it, so its picture is final. A keyboard poll is not: a menu
// polls once before it highlights its first item, a picture preview polls
// between its parts to give way to typed-ahead keys. A poll loop that waits
// goes on polling, so a poll's picture counts once three looks in a row
// found it unchanged (the preview's two polls never make three).
#pragma once
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/display.h"
#include "platform/headless.h"

namespace waitsnaps {

struct State {
  std::string base;   // the screenshot path less ".png"
  std::vector<uint8_t> last;
  int count = 0;            // snapshots written
  int shown = -1;           // the snapshot of the screen as it is
  int announced = -1;       // the last picture announced idle
  int unchangedLooks = 0;   // polls in a row that found the screen as it was
};
inline State S;

inline void Say(const std::string& line) {
  std::fputs(line.c_str(), stdout);
  std::fflush(stdout);
}

inline void OnWait(bool blockingRead) {
  const uint8_t* pixels = FramebufferPixels();
  if (!pixels) return;
  const size_t size = size_t(FramebufferWidth()) * size_t(FramebufferHeight());
  if (S.last.size() == size && std::equal(S.last.begin(), S.last.end(), pixels)) {
    S.unchangedLooks++;
  } else {
    S.last.assign(pixels, pixels + size);
    S.unchangedLooks = 0;
    if (SaveScreenPng(S.base + "-" + std::to_string(S.count) + ".png"))
      Say("snap " + std::to_string(S.count) + " " + std::to_string(FramebufferWidth()) + "x" +
          std::to_string(FramebufferHeight()) + "\n");
    S.shown = S.count++;
  }
  if (S.shown == S.announced) return;
  if (!blockingRead && S.unchangedLooks < 2) return;
  Say("idle " + std::to_string(S.shown) + "\n");
  S.announced = S.shown;
}

}  // namespace waitsnaps

// Starts the snapshots (call it in graphics mode, before any input is
// sent): screenshotPath names BASE.png.
inline void StartWaitSnapshots(const std::string& screenshotPath) {
  using namespace waitsnaps;
  const std::string& p = screenshotPath;
  S.base = p.size() > 4 && p.compare(p.size() - 4, 4, ".png") == 0 ? p.substr(0, p.size() - 4) : p;
  SetInputWaitHook(OnWait);
}

inline void StopWaitSnapshots() { SetInputWaitHook(nullptr); }
