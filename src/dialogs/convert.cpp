#include "dialogs/convert.h"

#include <cstring>
#include <string_view>

#include "toolkit/dialogs.h"
#include "level/level.h"
#include "objects/edit.h"
#include "services/settings.h"
#include "wad/names.h"
#include "wad/swap.h"

namespace {

// A rule tests up to two of the eight stored bytes of a name: byte p1 must
// be c1 and byte p2 must be one of the characters of c2 (p2 < 0: no second
// test). NoTexture is the "nothing to convert" test: "-" or a name of one
// character. Always ends a list. A null result keeps the name.
enum class Test { Bytes, NoTexture, Always };

struct NameRule {
  Test test;
  int p1;
  char c1;
  int p2;
  std::string_view c2;
  const char* result;
};

constexpr NameRule Match(int p1, char c1, int p2, std::string_view c2, const char* result) {
  return {Test::Bytes, p1, c1, p2, c2, result};
}
constexpr NameRule Match(int p1, char c1, const char* result) {
  return {Test::Bytes, p1, c1, -1, {}, result};
}
constexpr NameRule KeepNoTexture() { return {Test::NoTexture, 0, 0, -1, {}, nullptr}; }
constexpr NameRule Otherwise(const char* result) { return {Test::Always, 0, 0, -1, {}, result}; }

// Tried first for all three textures of a sidedef.
constexpr NameRule SharedWallRules[] = {
    Match(0, 'C', 1, "R", "METL2"),
    Match(0, 'C', 1, "r", "METL2"),
    Match(0, 'S', 1, "W", "SW1OFF"),
    Match(0, 'W', 3, "D", "WOODWL"),
    Match(0, 'E', 4, "D", "DOOREXIT"),
};

constexpr NameRule UpperRules[] = {
    Match(3, 'D', 6, "R", "DOORSTON"),
    KeepNoTexture(),
    Otherwise("BRWNRCKS"),
};

constexpr NameRule LowerRules[] = {
    KeepNoTexture(),
    Otherwise("LAVA1"),
};

constexpr NameRule MiddleRules[] = {
    Match(3, 'B', 5, "G", "GATMETL5"),
    Match(3, 'S', 6, "L", "WDGAT64"),
    Match(0, 'M', 2, "D", "GATMETL5"),
    Match(1, 'P', 7, "3456", "SAINT1"),
    Match(0, 'M', 7, "E", "STNGLS2"),
    Match(0, 'M', 7, "2", "STNGLS3"),
    Match(0, 'M', 7, "3", "STNGLS1"),
    Match(0, 'L', 4, "RB345", "MOSAIC1"),
    Match(0, 'F', 1, "I", "REDWALL"),
    Match(0, 'D', 4, "1", "DOORWOOD"),
    Match(0, 'D', 4, "3", "DOORSTON"),
    Match(0, 'D', 4, "H", "DOORWOOD"),
    Match(0, 'D', 4, "S", "WOODWL"),
    Match(0, 'D', 4, "T", "WOODWL"),
    KeepNoTexture(),
    Otherwise("GRSTNPB"),
};

// Floors and ceilings; the sky rule applies to ceilings only and the last
// rule differs between the two (see ConvertedFlat).
constexpr NameRule FlatRules[] = {
    Match(0, 'N', "FLTSLUD1"),
    Match(1, 'W', "FLTWAWA1"),
    Match(0, 'B', "FLTSLUD1"),
    Match(0, 'L', "FLTLAVA1"),
    Match(0, 'G', "FLTTELE1"),
    Match(4, '1', 6, "1", "FLOOR10"),
    Match(3, '1', 5, "1", "FLOOR24"),
    Match(3, '1', 5, "2", "FLOOR21"),
    Match(3, '1', 5, "3", "FLOOR23"),
    Match(3, '1', 5, "4", "FLOOR22"),
    Match(3, '1', 5, "5", "FLOOR18"),
    Match(3, '1', 5, "6", "FLOOR19"),
    Match(4, '2', 5, "2", "FLOOR16"),
    Match(3, 'T', 4, "5", "FLOOR17"),
    Match(4, '5', 6, "1", "FLOOR12"),
    Match(4, '5', 6, "2", "FLOOR11"),
    Match(4, '5', 6, "3", "FLOOR09"),
    Match(4, '1', 5, "4", "FLOOR16"),
    Match(5, '1', 7, "1", "FLOOR16"),
    Match(5, '1', 7, "6", "FLOOR09"),
    Match(5, '1', 7, "7", "FLOOR09"),
    Match(5, '4', 7, "8", "FLOOR28"),
    Match(5, '5', 7, "1", "FLOOR29"),
    Match(5, '6', 7, "1", "FLOOR09"),
    Match(5, '7', 7, "2", "FLOOR18"),
    Match(4, '1', 6, "2", "FLOOR08"),
    Match(4, '1', 6, "3", "FLOOR08"),
};
constexpr NameRule SkyRule = Match(1, '_', 2, "S", nullptr);
constexpr const char* OtherCeiling = "FLOOR25";
constexpr const char* OtherFloor = "FLOOR04";

// Doom thing types and what they become; Same keeps the type, and added is
// the type of a thing placed beside the converted one (0: none).
constexpr int16_t Same = -1;
constexpr int16_t OtherThing = 81;

struct ThingRule {
  int16_t doomTypes[10];   // 0 ends the list
  int16_t becomes;
  int16_t added;
};

constexpr ThingRule ThingRules[] = {
    {{1, 2, 3, 4, 8, 11, 14, 2001, 2005}, Same, 0},
    {{9}, 10, 66},
    {{3004}, 18, 5},
    {{2048}, 12, 55},
    {{3006}, 66, 0},
    {{3001}, 45, 0},
    {{3002}, 68, 0},
    {{58}, 69, 0},
    {{3005}, 15, 0},
    {{3003}, 65, 0},
    {{7, 16}, 6, 0},
    {{2035}, 2035, 0},
    {{30, 31, 32, 33, 36, 37}, 44, 0},
    {{41}, 74, 0},
    {{48}, 47, 0},
    {{43, 47}, 37, 0},
    {{54}, 38, 0},
    {{35, 44, 45, 46, 55, 56, 57, 2028}, 27, 0},
    {{42}, 76, 0},
    {{49, 50, 51, 52, 53, 59, 60, 61, 62, 63}, 17, 0},
    {{5, 40}, 79, 0},
    {{6, 39}, 80, 0},
    {{13, 38}, 73, 0},
    {{2015}, 24, 0},
    {{2011, 2014}, 81, 0},
    {{2018}, 85, 0},
    {{2019}, 31, 0},
    {{2012}, 82, 0},
    {{2013}, 32, 0},
    {{2026}, 35, 0},
    {{2024}, 75, 0},
    {{2023}, 86, 0},
    {{2022}, 84, 0},
    {{2045}, 33, 0},
    {{2002}, 53, 0},
    {{2003}, 2003, 0},
    {{2004}, 2002, 0},
    {{2006}, 2004, 0},
    {{2007}, 12, 0},
    {{2008}, 18, 0},
    {{2049}, 19, 0},
    {{2010}, 22, 0},
    {{2046}, 23, 0},
    {{2047}, 16, 0},
    {{17}, 21, 0},
    {{2025}, 83, 0},
};

// The largest number of objects of one kind a level can hold.
constexpr int MaxObjects = 32767;

bool Matches(const NameRule& rule, const char name[8]) {
  switch (rule.test) {
    case Test::Always: return true;
    case Test::NoTexture: return name[0] == '-' || name[1] == '\0';
    case Test::Bytes:
      return name[rule.p1] == rule.c1 &&
             (rule.p2 < 0 || rule.c2.find(name[rule.p2]) != std::string_view::npos);
  }
  return false;
}

// The first matching rule decides; found tells whether any rule matched.
template <size_t N>
const char* FirstMatch(const NameRule (&rules)[N], const char name[8], bool* found) {
  for (const NameRule& rule : rules)
    if (Matches(rule, name)) {
      *found = true;
      return rule.result;
    }
  *found = false;
  return nullptr;
}

void Rename(char field[8], const char* result) {
  if (result) CopyNameField(field, result);
}

void ConvertSideDefs(int count) {
  RequireObjects(KindSideDef);
  for (int i = 0; i < count; i++) {
    SideDef& sd = SideDefTable[i];
    Rename(sd.upper, ConvertedWallTexture(sd.upper, WallPart::Upper));
    Rename(sd.lower, ConvertedWallTexture(sd.lower, WallPart::Lower));
    Rename(sd.normal, ConvertedWallTexture(sd.normal, WallPart::Middle));
  }
}

void ConvertSectors(int count) {
  RequireObjects(KindSector);
  for (int i = 0; i < count; i++) {
    Sector& s = SectorTable[i];
    Rename(s.ceilt, ConvertedFlat(s.ceilt, true));
    Rename(s.floort, ConvertedFlat(s.floort, false));
  }
}

void ConvertThings(int count) {
  RequireObjects(KindThing);
  for (int i = 0; i < count; i++) {
    ThingConversion c = ConvertedThing(ThingTable[i].type);
    // The added thing is a copy of this one (same place, angle and flags),
    // appended behind the things being converted. A level that already
    // holds as many things as it can gets no added thing.
    if (c.added != 0 && ThingCount < MaxObjects) {
      ThingTable[i].type = c.added;
      CreateObject(KindThing, i, ThingTable[i].x, ThingTable[i].y);
      RequireObjects(KindThing);   // the array may have moved
    }
    ThingTable[i].type = c.type;
  }
}

}  // namespace

const char* ConvertedWallTexture(const char name[8], WallPart part) {
  bool found = false;
  const char* result = FirstMatch(SharedWallRules, name, &found);
  if (found) return result;
  switch (part) {
    case WallPart::Upper: return FirstMatch(UpperRules, name, &found);
    case WallPart::Lower: return FirstMatch(LowerRules, name, &found);
    case WallPart::Middle: return FirstMatch(MiddleRules, name, &found);
  }
  return nullptr;
}

const char* ConvertedFlat(const char name[8], bool ceiling) {
  bool found = false;
  const char* result = FirstMatch(FlatRules, name, &found);
  if (found) return result;
  if (ceiling) return Matches(SkyRule, name) ? nullptr : OtherCeiling;
  return OtherFloor;
}

ThingConversion ConvertedThing(int16_t type) {
  for (const ThingRule& rule : ThingRules)
    for (int16_t doomType : rule.doomTypes) {
      if (doomType == 0) break;
      if (doomType == type) return {rule.becomes == Same ? type : rule.becomes, rule.added};
    }
  return {OtherThing, 0};
}

void ConvertDoomLevel() {
  // Only the objects present now are converted: things added on the way are
  // Heretic things already.
  int sidedefs = SideDefCount, sectors = SectorCount, things = ThingCount;
  ConvertSideDefs(sidedefs);
  ConvertSectors(sectors);
  ConvertThings(things);
  LevelChanged = 1;
}

bool AskAndConvertDoomLevel() {
  if (!expert && !AskYesNo(-1, -1, "This will change all textures and things", "Do you really want to do this?"))
    return false;
  ConvertDoomLevel();
  return true;
}
