// The PC character set, 8x8 pixels, one byte a row, bit 7 leftmost.
#pragma once
#include <cstdint>

extern const uint8_t Font8x8[256][8];
