// zantbsp --check: the nodes a WAD already holds, checked without building
// anything. The level's records are taken exactly as stored (no vertex is
// dropped or renumbered, as the editor's loader would), because the stored
// SEGS refer to the stored numbering, split vertexes included.
#include "programs/nodecheck.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "level/blockmap.h"
#include "level/bspcheck.h"
#include "level/geometry.h"
#include "level/level.h"
#include "level/records.h"
#include "wad/bytes.h"
#include "wad/memory.h"
#include "wad/wadfile.h"

namespace {

constexpr int BlockSize = 128;

struct StoredLevel {
  std::vector<uint8_t> linedefs, sidedefs, vertexes, segs, ssectors, nodes, blockmap;
  bool hasBlockmap = false;
};

std::vector<uint8_t> ReadEntry(WadFile* wad, const WadDirEntry& e) {
  std::vector<uint8_t> bytes(static_cast<size_t>(e.size));
  if (e.size > 0) {
    WadSeek(wad, e.start);
    WadRead(wad, bytes.data(), e.size);
  }
  return bytes;
}

// The entries that follow the marker at index `at`, up to the next marker.
StoredLevel ReadStoredLevel(WadFile* wad, int32_t at) {
  StoredLevel level;
  struct Want {
    const char* name;
    std::vector<uint8_t>* into;
  };
  const Want wanted[] = {{"LINEDEFS", &level.linedefs}, {"SIDEDEFS", &level.sidedefs}, {"VERTEXES", &level.vertexes},
                         {"SEGS", &level.segs},         {"SSECTORS", &level.ssectors}, {"NODES", &level.nodes},
                         {"BLOCKMAP", &level.blockmap}};
  for (int32_t i = at + 1; i < wad->dirSize; i++) {
    const WadDirEntry& e = wad->directory[i];
    if (!IsLevelEntryName(e.name)) break;
    for (const Want& w : wanted)
      if (EntryNameEquals(e.name, w.name)) {
        *w.into = ReadEntry(wad, e);
        if (w.into == &level.blockmap) level.hasBlockmap = true;
      }
  }
  return level;
}

// The stored records, as the level's tables, for the node checker.
void SetTables(const StoredLevel& level) {
  ForgetLevel();
  // Linedefs, sidedefs and vertexes are numbered unsigned, as the
  // limit-removing engines read them.
  VertexCount = static_cast<int32_t>(std::min<size_t>(level.vertexes.size() / VertexRecordSize, 65536));
  LineDefCount = static_cast<int32_t>(std::min<size_t>(level.linedefs.size() / LineDefRecordSize, 65535));
  SideDefCount = static_cast<int32_t>(std::min<size_t>(level.sidedefs.size() / SideDefRecordSize, 65535));
  VertexTable = static_cast<Vertex*>(FarAlloc((VertexCount + 1) * sizeof(Vertex)));
  LineDefTable = static_cast<LineDef*>(FarAlloc((LineDefCount + 1) * sizeof(LineDef)));
  SideDefTable = static_cast<SideDef*>(FarAlloc((SideDefCount + 1) * sizeof(SideDef)));
  for (int i = 0; i < VertexCount; i++) VertexTable[i] = DecodeVertex(&level.vertexes[VertexRecordSize * size_t(i)]);
  for (int i = 0; i < LineDefCount; i++) LineDefTable[i] = DecodeLineDef(&level.linedefs[LineDefRecordSize * size_t(i)]);
  for (int i = 0; i < SideDefCount; i++) SideDefTable[i] = DecodeSideDef(&level.sidedefs[SideDefRecordSize * size_t(i)]);
}

// References the node checker relies on: every linedef's vertexes and
// sidedefs exist.
std::string CheckReferences() {
  char text[120];
  for (int i = 0; i < LineDefCount; i++) {
    const LineDef& l = LineDefTable[i];
    if (VertexNumber(l.start) >= VertexCount || VertexNumber(l.end) >= VertexCount) {
      std::snprintf(text, sizeof text, "linedef %d refers to a missing vertex", i);
      return text;
    }
    for (int16_t s : {l.sidedef1, l.sidedef2})
      if (SideDefNumber(s) >= SideDefCount) {
        std::snprintf(text, sizeof text, "linedef %d refers to a missing sidedef", i);
        return text;
      }
  }
  return "";
}

// Every block that a linedef passes through lists it. A linedef that only
// touches a block's border may be listed or not, so the test looks at the
// block's inside (its border moved in by one unit).
// An empty BLOCKMAP is what a rebuild writes for a level too large for
// one (the limit-removing engines then make their own): it passes, with a
// note, only where no BLOCKMAP can be stored.
std::string CheckBlockmap(const StoredLevel& level, std::string* note) {
  if (level.hasBlockmap && level.blockmap.empty()) {
    SetBoundsFromVertexes();
    if (BlockmapFits()) return "the BLOCKMAP is empty";
    *note = " (the level is too large for a BLOCKMAP; the engine makes its own)";
    return "";
  }
  if (!level.hasBlockmap || level.blockmap.size() < 8) return "there is no BLOCKMAP";
  const std::vector<uint8_t>& b = level.blockmap;
  const int originX = LoadInt16(&b[0]), originY = LoadInt16(&b[2]);
  const int columns = LoadInt16(&b[4]), rows = LoadInt16(&b[6]);
  const size_t words = b.size() / 2;
  if (columns <= 0 || rows <= 0 || size_t(4) + size_t(columns) * rows > words) return "the BLOCKMAP's grid does not fit in it";
  auto word = [&](size_t i) { return static_cast<uint16_t>(LoadInt16(&b[2 * i])); };
  auto listHolds = [&](int column, int row, int linedef) {
    size_t at = word(4 + size_t(row) * columns + column);
    for (size_t i = at + 1; i < words; i++) {   // the list starts with a 0
      uint16_t v = word(i);
      if (v == 0xFFFF) return false;
      if (v == linedef) return true;
    }
    return false;
  };
  char text[160];
  for (int i = 0; i < LineDefCount; i++) {
    const Vertex& s = VertexTable[VertexNumber(LineDefTable[i].start)];
    const Vertex& e = VertexTable[VertexNumber(LineDefTable[i].end)];
    int c0 = (std::min(s.x, e.x) - originX) / BlockSize, c1 = (std::max(s.x, e.x) - originX) / BlockSize;
    int r0 = (std::min(s.y, e.y) - originY) / BlockSize, r1 = (std::max(s.y, e.y) - originY) / BlockSize;
    if (std::min(s.x, e.x) < originX || std::min(s.y, e.y) < originY || c1 >= columns || r1 >= rows) {
      std::snprintf(text, sizeof text, "linedef %d lies outside the BLOCKMAP's grid", i);
      return text;
    }
    for (int c = c0; c <= c1; c++)
      for (int r = r0; r <= r1; r++) {
        int x0 = originX + c * BlockSize, y0 = originY + r * BlockSize;
        if (!SegmentCrossesBox(s.x, s.y, e.x, e.y, x0 + 1, y0 + 1, x0 + BlockSize - 2, y0 + BlockSize - 2)) continue;
        if (!listHolds(c, r, i)) {
          std::snprintf(text, sizeof text, "the BLOCKMAP's block (%d, %d) does not list linedef %d", c, r, i);
          return text;
        }
      }
  }
  return "";
}

}  // namespace

bool LevelChosen(const std::vector<std::string>& levels, const char name[8]) {
  if (levels.empty()) return true;
  for (const std::string& l : levels)
    if (EntryNameEquals(name, l.c_str())) return true;
  return false;
}

int CheckWadNodes(const char* input, const std::vector<std::string>& levels, bool quiet) {
  WadFile* wad = MountWadAlone(input);
  int valid = 0, failed = 0, warned = 0;
  for (int32_t i = 0; i < wad->dirSize; i++) {
    const WadDirEntry& e = wad->directory[i];
    int episode, mission;
    if (!LevelMarkerNumbers(e.name, &episode, &mission) || !LevelChosen(levels, e.name)) continue;
    char name[9] = {};
    std::memcpy(name, e.name, 8);
    StoredLevel level = ReadStoredLevel(wad, i);
    SetTables(level);
    // A fault would break play: the level fails. A quirk the game
    // tolerates is told as a warning, and the level counts as valid.
    std::string fault = CheckReferences();
    std::vector<std::string> quirks;
    if (fault.empty()) {
      for (const std::string& problem : CheckStoredBspEntries(level.segs, level.ssectors, level.nodes)) {
        const BspProblemKind kind = KindOfBspProblem(problem);
        if (kind.fault && fault.empty())
          fault = problem + " [" + kind.name + "]";
        else if (!kind.fault)
          quirks.push_back(problem + " [" + kind.name + "]");
      }
    }
    std::string note;
    if (fault.empty()) fault = CheckBlockmap(level, &note);
    ForgetLevel();
    if (!fault.empty()) {
      failed++;
      std::fprintf(stderr, "%s: %s\n", name, fault.c_str());
    } else if (!quirks.empty()) {
      valid++;
      warned++;
      if (!quiet) {
        std::string more = quirks.size() > 1 ? " (and " + std::to_string(quirks.size() - 1) + " more)" : "";
        std::fprintf(stderr, "%s: valid%s, with a warning: %s%s\n", name, note.c_str(), quirks.front().c_str(),
                     more.c_str());
      }
    } else {
      valid++;
      if (!quiet) std::fprintf(stderr, "%s: valid%s\n", name, note.c_str());
    }
  }
  for (const std::string& l : levels) {
    bool found = false;
    for (int32_t i = 0; i < wad->dirSize && !found; i++) found = EntryNameEquals(wad->directory[i].name, l.c_str());
    if (!found) {
      std::fprintf(stderr, "%s: no such level in \"%s\"\n", l.c_str(), input);
      failed++;
    }
  }
  if (valid + failed == 0)
    std::fprintf(stderr, "zantbsp: \"%s\" holds no level to check (levels are named ExMy or MAPxx)\n", input);
  if (!quiet) {
    std::string warnings = warned > 0 ? " (" + std::to_string(warned) + " with warnings)" : "";
    std::fprintf(stderr, "%d level%s valid, %d not%s\n", valid, valid == 1 ? "" : "s", failed, warnings.c_str());
  }
  CloseAllWads();
  return failed > 0 || valid == 0 ? 1 : 0;
}
