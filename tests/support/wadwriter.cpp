/*
 * Builds WAD files byte by byte, in little-endian order whatever the host. The lump builders turn
 * rows of values into entry data, Add and AddLevel queue entries in directory order, Bytes lays
 * out the file and Write stores it. Values are cut to the width of their field, and entries are
 * not checked against each other, so a test can describe a broken level.
 */
#include "support/wadwriter.h"

#include <cstdio>
#include <stdexcept>

// Returns the object itself so that calls can be chained; the -1 leaves the placing to Bytes.
FixtureWad& FixtureWad::Add(const std::string& name, std::vector<uint8_t> data) {
  lumps.push_back({name, std::move(data), -1});
  return *this;
}

// Keeps the low 16 bits, so -1 and 65535 both give FF FF.
void PutInt16(std::vector<uint8_t>& out, int v) {
  out.push_back(static_cast<uint8_t>(v & 0xFF));
  out.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
}

void PutInt32(std::vector<uint8_t>& out, int32_t v) {
  uint32_t u = static_cast<uint32_t>(v);
  for (int i = 0; i < 4; i++) out.push_back(static_cast<uint8_t>((u >> (8 * i)) & 0xFF));
}

// Pads with zeros and cuts after 8 characters; a name of exactly 8 has no closing zero.
void PutName8(std::vector<uint8_t>& out, const std::string& name) {
  for (size_t i = 0; i < 8; i++) out.push_back(i < name.size() ? static_cast<uint8_t>(name[i]) : 0);
}

std::vector<uint8_t> FixtureWad::Bytes() const {
  std::vector<uint8_t> out;
  for (size_t i = 0; i < 4; i++) out.push_back(i < type.size() ? static_cast<uint8_t>(type[i]) : 0);
  PutInt32(out, static_cast<int32_t>(lumps.size()));
  PutInt32(out, 0);  // patched below
  std::vector<int32_t> starts;
  for (const FixtureLump& l : lumps) {
    // A forced start changes only the directory entry. The data is still appended here, so the
    // lumps after it keep their places.
    starts.push_back(l.start >= 0 ? l.start : static_cast<int32_t>(out.size()));
    out.insert(out.end(), l.data.begin(), l.data.end());
  }
  int32_t dir = static_cast<int32_t>(out.size());
  for (size_t i = 0; i < lumps.size(); i++) {
    PutInt32(out, starts[i]);
    PutInt32(out, static_cast<int32_t>(lumps[i].data.size()));
    PutName8(out, lumps[i].name);
  }
  // The directory's offset is known only now. One lump of 4 bytes puts it at 12 + 4 = 16, and its
  // 16-byte entry ends the file at 32.
  for (int i = 0; i < 4; i++) out[8 + i] = static_cast<uint8_t>((dir >> (8 * i)) & 0xFF);
  return out;
}

void FixtureWad::Write(const std::string& path) const {
  std::vector<uint8_t> bytes = Bytes();
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) throw std::runtime_error("cannot create " + path);
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

// Missing values become 0 and extra ones are ignored: {64, -32, 90} gives 10 bytes with the last
// two fields 0.
std::vector<uint8_t> ThingsLump(const std::vector<std::vector<int>>& things) {
  std::vector<uint8_t> out;
  for (const auto& t : things)
    for (int i = 0; i < 5; i++) PutInt16(out, i < static_cast<int>(t.size()) ? t[i] : 0);
  return out;
}

// Missing values become -1 here, so a row of five values has FF FF for both sidedefs.
std::vector<uint8_t> LineDefsLump(const std::vector<std::vector<int>>& linedefs) {
  std::vector<uint8_t> out;
  for (const auto& l : linedefs)
    for (int i = 0; i < 7; i++) PutInt16(out, i < static_cast<int>(l.size()) ? l[i] : -1);
  return out;
}

std::vector<uint8_t> VertexesLump(const std::vector<std::pair<int, int>>& vertexes) {
  std::vector<uint8_t> out;
  for (const auto& [x, y] : vertexes) {
    PutInt16(out, x);
    PutInt16(out, y);
  }
  return out;
}

// Each sidedef takes 30 bytes: three numbers of 2 and three names of 8.
std::vector<uint8_t> SideDefsLump(const std::vector<FixtureSideDef>& sidedefs) {
  std::vector<uint8_t> out;
  for (const FixtureSideDef& s : sidedefs) {
    PutInt16(out, s.xoff);
    PutInt16(out, s.yoff);
    PutName8(out, s.upper);
    PutName8(out, s.lower);
    PutName8(out, s.normal);
    PutInt16(out, s.sector);
  }
  return out;
}

// Each sector takes 26 bytes: five numbers of 2 and two names of 8.
std::vector<uint8_t> SectorsLump(const std::vector<FixtureSector>& sectors) {
  std::vector<uint8_t> out;
  for (const FixtureSector& s : sectors) {
    PutInt16(out, s.floorh);
    PutInt16(out, s.ceilh);
    PutName8(out, s.floort);
    PutName8(out, s.ceilt);
    PutInt16(out, s.light);
    PutInt16(out, s.type);
    PutInt16(out, s.tag);
  }
  return out;
}

void AddLevel(FixtureWad& wad, const std::string& marker, std::vector<uint8_t> things,
              std::vector<uint8_t> linedefs, std::vector<uint8_t> sidedefs,
              std::vector<uint8_t> vertexes, std::vector<uint8_t> sectors) {
  wad.Add(marker);
  wad.Add("THINGS", std::move(things));
  wad.Add("LINEDEFS", std::move(linedefs));
  wad.Add("SIDEDEFS", std::move(sidedefs));
  wad.Add("VERTEXES", std::move(vertexes));
  wad.Add("SEGS");
  wad.Add("SSECTORS");
  wad.Add("NODES");
  wad.Add("SECTORS", std::move(sectors));
  wad.Add("REJECT");
  wad.Add("BLOCKMAP");
}

// A file that cannot be opened gives the same empty result as an empty file.
std::vector<uint8_t> ReadWholeFile(const std::string& path) {
  std::vector<uint8_t> out;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return out;
  uint8_t buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.insert(out.end(), buf, buf + n);
  std::fclose(f);
  return out;
}
