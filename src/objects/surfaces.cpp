#include "objects/surfaces.h"

#include <algorithm>
#include <cstring>

#include "level/level.h"
#include "wad/swap.h"

namespace {

constexpr int LowestHeight = -16384, HighestHeight = 16383;

bool SectorExists(int sector) {
  RequireObjects(KindSector);
  return sector >= 0 && sector < SectorCount;
}

bool SideDefExists(int sidedef) {
  RequireObjects(KindSideDef);
  return sidedef >= 0 && sidedef < SideDefCount;
}

char* PartField(SideDef& s, WallPart part) {
  return part == WallPart::Upper ? s.upper : part == WallPart::Lower ? s.lower : s.normal;
}

// Writes a name into an 8-byte field, NUL-padded, upper-cased.
void PutName(char* field, const char* name) {
  char out[8] = {};
  for (int i = 0; i < 8 && name[i]; i++) {
    char c = name[i];
    out[i] = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  }
  std::memcpy(field, out, 8);
}

// Puts a name into a level's texture or flat field; true (and the level
// changed) when that made a difference.
bool ChangeName(char* field, const char* name) {
  char before[8];
  std::memcpy(before, field, 8);
  PutName(field, name);
  if (std::memcmp(before, field, 8) == 0) return false;
  LevelChanged = 1;
  return true;
}

void GetName(const char* field, char name[9]) {
  std::memcpy(name, field, 8);
  name[8] = '\0';
}

bool SetHeight(int16_t* field, int value) {
  if (value == *field) return false;
  *field = static_cast<int16_t>(value);
  LevelChanged = 1;
  return true;
}

}  // namespace

bool MoveSectorFloor(int sector, int by) {
  if (!SectorExists(sector)) return false;
  Sector& s = SectorTable[sector];
  // A floor moved up stops at the ceiling (a closed sector), not past it.
  int limit = std::min<int>(HighestHeight, by > 0 ? std::max<int>(s.ceilh, s.floorh) : HighestHeight);
  return SetHeight(&s.floorh, std::clamp(s.floorh + by, LowestHeight, limit));
}

bool MoveSectorCeiling(int sector, int by) {
  if (!SectorExists(sector)) return false;
  Sector& s = SectorTable[sector];
  int limit = std::max<int>(LowestHeight, by < 0 ? std::min<int>(s.floorh, s.ceilh) : LowestHeight);
  return SetHeight(&s.ceilh, std::clamp(s.ceilh + by, limit, HighestHeight));
}

bool ChangeSectorLight(int sector, int by) {
  if (!SectorExists(sector)) return false;
  Sector& s = SectorTable[sector];
  return SetHeight(&s.light, std::clamp(s.light + by, 0, 255));
}

bool MoveSideDefOffsets(int sidedef, int dx, int dy) {
  if (!SideDefExists(sidedef)) return false;
  SideDef& s = SideDefTable[sidedef];
  int x = std::clamp(s.xoff + dx, -32768, 32767), y = std::clamp(s.yoff + dy, -32768, 32767);
  if (x == s.xoff && y == s.yoff) return false;
  s.xoff = static_cast<int16_t>(x);
  s.yoff = static_cast<int16_t>(y);
  LevelChanged = 1;
  return true;
}

bool SetSideDefTexture(int sidedef, WallPart part, const char* name) {
  if (!SideDefExists(sidedef) || !name || !*name) return false;
  return ChangeName(PartField(SideDefTable[sidedef], part), name);
}

bool SetSectorFlat(int sector, bool ceiling, const char* name) {
  if (!SectorExists(sector) || !name || !*name) return false;
  return ChangeName(ceiling ? SectorTable[sector].ceilt : SectorTable[sector].floort, name);
}

void SideDefTextureName(int sidedef, WallPart part, char name[9]) {
  name[0] = '\0';
  if (SideDefExists(sidedef)) GetName(PartField(SideDefTable[sidedef], part), name);
}

void SectorFlatName(int sector, bool ceiling, char name[9]) {
  name[0] = '\0';
  if (SectorExists(sector)) GetName(ceiling ? SectorTable[sector].ceilt : SectorTable[sector].floort, name);
}
