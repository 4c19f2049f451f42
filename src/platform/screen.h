// The state the graphics library, the backends and the input layer share:
// the framebuffer of the current mode and its colour registers. Internal to
// src/platform/.
#pragma once
#include <cstdint>
#include <vector>

struct ScreenState {
  bool active = false;           // a graphics mode is set
  int width = 0, height = 0;     // of the current mode
  int colours = 0;               // 16 or 256
  std::vector<uint8_t> pixels;   // width * height palette indexes
  uint8_t dac[256][3] = {};      // colour registers, 6 bits per component
  bool dirty = false;            // changed since the last present
};
extern ScreenState Screen;

// How the active backend shows it, and what it delivers to the input layer:
// platform/backend.h.
