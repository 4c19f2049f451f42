// The thing catalogue: what the editor knows about each thing type of the
// game (name, map colour in both colour sets, radius), plus the texts for a
// thing's angle and appearance flags.
#include "objects/things.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>

#include "services/settings.h"

namespace {

enum Colour : uint8_t {
  BLACK, BLUE, GREEN, CYAN, RED, MAGENTA, BROWN, LIGHTGRAY,
  DARKGRAY, LIGHTBLUE, LIGHTGREEN, LIGHTCYAN, LIGHTRED, LIGHTMAGENTA, YELLOW, WHITE
};

struct ThingInfo {
  int16_t type;
  const char* name;     // a leading "*" belongs to the name and is shown
  Colour normal;        // colour while color2 is off
  Colour alternate;     // colour while color2 is on
  int16_t radius;       // map units
};

// Sorted by type, so that a lookup is a binary search.
constexpr ThingInfo Catalogue[] = {
    {1, "Player 1 Start", GREEN, GREEN, 16},
    {2, "Player 2 Start", GREEN, GREEN, 16},
    {3, "Player 3 Start", GREEN, GREEN, 16},
    {4, "Player 4 Start", GREEN, GREEN, 16},
    {5, "Fire Imp", LIGHTRED, RED, 16},
    {6, "Head Boss", LIGHTRED, LIGHTRED, 40},
    {7, "*DSparil", LIGHTRED, LIGHTRED, 28},
    {8, "Bag of Holding", BROWN, LIGHTMAGENTA, 20},
    {9, "*Maulotaur", LIGHTRED, LIGHTRED, 28},
    {10, "Wand Crystal", BROWN, WHITE, 16},
    {11, "DEATHMATCH Start", GREEN, LIGHTGREEN, 16},
    {12, "Wand Geode", BROWN, WHITE, 16},
    {13, "*Mace Spheres", BROWN, WHITE, 16},
    {14, "Teleport exit", WHITE, YELLOW, 16},
    {15, "Black Wizard", LIGHTRED, RED, 16},
    {16, "*Pile of Mace Spheres", BROWN, WHITE, 16},
    {17, "Skull 4", WHITE, WHITE, 16},
    {18, "Arrows", BROWN, BROWN, 16},
    {19, "Quiver", BROWN, CYAN, 16},
    {20, "*Lesser Runes", BROWN, WHITE, 16},
    {21, "*Greater Runes", BROWN, WHITE, 16},
    {22, "*Flame Orb", BROWN, WHITE, 16},
    {23, "*Inferno Orb", BROWN, WHITE, 16},
    {24, "Skull 3", WHITE, WHITE, 16},
    {25, "Skull 2", WHITE, WHITE, 16},
    {26, "Skull 1", WHITE, WHITE, 16},
    {27, "Snake Torch", WHITE, WHITE, 16},
    {28, "Chandelier", WHITE, WHITE, 16},
    {29, "Gray Pedestal", WHITE, BROWN, 16},
    {30, "Morph Ovum", LIGHTGREEN, LIGHTMAGENTA, 16},
    {31, "*Enchanted Shield", LIGHTGREEN, CYAN, 20},
    {32, "*Mystic Urn", LIGHTGREEN, LIGHTMAGENTA, 16},
    {33, "Torch", LIGHTGREEN, LIGHTMAGENTA, 16},
    {34, "Time Bomb", LIGHTGREEN, LIGHTMAGENTA, 16},
    {35, "Map Scroll", LIGHTGREEN, LIGHTMAGENTA, 20},
    {36, "*Chaos Device", LIGHTGREEN, LIGHTMAGENTA, 16},
    {37, "Small Stalagmite", WHITE, WHITE, 16},
    {38, "Large Stalagmite", WHITE, WHITE, 16},
    {39, "*Small Stalactite", WHITE, WHITE, 16},
    {40, "*Large Stalactite", WHITE, WHITE, 16},
    {41, "*E-Sound: Waterfall", YELLOW, YELLOW, 16},
    {42, "E-Sound: Wind", YELLOW, YELLOW, 16},
    {43, "Pod Generator", WHITE, YELLOW, 16},
    {44, "Wood Barrel", WHITE, BROWN, 16},
    {45, "Fire Mummy", LIGHTRED, RED, 22},
    {46, "Invisa-Fire Mummy", LIGHTRED, RED, 22},
    {47, "*Tall Brown Pillar", WHITE, BROWN, 16},
    {48, "*Moss 1", WHITE, WHITE, 16},
    {49, "*Moss 2", WHITE, WHITE, 16},
    {50, "Wall Torch", WHITE, BROWN, 16},
    {51, "*Hanging Corpse", WHITE, WHITE, 16},
    {52, "Blue Teleport Sparks", WHITE, YELLOW, 16},
    {53, "Claw", BROWN, BLUE, 16},
    {54, "Claw Orb", BROWN, WHITE, 16},
    {55, "Energy Orb", BROWN, WHITE, 16},
    {56, "*DSparil Spot", LIGHTRED, LIGHTRED, 20},
    {64, "Green Knight", LIGHTRED, RED, 24},
    {65, "Red Knight", LIGHTRED, RED, 24},
    {66, "Imp", LIGHTRED, RED, 16},
    {68, "Mummy", LIGHTRED, RED, 22},
    {69, "Invisa Mummy", LIGHTRED, RED, 22},
    {70, "*Weredragon", LIGHTRED, LIGHTRED, 32},
    {73, "Green Key", LIGHTGREEN, LIGHTMAGENTA, 20},
    {74, "Red Teleport Sparks", WHITE, YELLOW, 16},
    {75, "ShadowSphere", LIGHTGREEN, LIGHTMAGENTA, 16},
    {76, "Demon Flame Holder", WHITE, BROWN, 16},
    {79, "Blue Key", LIGHTGREEN, LIGHTMAGENTA, 20},
    {80, "Yellow Key", LIGHTGREEN, LIGHTMAGENTA, 20},
    {81, "Crystal Vial", LIGHTGREEN, CYAN, 16},
    {82, "Quartz Flask", LIGHTGREEN, LIGHTMAGENTA, 16},
    {83, "Wings of Wrath", LIGHTGREEN, LIGHTMAGENTA, 16},
    {84, "Ring of Invincibility", LIGHTGREEN, LIGHTMAGENTA, 16},
    {85, "Silver Shield", LIGHTGREEN, CYAN, 20},
    {86, "Tome of Power", LIGHTGREEN, LIGHTMAGENTA, 16},
    {87, "*Volcano", WHITE, WHITE, 16},
    {90, "*Sabreclaw", LIGHTRED, LIGHTRED, 20},
    {92, "*Ophidian", LIGHTRED, LIGHTRED, 22},
    {94, "Blue Sphere Statue", WHITE, WHITE, 16},
    {95, "Green Sphere Statue", WHITE, WHITE, 16},
    {96, "Yellow Sphere Statue", WHITE, WHITE, 16},
    {1200, "*A-Sound: Scream", YELLOW, YELLOW, 16},
    {1201, "*A-Sound: Squish", YELLOW, YELLOW, 16},
    {1202, "A-Sound: Dripping", YELLOW, YELLOW, 16},
    {1203, "A-Sound: Slow-steps", YELLOW, YELLOW, 16},
    {1204, "A-Sound: Heart beat", YELLOW, YELLOW, 16},
    {1205, "A-Sound: Bells", YELLOW, YELLOW, 16},
    {1206, "*A-Sound: Growl", YELLOW, YELLOW, 16},
    {1207, "*A-Sound: Magic", YELLOW, YELLOW, 16},
    {1208, "A-Sound: Laughter", YELLOW, YELLOW, 16},
    {1209, "A-Sound: Fast-steps", YELLOW, YELLOW, 16},
    {2001, "Crossbow", BROWN, BLUE, 20},
    {2002, "*Mace", BROWN, BLUE, 16},
    {2003, "*Phoenix Rod", BROWN, BLUE, 16},
    {2004, "*HellStaff", BROWN, BLUE, 16},
    {2005, "Gauntlets", BROWN, BLUE, 16},
    {2035, "Pop Pod", WHITE, YELLOW, 10},
};

constexpr bool SortedByType() {
  for (size_t i = 1; i < std::size(Catalogue); i++)
    if (Catalogue[i - 1].type >= Catalogue[i].type) return false;
  return true;
}
static_assert(SortedByType(), "the catalogue must stay sorted by type");

// Every type the catalogue does not know looks like this.
constexpr Colour UnknownColour = WHITE;
constexpr int16_t UnknownRadius = 16;

const ThingInfo* FindThing(int16_t type) {
  const ThingInfo* end = std::end(Catalogue);
  const ThingInfo* it = std::lower_bound(std::begin(Catalogue), end, type,
      [](const ThingInfo& info, int16_t t) { return info.type < t; });
  return it != end && it->type == type ? it : nullptr;
}

// "<UNKNOWN -32768>" is the longest text and fits with room to spare.
char UnknownNameBuffer[20];

struct AngleName {
  int16_t angle;
  const char* name;
};
constexpr AngleName CompassNames[] = {
    {0, "East"},       {45, "NorthEast"},  {90, "North"},  {135, "NorthWest"},
    {180, "West"},     {225, "SouthWest"}, {270, "South"}, {315, "SouthEast"},
};

// Appended in this order; each word brings its own trailing blank.
constexpr const char* AppearanceWords[] = {"D12 ", "D3 ", "D45 ", "Deaf ", "Multi "};

constexpr size_t AllWordsLength() {
  size_t length = 0;
  for (const char* word : AppearanceWords) length += std::char_traits<char>::length(word);
  return length;
}
char FlagsTextBuffer[40];
static_assert(AllWordsLength() < sizeof FlagsTextBuffer, "all appearance words must fit");

}  // namespace

int ThingMapColour(int16_t type) {
  // color2 is read at every call so that switching it recolours the very
  // next drawing.
  const ThingInfo* info = FindThing(type);
  if (!info) return UnknownColour;
  return color2 ? info->alternate : info->normal;
}

const char* ThingTypeName(int16_t type) {
  if (const ThingInfo* info = FindThing(type)) return info->name;
  std::snprintf(UnknownNameBuffer, sizeof UnknownNameBuffer, "<UNKNOWN %04d>", type);
  return UnknownNameBuffer;
}

int ThingMapRadius(int16_t type) {
  const ThingInfo* info = FindThing(type);
  return info ? info->radius : UnknownRadius;
}

const char* AngleCompassName(int16_t angle) {
  for (const AngleName& entry : CompassNames)
    if (entry.angle == angle) return entry.name;
  return "<ILLEGAL ANGLE>";
}

const char* ThingFlagsText(int16_t flags) {
  const uint16_t bits = static_cast<uint16_t>(flags);
  FlagsTextBuffer[0] = '\0';
  for (size_t bit = 0; bit < std::size(AppearanceWords); bit++)
    if (bits & (1u << bit)) std::strcat(FlagsTextBuffer, AppearanceWords[bit]);
  return FlagsTextBuffer;
}
