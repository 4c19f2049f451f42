// The Settings and the one table through which both the configuration file
// and the command line reach them.
#include "services/settings.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/memory.h"
#include "services/shell.h"

// The texture defaults live in buffers of 9 bytes: the preferences write
// other names of up to 8 characters over them in place.
static char DefaultMain[] = "HERETIC1.WAD";
static char DefaultConfig[] = "ZANT.INI";
static char DefaultBgi[] = "VESA";
static char DefaultWall[9] = "GRSTNPB";
static char DefaultLower[9] = "CHAINSD";
static char DefaultUpper[9] = "METL2";
static char DefaultFloor[9] = "FLOOR00";
static char DefaultCeil[9] = "FLOOR04";
static char DefaultEngine[] = "";
static char DefaultGame[] = "";
static char DefaultGameDefs[] = "";

// Constant-initialised, so the defaults hold before any code runs. These
// definitions are the only place that states them: ResetSettings restores
// the values recorded from them at start-up.
int16_t debug = 0, quiet = 0, quieter = 0, expert = 0, swapbuttons = 0;
char* mainwad = DefaultMain;
char** pwad = nullptr;
char* config = DefaultConfig;
int16_t zoom = 8, video = 2;
char* bgi = DefaultBgi;
int16_t fakecursor = 0, cirruscursor = 0, color2 = 0, infobar = 1, addselbox = 0;
int16_t splitfactor = 8;
char* walltexture = DefaultWall;
char* lowertexture = DefaultLower;
char* uppertexture = DefaultUpper;
char* floortexture = DefaultFloor;
char* ceiltexture = DefaultCeil;
int16_t floorheight = 0, ceilheight = 128;
int16_t select0 = 1, reminder1 = 1;
char* engine = DefaultEngine;
char* game = DefaultGame;
char* gamedefs = DefaultGameDefs;
int16_t printlevels = 0, printsize = 2048, printflats = 1;

// Every text the Settings were given a copy of. The values stay for the
// whole run (a replaced one is not released, since a caller may still hold
// it); they are released when the Settings go back to their defaults.
// (The list outlives the exit handlers, so that leak checkers see the values
// as in use.)
static auto* SettingCopies = new std::vector<char*>;

// The Settings sit below the level and its swapping, so they allocate from
// the platform directly; a refusal ends the program as the guarded
// allocators' would. Their blocks are freed with MemFree like any other.
static void* SettingAlloc(size_t size) {
  void* block = PlatformAlloc(size);
  if (!block) FatalError("out of memory (cannot allocate %zu bytes)", size);
  return block;
}

static void* SettingRealloc(void* block, size_t size) {
  void* moved = PlatformRealloc(block, size);
  if (!moved) FatalError("out of memory (cannot reallocate %zu bytes)", size);
  return moved;
}

static char* KeepCopy(char* copy) {
  SettingCopies->push_back(copy);
  return copy;
}

OptionEntry OptionTable[] = {
    {"d", "debug", OptBoolean, "Debug mode ON", "Debug mode OFF", &debug},
    {"q", "quiet", OptBoolean, "Quiet mode ON", "Quiet mode OFF", &quiet},
    {"qq", "quieter", OptBoolean, "Quieter mode ON", "Quieter mode OFF", &quieter},
    {"e", "expert", OptBoolean, "Expert mode ON", "Expert mode OFF", &expert},
    {"sb", "swapbuttons", OptBoolean, "Mouse buttons swapped", "Mouse buttons restored", &swapbuttons},
    {"w", "main", OptString, "Main WAD file", nullptr, &mainwad},
    {nullptr, "file", OptStringListMany, "Patch WAD file", nullptr, &pwad},
    {"pw", "pwad", OptStringListOne, "Patch WAD file", nullptr, &pwad},
    {nullptr, "config", OptString, "Config file", nullptr, &config},
    {"z", "zoom", OptInteger, "Initial zoom factor", nullptr, &zoom},
    {"v", "video", OptInteger, "Default video mode", nullptr, &video},
    {nullptr, "bgi", OptString, "Default video driver", nullptr, &bgi},
    {"fc", "fakecursor", OptBoolean, "Fake cursor ON", "Fake cursor OFF", &fakecursor},
    {"cc", "cirruscursor", OptBoolean, "Cirrus hardware cursor ON", "Cirrus hardware cursor OFF", &cirruscursor},
    {"c", "color2", OptBoolean, "Alternate Things color set", "Normal Things color set", &color2},
    {"i", "infobar", OptBoolean, "Info bar shown", "Info bar hidden", &infobar},
    {"a", "addselbox", OptBoolean, "Additive selection box", "Select objects in box only", &addselbox},
    {"sf", "splitfactor", OptInteger, "Split factor", nullptr, &splitfactor},
    {nullptr, "walltexture", OptString, "Default wall texture", nullptr, &walltexture},
    {nullptr, "lowertexture", OptString, "Default lower wall texture", nullptr, &lowertexture},
    {nullptr, "uppertexture", OptString, "Default upper wall texture", nullptr, &uppertexture},
    {nullptr, "floortexture", OptString, "Default floor texture", nullptr, &floortexture},
    {nullptr, "ceiltexture", OptString, "Default ceiling texture", nullptr, &ceiltexture},
    {nullptr, "floorheight", OptInteger, "Default floor height", nullptr, &floorheight},
    {nullptr, "ceilheight", OptInteger, "Default ceiling height", nullptr, &ceilheight},
    {"s0", "select0", OptBoolean, "Select 0 by default", "No default selection", &select0},
    {nullptr, "reminder1", OptBoolean, nullptr, nullptr, &reminder1},
    {nullptr, "engine", OptString, "Game engine", nullptr, &engine},
    {nullptr, "game", OptString, "Game", nullptr, &game},
    {nullptr, "gamedefs", OptString, "Game definition file", nullptr, &gamedefs},
    {nullptr, "print", OptBoolean, nullptr, nullptr, &printlevels},
    {nullptr, "printsize", OptInteger, "Picture size", nullptr, &printsize},
    {nullptr, "printflats", OptBoolean, nullptr, nullptr, &printflats},
    {nullptr, nullptr, OptEnd, nullptr, nullptr, nullptr},
};

namespace {

// A Setting's start value, recorded from its definition; for a texture
// Setting also the name its default buffer held, since the preferences
// write other names into that buffer in place.
struct StartValue {
  int16_t number;
  char* text;
  char name[9];
};
constexpr size_t OptionCount = sizeof OptionTable / sizeof OptionTable[0];
StartValue StartValues[OptionCount];

bool IsTextureSetting(const void* target) {
  return target == &walltexture || target == &lowertexture || target == &uppertexture ||
         target == &floortexture || target == &ceiltexture;
}

// Runs during static initialisation, before any code can change a Setting.
[[maybe_unused]] const bool StartValuesRecorded = [] {
  for (size_t i = 0; i < OptionCount; i++) {
    const OptionEntry& entry = OptionTable[i];
    StartValue& start = StartValues[i];
    if (entry.type == OptBoolean || entry.type == OptInteger) {
      start.number = *static_cast<int16_t*>(entry.target);
    } else if (entry.type == OptString) {
      start.text = *static_cast<char**>(entry.target);
      if (IsTextureSetting(entry.target)) std::memcpy(start.name, start.text, sizeof start.name);
    }
  }
  return true;
}();

}  // namespace

void ResetSettings() {
  for (char* copy : *SettingCopies) PlatformFree(copy);
  SettingCopies->clear();
  if (pwad) PlatformFree(pwad);
  for (size_t i = 0; i < OptionCount; i++) {
    const OptionEntry& entry = OptionTable[i];
    const StartValue& start = StartValues[i];
    switch (entry.type) {
      case OptBoolean:
      case OptInteger: *static_cast<int16_t*>(entry.target) = start.number; break;
      case OptString:
        *static_cast<char**>(entry.target) = start.text;
        if (IsTextureSetting(entry.target)) std::memcpy(start.text, start.name, sizeof start.name);
        break;
      case OptStringListOne:
      case OptStringListMany: *static_cast<char***>(entry.target) = nullptr; break;
      case OptEnd: break;
    }
  }
}

static bool SameIgnoringCase(const char* a, const char* b) {
  for (; *a && *b; a++, b++)
    if (std::toupper(static_cast<unsigned char>(*a)) != std::toupper(static_cast<unsigned char>(*b)))
      return false;
  return *a == *b;
}

void AppendToStringList(char*** list, char* string) {
  size_t count = 0;
  if (*list == nullptr) {
    *list = static_cast<char**>(SettingAlloc(2 * sizeof(char*)));
  } else {
    while ((*list)[count] != nullptr) count++;
    *list = static_cast<char**>(SettingRealloc(*list, (count + 2) * sizeof(char*)));
  }
  (*list)[count] = string;
  (*list)[count + 1] = nullptr;
}

// Plain decimal text: leading white space, an optional sign, digits; the
// first other character ends the number, and no digits at all give 0. The
// value is kept in 16 bits like every integer Setting.
static int16_t DecimalValue(const char* text) {
  long value = std::strtol(text, nullptr, 10);
  return static_cast<int16_t>(value);
}

static char* CopyString(const char* text, size_t length) {
  char* copy = static_cast<char*>(SettingAlloc(length + 1));
  std::memcpy(copy, text, length);
  copy[length] = '\0';
  return KeepCopy(copy);
}


// A texture Setting gets its own buffer with room for any 8-character name,
// whatever the length of the value given: the preferences later write a new
// name into it in place.
static char* TextureBuffer(const char* value) {
  size_t length = std::strlen(value);
  char* buffer = static_cast<char*>(SettingAlloc(length < 9 ? 9 : length + 1));
  std::strcpy(buffer, value);
  return KeepCopy(buffer);
}

static void ConfirmBoolean(const OptionEntry& entry, int16_t value) {
  const char* message = value ? entry.message : entry.offMessage;
  if (message) std::printf("%s.\n", message);
}

static void ConfirmInteger(const OptionEntry& entry, int16_t value) {
  if (entry.message) std::printf("%s: %d.\n", entry.message, value);
}

static void ConfirmString(const OptionEntry& entry, const char* value) {
  if (entry.message) std::printf("%s: %s.\n", entry.message, value);
}

static void AppendValue(const OptionEntry& entry, char* value) {
  AppendToStringList(static_cast<char***>(entry.target), value);
  ConfirmString(entry, value);
}

// ---- the configuration file ----

static bool IsBlank(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

static OptionEntry* FindLongName(const char* key) {
  for (OptionEntry* entry = OptionTable; entry->type != OptEnd; entry++)
    if (entry->longName && SameIgnoringCase(entry->longName, key)) return entry;
  return nullptr;
}

// What was wrong with a value, or an empty text when it was applied.
static std::string ApplyConfigValue(const OptionEntry& entry, const char* key, const char* value) {
  switch (entry.type) {
    case OptBoolean: {
      int16_t flag;
      if (SameIgnoringCase(value, "yes") || SameIgnoringCase(value, "true") || SameIgnoringCase(value, "on") ||
          SameIgnoringCase(value, "1"))
        flag = 1;
      else if (SameIgnoringCase(value, "no") || SameIgnoringCase(value, "false") || SameIgnoringCase(value, "off") ||
               SameIgnoringCase(value, "0"))
        flag = 0;
      else
        return "invalid value for option " + std::string(key) + ": \"" + value + "\"";
      *static_cast<int16_t*>(entry.target) = flag;
      ConfirmBoolean(entry, flag);
      break;
    }
    case OptInteger: {
      int16_t number = DecimalValue(value);
      *static_cast<int16_t*>(entry.target) = number;
      ConfirmInteger(entry, number);
      break;
    }
    case OptString: {
      char* copy = IsTextureSetting(entry.target) ? TextureBuffer(value)
                                                  : CopyString(value, std::strlen(value));
      *static_cast<char**>(entry.target) = copy;
      ConfirmString(entry, copy);
      break;
    }
    case OptStringListOne:
      AppendValue(entry, CopyString(value, std::strlen(value)));
      break;
    case OptStringListMany: {
      const char* p = value;
      for (;;) {
        while (IsBlank(*p)) p++;
        if (*p == '\0') break;
        const char* word = p;
        while (*p != '\0' && !IsBlank(*p)) p++;
        AppendValue(entry, CopyString(word, static_cast<size_t>(p - word)));
      }
      break;
    }
    default:
      FatalError("unknown option type (BUG!)");
  }
  return std::string();
}

// Lines up to 1022 characters plus the line feed fit the line buffer; the
// file is DOS text, so a carriage return before the line feed is not part of
// the line.
static constexpr size_t LongestConfigLine = 1022;

// Reads one line with its line feed (if any); false at the end of the file.
static bool ReadConfigLine(FILE* file, std::string& line) {
  line.clear();
  int c;
  while ((c = std::getc(file)) != EOF) {
    line.push_back(static_cast<char>(c));
    if (c == '\n') break;
  }
  if (line.size() >= 2 && line[line.size() - 1] == '\n' && line[line.size() - 2] == '\r')
    line.erase(line.size() - 2, 1);
  return !line.empty();
}

// Applies one line; what was wrong with it, or an empty text when it was
// applied or is a comment.
static std::string ParseConfigLine(std::string& line) {
  if (line.empty() || line[0] == '#' || line.size() < 2) return std::string();
  if (line.back() == '\n') line.pop_back();
  // A longer line would reach us in pieces, and a piece parsed as a line of
  // its own could set an option nobody wrote; refuse it as a whole.
  if (line.size() > LongestConfigLine) return "invalid line (too long)";

  char* p = line.data();
  while (IsBlank(*p)) p++;
  char* key = p;
  while (*p != '\0' && *p != '=' && !IsBlank(*p)) p++;
  if (*p == '\0') return "invalid line (ends prematurely)";
  if (IsBlank(*p)) {
    *p++ = '\0';
    while (IsBlank(*p)) p++;
    if (*p != '=') return "invalid line (no '=')";
  }
  *p++ = '\0';
  while (IsBlank(*p)) p++;
  const char* value = p;

  OptionEntry* entry = FindLongName(key);
  if (!entry) return "invalid option \"" + std::string(key) + "\"";
  return ApplyConfigValue(*entry, key, value);
}

// Reads the file if it can be opened; false when it cannot. A line that
// cannot be applied is reported with its place and skipped, so that one
// slip (or an option of a newer version) does not keep the rest from
// counting.
static bool ReadConfigFileIfThere(const char* fileName) {
  FILE* file = OpenFile(fileName, "r");
  if (!file) return false;
  // Closed however reading ends: a fatal error inside may be a throw
  // (tests, fuzzing), and the file must not stay open then.
  struct Closer {
    FILE* file;
    ~Closer() { std::fclose(file); }
  } closer{file};
  std::string line;
  for (int number = 1; ReadConfigLine(file, line); number++) {
    std::string problem = ParseConfigLine(line);
    if (!problem.empty())
      std::printf("Warning: %s, line %d: %s; the line is skipped.\n", fileName, number, problem.c_str());
  }
  return true;
}

void ReadConfigFile(const char* fileName) {
  if (!ReadConfigFileIfThere(fileName))
    std::printf("Warning: Configuration file not found (%s)\n", fileName);
}

std::string UserConfigFileName() {
  std::string dir = UserConfigDirectory();
  return dir.empty() ? std::string() : dir + "/zant/" + DefaultConfig;
}

// The commented sample that comes with the program: beside the installed
// manual, or at the top of the source tree for a program run from its
// build directory.
static std::string SampleConfigFileName() {
  std::string dir = ProgramDirectory();
  if (dir.empty()) return std::string();
  std::string parent = dir.substr(0, dir.rfind('/'));
  for (const std::string& name : {parent + "/share/doc/zant/" + DefaultConfig, parent + "/" + DefaultConfig})
    if (FileExists(name.c_str())) return name;
  return std::string();
}

void ReadStartupConfiguration(bool named) {
  if (named) {
    ReadConfigFile(config);
    return;
  }
  if (ReadConfigFileIfThere(config)) return;
  std::string user = UserConfigFileName();
  if (!user.empty() && ReadConfigFileIfThere(user.c_str())) return;
  std::printf("Warning: Configuration file not found (%s)\n", config);
  std::string sample = SampleConfigFileName();
  std::printf("         nor %s; a sample with every option is %s\n",
              user.empty() ? "in the user's configuration directory" : user.c_str(),
              sample.empty() ? "the ZANT.INI that comes with the manual" : sample.c_str());
}

// ---- the command line ----

static bool IsHelpRequest(const char* arg) {
  return std::strcmp(arg, "-?") == 0 || SameIgnoringCase(arg, "-h") || SameIgnoringCase(arg, "-help");
}

static OptionEntry* FindArgument(const char* name) {
  for (OptionEntry* entry = OptionTable; entry->type != OptEnd; entry++) {
    if (entry->shortName && SameIgnoringCase(entry->shortName, name)) return entry;
    if (entry->longName && SameIgnoringCase(entry->longName, name)) return entry;
  }
  return nullptr;
}

static bool IsOptionArgument(const char* arg) { return arg[0] == '-' || arg[0] == '+'; }

void ApplyCommandLine(int argc, char** argv) {
  int i = 0;
  while (i < argc) {
    char* arg = argv[i++];
    if (!IsOptionArgument(arg)) FatalError("options must start with '-' or '+'");
    if (IsHelpRequest(arg)) {
      PrintUsage(stdout);
      PrintUsageSupplement(stdout);
      ExitProgram(0);
    }
    OptionEntry* entry = FindArgument(arg + 1);
    if (!entry) FatalError("invalid argument: \"%s\"", arg);
    switch (entry->type) {
      case OptBoolean: {
        int16_t flag = arg[0] == '-' ? 1 : 0;
        *static_cast<int16_t*>(entry->target) = flag;
        ConfirmBoolean(*entry, flag);
        break;
      }
      case OptInteger: {
        if (i >= argc) FatalError("missing argument after \"%s\"", arg);
        int16_t number = DecimalValue(argv[i++]);
        *static_cast<int16_t*>(entry->target) = number;
        ConfirmInteger(*entry, number);
        break;
      }
      case OptString: {
        if (i >= argc) FatalError("missing argument after \"%s\"", arg);
        char* value = argv[i++];
        if (IsTextureSetting(entry->target)) value = TextureBuffer(value);
        *static_cast<char**>(entry->target) = value;
        ConfirmString(*entry, value);
        break;
      }
      case OptStringListOne:
        if (i >= argc) FatalError("missing argument after \"%s\"", arg);
        AppendValue(*entry, argv[i++]);
        break;
      case OptStringListMany:
        if (i >= argc) FatalError("missing argument after \"%s\"", arg);
        while (i < argc && !IsOptionArgument(argv[i])) AppendValue(*entry, argv[i++]);
        break;
      default:
        FatalError("unknown option type (BUG!)");
    }
  }
}
