// Test-playing from the editor: the level goes to the engine the way a save
// with a rebuild would write it, but into a file of its own in the
// temporary directory, so the user's files and the level's change flags
// stay exactly as they were.
#include "editor/testplay.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>

#include "games/games.h"
#include "toolkit/dialogs.h"
#include "toolkit/mouse.h"
#include "level/level.h"
#include "level/save.h"
#include "platform/files.h"
#include "platform/process.h"
#include "services/settings.h"
#include "services/shell.h"
#include "wad/utilities.h"
#include "wad/wadfile.h"

namespace {


std::vector<std::string> SplitWords(const char* text) {
  std::vector<std::string> words;
  std::string word;
  bool inWord = false, quoted = false;
  for (const char* p = text; *p; p++) {
    if (*p == '"') {
      quoted = !quoted;
      inWord = true;
    } else if (!quoted && (*p == ' ' || *p == '\t')) {
      if (inWord) words.push_back(word);
      word.clear();
      inWord = false;
    } else {
      word += *p;
      inWord = true;
    }
  }
  if (inWord) words.push_back(word);
  return words;
}

// Redraws the map before a notice, so that the notice does not stand over
// what the build and the engine left on the screen.
std::function<void()> RedrawMap;

void Notice(const std::string& line1, const std::string& line2) {
  WriteLog("\t%s %s\n", line1.c_str(), line2.c_str());
  if (RedrawMap) RedrawMap();
  ShowNotice(-1, -1, line1.c_str(), line2.c_str());
}

}  // namespace

std::vector<std::string> EngineCommand(const char* setting, const char* mainWad, const char* pwad,
                                       int episode, int mission) {
  std::vector<std::string> words = SplitWords(setting ? setting : "");
  for (std::string& w : words) {
    std::string out;
    for (size_t i = 0; i < w.size(); i++) {
      if (w[i] != '%' || i + 1 == w.size()) {
        out += w[i];
        continue;
      }
      switch (w[++i]) {
        case 'w': out += mainWad; break;
        case 'f': out += pwad; break;
        case 'e': out += std::to_string(episode); break;
        case 'm': out += std::to_string(mission); break;
        case '%': out += '%'; break;
        default: out += '%'; out += w[i]; break;
      }
    }
    w = out;
  }
  return words;
}

void TestPlayLevel(int episode, int mission, const std::function<void()>& redrawMap) {
  RedrawMap = redrawMap;
  struct Forget {
    ~Forget() { RedrawMap = nullptr; }
  } forget;
  if (SplitWords(engine).empty()) {
    Notice("No game engine is set for playing the level.",
           "Add a line \"engine = <command>\" to ZANT.INI (see ZANT.TXT).");
    return;
  }
  if (!LevelEntry) return;
  ShowMessageBox(-1, -1, "Building the level for the game engine...");
  std::vector<uint8_t> data[10];
  const char* refusal = nullptr;
  if (!RebuildLevelEntries(data, &refusal)) {
    Notice(refusal, "The level cannot be played.");
    return;
  }
  std::vector<WadOutputEntry> entries(11);
  std::memset(entries[0].name, 0, 8);
  std::memcpy(entries[0].name, LevelEntry->dir.name, 8);
  for (int i = 0; i < 10; i++) {
    std::memset(entries[i + 1].name, 0, 8);
    std::memcpy(entries[i + 1].name, LevelEntryNames[i], std::strlen(LevelEntryNames[i]));
    entries[i + 1].bytes = std::move(data[i]);
  }
  // The reserved name itself stays as a placeholder while the file with
  // the extension engines look for is in use; both go afterwards.
  std::string reserved = MakeTempFileName("{ZANT}");
  if (reserved.empty()) {
    Notice("Could not make a temporary file for the game engine.", std::strerror(errno));
    return;
  }
  std::string pwad = reserved + ".wad";
  std::string why;
  if (!WriteWadOfEntries(pwad.c_str(), "PWAD", entries, &why)) {
    RemoveFile(reserved.c_str());
    Notice("Could not write \"" + pwad + "\":", why);
    return;
  }
  // The main WAD as it was opened (the first of the open files), under the
  // name it really has on disk.
  const char* mainWad = WadFileList ? WadFileList->fileName : mainwad;
  std::vector<std::string> command = EngineCommand(engine, ResolveFileName(mainWad).c_str(), pwad.c_str(),
                                                   episode, mission);
  char level[LevelNameBytes];
  LevelMarkerName(episode, mission, level);
  WriteLog(": Playing %s with \"%s\"...\n", level, command[0].c_str());
  if (MousePresent) MouseHide();
  // What the engine prints belongs to the log (kept with -d), not into the
  // terminal of the prompt.
  if (LogStream) WriteLog("\tThe game engine's output:\n");
  int status = RunProgramAndWait(command, &why, LogStream);
  if (MousePresent) MouseShow();
  if (RedrawMap) RedrawMap();
  RemoveFile(pwad.c_str());
  RemoveFile(reserved.c_str());
  if (status < 0) {
    Notice("Could not start the game engine:", why);
  } else if (status != 0) {
    char line[80];
    std::snprintf(line, sizeof line, "The game engine ended with status %d.", status);
    Notice(line, LogStream ? command[0] + " (its output is in ZANT.LOG)"
                           : command[0] + " (-d keeps its output in ZANT.LOG)");
  }
}
