// PNG output through libpng. Errors of the library come back through its
// jump buffer; a half-written file is removed.
#include "platform/png.h"

#include <png.h>

#include <cstdio>
#include <vector>

bool WritePngRows(const char* path, int width, int height, PngRowFunction row, void* context) {
  if (width <= 0 || height <= 0) return false;
  FILE* f = std::fopen(path, "wb");
  if (!f) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // Kept outside the jump's reach: a longjmp must not skip its destructor.
  std::vector<uint8_t>* rgb = new std::vector<uint8_t>(size_t(width) * 3);
  if (!png || !info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, info ? &info : nullptr);
    std::fclose(f);
    std::remove(path);
    delete rgb;
    return false;
  }
  png_init_io(png, f);
  png_set_IHDR(png, info, uint32_t(width), uint32_t(height), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  // Pictures of thousands of pixels a side: a light compression writes them
  // several times faster for files a little larger.
  png_set_compression_level(png, 2);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_UP);
  png_write_info(png, info);
  for (int y = 0; y < height; ++y) {
    row(y, rgb->data(), context);
    png_write_row(png, rgb->data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  delete rgb;
  if (std::fclose(f) != 0) {
    std::remove(path);
    return false;
  }
  return true;
}
