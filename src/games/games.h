// The games the editor knows: what each one calls its things, linedef and
// sector types, which textures its operations put on walls, how its levels
// are named, and which one is in use. The definitions are text (one file per
// game under data/games/, built into the program); a user's own file adds
// to or overrides the one in use.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

enum class GameId { Heretic, Doom, Doom2 };
constexpr int GameCount = 3;

// "heretic", "doom", "doom2": the word of -game and of the game = line.
const char* GameKey(GameId game);
// "Heretic", "Doom", "Doom II".
const char* GameTitle(GameId game);
// The game of a key, ignoring case; false for any other word.
bool GameOfKey(const char* key, GameId* game);

struct ThingDefinition {
  int16_t type;
  std::string name;     // a leading "*" belongs to the name and is shown
  uint8_t normal;       // map colour while color2 is off
  uint8_t alternate;    // map colour while color2 is on
  int16_t radius;       // map units
};

// One class of the thing type menu: its item, the title of its list, where
// the list opens (x + 84, y + dy) and the types it offers, in menu order.
struct ThingClass {
  std::string item;
  std::string title;
  int dy;
  std::vector<int> types;
};

// The short text (info bar) and the long text (type chooser) of a linedef
// or sector type; either may be absent, and then reads as the unknown text.
struct TypeTexts {
  bool hasLabel = false, hasText = false;
  std::string label, text;
};

// One group of the linedef type menu ("Doors..."): its list opens at
// (x + 126, y + dy).
struct LineDefGroup {
  std::string item;
  int dy;
  std::vector<int> types;
};

// One item of the sector type menu: a type (its long text is the item), or
// a submenu of types under a title.
struct SectorMenuItem {
  int type = -1;               // -1: a submenu
  std::string item, title;     // the submenu's item and title
  std::vector<int> types;
};

enum class LevelNaming { Episodes, Maps };

struct GameDefinition {
  GameId id = GameId::Heretic;
  LevelNaming naming = LevelNaming::Episodes;
  int episodes = 4, missions = 9;   // ExMy: E1..episodes, M1..missions; MAPxx: MAP01..MAP<missions>

  std::vector<ThingDefinition> things;   // sorted by type
  std::vector<ThingClass> thingClasses;
  int teleportType = 14;                 // the "Teleport landing" item; below 0: none
  int thingDecimalDy = 158;
  std::vector<std::string> appearanceWords;   // of thing flag bits 0 up, each with its blank

  std::map<int, TypeTexts> linedefTypes;
  // Ranges of linedef types known by one text each (a port's generalized
  // types), used where a type has no texts of its own.
  struct TypeRange {
    int from, to;
    TypeTexts texts;
  };
  std::vector<TypeRange> linedefRanges;
  // Types the game has that the tables give no texts (they read as the
  // unknown texts, but the checks do not report them).
  std::vector<int> otherLineDefTypes, otherSectorTypes;
  std::vector<LineDefGroup> linedefGroups;
  int linedefDecimalDy = 172;

  std::map<int, TypeTexts> sectorTypes;
  // Bits of a sector type that are flags on top of a type of the table (a
  // port's damage, secret and friction bits); 0 for none.
  int sectorFlagBits = 0;
  std::vector<SectorMenuItem> sectorMenu;
  int sectorDecimalDy = 208;

  // The textures the door and lift operations put where none is.
  std::string doorTexture, doorTrackTexture, liftTexture;
  // The defaults of the five texture Settings under this game.
  std::string wallTexture, lowerTexture, upperTexture, floorTexture, ceilingTexture;

  std::vector<int> playerStarts;       // player 1 first
  std::vector<int> deathmatchStarts;
};

// The definition in use (Heretic's until UseGame chooses another).
const GameDefinition& CurrentGame();
GameId CurrentGameId();
// Makes the built-in definition of the game the one in use, and records
// why it was chosen (for the log, -? and the help screen). Texture Settings
// that still hold Heretic's defaults take the game's.
void UseGame(GameId game, const char* reason);
// Why the game in use was chosen ("detected from the main WAD"); empty when
// nothing chose it.
const char* GameReason();

// Reads a user's definition file over the definition in use. On any fault
// the definition stays as it was and *error holds "<file>, line <n>: <what>".
bool ApplyDefinitionFile(const char* fileName, std::string* error);
// Parses definition text over def; the same error form, with the name given.
bool ParseDefinitions(const char* text, const char* name, GameDefinition* def, std::string* error);
// The built-in definition text of a game.
const char* BuiltinDefinitionText(GameId game);

// The thing of that type, or null.
const ThingDefinition* FindThingDefinition(int16_t type);
// The texts of a linedef or sector type of the game in use, or null.
const TypeTexts* LineDefTypeTexts(int16_t type);
const TypeTexts* SectorTypeTexts(int16_t type);
// Whether the game names the linedef or sector type (either text).
bool IsKnownLineDefType(int16_t type);
bool IsKnownSectorType(int16_t type);

// Level names of the game in use. A MAPxx level is episode 1, mission xx.
// out holds LevelNameBytes, room for the name of any two 16-bit numbers.
constexpr int LevelNameBytes = 16;
void LevelMarkerName(int episode, int mission, char* out);
// The episode and mission of a marker name of the game in use (ExMy with
// digits 1 to 9, or MAP01 to MAP99); false for any other name.
bool ParseLevelMarker(const char* name, int* episode, int* mission);
// A marker of either form, whatever the game (for telling level data apart).
bool IsAnyLevelMarker(const char* name);
