/*
 * Decodes PNG files and xwd dumps into a packed RGB Picture, then answers questions about it in
 * terms of the 16 entries of StandardRgb. A file that cannot be decoded gives a Picture of size 0
 * by 0. The text and area checks go through ColourAt, which gives -1 for a position outside the
 * picture, so they need no bounds tests of their own. AreaDiffers compares the raw bytes instead
 * and therefore also notices a change between two colours that are not in the table.
 */
#include "support/screenshot.h"

#include <png.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "platform/font.h"

Picture ReadPng(const std::string& path) {
  Picture pic;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return pic;
  // The format has to be set before PNG_IMAGE_SIZE, which works out the byte count from it. The
  // row stride of 0 passed below means rows without padding, as Picture expects.
  image.format = PNG_FORMAT_RGB;
  pic.rgb.resize(PNG_IMAGE_SIZE(image));
  // A new Picture is returned because pic already holds a full-sized buffer at this point.
  if (!png_image_finish_read(&image, nullptr, pic.rgb.data(), 0, nullptr)) return Picture{};
  pic.width = image.width;
  pic.height = image.height;
  return pic;
}

Picture ReadXwd(const std::string& path) {
  Picture pic;
  std::ifstream in(path, std::ios::binary);
  std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Reads the header's 32-bit word at an index, most significant byte first. Past the end of the
  // data it gives 0, so a missing or very short file fails the test of card(1) below.
  auto card = [&](size_t index) {
    size_t at = index * 4;
    if (at + 4 > data.size()) return 0u;
    const auto* p = reinterpret_cast<const uint8_t*>(data.data() + at);
    return unsigned(p[0]) << 24 | unsigned(p[1]) << 16 | unsigned(p[2]) << 8 | p[3];
  };
  unsigned headerSize = card(0), width = card(4), height = card(5), byteOrder = card(7);
  unsigned bitsPerPixel = card(11), bytesPerLine = card(12), colours = card(19);
  unsigned masks[3] = {card(14), card(15), card(16)};
  if (card(1) != 7 || card(2) != 2 || bitsPerPixel != 32) return pic;
  // The pixels follow the header and a colour table of 12 bytes an entry: a header of 107 bytes
  // and 256 entries put them at 107 + 3072 = 3179.
  size_t start = size_t(headerSize) + size_t(colours) * 12;
  if (data.size() < start + size_t(bytesPerLine) * height) return pic;
  pic.width = width;
  pic.height = height;
  pic.rgb.resize(size_t(width) * height * 3);
  for (unsigned y = 0; y < height; ++y)
    for (unsigned x = 0; x < width; ++x) {
      // Rows are bytesPerLine apart, which may be more than width * 4.
      const auto* p = reinterpret_cast<const uint8_t*>(data.data() + start + size_t(y) * bytesPerLine + x * 4);
      // With byteOrder 0 the bytes 10 20 30 00 (hex) become 0x00302010; a red mask of 0xFF0000
      // then picks out 0x30.
      unsigned v = byteOrder == 0 ? unsigned(p[0]) | unsigned(p[1]) << 8 | unsigned(p[2]) << 16 | unsigned(p[3]) << 24
                                  : unsigned(p[3]) | unsigned(p[2]) << 8 | unsigned(p[1]) << 16 | unsigned(p[0]) << 24;
      for (int k = 0; k < 3; ++k) {
        // The lowest set bit of the mask gives the shift, for example 8 for 0xFF00.
        unsigned shift = 0;
        while (shift < 32 && !((masks[k] >> shift) & 1)) ++shift;
        pic.rgb[(size_t(y) * width + x) * 3 + size_t(k)] = uint8_t((v & masks[k]) >> shift);
      }
    }
  return pic;
}

// The position in the table is the colour number that ColourAt returns, so the order matters.
const int StandardRgb[16][3] = {
    {0, 0, 0},       {0, 0, 170},     {0, 170, 0},   {0, 170, 170}, {170, 0, 0},    {170, 0, 170},
    {170, 85, 0},    {170, 170, 170}, {85, 85, 85},  {85, 85, 255}, {85, 255, 85},  {85, 255, 255},
    {255, 85, 85},   {255, 85, 255},  {255, 255, 85}, {255, 255, 255}};

// The match is exact: (170, 0, 0) gives 4, while (171, 0, 0) gives -1.
int ColourAt(const Picture& pic, int x, int y) {
  if (x < 0 || y < 0 || unsigned(x) >= pic.width || unsigned(y) >= pic.height) return -1;
  const uint8_t* p = &pic.rgb[(size_t(y) * pic.width + unsigned(x)) * 3];
  for (int c = 0; c < 16; ++c)
    if (p[0] == StandardRgb[c][0] && p[1] == StandardRgb[c][1] && p[2] == StandardRgb[c][2]) return c;
  return -1;
}

// Only the set bits of a glyph are compared, bit 7 being the leftmost column; the background may
// have any colour. An empty text matches everywhere.
bool TextAt(const Picture& pic, int x, int y, const std::string& text, int colour) {
  for (size_t i = 0; i < text.size(); ++i) {
    const uint8_t* glyph = Font8x8[static_cast<unsigned char>(text[i])];
    for (int row = 0; row < 8; ++row)
      for (int col = 0; col < 8; ++col)
        if ((glyph[row] & (0x80 >> col)) && ColourAt(pic, x + int(i) * 8 + col, y + row) != colour) return false;
  }
  return true;
}

::testing::AssertionResult TextIs(const Picture& pic, int x, int y, const std::string& text, int colour) {
  // Scans in the same order as TextAt, so the message names the first pixel that made it fail.
  for (size_t i = 0; i < text.size(); ++i) {
    const uint8_t* glyph = Font8x8[static_cast<unsigned char>(text[i])];
    for (int row = 0; row < 8; ++row)
      for (int col = 0; col < 8; ++col)
        if ((glyph[row] & (0x80 >> col)) && ColourAt(pic, x + int(i) * 8 + col, y + row) != colour)
          return ::testing::AssertionFailure()
                 << "\"" << text << "\" at (" << x << ", " << y << "): character " << i << " pixel ("
                 << x + int(i) * 8 + col << ", " << y + row << ") has colour "
                 << ColourAt(pic, x + int(i) * 8 + col, y + row) << ", not " << colour;
  }
  return ::testing::AssertionSuccess();
}

// Tries only positions where the whole text fits. TextAt gives up at the first wrong pixel, which
// keeps the scan affordable.
bool TextAnywhere(const Picture& pic, const std::string& text, int colour) {
  for (int y = 0; y + 8 <= int(pic.height); ++y)
    for (int x = 0; x + 8 * int(text.size()) <= int(pic.width); ++x)
      if (TextAt(pic, x, y, text, colour)) return true;
  return false;
}

// Goes from the top down, so the topmost match wins.
int TextRowAt(const Picture& pic, int x, const std::string& text, int colour) {
  for (int y = 0; y + 8 <= int(pic.height); ++y)
    if (TextAt(pic, x, y, text, colour)) return y;
  return -1;
}

// Corners in the wrong order leave no pixels to test, and the result is true.
bool AreaIs(const Picture& pic, int x1, int y1, int x2, int y2, int colour) {
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x)
      if (ColourAt(pic, x, y) != colour) return false;
  return true;
}

// Pictures of different sizes count as different; otherwise the area is clipped to the picture.
bool AreaDiffers(const Picture& a, const Picture& b, int x1, int y1, int x2, int y2) {
  if (a.width != b.width || a.height != b.height) return true;
  for (int y = std::max(0, y1); y <= y2 && y < int(a.height); ++y)
    for (int x = std::max(0, x1); x <= x2 && x < int(a.width); ++x)
      for (int k = 0; k < 3; ++k)
        if (a.rgb[(size_t(y) * a.width + x) * 3 + k] != b.rgb[(size_t(y) * b.width + x) * 3 + k]) return true;
  return false;
}

// P6 stores rows of RGB bytes without padding, just as rgb holds them.
void WritePpm(const Picture& pic, const std::string& path) {
  std::ofstream out(path, std::ios::binary);
  out << "P6\n" << pic.width << " " << pic.height << "\n255\n";
  out.write(reinterpret_cast<const char*>(pic.rgb.data()), std::streamsize(pic.rgb.size()));
}
