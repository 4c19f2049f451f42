// The level checks of the Check menu, run without a screen over every level
// of a set of WADs: the same conditions as the menu's four checks (closed
// sectors, cross-references, missing textures, texture names), plus the
// types the game does not know and a missing player 1 start. Each problem
// is one printed line; nothing is asked, fixed or written.
#include "dialogs/batchcheck.h"

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "games/games.h"
#include "level/level.h"
#include "level/texnames.h"
#include "objects/levelrefs.h"
#include "objects/picking.h"
#include "services/settings.h"
#include "services/shell.h"
#include "wad/swap.h"
#include "wad/wadfile.h"

namespace {

// A name field (8 characters, NUL-padded) upper-cased, as the lists are
// compared: ignoring case.
std::string UpperName(const char* field) {
  std::string name;
  for (int i = 0; i < 8 && field[i]; i++) name += static_cast<char>(std::toupper(static_cast<unsigned char>(field[i])));
  return name;
}

std::unordered_set<std::string> NameSet(char* const* list, int count) {
  std::unordered_set<std::string> names;
  for (int i = 0; list && i < count; i++)
    if (list[i]) names.insert(UpperName(list[i]));
  return names;
}

struct Problems {
  std::vector<std::string> lines;
  void Add(const char* format, ...) __attribute__((format(printf, 2, 3))) {
    char text[160];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    lines.push_back(text);
  }
};

void CheckSectorsClosed(Problems* p) {
  RequireObjects(KindLineDef, KindSideDef, KindVertex);
  // Per sector and vertex: bit 0, a side of the sector starts there; bit 1,
  // one ends there. A vertex with only one of them leaves the sector open.
  std::unordered_map<int64_t, uint8_t> marks;
  auto mark = [&](int sector, int vertex, uint8_t bit) {
    if (vertex >= 0 && vertex < VertexCount && sector >= 0) marks[int64_t{sector} << 16 | vertex] |= bit;
  };
  for (int i = 0; i < LineDefCount; i++) {
    const LineDef& l = LineDefTable[i];
    const int s1 = SectorOfSideDef(l.sidedef1), s2 = SectorOfSideDef(l.sidedef2);
    if (s1 >= 0 && s1 < SectorCount) {
      mark(s1, l.start, 1);
      mark(s1, l.end, 2);
    }
    if (s2 >= 0 && s2 < SectorCount) {
      mark(s2, l.end, 1);
      mark(s2, l.start, 2);
    }
  }
  std::vector<int64_t> open;
  for (const auto& [key, bits] : marks)
    if (bits == 1 || bits == 2) open.push_back(key);
  std::sort(open.begin(), open.end());
  for (int64_t key : open)
    p->Add("sector %d: not closed (no sidedef %s at vertex %d)", static_cast<int>(key >> 16),
           marks[key] == 1 ? "ends" : "starts", static_cast<int>(key & 0xFFFF));

  SideSectorIndex index;
  BuildSideSectorIndex(&index);
  for (int i = 0; i < LineDefCount; i++) {
    for (int side = 1; side >= 0; side--) {
      const int sd = side == 1 ? LineDefTable[i].sidedef1 : LineDefTable[i].sidedef2;
      if (!ValidSideDef(sd)) continue;
      const int own = SideDefTable[sd].sector;
      const int facing = SectorOnSideIndexed(index, i, side);
      if (facing == own) continue;
      const char* which = side == 1 ? "first" : "second";
      if (facing == -1)
        p->Add("linedef %d: sector %d is not closed here (%s sidedef %d)", i, own, which, sd);
      else
        p->Add("linedef %d: sectors %d and %d are not closed here (%s sidedef %d)", i, own, facing, which, sd);
    }
  }
}

void CheckReferences(Problems* p) {
  RequireObjects(KindLineDef, KindSideDef);
  for (int i = 0; i < LineDefCount; i++) {
    const LineDef& l = LineDefTable[i];
    if (l.sidedef1 < 0)
      p->Add("linedef %d: no first sidedef", i);
    else if (l.sidedef1 == l.sidedef2)
      p->Add("linedef %d: uses sidedef %d twice", i, l.sidedef1);
    else if (l.start == l.end)
      p->Add("linedef %d: uses vertex %d twice", i, l.start);
  }
  // All but the lowest-numbered linedef of each pair of vertexes.
  std::unordered_map<int64_t, int> firstBetween;
  for (int i = 0; i < LineDefCount; i++) {
    const LineDef& l = LineDefTable[i];
    const int a = std::min(l.start, l.end), b = std::max(l.start, l.end);
    const int64_t key = int64_t{a} << 32 | static_cast<uint32_t>(b);
    auto [it, added] = firstBetween.emplace(key, i);
    if (!added) p->Add("linedef %d: between the same vertexes as linedef %d", i, it->second);
  }
  for (int i = 0; i < LineDefCount; i++) {
    const LineDef& l = LineDefTable[i];
    const bool twoSided = l.sidedef2 >= 0;
    if (!twoSided && !(l.flags & 0x01)) p->Add("linedef %d: one-sided but not impassible", i);
    if (!twoSided && (l.flags & 0x04)) p->Add("linedef %d: one-sided but its two-sided flag is set", i);
    if (twoSided && !(l.flags & 0x04)) p->Add("linedef %d: two-sided but its two-sided flag is not set", i);
  }
  std::vector<bool> vertexUsed(static_cast<size_t>(std::max<int>(VertexCount, 0)));
  std::vector<bool> sidedefUsed(static_cast<size_t>(std::max<int>(SideDefCount, 0)));
  std::vector<bool> sectorUsed(static_cast<size_t>(std::max<int>(SectorCount, 0)));
  auto use = [](std::vector<bool>& used, int n) {
    if (n >= 0 && n < static_cast<int>(used.size())) used[static_cast<size_t>(n)] = true;
  };
  for (int i = 0; i < LineDefCount; i++) {
    const LineDef& l = LineDefTable[i];
    use(vertexUsed, l.start);
    use(vertexUsed, l.end);
    use(sidedefUsed, l.sidedef1);
    use(sidedefUsed, l.sidedef2);
    use(sectorUsed, SectorOfSideDef(l.sidedef1));
    use(sectorUsed, SectorOfSideDef(l.sidedef2));
  }
  for (size_t n = 0; n < vertexUsed.size(); n++)
    if (!vertexUsed[n]) p->Add("vertex %zu: not bound to any linedef", n);
  for (size_t n = 0; n < sidedefUsed.size(); n++)
    if (!sidedefUsed[n]) p->Add("sidedef %zu: not bound to any linedef", n);
  for (size_t n = 0; n < sectorUsed.size(); n++)
    if (!sectorUsed[n]) p->Add("sector %zu: not bound to any sidedef", n);
}

void CheckMissingTextures(Problems* p) {
  RequireObjects(KindLineDef, KindSideDef, KindSector);
  for (int s = 0; s < SectorCount; s++) {
    const Sector& sector = SectorTable[s];
    if (IsNoTexture(sector.ceilt))
      p->Add("sector %d: no ceiling texture", s);
    else if (IsNoTexture(sector.floort))
      p->Add("sector %d: no floor texture", s);
    else if (sector.ceilh < sector.floorh)
      p->Add("sector %d: ceiling lower than the floor", s);
    else if (sector.ceilh - sector.floorh > 1023)
      p->Add("sector %d: ceiling more than 1023 above the floor", s);
  }
  for (int i = 0; i < LineDefCount; i++) {
    const LineDef& l = LineDefTable[i];
    const int s1 = SectorOfSideDef(l.sidedef1), s2 = SectorOfSideDef(l.sidedef2);
    if (s1 >= 0 && s2 < 0) {
      if (IsNoTexture(SideDefTable[l.sidedef1].normal)) p->Add("linedef %d: missing normal texture", i);
      continue;
    }
    if (s1 < 0 || s2 < 0 || s1 >= SectorCount || s2 >= SectorCount) continue;
    const Sector &a = SectorTable[s1], &b = SectorTable[s2];
    const bool bothSky = TextureNameIs(a.ceilt, "F_SKY1") && TextureNameIs(b.ceilt, "F_SKY1");
    for (int onSecond = 0; onSecond <= 1; onSecond++) {
      const Sector& near = onSecond ? b : a;
      const Sector& far = onSecond ? a : b;
      const SideDef& side = SideDefTable[onSecond ? l.sidedef2 : l.sidedef1];
      const char* where = onSecond ? " (second side)" : "";
      if (near.ceilh > far.ceilh && IsNoTexture(side.upper) && !bothSky)
        p->Add("linedef %d: missing upper texture%s", i, where);
      if (near.floorh < far.floorh && IsNoTexture(side.lower)) p->Add("linedef %d: missing lower texture%s", i, where);
    }
  }
}

void CheckTextureNames(Problems* p, const std::unordered_set<std::string>& walls,
                       const std::unordered_set<std::string>& flats) {
  RequireObjects(KindSideDef, KindSector);
  for (int s = 0; s < SectorCount; s++) {
    const Sector& sector = SectorTable[s];
    if (!flats.count(UpperName(sector.ceilt)))
      p->Add("sector %d: ceiling texture \"%s\" is not a flat", s, UpperName(sector.ceilt).c_str());
    if (!flats.count(UpperName(sector.floort)))
      p->Add("sector %d: floor texture \"%s\" is not a flat", s, UpperName(sector.floort).c_str());
  }
  for (int sd = 0; sd < SideDefCount; sd++) {
    const SideDef& side = SideDefTable[sd];
    const struct {
      const char* label;
      const char* field;
    } textures[] = {{"upper", side.upper}, {"lower", side.lower}, {"normal", side.normal}};
    for (const auto& t : textures)
      if (!walls.count(UpperName(t.field)))
        p->Add("sidedef %d: %s texture \"%s\" is not a wall texture", sd, t.label, UpperName(t.field).c_str());
  }
}

void CheckTypes(Problems* p) {
  RequireObjects(KindThing, KindLineDef, KindSector);
  bool player1 = false;
  const GameDefinition& game = CurrentGame();
  for (int t = 0; t < ThingCount; t++) {
    const int16_t type = ThingTable[t].type;
    if (!FindThingDefinition(type)) p->Add("thing %d: unknown thing type %d", t, type);
    if (!game.playerStarts.empty() && type == game.playerStarts[0]) player1 = true;
  }
  for (int i = 0; i < LineDefCount; i++)
    if (!IsKnownLineDefType(LineDefTable[i].type))
      p->Add("linedef %d: unknown linedef type %d", i, LineDefTable[i].type);
  for (int s = 0; s < SectorCount; s++)
    if (!IsKnownSectorType(SectorTable[s].type)) p->Add("sector %d: unknown sector type %d", s, SectorTable[s].type);
  if (!player1) p->Add("no player 1 start");
}

// The level markers to check, in directory order, each once: those of the
// patch WADs, or of the main WAD when there is none.
std::vector<std::string> LevelsToCheck() {
  std::vector<std::string> names;
  const WadFile* first = WadFileList && WadFileList->next ? WadFileList->next : WadFileList;
  for (const WadFile* wad = first; wad; wad = wad->next) {
    for (int32_t i = 0; i < wad->dirSize; i++) {
      char name[9] = {};
      std::memcpy(name, wad->directory[i].name, 8);
      if (!IsAnyLevelMarker(name)) continue;
      if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
    }
  }
  return names;
}

}  // namespace

std::vector<std::string> FindLevelProblems() {
  Problems p;
  const std::unordered_set<std::string> walls = NameSet(WallTextureNames, WallTextureCount);
  const std::unordered_set<std::string> flats = NameSet(FlatNames, FlatCount);
  CheckSectorsClosed(&p);
  CheckReferences(&p);
  CheckMissingTextures(&p);
  CheckTextureNames(&p, walls, flats);
  CheckTypes(&p);
  return p.lines;
}

int CheckLevelsCommand() {
  WriteLog(": Checking levels\n");
  WriteLog("\tGame: %s (%s)\n", GameTitle(CurrentGameId()), GameReason()[0] ? GameReason() : "the default");
  int status = 0;
  // A patch WAD that is not there cannot be checked.
  for (char** name = pwad; name && *name; name++)
    if (!WadFileExists(*name)) status = 2;
  std::printf("\nChecking the levels as %s levels.\n", GameTitle(CurrentGameId()));
  LoadWallTextureNames();
  LoadFlatNames();
  int levels = 0, faulty = 0;
  for (const std::string& level : LevelsToCheck()) {
    LoadLevelNamed(level.c_str());
    std::vector<std::string> problems = FindLevelProblems();
    for (const std::string& line : problems) std::printf("%s: %s\n", level.c_str(), line.c_str());
    if (problems.empty())
      std::printf("%s: no problems\n", level.c_str());
    else
      std::printf("%s: %zu problem%s\n", level.c_str(), problems.size(), problems.size() == 1 ? "" : "s");
    WriteLog("\t%s: %zu problems\n", level.c_str(), problems.size());
    ForgetLevel();
    LevelEntry = nullptr;
    levels++;
    if (!problems.empty()) faulty++;
  }
  ForgetWallTextureNames();
  ForgetFlatNames();
  std::printf("%d level%s checked, %d with problems.\n", levels, levels == 1 ? "" : "s", faulty);
  if (status == 0 && faulty > 0) status = 1;
  return status;
}
