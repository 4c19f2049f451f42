// The program: start-up, the command prompt and shutdown. It stands above
// every other module, so it lives here and not in the shell services.
#include <cctype>
#include <cstdio>
#include <cstring>

#include "level/recovery.h"
#include "platform/files.h"
#include "shell/prompt.h"
#include "shell/settings.h"
#include "shell/shell.h"
#include "wad/memory.h"
#include "wad/swap.h"
#include "wad/wadfile.h"

constexpr char LogFileName[] = "ZANT.LOG";

// Only the exact "-config" followed by another argument names the file read
// before the command line is applied.
static void FindConfigFileName(int argc, char** argv) {
  for (int i = 1; i < argc - 1; i++) {
    if (std::strcmp(argv[i], "-config") == 0) {
      config = argv[i + 1];
      return;
    }
  }
}

static void OpenLog() {
  LogStream = OpenFile(LogFileName, "a");
  if (!LogStream) std::printf("Warning: Could not open log file \"%s\"", LogFileName);
  WriteLog(": Welcome to ZANT!\n");
}

static void UpperCaseInPlace(char* text) {
  for (; *text; text++) *text = static_cast<char>(std::toupper(static_cast<unsigned char>(*text)));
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
  FindConfigFileName(argc, argv);
  ReadConfigFile(config);
  ApplyCommandLine(argc - 1, argv + 1);
  if (debug) OpenLog();
  if (quieter) quiet = 1;
  if (reminder1) PrintReminder(stdout);

  MountMainWad(mainwad);
  if (pwad) {
    for (char** name = pwad; *name; name++) {
      UpperCaseInPlace(*name);
      MountPatchWad(*name);
    }
  }
  ReleaseUnusedWads();

  CommandPrompt();

  CloseAllWads();
  WriteLog(": The end!\n\n\n");
  if (LogStream) {
    std::fclose(LogStream);
    LogStream = nullptr;
  }
  return 0;
}

int main(int argc, char** argv) { return ZantMain(argc, argv); }
