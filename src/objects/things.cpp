// The thing catalogue: what the editor knows about each thing type of the
// game in use (name, map colour in both colour sets, radius; from its
// definition, games/games.h), plus the texts for a thing's angle and
// appearance flags.
#include "objects/things.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "games/games.h"
#include "services/settings.h"

namespace {

// Every type the game does not know looks like this.
constexpr int UnknownColour = 15;   // white
// The same radius as a player start, used when a type has no row to take one from.
constexpr int16_t UnknownRadius = 16;

// "<UNKNOWN -32768>" is the longest text and fits with room to spare.
char UnknownNameBuffer[20];

// Pairs an angle in degrees with its compass direction.
struct AngleName {
  int16_t angle;
  const char* name;
};
// Angles run counter-clockwise from east in steps of 45 degrees, so 90 is north and 270 is south.
constexpr AngleName CompassNames[] = {
    {0, "East"},       {45, "NorthEast"},  {90, "North"},  {135, "NorthWest"},
    {180, "West"},     {225, "SouthWest"}, {270, "South"}, {315, "SouthEast"},
};

// "D12 D3 D45 Deaf Multi " and the like; the definitions keep the words
// short enough for it.
char FlagsTextBuffer[40];

}  // namespace

int ThingMapColour(int16_t type) {
  // color2 is read at every call so that switching it recolours the very
  // next drawing.
  const ThingDefinition* info = FindThingDefinition(type);
  if (!info) return UnknownColour;
  return color2 ? info->alternate : info->normal;
}

const char* ThingTypeName(int16_t type) {
  if (const ThingDefinition* info = FindThingDefinition(type)) return info->name.c_str();
  std::snprintf(UnknownNameBuffer, sizeof UnknownNameBuffer, "<UNKNOWN %04d>", type);
  return UnknownNameBuffer;
}

int ThingMapRadius(int16_t type) {
  const ThingDefinition* info = FindThingDefinition(type);
  return info ? info->radius : UnknownRadius;
}

// Only the eight listed angles match. Nothing is rounded or wrapped, so 30, 360 and -45 all give
// the illegal text.
const char* AngleCompassName(int16_t angle) {
  for (const AngleName& entry : CompassNames)
    if (entry.angle == angle) return entry.name;
  return "<ILLEGAL ANGLE>";
}

const char* ThingFlagsText(int16_t flags) {
  const uint16_t bits = static_cast<uint16_t>(flags);
  FlagsTextBuffer[0] = '\0';
  const std::vector<std::string>& words = CurrentGame().appearanceWords;
  for (size_t bit = 0; bit < words.size(); bit++)
    if (bits & (1u << bit)) std::strncat(FlagsTextBuffer, words[bit].c_str(), sizeof FlagsTextBuffer - 1 - std::strlen(FlagsTextBuffer));
  return FlagsTextBuffer;
}
