// The program: start-up, the command prompt and shutdown. It stands above
// every other module, so it lives here and not in the shell services.
#include <cctype>
#include <cstdio>
#include <cstring>

#include <string>
#include <vector>

#include "games/games.h"
#include "games/mainwad.h"
#include "dialogs/batchcheck.h"
#include "editor/print.h"
#include "level/recovery.h"
#include "platform/files.h"
#include "programs/prompt.h"
#include "services/settings.h"
#include "services/shell.h"
#include "wad/memory.h"
#include "wad/swap.h"
#include "wad/wadfile.h"

constexpr char LogFileName[] = "ZANT.LOG";

// Only the exact "-config" followed by another argument names the file read
// before the command line is applied; true when one was named.
static bool FindConfigFileName(int argc, char** argv) {
  for (int i = 1; i < argc - 1; i++) {
    if (std::strcmp(argv[i], "-config") == 0) {
      config = argv[i + 1];
      return true;
    }
  }
  return false;
}

static void OpenLog() {
  LogStream = OpenFile(LogFileName, "a");
  if (!LogStream) std::printf("Warning: Could not open log file \"%s\"", LogFileName);
  WriteLog(": Welcome to ZANT!\n");
}

static void UpperCaseInPlace(char* text) {
  for (; *text; text++) *text = static_cast<char>(std::toupper(static_cast<unsigned char>(*text)));
}

// Where a main WAD that is nowhere was looked for, and what was found there
// instead; printed after the error that ends the program.
static std::string NowhereExplanation;

static void ExplainMissingMainWad() {
  if (NowhereExplanation.empty()) return;
  std::fputs(NowhereExplanation.c_str(), stdout);
  std::fflush(stdout);
}

static std::string DescribeIwads(const std::vector<FoundIwad>& iwads) {
  std::string text;
  for (const FoundIwad& iwad : iwads)
    text += "   " + iwad.path + (iwad.known ? std::string(" (") + GameTitle(iwad.game) + ")" : std::string()) + "\n";
  return text;
}

// The main WAD to open. One named with -w, or with a directory, is used as
// given; otherwise it is looked for in the usual places. When the built-in
// name is nowhere, the first IWAD of a known game found there is used
// instead (a Heretic one first), and the program says so; when a named one
// is nowhere, the error that follows tells where it looked and what it found.
static std::string FindMainWadFile(bool givenOnCommandLine, bool named) {
  std::string path = LocateMainWad(mainwad, !givenOnCommandLine);
  if (!path.empty()) return path;
  const std::vector<FoundIwad> iwads = FindIwads();
  if (!named) {
    const FoundIwad* pick = nullptr;
    for (const FoundIwad& iwad : iwads)
      if (iwad.known && iwad.game == GameId::Heretic) {
        pick = &iwad;
        break;
      }
    for (const FoundIwad& iwad : iwads)
      if (!pick && iwad.known) pick = &iwad;
    if (pick) {
      std::printf("%s was not found; using the %s main WAD %s instead.\n", mainwad, GameTitle(pick->game),
                  pick->path.c_str());
      return pick->path;
    }
  }
  std::string dirs;
  for (const std::string& dir : WadSearchDirectories()) dirs += (dirs.empty() ? "" : ", ") + dir;
  NowhereExplanation = std::string("Looked for ") + mainwad + " in: " + dirs + "\n";
  if (iwads.empty()) {
    NowhereExplanation += "No main WAD (IWAD) was found there.\n";
  } else {
    NowhereExplanation += "Main WADs (IWADs) found there:\n" + DescribeIwads(iwads);
    NowhereExplanation += "To use one: zant -w " + iwads.front().path + "\n";
  }
  static const bool registered = RegisterExitCleanup(ExitStage::Release, ExplainMissingMainWad);
  (void)registered;
  return mainwad;   // opening it ends the program with the usual error
}

// The game: the game Setting (-game, or the game line of ZANT.INI) wins over
// what the main WAD's content tells; Heretic when nothing tells.
static void ChooseGame(bool gameOnCommandLine) {
  std::string reason;
  GameId id = GameId::Heretic;
  if (game && *game) {
    if (!GameOfKey(game, &id)) FatalError("unknown game \"%s\" (heretic, doom or doom2)", game);
    reason = gameOnCommandLine ? "chosen with -game" : "chosen by the game line of the configuration file";
  } else if (WadFileList && GameOfEntries(WadFileList->directory, WadFileList->dirSize, &id)) {
    reason = std::string("told by the content of the main WAD ") + WadFileList->fileName;
  } else {
    reason = "the main WAD tells no game; Heretic is the default";
  }
  UseGame(id, reason.c_str());
  if (gamedefs && *gamedefs) {
    std::string error;
    if (!ApplyDefinitionFile(gamedefs, &error))
      std::printf("Warning: game definition file refused (%s); the built-in one is used.\n", error.c_str());
  }
}

// Below the usage text of -?: the game the program would use with the
// Settings given so far, and why.
static void PrintGameUsage(FILE* out) {
  GameId id = GameId::Heretic;
  std::string reason;
  if (game && *game && GameOfKey(game, &id)) {
    reason = "chosen by the game Setting";
  } else {
    std::string path = LocateMainWad(mainwad, true);
    if (!path.empty() && GameOfWadFile(path.c_str(), &id))
      reason = "told by the content of the main WAD " + path;
    else
      reason = "Heretic is the default";
  }
  std::fprintf(out, "Game in use: %s (%s).\n", GameTitle(id), reason.c_str());
}

// "-check" is a request, not a Setting: taken out before the options apply.
static bool TakeCheckRequest(int* argc, char** argv) {
  bool found = false;
  int kept = 1;
  for (int i = 1; i < *argc; i++) {
    if (std::strcmp(argv[i], "-check") == 0) {
      found = true;
      continue;
    }
    argv[kept++] = argv[i];
  }
  *argc = kept;
  return found;
}

static int ZantMain(int argc, char** argv) {
  PrintBanner(stdout);
  // Past a file-size limit a write fails and is reported, rather than the
  // program being killed with its temporary files left behind.
  IgnoreFileSizeSignal();
  // The temporary files that a kill of an earlier run left behind.
  RemoveStrayTemporariesAtStart();
  RemoveStrayRecoveryTemporaries();
  ResetSwapSlots();
  InstallOutOfMemoryHandler();
  // A fatal error or a stop signal saves an edited level before it ends.
  InstallEmergencySave();
  const bool checkRun = TakeCheckRequest(&argc, argv);
  SetUsageSupplement(PrintGameUsage);
  const bool configNamed = FindConfigFileName(argc, argv);
  char* const builtinMain = mainwad;
  ReadStartupConfiguration(configNamed);
  char* const configMain = mainwad;
  char* const configGame = game;
  ApplyCommandLine(argc - 1, argv + 1);
  const bool mainOnCommandLine = mainwad != configMain;
  const bool mainNamed = mainwad != builtinMain;
  if (debug) OpenLog();
  if (quieter) quiet = 1;
  if (reminder1) PrintReminder(stdout);

  // The name stays in use for the whole run (the WAD refers to it).
  static std::string mainPath;
  mainPath = FindMainWadFile(mainOnCommandLine, mainNamed);
  // What the program found is the main WAD from here on: the editor's save
  // dialog refuses to write over it, and the test play passes it on.
  mainwad = mainPath.data();
  MountMainWad(mainwad);
  if (pwad) {
    for (char** name = pwad; *name; name++) {
      UpperCaseInPlace(*name);
      MountPatchWad(*name);
    }
  }
  ReleaseUnusedWads();
  ChooseGame(game != configGame);
  int status = 0;
  if (checkRun)
    status = CheckLevelsCommand();
  else if (printlevels)   // -print draws every level instead of opening the prompt
    status = PrintAllLevels() > 0 ? 1 : 0;
  else
    CommandPrompt();

  CloseAllWads();
  WriteLog(": The end!\n\n\n");
  if (LogStream) {
    std::fclose(LogStream);
    LogStream = nullptr;
  }
  return status;
}

int main(int argc, char** argv) {
  // A check run ends with 2 when a file could not be read: its fatal errors
  // come back here as a throw (after their message and clean-up).
  for (int i = 1; i < argc; i++)
    if (std::strcmp(argv[i], "-check") == 0) {
      SetExitThrows(true);
      try {
        return ZantMain(argc, argv);
      } catch (const ExitRequest& request) {
        return request.status == 0 ? 0 : 2;
      }
    }
  return ZantMain(argc, argv);
}
