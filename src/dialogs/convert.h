// Conversion of a level made for Doom: its wall textures, flats and things
// are replaced by Heretic's, by fixed rules on the names and type numbers.
#pragma once
#include <cstdint>

// Converts the whole level in memory and sets LevelChanged.
void ConvertDoomLevel();

// For the editor's conversion key: asks "This will change all textures and
// things" / "Do you really want to do this?" unless expert is on, then
// converts. True when the level was converted (the editor then redraws).
bool AskAndConvertDoomLevel();

// The single rules, for callers and tests that convert one name or type.
// name and the result are the 8 stored bytes (NUL-padded); the result is
// null when the name is kept.
enum class WallPart { Upper, Lower, Middle };
const char* ConvertedWallTexture(const char name[8], WallPart part);
const char* ConvertedFlat(const char name[8], bool ceiling);
// The new type of a thing, and the type of the thing added beside it (0 for
// none).
struct ThingConversion {
  int16_t type;
  int16_t added;
};
ThingConversion ConvertedThing(int16_t type);
