// The command prompt: one command per line, a letter or a word with blank
// separated arguments. User mistakes get a bracketed line and change nothing.
#include "programs/prompt.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "editor/entry.h"
#include "games/games.h"
#include "level/level.h"
#include "toolkit/graphics.h"
#include "platform/console.h"
#include "platform/display.h"
#include "platform/files.h"
#include "services/shell.h"
#include "viewers/pictures.h"
#include "wad/utilities.h"
#include "wad/wadfile.h"

namespace {

constexpr size_t LineBufferSize = 120;   // up to 119 typed characters

const char* const HelpLines[] = {
    "?                                 -- to display this text\n",
    "B[uild] <WadFile>                 -- to build a new main WAD file\n",
    "C[reate] [episode [level]]        -- to create and edit a new (empty) level\n",
    "D[ump] <DirEntry> [outfile]       -- to dump a directory entry in hex\n",
    "E[dit] [episode [level]]          -- to edit a game level saving results to\n",
    "                                          a patch wad file\n",
    "G[roup] <WadFile>                 -- to group all patch wads in a file\n",
    "I[nsert] <RawFile> <DirEntry>     -- to insert a raw file in a patch wad file\n",
    "L[ist] <WadFile> [outfile]        -- to list the directory of a wadfile\n",
    "M[aster] [outfile]                -- to list the master directory\n",
    "Q[uit]                            -- to quit\n",
    "R[ead] <WadFile>                  -- to read a new wad patch file\n",
    "S[ave] <DirEntry> <WadFile>       -- to save one object to a separate file\n",
    "V[iew] [SpriteName]               -- to display the sprites\n",
    "W[ads]                            -- to display the open wads\n",
    "X[tract] <DirEntry> <RawFile>     -- to save (extract) one object to a raw file\n",
};

// The words of one line; Arg(n) is null when the line has fewer.
struct CommandLine {
  std::vector<char*> words;
  const char* Arg(size_t n) const { return n < words.size() ? words[n] : nullptr; }
};

CommandLine SplitLine(char* line) {
  CommandLine result;
  char* p = line;
  for (;;) {
    while (*p == ' ') p++;
    if (*p == '\0') break;
    result.words.push_back(p);
    while (*p != '\0' && *p != ' ') p++;
    if (*p == '\0') break;
    *p++ = '\0';
  }
  return result;
}

void UpperCase(char* text) {
  for (; *text; text++) *text = static_cast<char>(std::toupper(static_cast<unsigned char>(*text)));
}

bool SameIgnoringCase(const char* a, const char* b) {
  for (; *a && *b; a++, b++)
    if (std::toupper(static_cast<unsigned char>(*a)) != std::toupper(static_cast<unsigned char>(*b)))
      return false;
  return *a == *b;
}

// The open WAD of that file name, the main WAD included.
WadFile* FindOpenWad(const char* fileName) {
  for (WadFile* wad = WadFileList; wad; wad = wad->next)
    if (SameIgnoringCase(wad->fileName, fileName)) return wad;
  return nullptr;
}

// Whether two names lead to one file on disk (a path through ".", a link,
// another case). False when either does not exist.
bool SameFileOnDisk(const char* a, const char* b) {
  std::error_code error;
  bool same = std::filesystem::equivalent(ResolveFileName(a), ResolveFileName(b), error);
  return !error && same;
}

// A file that must not be written over: an open WAD, named as it was opened
// or any other way. Writing over it would destroy the data that the master
// directory still reads from.
bool IsOpenWad(const char* fileName) {
  if (FindOpenWad(fileName)) return true;
  for (WadFile* wad = WadFileList; wad; wad = wad->next)
    if (SameFileOnDisk(wad->fileName, fileName)) return true;
  return false;
}

int CountOpenWads() {
  int count = 0;
  for (WadFile* wad = WadFileList; wad; wad = wad->next) count++;
  return count;
}

bool IsValidEntryName(const char* name) { return std::strlen(name) <= 8 && !std::strchr(name, '.'); }

// A full command word or its first letter, exactly.
bool IsCommand(const char* word, const char* full) {
  return std::strcmp(word, full) == 0 || (word[0] == full[0] && word[1] == '\0');
}

// Output files take the place of a device, a FIFO or a directory of that
// name, or of a file the user may not write, only by mistake: such a name is
// refused like any other mistake. True when it was.
bool RefuseOutputFile(const char* fileName) {
  switch (CheckOutputFile(fileName)) {
    case OutputCannotCreate:
      std::printf("[Cannot create \"%s\": %s.]\n", fileName, std::strerror(errno));
      return true;
    case OutputNotRegular:
      std::printf("[\"%s\" is not a regular file.]\n", fileName);
      return true;
    case OutputNotWritable:
      std::printf("[You may not write to \"%s\".]\n", fileName);
      return true;
    default:
      return false;   // other failures show when the file is created
  }
}

// Every output file is written beside its target and renamed over it when
// complete, so a full disk, a fatal error or a kill midway leaves the old
// file whole; the last buffered bytes are checked too, so a full disk does
// not pass for a file written.
template <typename F> void WriteOutputFile(const char* fileName, const char* mode, F write) {
  SafeOutput out;
  if (BeginSafeOutput(out, fileName, mode) != OutputOk) FatalError("error opening output file \"%s\"", fileName);
  write(out.stream);
  if (!FinishSafeOutput(out)) FatalError("error writing to file");
}

// A listing written to a file carries the banner on top and a closing line.
template <typename F> void ListIntoFile(const char* fileName, F writeListing) {
  WriteOutputFile(fileName, "w", [&](FILE* out) {
    PrintBanner(out);
    writeListing(out);
    std::fprintf(out, "\nEnd of file.\n");
  });
}

// Text listings must not replace a WAD file that is in use: its data would
// be gone while the master directory still points into it.
bool RefuseOpenWadAsListing(const char* fileName) {
  if (!IsOpenWad(fileName)) return RefuseOutputFile(fileName);
  std::printf("[File \"%s\" is opened and cannot be overwritten.]\n", fileName);
  return true;
}

void PrintHelp() {
  for (const char* line : HelpLines) std::fputs(line, stdout);
}

void ShowOpenWads() {
  WadFile* wad = WadFileList;
  if (!wad) return;
  std::printf("%-20s  IWAD  (Main wad file)\n", wad->fileName);
  for (wad = wad->next; wad; wad = wad->next) {
    char name[9] = {};
    if (wad->dirSize > 0 && wad->directory) std::memcpy(name, wad->directory[0].name, 8);
    if (name[0] == 'E' && name[2] == 'M')
      std::printf("%-20s  PWAD  (Patch wad file for episode %c level %c)\n", wad->fileName, name[1],
                  name[3]);
    else if (IsAnyLevelMarker(name))
      std::printf("%-20s  PWAD  (Patch wad file for map %c%c)\n", wad->fileName, name[3], name[4]);
    else
      std::printf("%-20s  PWAD  (Patch wad file for %s)\n", wad->fileName, name);
  }
}

void Quit() {
  std::printf("\"Thank you for coming to VAZAD.\"\n");
  std::printf("Goodbye...\n");
}

// Episode and level numbers as plain decimal text; no digits give 0.
long NumberArgument(const char* text) { return std::strtol(text, nullptr, 10); }

// The editor and the sprite viewer need a window somebody can see; without
// a display they would wait in one drawn off screen, and the prompt would
// never come back. True when the command was refused.
bool RefuseWithoutDisplay() {
  std::string why;
  if (DisplayReachable(&why)) return false;
  std::printf("[Cannot switch to graphics mode: %s.]\n", why.c_str());
  return true;
}

// The level markers of the master directory that the game in use names, in
// one line: "E1M1 E1M2 ...".
std::string LevelsThere() {
  std::vector<std::string> names;
  for (const MasterEntry* e = MasterDirectory; e; e = e->next) {
    char name[9] = {};
    std::memcpy(name, e->dir.name, 8);
    int episode = 0, mission = 0;
    if (e->dir.size == 0 && ParseLevelMarker(name, &episode, &mission)) names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  std::string text;
  for (const std::string& n : names) text += (text.empty() ? "" : " ") + n;
  return text.empty() ? "none" : text;
}

// Whether the level may be opened; a level that no WAD holds is refused
// (a new one, made with Create, needs none).
bool LevelAvailable(int episode, int mission, bool newLevel) {
  if (newLevel || episode < 1 || mission < 1) return true;
  char name[LevelNameBytes];
  LevelMarkerName(episode, mission, name);
  if (LevelExists(name)) return true;
  std::printf("[Level %s is in none of the open wad files.  Levels there: %s]\n", name, LevelsThere().c_str());
  return false;
}

// Edit and Create for a game whose levels are maps: one number, 1 to the
// game's last map.
void EditMap(const CommandLine& cmd, bool newLevel) {
  long mapNumber = 0;
  if (const char* map = cmd.Arg(1)) {
    long n = mapNumber = NumberArgument(map);
    if (n < 1 || n > CurrentGame().missions) {
      std::printf("[Invalid map number (%s).]\n", map);
      return;
    }
  }
  const int episode = mapNumber > 0 ? 1 : 0;
  if (!LevelAvailable(episode, static_cast<int>(mapNumber), newLevel)) return;
  if (RefuseWithoutDisplay()) return;
  StartEditing(episode, static_cast<int>(mapNumber), newLevel);
}

// Edit and Create: an absent episode or level is 0, and the editor asks.
void EditLevel(const CommandLine& cmd, bool newLevel) {
  if (CurrentGame().naming == LevelNaming::Maps) return EditMap(cmd, newLevel);
  long episodeNumber = 0, levelNumber = 0;
  const char* episode = cmd.Arg(1);
  if (episode) {
    long n = episodeNumber = NumberArgument(episode);
    if (n < 1 || n > 4) {
      std::printf("[Invalid game episode number (%s).]\n", episode);
      return;
    }
  }
  const char* level = cmd.Arg(2);
  if (level) {
    long n = levelNumber = NumberArgument(level);
    if (n < 1 || n > 9) {
      std::printf("[Invalid game level number (%s).]\n", level);
      return;
    }
  }
  if (!LevelAvailable(static_cast<int>(episodeNumber), static_cast<int>(levelNumber), newLevel)) return;
  if (RefuseWithoutDisplay()) return;
  StartEditing(static_cast<int>(episodeNumber), static_cast<int>(levelNumber), newLevel);
}

void BuildMainWad(const CommandLine& cmd) {
  const char* file = cmd.Arg(1);
  if (!file) {
    std::printf("[Wad file name argument missing.]\n");
  } else if (IsOpenWad(file)) {
    std::printf("[File \"%s\" is opened and cannot be overwritten.]\n", file);
  } else if (!RefuseOutputFile(file)) {
    BuildWadFile(file, false);
  }
}

void GroupPatchWads(const CommandLine& cmd) {
  const char* file = cmd.Arg(1);
  if (CountOpenWads() < 2) {
    std::printf("[You need at least two open wad files if you want to group them.]\n");
  } else if (!file) {
    std::printf("[Wad file name argument missing.]\n");
  } else if (IsOpenWad(file)) {
    std::printf("[File \"%s\" is opened and cannot be overwritten.]\n", file);
  } else if (!RefuseOutputFile(file)) {
    BuildWadFile(file, true);
  }
}

void ListWad(const CommandLine& cmd) {
  const char* file = cmd.Arg(1);
  if (!file) {
    std::printf("[Wad file name argument missing.]\n");
    return;
  }
  WadFile* wad = FindOpenWad(file);
  if (!wad) {
    std::printf("[Wad file \"%s\" is not open.]\n", file);
    return;
  }
  const char* outName = cmd.Arg(2);
  if (!outName) {
    PrintWadListing(stdout, wad);
    return;
  }
  if (RefuseOpenWadAsListing(outName)) return;
  std::printf("Outputting directory of \"%s\" to \"%s\".\n", wad->fileName, outName);
  ListIntoFile(outName, [wad](FILE* out) { PrintWadListing(out, wad); });
}

void ListMaster(const CommandLine& cmd) {
  const char* outName = cmd.Arg(1);
  if (!outName) {
    PrintMasterListing(stdout);
    return;
  }
  if (RefuseOpenWadAsListing(outName)) return;
  std::printf("Outputting master directory to \"%s\".\n", outName);
  ListIntoFile(outName, [](FILE* out) { PrintMasterListing(out); });
}

void ReadPatchWad(const CommandLine& cmd) {
  const char* file = cmd.Arg(1);
  if (!file) {
    std::printf("[Wad file name argument missing.]\n");
    return;
  }
  MountPatchWadCopyingName(file);
  ReleaseUnusedWads();
}

void DumpEntry(const CommandLine& cmd) {
  const char* entry = cmd.Arg(1);
  if (!entry) {
    std::printf("[Object name argument missing.]\n");
    return;
  }
  const char* outName = cmd.Arg(2);
  if (!outName) {
    HexDumpEntry(stdout, entry);
    return;
  }
  if (RefuseOpenWadAsListing(outName)) return;
  std::printf("Outputting directory entry data to \"%s\".\n", outName);
  ListIntoFile(outName, [entry](FILE* out) { HexDumpEntry(out, entry); });
}

void ViewSprites(const CommandLine& cmd) {
  if (RefuseWithoutDisplay()) return;
  EnterGraphics();
  BrowseSprites(-1, -1, "Sprite viewer", cmd.Arg(1));
  LeaveGraphics();
}

// The object name a command writes out: said so and true when it is
// missing or could not be an entry's name.
bool RefuseObjectName(const char* entry) {
  if (!entry) {
    std::printf("[Object name argument missing.]\n");
  } else if (!IsValidEntryName(entry)) {
    std::printf("[Invalid object name.]\n");
  } else {
    return false;
  }
  return true;
}

void SaveEntry(const CommandLine& cmd) {
  const char* entry = cmd.Arg(1);
  const char* file = cmd.Arg(2);
  if (RefuseObjectName(entry)) return;
  if (!file) {
    std::printf("[Wad file name argument missing.]\n");
  } else if (IsOpenWad(file)) {
    std::printf("[This Wad file is already in use.  You may not overwrite it.]\n");
  } else if (!RefuseOutputFile(file)) {
    std::printf("Saving directory entry data to \"%s\".\n", file);
    WriteOutputFile(file, "wb", [entry](FILE* out) { SaveEntryAsPatchWad(out, entry); });
  }
}

void InsertEntry(const CommandLine& cmd) {
  const char* rawName = cmd.Arg(1);
  const char* entry = cmd.Arg(2);
  if (!rawName) {
    std::printf("[Raw file name argument missing.]\n");
    return;
  }
  if (RefuseObjectName(entry)) return;
  FILE* raw = OpenFile(rawName, "rb");
  if (!raw) FatalError("error opening input file \"%s\"", rawName);
  // The raw file is closed however the command ends (a fatal error unwinds
  // in the tests).
  struct CloseFile {
    void operator()(FILE* f) const { std::fclose(f); }
  };
  std::unique_ptr<FILE, CloseFile> input(raw);
  std::string outName = std::string(entry) + ".WAD";
  if (IsOpenWad(outName.c_str())) {
    std::printf("[This Wad file is already in use (%s).  You may not overwrite it.]\n", outName.c_str());
    return;
  }
  // The raw data would be read from the file it is being written over.
  if (SameFileOnDisk(rawName, outName.c_str())) {
    std::printf("[\"%s\" is both the input and the output.]\n", outName.c_str());
    return;
  }
  if (RefuseOutputFile(outName.c_str())) return;
  std::printf("Including new object %s in \"%s\".\n", entry, outName.c_str());
  WriteOutputFile(outName.c_str(), "wb", [&](FILE* out) { InsertRawFile(out, raw, entry); });
}

void ExtractToRawFile(const CommandLine& cmd) {
  const char* entry = cmd.Arg(1);
  const char* rawName = cmd.Arg(2);
  if (RefuseObjectName(entry)) return;
  if (!rawName) {
    std::printf("[Raw file name argument missing.]\n");
  } else if (IsOpenWad(rawName)) {
    std::printf("[You may not overwrite an opened Wad file with raw data.]\n");
  } else if (!RefuseOutputFile(rawName)) {
    std::printf("Saving directory entry data to \"%s\".\n", rawName);
    WriteOutputFile(rawName, "wb", [entry](FILE* out) { ExtractEntry(out, entry); });
  }
}

}  // namespace

void CommandPrompt() {
  for (;;) {
    std::printf("\n[? for help]> ");
    char line[LineBufferSize];
    bool gotLine = ConsoleReadLine(line, sizeof line);
    std::printf("\n");
    // The end of the input leaves the prompt as Quit does.
    if (!gotLine) {
      Quit();
      return;
    }
    // A script written on a system that ends its lines with a carriage
    // return and a line feed: the carriage return is no part of the line.
    size_t length = std::strlen(line);
    if (length > 0 && line[length - 1] == '\r') line[length - 1] = '\0';
    UpperCase(line);
    CommandLine cmd = SplitLine(line);
    const char* word = cmd.Arg(0);
    if (!word) {
      std::printf("[Please enter a command or ? for help.]\n");
    } else if (std::strcmp(word, "?") == 0) {
      PrintHelp();
    } else if (IsCommand(word, "WADS")) {
      ShowOpenWads();
    } else if (IsCommand(word, "QUIT")) {
      Quit();
      return;
    } else if (IsCommand(word, "EDIT") || IsCommand(word, "CREATE")) {
      EditLevel(cmd, word[0] == 'C');
    } else if (IsCommand(word, "BUILD")) {
      BuildMainWad(cmd);
    } else if (IsCommand(word, "GROUP")) {
      GroupPatchWads(cmd);
    } else if (IsCommand(word, "LIST")) {
      ListWad(cmd);
    } else if (IsCommand(word, "MASTER")) {
      ListMaster(cmd);
    } else if (IsCommand(word, "READ")) {
      ReadPatchWad(cmd);
    } else if (IsCommand(word, "DUMP")) {
      DumpEntry(cmd);
    } else if (IsCommand(word, "VIEW")) {
      ViewSprites(cmd);
    } else if (IsCommand(word, "SAVE")) {
      SaveEntry(cmd);
    } else if (IsCommand(word, "INSERT")) {
      InsertEntry(cmd);
    } else if (IsCommand(word, "XTRACT") || std::strcmp(word, "EXTRACT") == 0) {
      ExtractToRawFile(cmd);
    } else {
      std::printf("[Unknown command \"%s\"!]\n", word);
    }
  }
}
