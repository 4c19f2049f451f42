// The clipboard. The file is an ordinary patch WAD (so a user can look into
// it with the WAD tools): a ZANTCLIP entry with the mode and the middle
// point, then THINGS, LINEDEFS, SIDEDEFS, VERTEXES and SECTORS in the
// level's own record layout.
#include "objects/clipboard.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>

#include "level/records.h"
#include "objects/edit.h"
#include "objects/picking.h"
#include "platform/files.h"
#include "services/settings.h"
#include "wad/swap.h"
#include "wad/names.h"

namespace {

constexpr char InfoEntry[] = "ZANTCLIP";
constexpr const char* EntryNames[] = {"THINGS", "LINEDEFS", "SIDEDEFS", "VERTEXES", "SECTORS"};

void RequireAll() { RequireObjects(KindThing, KindLineDef, KindSideDef, KindVertex, KindSector); }

bool IsNone(const char field[8]) { return field[0] == '-' && field[1] == '\0'; }

// Numbers of the level's objects of one kind as they go into the
// clipboard: in the order first met.
struct Numbering {
  std::map<int, int> index;
  std::vector<int> order;
  int Add(int n) {
    auto [it, added] = index.emplace(n, static_cast<int>(order.size()));
    if (added) order.push_back(n);
    return it->second;
  }
  int Of(int n) const {
    auto it = index.find(n);
    return it == index.end() ? -1 : it->second;
  }
};

void PutInt16(std::vector<uint8_t>& out, int v) {
  out.push_back(static_cast<uint8_t>(v & 0xFF));
  out.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
}

void PutInt32(uint8_t* out, int32_t v) {
  for (int i = 0; i < 4; i++) out[i] = static_cast<uint8_t>((static_cast<uint32_t>(v) >> (8 * i)) & 0xFF);
}

int32_t GetInt32(const uint8_t* in) {
  return static_cast<int32_t>(in[0] | (in[1] << 8) | (in[2] << 16) | (static_cast<uint32_t>(in[3]) << 24));
}

int16_t GetInt16(const uint8_t* in) { return static_cast<int16_t>(in[0] | (in[1] << 8)); }

template <typename Record, typename Decode>
bool DecodeAll(const std::vector<uint8_t>& bytes, std::vector<Record>* out, Decode decode) {
  if (bytes.size() % sizeof(Record) != 0) return false;
  out->clear();
  for (size_t i = 0; i < bytes.size(); i += sizeof(Record)) out->push_back(decode(bytes.data() + i));
  return true;
}

int Snapped(int v, int grid) {
  if (grid <= 0) return v;
  const int half = grid / 2;
  return v >= 0 ? (v + half) / grid * grid : -((-v + half) / grid * grid);
}

}  // namespace

Clipboard CopyToClipboard(ObjectKind kind, SelectionList selection) {
  Clipboard clip;
  clip.kind = kind;
  RequireAll();
  Numbering things, lines, vertexes, sectors;
  std::vector<bool> sectorWanted(SectorCount, false);
  for (SelectionList n = selection; n; n = n->next) {
    const int o = n->number;
    switch (kind) {
      case KindThing:
        if (o >= 0 && o < ThingCount) things.Add(o);
        break;
      case KindVertex:
        if (o >= 0 && o < VertexCount) vertexes.Add(o);
        break;
      case KindLineDef:
        if (o >= 0 && o < LineDefCount) lines.Add(o);
        break;
      case KindSector:
        if (o >= 0 && o < SectorCount) sectorWanted[o] = true;
        break;
      default:
        break;
    }
  }
  auto sectorOf = [](int side) { return side >= 0 && side < SideDefCount ? SideDefTable[side].sector : -1; };
  if (kind == KindVertex) {
    // The linedefs both of whose ends were marked.
    for (int l = 0; l < LineDefCount; l++)
      if (vertexes.Of(LineDefTable[l].start) >= 0 && vertexes.Of(LineDefTable[l].end) >= 0) lines.Add(l);
  } else if (kind == KindSector) {
    for (int l = 0; l < LineDefCount; l++) {
      const int a = sectorOf(LineDefTable[l].sidedef1), b = sectorOf(LineDefTable[l].sidedef2);
      if ((a >= 0 && a < SectorCount && sectorWanted[a]) || (b >= 0 && b < SectorCount && sectorWanted[b])) lines.Add(l);
    }
    for (int t = 0; t < ThingCount; t++) {
      const int s = PickObject(KindSector, ThingTable[t].x, ThingTable[t].y, ThingTable[t].x, ThingTable[t].y);
      RequireAll();
      if (s >= 0 && s < SectorCount && sectorWanted[s]) things.Add(t);
    }
  }
  // The linedefs with their ends and sides; in the sectors mode only the
  // sides that face the marked sectors.
  for (int l : std::vector<int>(lines.order)) {
    LineDef ld = LineDefTable[l];
    int sides[2] = {ld.sidedef1, ld.sidedef2};
    for (int& side : sides) {
      const int s = sectorOf(side);
      if (side < 0 || side >= SideDefCount) {
        side = -1;
        continue;
      }
      if (kind == KindSector && !(s >= 0 && s < SectorCount && sectorWanted[s])) {
        side = -1;
        continue;
      }
      SideDef sd = SideDefTable[side];
      sd.sector = static_cast<int16_t>(s >= 0 && s < SectorCount ? sectors.Add(s) : -1);
      clip.sidedefs.push_back(sd);
      side = static_cast<int>(clip.sidedefs.size()) - 1;
    }
    if (sides[0] < 0 && sides[1] >= 0) {
      std::swap(sides[0], sides[1]);
      std::swap(ld.start, ld.end);
    }
    ld.sidedef1 = static_cast<int16_t>(sides[0]);
    ld.sidedef2 = static_cast<int16_t>(sides[1]);
    if (ld.sidedef1 >= 0 && ld.sidedef2 < 0 && (ld.flags & 4)) {
      // A wall now: passable no more, and its middle must be drawn.
      ld.flags = static_cast<int16_t>((ld.flags | 1) & ~4);
      SideDef& sd = clip.sidedefs[ld.sidedef1];
      if (IsNone(sd.normal)) {
        if (!IsNone(sd.lower))
          std::memcpy(sd.normal, sd.lower, 8);
        else if (!IsNone(sd.upper))
          std::memcpy(sd.normal, sd.upper, 8);
        else
          CopyNameField(sd.normal, walltexture);
      }
    }
    ld.start = static_cast<int16_t>(vertexes.Add(ld.start));
    ld.end = static_cast<int16_t>(vertexes.Add(ld.end));
    clip.linedefs.push_back(ld);
  }
  for (int v : vertexes.order) clip.vertexes.push_back(VertexTable[v]);
  for (int s : sectors.order) clip.sectors.push_back(SectorTable[s]);
  for (int t : things.order) clip.things.push_back(ThingTable[t]);
  // The middle of the bounding box of what was copied.
  int minX = 32767, minY = 32767, maxX = -32768, maxY = -32768;
  auto widen = [&](int x, int y) {
    minX = std::min(minX, x);
    minY = std::min(minY, y);
    maxX = std::max(maxX, x);
    maxY = std::max(maxY, y);
  };
  for (const Vertex& v : clip.vertexes) widen(v.x, v.y);
  for (const Thing& t : clip.things) widen(t.x, t.y);
  if (minX <= maxX) {
    clip.refX = (minX + maxX) / 2;
    clip.refY = (minY + maxY) / 2;
  }
  return clip;
}

std::string ClipboardFileName() {
  const std::string dir = UserCacheDirectory();
  return dir.empty() ? "" : dir + "/clipboard.wad";
}

bool WriteClipboard(const Clipboard& clip, const std::string& fileName) {
  if (fileName.empty()) return false;
  std::vector<uint8_t> info;
  PutInt16(info, clip.kind);
  PutInt16(info, clip.refX);
  PutInt16(info, clip.refY);
  const std::vector<uint8_t> entries[] = {
      info,
      EncodeRecords(clip.things.data(), static_cast<int32_t>(clip.things.size())),
      EncodeRecords(clip.linedefs.data(), static_cast<int32_t>(clip.linedefs.size())),
      EncodeRecords(clip.sidedefs.data(), static_cast<int32_t>(clip.sidedefs.size())),
      EncodeRecords(clip.vertexes.data(), static_cast<int32_t>(clip.vertexes.size())),
      EncodeRecords(clip.sectors.data(), static_cast<int32_t>(clip.sectors.size())),
  };
  std::vector<uint8_t> file(12);
  std::vector<uint8_t> directory;
  for (size_t i = 0; i < std::size(entries); i++) {
    uint8_t d[16] = {};
    PutInt32(d, static_cast<int32_t>(file.size()));
    PutInt32(d + 4, static_cast<int32_t>(entries[i].size()));
    CopyNameField(reinterpret_cast<char*>(d + 8), i == 0 ? InfoEntry : EntryNames[i - 1]);
    directory.insert(directory.end(), d, d + 16);
    file.insert(file.end(), entries[i].begin(), entries[i].end());
  }
  std::memcpy(file.data(), "PWAD", 4);
  PutInt32(file.data() + 4, static_cast<int32_t>(std::size(entries)));
  PutInt32(file.data() + 8, static_cast<int32_t>(file.size()));
  file.insert(file.end(), directory.begin(), directory.end());
  // Written beside and renamed into place: a run that pastes at the same
  // time never reads half a clipboard.
  const std::string partial = fileName + ".new";
  FILE* f = OpenFile(partial.c_str(), "wb");
  if (!f) return false;
  const bool written = std::fwrite(file.data(), 1, file.size(), f) == file.size();
  if (std::fclose(f) != 0 || !written || RenameFile(partial.c_str(), fileName.c_str()) != 0) {
    RemoveFile(partial.c_str());
    return false;
  }
  return true;
}

bool ReadClipboard(const std::string& fileName, Clipboard* clip) {
  if (fileName.empty()) return false;
  FILE* f = OpenFile(fileName.c_str(), "rb");
  if (!f) return false;
  std::vector<uint8_t> file;
  uint8_t buffer[65536];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) file.insert(file.end(), buffer, buffer + n);
  std::fclose(f);
  if (file.size() < 12 || std::memcmp(file.data(), "PWAD", 4) != 0) return false;
  const int32_t count = GetInt32(file.data() + 4), dir = GetInt32(file.data() + 8);
  if (count < 6 || dir < 12 || static_cast<size_t>(dir) + size_t(count) * 16 > file.size()) return false;
  std::map<std::string, std::vector<uint8_t>> lumps;
  for (int32_t i = 0; i < count; i++) {
    const uint8_t* d = file.data() + dir + i * 16;
    const int32_t start = GetInt32(d), size = GetInt32(d + 4);
    if (start < 0 || size < 0 || static_cast<size_t>(start) + size_t(size) > file.size()) return false;
    const std::string name(reinterpret_cast<const char*>(d + 8), strnlen(reinterpret_cast<const char*>(d + 8), 8));
    lumps[name].assign(file.begin() + start, file.begin() + start + size);
  }
  const std::vector<uint8_t>& info = lumps[InfoEntry];
  if (info.size() < 6) return false;
  Clipboard c;
  c.kind = GetInt16(info.data());
  c.refX = GetInt16(info.data() + 2);
  c.refY = GetInt16(info.data() + 4);
  if (!DecodeAll(lumps["THINGS"], &c.things, DecodeThing) || !DecodeAll(lumps["LINEDEFS"], &c.linedefs, DecodeLineDef) ||
      !DecodeAll(lumps["SIDEDEFS"], &c.sidedefs, DecodeSideDef) ||
      !DecodeAll(lumps["VERTEXES"], &c.vertexes, DecodeVertex) || !DecodeAll(lumps["SECTORS"], &c.sectors, DecodeSector))
    return false;
  // Every reference must name an object of the clipboard.
  const int vertexes = static_cast<int>(c.vertexes.size()), sides = static_cast<int>(c.sidedefs.size());
  for (const LineDef& l : c.linedefs) {
    if (l.start < 0 || l.start >= vertexes || l.end < 0 || l.end >= vertexes) return false;
    if (l.sidedef1 >= sides || l.sidedef2 >= sides || l.sidedef1 < -1 || l.sidedef2 < -1) return false;
  }
  for (const SideDef& s : c.sidedefs)
    if (s.sector < -1 || s.sector >= static_cast<int>(c.sectors.size())) return false;
  *clip = std::move(c);
  return true;
}

PasteResult PasteClipboard(const Clipboard& clip, int x, int y, int gridStep) {
  PasteResult r;
  const int dx = Snapped(x - clip.refX, gridStep), dy = Snapped(y - clip.refY, gridStep);
  auto fits = [](int v) { return v >= -32768 && v <= 32767; };
  for (const Vertex& v : clip.vertexes)
    if (!fits(v.x + dx) || !fits(v.y + dy)) r.problem = "The objects would leave the map";
  for (const Thing& t : clip.things)
    if (!fits(t.x + dx) || !fits(t.y + dy)) r.problem = "The objects would leave the map";
  if (!r.problem.empty()) return r;
  if (clip.things.empty() && clip.linedefs.empty() && clip.vertexes.empty() && clip.sectors.empty()) {
    r.problem = "The clipboard is empty";
    return r;
  }
  if (!RoomForObjects(KindThing, static_cast<int>(clip.things.size())) ||
      !RoomForObjects(KindLineDef, static_cast<int>(clip.linedefs.size())) ||
      !RoomForObjects(KindSideDef, static_cast<int>(clip.sidedefs.size())) ||
      !RoomForObjects(KindVertex, static_cast<int>(clip.vertexes.size())) ||
      !RoomForObjects(KindSector, static_cast<int>(clip.sectors.size()))) {
    r.problem = "The level has no room for the objects";
    return r;
  }
  RequireAll();
  const int vertexBase = VertexCount, sideBase = SideDefCount, sectorBase = SectorCount;
  const int lineBase = LineDefCount, thingBase = ThingCount;
  for (const Sector& s : clip.sectors) {
    CreateObject(KindSector, -1);
    RequireAll();
    SectorTable[SectorCount - 1] = s;
  }
  for (const Vertex& v : clip.vertexes) {
    const int vx = v.x + dx, vy = v.y + dy;
    CreateObject(KindVertex, -2, vx, vy);
    BoundsMinX = static_cast<int16_t>(std::min<int>(BoundsMinX, vx));
    BoundsMaxX = static_cast<int16_t>(std::max<int>(BoundsMaxX, vx));
    BoundsMinY = static_cast<int16_t>(std::min<int>(BoundsMinY, vy));
    BoundsMaxY = static_cast<int16_t>(std::max<int>(BoundsMaxY, vy));
  }
  for (const SideDef& s : clip.sidedefs) {
    CreateObject(KindSideDef, -1);
    RequireAll();
    SideDef& d = SideDefTable[SideDefCount - 1];
    d = s;
    d.sector = static_cast<int16_t>(s.sector >= 0 ? s.sector + sectorBase : -1);
  }
  for (const LineDef& l : clip.linedefs) {
    CreateObject(KindLineDef, -1);
    RequireAll();
    LineDef& d = LineDefTable[LineDefCount - 1];
    d = l;
    d.start = static_cast<int16_t>(l.start + vertexBase);
    d.end = static_cast<int16_t>(l.end + vertexBase);
    d.sidedef1 = static_cast<int16_t>(l.sidedef1 >= 0 ? l.sidedef1 + sideBase : -1);
    d.sidedef2 = static_cast<int16_t>(l.sidedef2 >= 0 ? l.sidedef2 + sideBase : -1);
  }
  for (const Thing& t : clip.things) {
    CreateObject(KindThing, -1, t.x + dx, t.y + dy);
    RequireAll();
    Thing& d = ThingTable[ThingCount - 1];
    d = t;
    d.x = static_cast<int16_t>(t.x + dx);
    d.y = static_cast<int16_t>(t.y + dy);
  }
  LevelChanged = 1;
  if (!clip.linedefs.empty() || !clip.vertexes.empty() || !clip.sectors.empty()) MapChanged = 1;
  r.done = true;
  r.kind = clip.kind;
  auto range = [&](int base, size_t n) {
    for (size_t i = 0; i < n; i++) r.objects.push_back(base + static_cast<int>(i));
  };
  switch (clip.kind) {
    case KindThing: range(thingBase, clip.things.size()); break;
    case KindVertex: range(vertexBase, clip.vertexes.size()); break;
    case KindLineDef: range(lineBase, clip.linedefs.size()); break;
    case KindSector: range(sectorBase, clip.sectors.size()); break;
    default: break;
  }
  return r;
}
