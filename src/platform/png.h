// Writing pictures as PNG files, a row at a time, so that a picture far
// larger than the screen never has to be held in full colour at once.
#pragma once
#include <cstdint>

// Fills one row (width * 3 bytes: red, green, blue) of the picture.
using PngRowFunction = void (*)(int y, uint8_t* rgb, void* context);

// Writes a width x height picture to path; false (and no file left behind)
// when it cannot be written.
bool WritePngRows(const char* path, int width, int height, PngRowFunction row, void* context);
