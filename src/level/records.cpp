// The level records' byte layout, field by field in the order of the entry.
#include "level/records.h"

#include <cstring>

#include "wad/bytes.h"

namespace {

void EncodeName(const char* name, uint8_t* out) { std::memcpy(out, name, 8); }
void DecodeName(const uint8_t* in, char* name) { std::memcpy(name, in, 8); }

}  // namespace

void EncodeThing(const Thing& t, uint8_t* out) {
  StoreInt16(out, t.x);
  StoreInt16(out + 2, t.y);
  StoreInt16(out + 4, t.angle);
  StoreInt16(out + 6, t.type);
  StoreInt16(out + 8, t.flags);
}

Thing DecodeThing(const uint8_t* in) {
  return {LoadInt16(in), LoadInt16(in + 2), LoadInt16(in + 4), LoadInt16(in + 6), LoadInt16(in + 8)};
}

void EncodeLineDef(const LineDef& l, uint8_t* out) {
  StoreInt16(out, l.start);
  StoreInt16(out + 2, l.end);
  StoreInt16(out + 4, l.flags);
  StoreInt16(out + 6, l.type);
  StoreInt16(out + 8, l.tag);
  StoreInt16(out + 10, l.sidedef1);
  StoreInt16(out + 12, l.sidedef2);
}

LineDef DecodeLineDef(const uint8_t* in) {
  return {LoadInt16(in),     LoadInt16(in + 2),  LoadInt16(in + 4), LoadInt16(in + 6),
          LoadInt16(in + 8), LoadInt16(in + 10), LoadInt16(in + 12)};
}

void EncodeSideDef(const SideDef& s, uint8_t* out) {
  StoreInt16(out, s.xoff);
  StoreInt16(out + 2, s.yoff);
  EncodeName(s.upper, out + 4);
  EncodeName(s.lower, out + 12);
  EncodeName(s.normal, out + 20);
  StoreInt16(out + 28, s.sector);
}

SideDef DecodeSideDef(const uint8_t* in) {
  SideDef s;
  s.xoff = LoadInt16(in);
  s.yoff = LoadInt16(in + 2);
  DecodeName(in + 4, s.upper);
  DecodeName(in + 12, s.lower);
  DecodeName(in + 20, s.normal);
  s.sector = LoadInt16(in + 28);
  return s;
}

void EncodeVertex(const Vertex& v, uint8_t* out) {
  StoreInt16(out, v.x);
  StoreInt16(out + 2, v.y);
}

Vertex DecodeVertex(const uint8_t* in) { return {LoadInt16(in), LoadInt16(in + 2)}; }

void EncodeSector(const Sector& s, uint8_t* out) {
  StoreInt16(out, s.floorh);
  StoreInt16(out + 2, s.ceilh);
  EncodeName(s.floort, out + 4);
  EncodeName(s.ceilt, out + 12);
  StoreInt16(out + 20, s.light);
  StoreInt16(out + 22, s.type);
  StoreInt16(out + 24, s.tag);
}

Sector DecodeSector(const uint8_t* in) {
  Sector s;
  s.floorh = LoadInt16(in);
  s.ceilh = LoadInt16(in + 2);
  DecodeName(in + 4, s.floort);
  DecodeName(in + 12, s.ceilt);
  s.light = LoadInt16(in + 20);
  s.type = LoadInt16(in + 22);
  s.tag = LoadInt16(in + 24);
  return s;
}
