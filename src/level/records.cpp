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

void EncodeSeg(const SegRecord& seg, uint8_t* out) {
  const int fields[6] = {seg.start, seg.end, seg.angle, seg.linedef, seg.flag, seg.offset};
  for (int k = 0; k < 6; k++) StoreInt16(out + 2 * k, fields[k]);
}

SegRecord DecodeSeg(const uint8_t* in) {
  return {LoadInt16(in) & 0xFFFF,     LoadInt16(in + 2) & 0xFFFF, LoadInt16(in + 4),
          LoadInt16(in + 6) & 0xFFFF, LoadInt16(in + 8),          LoadInt16(in + 10)};
}

void EncodeSubSector(const SubSectorRecord& ssector, uint8_t* out) {
  StoreInt16(out, ssector.count);
  StoreInt16(out + 2, ssector.first);
}

SubSectorRecord DecodeSubSector(const uint8_t* in) { return {LoadInt16(in), LoadInt16(in + 2)}; }

void EncodeNode(const NodeRecord& n, uint8_t* out) {
  const int fields[14] = {n.x,     n.y,     n.dx,    n.dy,    n.rmaxy, n.rminy, n.rminx,
                          n.rmaxx, n.lmaxy, n.lminy, n.lminx, n.lmaxx, n.right, n.left};
  for (int k = 0; k < 14; k++) StoreInt16(out + 2 * k, fields[k]);
}

NodeRecord DecodeNode(const uint8_t* in) {
  int f[14];
  for (int k = 0; k < 14; k++) f[k] = LoadInt16(in + 2 * k);
  return {f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7], f[8], f[9], f[10], f[11], f[12] & 0xFFFF, f[13] & 0xFFFF};
}
