// The five editable records as the level's WAD entries hold them: one
// encoder and one decoder per record, used by the loader, the save and the
// emergency save alike, so that the byte layout is written down once.
// Every field is a little-endian 16-bit integer, names 8 bytes as they are.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "level/level.h"

// The node builder's three records, written by the builder and read back
// by the BSP checker. Seg vertex and linedef numbers and node children are
// unsigned on disk (a child's top bit marks a subsector): the decoders give
// them as 0..65535; every other field is signed.
constexpr int SegRecordSize = 12, SubSectorRecordSize = 4, NodeRecordSize = 28;
struct SegRecord { int start, end, angle, linedef, flag, offset; };
struct SubSectorRecord { int count, first; };
struct NodeRecord { int x, y, dx, dy, rmaxy, rminy, rminx, rmaxx, lmaxy, lminy, lminx, lmaxx, right, left; };
void EncodeSeg(const SegRecord& seg, uint8_t* out);
SegRecord DecodeSeg(const uint8_t* in);
void EncodeSubSector(const SubSectorRecord& ssector, uint8_t* out);
SubSectorRecord DecodeSubSector(const uint8_t* in);
void EncodeNode(const NodeRecord& node, uint8_t* out);
NodeRecord DecodeNode(const uint8_t* in);

// Encode writes exactly the record size (ThingRecordSize...) at out;
// Decode reads as many from in.
void EncodeThing(const Thing& thing, uint8_t* out);
Thing DecodeThing(const uint8_t* in);
void EncodeLineDef(const LineDef& linedef, uint8_t* out);
LineDef DecodeLineDef(const uint8_t* in);
void EncodeSideDef(const SideDef& sidedef, uint8_t* out);
SideDef DecodeSideDef(const uint8_t* in);
void EncodeVertex(const Vertex& vertex, uint8_t* out);
Vertex DecodeVertex(const uint8_t* in);
void EncodeSector(const Sector& sector, uint8_t* out);
Sector DecodeSector(const uint8_t* in);

// The same by record type, for code that handles every kind alike.
inline void EncodeRecord(const Thing& r, uint8_t* out) { EncodeThing(r, out); }
inline void EncodeRecord(const LineDef& r, uint8_t* out) { EncodeLineDef(r, out); }
inline void EncodeRecord(const SideDef& r, uint8_t* out) { EncodeSideDef(r, out); }
inline void EncodeRecord(const Vertex& r, uint8_t* out) { EncodeVertex(r, out); }
inline void EncodeRecord(const Sector& r, uint8_t* out) { EncodeSector(r, out); }

// The bytes of the first count records of a table, as the entry holds them.
template <typename Record> std::vector<uint8_t> EncodeRecords(const Record* table, int32_t count) {
  std::vector<uint8_t> bytes(static_cast<std::size_t>(count > 0 ? count : 0) * sizeof(Record));
  for (int32_t i = 0; i < count; i++) EncodeRecord(table[i], bytes.data() + static_cast<std::size_t>(i) * sizeof(Record));
  return bytes;
}
