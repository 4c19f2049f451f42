// Integers as the WAD format stores them: little-endian, 16 and 32 bits,
// two's complement, whatever the byte order of the machine.
#pragma once
#include <cstdint>
#include <vector>

// The cast through 16 bits brings the sign back: bytes FE FF give 0xFFFE, which is -2.
inline int16_t LoadInt16(const uint8_t* p) {
  return static_cast<int16_t>(static_cast<uint16_t>(p[0] | p[1] << 8));
}

// Each byte is widened to unsigned first; as a plain int, a top byte of 0x80 or more would be
// shifted into the sign bit.
inline int32_t LoadInt32(const uint8_t* p) {
  return static_cast<int32_t>(uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 |
                              uint32_t{p[3]} << 24);
}

// Keeps the low 16 bits only, so -1 and 65535 both store FF FF.
inline void StoreInt16(uint8_t* p, int v) {
  uint16_t u = static_cast<uint16_t>(v);
  p[0] = static_cast<uint8_t>(u & 0xFF);
  p[1] = static_cast<uint8_t>(u >> 8);
}

inline void StoreInt32(uint8_t* p, int32_t v) {
  uint32_t u = static_cast<uint32_t>(v);
  for (int i = 0; i < 4; i++) p[i] = static_cast<uint8_t>((u >> (8 * i)) & 0xFF);
}

inline void AppendInt16(std::vector<uint8_t>& out, int v) {
  uint8_t b[2];
  StoreInt16(b, v);
  for (uint8_t byte : b) out.push_back(byte);
}

inline void AppendInt32(std::vector<uint8_t>& out, int32_t v) {
  uint8_t b[4];
  StoreInt32(b, v);
  out.insert(out.end(), b, b + 4);
}
