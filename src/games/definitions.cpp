// The game definitions: the text form, its reader, and the definition in use.
//
// A definition is a list of lines, each a keyword and its fields separated
// by blanks; texts are written in double quotes (\" and \\ inside them), a
// '#' outside quotes starts a comment. A later line about the same thing
// type, linedef or sector type, class or group replaces the earlier one,
// which is how a user's file overrides the built-in one.
#include "games/games.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "platform/files.h"
#include "services/settings.h"
#include "wad/wadfile.h"

namespace {

struct GameNames {
  GameId id;
  const char* key;
  const char* title;
};
constexpr GameNames Games[GameCount] = {
    {GameId::Heretic, "heretic", "Heretic"},
    {GameId::Doom, "doom", "Doom"},
    {GameId::Doom2, "doom2", "Doom II"},
};

constexpr const char* ColourNames[16] = {"BLACK",    "BLUE",      "GREEN",      "CYAN",
                                         "RED",      "MAGENTA",   "BROWN",      "LIGHTGRAY",
                                         "DARKGRAY", "LIGHTBLUE", "LIGHTGREEN", "LIGHTCYAN",
                                         "LIGHTRED", "LIGHTMAGENTA", "YELLOW",  "WHITE"};

// The longest list a chooser shows, and the longest menu of classes.
constexpr size_t MaxListTypes = 30;
constexpr size_t MaxMenuEntries = 18;

bool SameIgnoringCase(const char* a, const char* b) {
  for (; *a && *b; a++, b++)
    if (std::toupper(static_cast<unsigned char>(*a)) != std::toupper(static_cast<unsigned char>(*b)))
      return false;
  return *a == *b;
}

struct Token {
  std::string text;
  bool quoted;
};

// The fields of one line; false with *what set for an unterminated text.
bool SplitFields(const std::string& line, std::vector<Token>* fields, std::string* what) {
  size_t i = 0;
  while (i < line.size()) {
    char c = line[i];
    if (c == ' ' || c == '\t' || c == '\r') {
      i++;
    } else if (c == '#') {
      break;
    } else if (c == '"') {
      std::string text;
      i++;
      bool closed = false;
      while (i < line.size()) {
        char d = line[i++];
        if (d == '\\' && i < line.size()) {
          text += line[i++];
        } else if (d == '"') {
          closed = true;
          break;
        } else {
          text += d;
        }
      }
      if (!closed) {
        *what = "a text without its closing quote";
        return false;
      }
      fields->push_back({text, true});
    } else {
      size_t start = i;
      while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') i++;
      fields->push_back({line.substr(start, i - start), false});
    }
  }
  return true;
}

// Reads one line's fields in turn; every reader sets the fault it meets.
struct Fields {
  const std::vector<Token>& tokens;
  size_t next = 1;
  std::string fault;

  bool More() const { return next < tokens.size(); }

  bool Number(const char* what, long min, long max, long* value) {
    if (!fault.empty()) return false;
    if (!More()) return Fail(std::string("missing ") + what);
    const Token& t = tokens[next++];
    char* end = nullptr;
    long n = std::strtol(t.text.c_str(), &end, 10);
    if (t.quoted || t.text.empty() || *end != '\0')
      return Fail(std::string("\"") + t.text + "\" is not a number (" + what + ")");
    if (n < min || n > max)
      return Fail(std::string(what) + " " + t.text + " is outside " + std::to_string(min) + " to " +
                  std::to_string(max));
    *value = n;
    return true;
  }

  bool Text(const char* what, std::string* value, bool* absent = nullptr) {
    if (!fault.empty()) return false;
    if (!More()) return Fail(std::string("missing ") + what);
    const Token& t = tokens[next++];
    if (!t.quoted && absent && t.text == "-") {
      *absent = true;
      value->clear();
      return true;
    }
    if (!t.quoted) return Fail(std::string(what) + " must be written in double quotes");
    if (absent) *absent = false;
    *value = t.text;
    return true;
  }

  bool Word(const char* what, std::string* value) {
    if (!fault.empty()) return false;
    if (!More()) return Fail(std::string("missing ") + what);
    *value = tokens[next++].text;
    return true;
  }

  bool Colour(uint8_t* value) {
    std::string word;
    if (!Word("colour", &word)) return false;
    for (int c = 0; c < 16; c++)
      if (SameIgnoringCase(word.c_str(), ColourNames[c])) {
        *value = static_cast<uint8_t>(c);
        return true;
      }
    char* end = nullptr;
    long n = std::strtol(word.c_str(), &end, 10);
    if (!word.empty() && *end == '\0' && n >= 0 && n <= 15) {
      *value = static_cast<uint8_t>(n);
      return true;
    }
    return Fail("unknown colour \"" + word + "\"");
  }

  // A texture or flat name: up to 8 characters, upper-cased.
  bool Name(const char* what, std::string* value) {
    if (!Word(what, value)) return false;
    if (value->empty() || value->size() > 8) return Fail(std::string(what) + " \"" + *value + "\" is not a name of 1 to 8 characters");
    for (char& c : *value) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return true;
  }

  // The rest of the line as type numbers, at least one, at most `most`.
  bool Types(std::vector<int>* types, size_t most) {
    types->clear();
    while (fault.empty() && More()) {
      long n = 0;
      if (!Number("type", -32768, 32767, &n)) return false;
      types->push_back(static_cast<int>(n));
    }
    if (!fault.empty()) return false;
    if (types->empty()) return Fail("no types listed");
    if (types->size() > most) return Fail("more than " + std::to_string(most) + " types in one list");
    return true;
  }

  bool End() {
    if (!fault.empty()) return false;
    if (More()) return Fail("more fields than expected (\"" + tokens[next].text + "\")");
    return true;
  }

  bool Fail(std::string what) {
    if (fault.empty()) fault = std::move(what);
    return false;
  }
};

// How deep the include lines being read are nested.
int IncludeDepth = 0;

template <typename T> T* FindByItem(std::vector<T>& list, const std::string& item) {
  for (T& entry : list)
    if (entry.item == item) return &entry;
  return nullptr;
}

// A menu entry of a later definition replaces the one with the same item;
// a new one joins the list while the menu has room for it.
template <typename T> bool PutMenuEntry(std::vector<T>* list, const T& entry, Fields& f, const char* tooMany) {
  if (T* old = FindByItem(*list, entry.item)) {
    *old = entry;
    return true;
  }
  if (list->size() >= MaxMenuEntries) return f.Fail(tooMany);
  list->push_back(entry);
  return true;
}

// Applies one line; false with f.fault set when it is wrong.
bool ApplyLine(Fields& f, GameDefinition* def) {
  const std::string& key = f.tokens[0].text;
  long n = 0;
  if (key == "include") {
    std::string word;
    if (!f.Word("game", &word) || !f.End()) return false;
    GameId id;
    if (!GameOfKey(word.c_str(), &id)) return f.Fail("unknown game \"" + word + "\"");
    std::string error;
    if (IncludeDepth > 2) return f.Fail("includes nested too deeply");
    IncludeDepth++;
    bool ok = ParseDefinitions(BuiltinDefinitionText(id), GameKey(id), def, &error);
    IncludeDepth--;
    if (!ok) return f.Fail("in the included definition: " + error);
  } else if (key == "game") {
    std::string word;
    if (!f.Word("game", &word) || !f.End()) return false;
    GameId id;
    if (!GameOfKey(word.c_str(), &id)) return f.Fail("unknown game \"" + word + "\"");
    def->id = id;
  } else if (key == "levels") {
    std::string form;
    long count = 0, missions = 0;
    if (!f.Word("level form (episodes or maps)", &form)) return false;
    if (form == "episodes") {
      if (!f.Number("episode count", 1, 9, &count) || !f.Number("mission count", 1, 9, &missions) || !f.End())
        return false;
      def->naming = LevelNaming::Episodes;
      def->episodes = static_cast<int>(count);
      def->missions = static_cast<int>(missions);
    } else if (form == "maps") {
      if (!f.Number("map count", 1, 99, &count) || !f.End()) return false;
      def->naming = LevelNaming::Maps;
      def->episodes = 1;
      def->missions = static_cast<int>(count);
    } else {
      return f.Fail("unknown level form \"" + form + "\" (episodes or maps)");
    }
  } else if (key == "thing") {
    ThingDefinition t;
    long radius = 0;
    if (!f.Number("thing type", -32768, 32767, &n) || !f.Colour(&t.normal) || !f.Colour(&t.alternate) ||
        !f.Number("radius", 1, 1024, &radius) || !f.Text("thing name", &t.name) || !f.End())
      return false;
    if (t.name.empty() || t.name.size() > 40) return f.Fail("a thing name of 1 to 40 characters is needed");
    t.type = static_cast<int16_t>(n);
    t.radius = static_cast<int16_t>(radius);
    auto it = std::lower_bound(def->things.begin(), def->things.end(), t.type,
                               [](const ThingDefinition& d, int16_t type) { return d.type < type; });
    if (it != def->things.end() && it->type == t.type)
      *it = t;
    else
      def->things.insert(it, t);
  } else if (key == "thingclass") {
    ThingClass c;
    long dy = 0;
    if (!f.Text("class item", &c.item) || !f.Text("list title", &c.title) || !f.Number("list position", 0, 400, &dy) ||
        !f.Types(&c.types, MaxListTypes))
      return false;
    c.dy = static_cast<int>(dy);
    if (!PutMenuEntry(&def->thingClasses, c, f, "too many thing classes")) return false;
  } else if (key == "teleport") {
    if (!f.Number("teleport landing type", -1, 32767, &n) || !f.End()) return false;
    def->teleportType = static_cast<int>(n);
  } else if (key == "thingdecimal" || key == "linedefdecimal" || key == "sectordecimal") {
    if (!f.Number("position", 0, 400, &n) || !f.End()) return false;
    (key == "thingdecimal" ? def->thingDecimalDy : key == "linedefdecimal" ? def->linedefDecimalDy
                                                                            : def->sectorDecimalDy) = static_cast<int>(n);
  } else if (key == "appearance") {
    std::vector<std::string> words;
    while (f.fault.empty() && f.More()) {
      std::string word;
      if (!f.Text("flag name", &word)) return false;
      words.push_back(word);
    }
    if (words.empty() || words.size() > 5) return f.Fail("1 to 5 flag names are needed");
    size_t length = 0;
    for (const std::string& w : words) length += w.size();
    if (length > 38) return f.Fail("the flag names are longer than 38 characters together");
    def->appearanceWords = words;
  } else if (key == "linedef" || key == "sector") {
    TypeTexts t;
    bool noLabel = false, noText = false;
    if (!f.Number(key == "linedef" ? "linedef type" : "sector type", -32768, 32767, &n) ||
        !f.Text("short text", &t.label, &noLabel) || !f.Text("long text", &t.text, &noText) || !f.End())
      return false;
    if (noLabel && noText) return f.Fail("a type needs a short or a long text");
    if (t.label.size() > 30 || t.text.size() > 70) return f.Fail("a text longer than 30 (short) or 70 (long) characters");
    t.hasLabel = !noLabel;
    t.hasText = !noText;
    (key == "linedef" ? def->linedefTypes : def->sectorTypes)[static_cast<int>(n)] = t;
  } else if (key == "linedefrange") {
    GameDefinition::TypeRange r;
    long from = 0, to = 0;
    bool noLabel = false, noText = false;
    if (!f.Number("first type", -32768, 32767, &from) || !f.Number("last type", from, 32767, &to) ||
        !f.Text("short text", &r.texts.label, &noLabel) || !f.Text("long text", &r.texts.text, &noText) || !f.End())
      return false;
    r.from = static_cast<int>(from);
    r.to = static_cast<int>(to);
    r.texts.hasLabel = !noLabel;
    r.texts.hasText = !noText;
    def->linedefRanges.push_back(r);
  } else if (key == "linedefknown" || key == "sectorknown") {
    std::vector<int> types;
    if (!f.Types(&types, 1000)) return false;
    std::vector<int>& known = key == "linedefknown" ? def->otherLineDefTypes : def->otherSectorTypes;
    known.insert(known.end(), types.begin(), types.end());
  } else if (key == "sectorflags") {
    if (!f.Number("flag bits", 0, 32767, &n) || !f.End()) return false;
    def->sectorFlagBits = static_cast<int>(n);
  } else if (key == "linedefgroup") {
    LineDefGroup g;
    long dy = 0;
    if (!f.Text("group item", &g.item) || !f.Number("list position", 0, 400, &dy) || !f.Types(&g.types, MaxListTypes))
      return false;
    g.dy = static_cast<int>(dy);
    if (!PutMenuEntry(&def->linedefGroups, g, f, "too many linedef groups")) return false;
  } else if (key == "sectoritem") {
    SectorMenuItem item;
    if (!f.Number("sector type", 0, 32767, &n) || !f.End()) return false;
    item.type = static_cast<int>(n);
    if (def->sectorMenu.size() >= 28) return f.Fail("too many sector menu items");
    def->sectorMenu.push_back(item);
  } else if (key == "sectorsub") {
    SectorMenuItem item;
    if (!f.Text("submenu item", &item.item) || !f.Text("submenu title", &item.title) ||
        !f.Types(&item.types, MaxListTypes))
      return false;
    if (SectorMenuItem* old = FindByItem(def->sectorMenu, item.item)) {
      *old = item;
    } else {
      if (def->sectorMenu.size() >= 28) return f.Fail("too many sector menu items");
      def->sectorMenu.push_back(item);
    }
  } else if (key == "texture" || key == "default") {
    std::string which, name;
    if (!f.Word("what the texture is for", &which) || !f.Name("texture", &name) || !f.End()) return false;
    std::string* target = nullptr;
    if (key == "texture") {
      if (which == "door") target = &def->doorTexture;
      else if (which == "doortrack") target = &def->doorTrackTexture;
      else if (which == "lift") target = &def->liftTexture;
    } else {
      if (which == "walltexture") target = &def->wallTexture;
      else if (which == "lowertexture") target = &def->lowerTexture;
      else if (which == "uppertexture") target = &def->upperTexture;
      else if (which == "floortexture") target = &def->floorTexture;
      else if (which == "ceiltexture") target = &def->ceilingTexture;
    }
    if (!target) return f.Fail("unknown " + key + " \"" + which + "\"");
    *target = name;
  } else if (key == "players" || key == "deathmatch") {
    std::vector<int> types;
    if (!f.Types(&types, key == "players" ? 4 : 8)) return false;
    (key == "players" ? def->playerStarts : def->deathmatchStarts) = types;
  } else {
    return f.Fail("unknown keyword \"" + key + "\"");
  }
  return true;
}

GameDefinition BuiltinDefinition(GameId id) {
  GameDefinition def;
  std::string error;
  // The built-in texts are tested; a fault in one is a fault of the build.
  if (!ParseDefinitions(BuiltinDefinitionText(id), GameKey(id), &def, &error)) {
    std::fprintf(stderr, "BUG: built-in game definition: %s\n", error.c_str());
    std::abort();
  }
  def.id = id;
  return def;
}

GameDefinition& Current() {
  static GameDefinition* current = new GameDefinition(BuiltinDefinition(GameId::Heretic));
  return *current;
}

std::string& Reason() {
  static std::string* reason = new std::string;
  return *reason;
}

// A texture Setting still holding the default of the game before takes the
// default of the new one (in place: the Settings' buffers have 9 bytes).
void FollowTextureDefault(char* setting, const std::string& before, const std::string& now) {
  if (!setting || now.empty() || std::strcmp(setting, before.c_str()) != 0) return;
  std::snprintf(setting, 9, "%s", now.c_str());
}

}  // namespace

const char* GameKey(GameId game) { return Games[static_cast<int>(game)].key; }
const char* GameTitle(GameId game) { return Games[static_cast<int>(game)].title; }

bool GameOfKey(const char* key, GameId* game) {
  if (!key) return false;
  for (const GameNames& g : Games)
    if (SameIgnoringCase(key, g.key)) {
      *game = g.id;
      return true;
    }
  return false;
}

bool ParseDefinitions(const char* text, const char* name, GameDefinition* def, std::string* error) {
  GameDefinition work = *def;
  int lineNumber = 0;
  const char* p = text;
  while (*p) {
    const char* end = std::strchr(p, '\n');
    std::string line = end ? std::string(p, end) : std::string(p);
    p = end ? end + 1 : p + line.size();
    lineNumber++;
    std::vector<Token> tokens;
    std::string what;
    bool ok = SplitFields(line, &tokens, &what);
    if (ok && tokens.empty()) continue;
    if (ok && tokens[0].quoted) {
      ok = false;
      what = "a line must begin with a keyword";
    }
    if (ok) {
      Fields f{tokens, 1, {}};
      ok = ApplyLine(f, &work);
      what = f.fault;
    }
    if (!ok) {
      *error = std::string(name) + ", line " + std::to_string(lineNumber) + ": " + what;
      return false;
    }
  }
  *def = std::move(work);
  return true;
}

const GameDefinition& CurrentGame() { return Current(); }
GameId CurrentGameId() { return Current().id; }
const char* GameReason() { return Reason().c_str(); }

void UseGame(GameId game, const char* reason) {
  GameDefinition next = BuiltinDefinition(game);
  const GameDefinition& before = Current();
  FollowTextureDefault(walltexture, before.wallTexture, next.wallTexture);
  FollowTextureDefault(lowertexture, before.lowerTexture, next.lowerTexture);
  FollowTextureDefault(uppertexture, before.upperTexture, next.upperTexture);
  FollowTextureDefault(floortexture, before.floorTexture, next.floorTexture);
  FollowTextureDefault(ceiltexture, before.ceilingTexture, next.ceilingTexture);
  Current() = std::move(next);
  Reason() = reason ? reason : "";
}

bool ApplyDefinitionFile(const char* fileName, std::string* error) {
  FILE* file = OpenFile(fileName, "r");
  if (!file) {
    *error = std::string(fileName) + ": the file cannot be read";
    return false;
  }
  std::string text;
  char buffer[4096];
  size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, got);
  std::fclose(file);
  if (text.find('\0') != std::string::npos) {
    *error = std::string(fileName) + ": not a text file";
    return false;
  }
  GameDefinition def = Current();
  const GameId inUse = def.id;
  if (!ParseDefinitions(text.c_str(), fileName, &def, error)) return false;
  // A file made for another game is not applied to this one.
  if (def.id != inUse) {
    *error = std::string(fileName) + ": made for " + GameTitle(def.id) + ", not for " + GameTitle(inUse);
    return false;
  }
  Current() = std::move(def);
  return true;
}

const ThingDefinition* FindThingDefinition(int16_t type) {
  const std::vector<ThingDefinition>& things = Current().things;
  auto it = std::lower_bound(things.begin(), things.end(), type,
                             [](const ThingDefinition& d, int16_t t) { return d.type < t; });
  return it != things.end() && it->type == type ? &*it : nullptr;
}

const TypeTexts* LineDefTypeTexts(int16_t type) {
  const GameDefinition& game = Current();
  auto it = game.linedefTypes.find(type);
  if (it != game.linedefTypes.end()) return &it->second;
  for (const GameDefinition::TypeRange& r : game.linedefRanges)
    if (type >= r.from && type <= r.to) return &r.texts;
  return nullptr;
}

const TypeTexts* SectorTypeTexts(int16_t type) {
  const GameDefinition& game = Current();
  auto it = game.sectorTypes.find(type);
  if (it != game.sectorTypes.end()) return &it->second;
  if (game.sectorFlagBits && type > 0 && (type & game.sectorFlagBits)) {
    it = game.sectorTypes.find(type & ~game.sectorFlagBits);
    if (it != game.sectorTypes.end()) return &it->second;
  }
  return nullptr;
}

bool IsKnownLineDefType(int16_t type) {
  const std::vector<int>& other = Current().otherLineDefTypes;
  return LineDefTypeTexts(type) != nullptr || std::find(other.begin(), other.end(), type) != other.end();
}

bool IsKnownSectorType(int16_t type) {
  const std::vector<int>& other = Current().otherSectorTypes;
  return SectorTypeTexts(type) != nullptr || std::find(other.begin(), other.end(), type) != other.end();
}

void LevelMarkerName(int episode, int mission, char* out) {
  // Episode 0 names a MAPxx level whatever the game, as the WAD layer's
  // LevelMarkerNumbers reads such markers (the node builder takes both).
  if (episode == 0 || Current().naming == LevelNaming::Maps)
    std::snprintf(out, LevelNameBytes, "MAP%02d", mission);
  else
    std::snprintf(out, LevelNameBytes, "E%dM%d", episode, mission);
}

bool ParseLevelMarker(const char* name, int* episode, int* mission) {
  // The WAD layer reads both namings; the game in use accepts only its own,
  // and calls its MAPxx levels episode 1 so that its tables need no episode 0.
  int e = 0;
  int m = 0;
  if (!LevelMarkerNumbers(name, &e, &m)) return false;
  bool isMap = e == 0;
  if (isMap != (Current().naming == LevelNaming::Maps)) return false;
  *episode = isMap ? 1 : e;
  *mission = m;
  return true;
}

bool IsAnyLevelMarker(const char* name) {
  if (name[0] == 'E' && name[1] >= '1' && name[1] <= '9' && name[2] == 'M' && name[3] >= '1' && name[3] <= '9' &&
      name[4] == '\0')
    return true;
  return std::strncmp(name, "MAP", 3) == 0 && std::isdigit(static_cast<unsigned char>(name[3])) &&
         std::isdigit(static_cast<unsigned char>(name[4])) && name[5] == '\0';
}
