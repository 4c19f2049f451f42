// The copies are placed left to right, then bottom to top, each one the
// source level's width (or height) plus the gap further on, and the whole
// grid is centred on the origin so that the 16-bit coordinates reach as far
// as they can either way.
#include "support/tiling.h"

#include <algorithm>
#include <cstdio>

#include "support/rawwad.h"
#include "support/wadwriter.h"

namespace {

int U16(const std::vector<uint8_t>& d, size_t at) { return d[at] | d[at + 1] << 8; }
int S16(const std::vector<uint8_t>& d, size_t at) { return static_cast<int16_t>(U16(d, at)); }
void Put16(std::vector<uint8_t>& d, size_t at, int v) {
  d[at] = static_cast<uint8_t>(v & 0xFF);
  d[at + 1] = static_cast<uint8_t>((v >> 8) & 0xFF);
}

const EntryBytes* EntryOf(const std::vector<EntryBytes>& level, const char* name) {
  for (size_t i = 1; i < level.size(); i++)
    if (level[i].name == name) return &level[i];
  return nullptr;
}

// Player starts 1 to 4 and the deathmatch starts: one set in the level.
bool IsStart(int type) { return (type >= 1 && type <= 4) || type == 11; }

}  // namespace

std::vector<uint8_t> TiledLevelWad(const TilingRequest& r, std::string* why) {
  auto fail = [&](const std::string& reason) {
    *why = reason;
    return std::vector<uint8_t>();
  };
  const std::vector<uint8_t> file = ReadWholeFile(r.wadPath);
  if (file.empty()) return fail("cannot read " + r.wadPath);
  const std::vector<EntryBytes> level = LevelOf(EntriesOf(file), r.level);
  const EntryBytes *things = EntryOf(level, "THINGS"), *linedefs = EntryOf(level, "LINEDEFS"),
                   *sidedefs = EntryOf(level, "SIDEDEFS"), *vertexes = EntryOf(level, "VERTEXES"),
                   *sectors = EntryOf(level, "SECTORS");
  if (!things || !linedefs || !sidedefs || !vertexes || !sectors) return fail("no level " + r.level + " in " + r.wadPath);
  const int copies = r.columns * r.rows;
  if (copies < 1) return fail("no copies asked for");
  const int nv = static_cast<int>(vertexes->data.size() / 4), nl = static_cast<int>(linedefs->data.size() / 14),
            ns = static_cast<int>(sidedefs->data.size() / 30), nsec = static_cast<int>(sectors->data.size() / 26);
  // As many as a level may have (0xFFFF, "no sidedef", is the last
  // sidedef number out of reach); sectors stay 16-bit signed.
  if (static_cast<int64_t>(nv) * copies > 65535 || static_cast<int64_t>(nl) * copies > 65535 ||
      static_cast<int64_t>(ns) * copies > 65535 || static_cast<int64_t>(nsec) * copies > 32767)
    return fail("too many objects for 16-bit numbers");
  int minx = 32767, miny = 32767, maxx = -32768, maxy = -32768;
  for (int i = 0; i < nv; i++) {
    const int x = S16(vertexes->data, 4 * i), y = S16(vertexes->data, 4 * i + 2);
    minx = std::min(minx, x), maxx = std::max(maxx, x), miny = std::min(miny, y), maxy = std::max(maxy, y);
  }
  if (nv == 0) return fail("the level has no vertexes");
  const int64_t stepx = maxx - minx + r.gap, stepy = maxy - miny + r.gap;
  const int64_t spanx = stepx * r.columns - r.gap, spany = stepy * r.rows - r.gap;
  if (spanx > 65535 - 256 || spany > 65535 - 256) return fail("the tiled level is too wide for 16-bit coordinates");
  const int64_t leftx = -spanx / 2, bottomy = -spany / 2;

  std::vector<uint8_t> outThings, outLines, outSides, outVertexes, outSectors;
  for (int copy = 0; copy < copies; copy++) {
    const int64_t dx = leftx + stepx * (copy % r.columns) - minx, dy = bottomy + stepy * (copy / r.columns) - miny;
    auto move = [](std::vector<uint8_t>& d, size_t at, int64_t by) { Put16(d, at, static_cast<int>(S16(d, at) + by)); };
    std::vector<uint8_t> v = vertexes->data;
    for (int i = 0; i < nv; i++) move(v, 4 * i, dx), move(v, 4 * i + 2, dy);
    outVertexes.insert(outVertexes.end(), v.begin(), v.end());
    for (size_t at = 0; at + 10 <= things->data.size(); at += 10) {
      if (copy > 0 && IsStart(S16(things->data, at + 6))) continue;
      std::vector<uint8_t> t(things->data.begin() + static_cast<long>(at), things->data.begin() + static_cast<long>(at) + 10);
      move(t, 0, dx), move(t, 2, dy);
      outThings.insert(outThings.end(), t.begin(), t.end());
    }
    std::vector<uint8_t> l = linedefs->data;
    for (int i = 0; i < nl; i++) {
      Put16(l, 14 * i, U16(l, 14 * i) + copy * nv);
      Put16(l, 14 * i + 2, U16(l, 14 * i + 2) + copy * nv);
      for (size_t side : {10, 12})
        if (U16(l, 14 * i + side) != 0xFFFF) Put16(l, 14 * i + side, U16(l, 14 * i + side) + copy * ns);
    }
    outLines.insert(outLines.end(), l.begin(), l.end());
    std::vector<uint8_t> s = sidedefs->data;
    for (int i = 0; i < ns; i++) Put16(s, 30 * i + 28, U16(s, 30 * i + 28) + copy * nsec);
    outSides.insert(outSides.end(), s.begin(), s.end());
    outSectors.insert(outSectors.end(), sectors->data.begin(), sectors->data.end());
  }
  FixtureWad wad;
  AddLevel(wad, r.marker, outThings, outLines, outSides, outVertexes, outSectors);
  return wad.Bytes();
}

std::vector<uint8_t> WriteTiledLevelWad(const std::string& path, const std::string& wadPath,
                                        const std::string& level, int columns, int rows, std::string* why) {
  TilingRequest tiles;
  tiles.wadPath = wadPath;
  tiles.level = level;
  tiles.columns = columns;
  tiles.rows = rows;
  std::vector<uint8_t> tiled = TiledLevelWad(tiles, why);
  if (tiled.empty()) return tiled;
  std::FILE* f = std::fopen(path.c_str(), "wb");
  const bool written = f && std::fwrite(tiled.data(), 1, tiled.size(), f) == tiled.size();
  if (f && std::fclose(f) != 0) f = nullptr;
  if (!written || !f) {
    *why = "cannot write " + path;
    tiled.clear();
  }
  return tiled;
}
