// Pictures of the editor's window read back from the X server or from the
// screenshots of the test programs: xwd's dump format and PNG decoded, the 16 standard colours told apart, and text in the 8x8
// font found where the program draws it.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

struct Picture {
  unsigned width = 0, height = 0;
  std::vector<uint8_t> rgb;   // row-major, three bytes a pixel
  std::vector<int> At(unsigned x, unsigned y) const {
    const uint8_t* p = &rgb[(size_t(y) * width + x) * 3];
    return {p[0], p[1], p[2]};
  }
  bool operator==(const Picture&) const = default;
};

// The pixels of a PNG file (a screenshot a test program wrote); empty when
// it cannot be read.
Picture ReadPng(const std::string& path);
// A window's picture from xwd's dump format (32 bits per pixel); empty when
// the file is not one.
Picture ReadXwd(const std::string& path);

// The RGB values of the 16 standard colours in the editor's mode.
extern const int StandardRgb[16][3];

// The standard colour of a pixel, or -1 (also outside the picture).
int ColourAt(const Picture& pic, int x, int y);

// Every lit pixel of the text's glyphs, top left corner at (x, y), has the
// colour. TextIs says where it does not; TextAt is the quick test for scans.
bool TextAt(const Picture& pic, int x, int y, const std::string& text, int colour);
::testing::AssertionResult TextIs(const Picture& pic, int x, int y, const std::string& text, int colour);
bool TextAnywhere(const Picture& pic, const std::string& text, int colour);
// The row of the text when it stands with its left edge at x; -1 if nowhere.
int TextRowAt(const Picture& pic, int x, const std::string& text, int colour);

// Every pixel of the area (corners included) has the colour.
bool AreaIs(const Picture& pic, int x1, int y1, int x2, int y2, int colour);
// Some pixel of the area differs between the two pictures.
bool AreaDiffers(const Picture& a, const Picture& b, int x1, int y1, int x2, int y2);

// Writes the picture as a binary PPM file, for a look at what a failed wait
// saw (the sessions do so when ZANT_FAILED_SHOTS names a directory).
void WritePpm(const Picture& pic, const std::string& path);
