// Helpers for the screen tests: key codes as the keyboard delivers them,
// queued input, and reading pixels and text back from the framebuffer.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "editor/entry.h"
#include "toolkit/graphics.h"
#include "toolkit/keys.h"
#include "toolkit/mouse.h"
#include "platform/bgi.h"
#include "platform/font.h"
#include "platform/memory.h"
#include "platform/headless.h"
#include "services/settings.h"


inline void PushKeys(std::initializer_list<int> codes) {
  for (int c : codes) HeadlessPushKey(c);
}
// Characters of a string as key codes (character only, no scan code).
inline void PushText(const std::string& text) {
  for (unsigned char c : text) HeadlessPushKey(c);
}

// The beeps (SoundBeep's 640 Hz tones) sounded since the last call or the
// last HeadlessClearInput.
inline int Beeps() {
  int n = 0;
  for (unsigned hz : HeadlessTakeTones()) n += hz == 640;
  return n;
}

inline int Pixel(int x, int y) { return FramebufferPixels()[y * FramebufferWidth() + x]; }

inline std::vector<uint8_t> Snapshot() {
  const uint8_t* p = FramebufferPixels();
  return std::vector<uint8_t>(p, p + FramebufferWidth() * FramebufferHeight());
}

// True when every pixel of the glyphs of text, drawn with its top left
// corner at (x, y), has the given palette colour.
// A text of blanks only shows nothing, and is never reported as shown.
inline bool TextShown(int x, int y, const std::string& text, int colour) {
  int checked = 0;
  for (size_t n = 0; n < text.size(); n++) {
    const uint8_t* glyph = Font8x8[static_cast<unsigned char>(text[n])];
    for (int row = 0; row < 8; row++)
      for (int col = 0; col < 8; col++)
        if (glyph[row] & (0x80 >> col)) {
          if (Pixel(x + int(n) * 8 + col, y + row) != colour) return false;
          checked++;
        }
  }
  return checked > 0;
}

// The number of pixels of a rectangle (inclusive) that are not colour.
inline int PixelsNot(int x1, int y1, int x2, int y2, int colour) {
  int n = 0;
  for (int y = y1; y <= y2; y++)
    for (int x = x1; x <= x2; x++)
      if (Pixel(x, y) != colour) n++;
  return n;
}

// Every screen test starts in text mode on the headless backend with an
// empty input queue and the editor's notices on the screen (as in an
// editing run), and gives the graphics Settings and the notices back
// afterwards.
class ScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    UseHeadlessBackend();
    // The info bar's memory figure stays the same from one drawing to the next.
    PlatformPretendAvailableMemory(uint64_t(8) << 30);
    savedVideo = video;
    savedBgi = bgi;
    ResetGraphicsState();
    HeadlessClearInput();
    MousePresent = 0;
    notices = UseScreenNotices();
  }
  void TearDown() override {
    InstallNoticeHooks(notices);
    HeadlessClearInput();
    MousePresent = 0;
    ResetGraphicsState();
    video = savedVideo;
    bgi = savedBgi;
    PlatformPretendAvailableMemory(0);
  }
  // The editor's mode with the given Settings; the switching line it prints
  // is swallowed.
  void Enter(int videoMode, const char* driver = "VESA") {
    video = static_cast<int16_t>(videoMode);
    bgiName = driver;
    bgi = bgiName.data();
    testing::internal::CaptureStdout();
    EnterGraphics();
    testing::internal::GetCapturedStdout();
  }
  std::string bgiName;
  NoticeHooks notices{};
  int16_t savedVideo = 0;
  char* savedBgi = nullptr;
};
