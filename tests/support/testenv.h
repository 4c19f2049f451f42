// Shared test helpers: a scratch directory per test, the real IWAD, and
// catching the program's exits.
#pragma once
#include <string>

#include "shell/shell.h"

// The freedoom IWAD the tests use as real data.
constexpr const char* FreedoomWad = "/usr/share/games/doom/freedoom1.wad";

// Creates a fresh empty directory for one test and makes it the current
// directory until destroyed (the program writes its files there).
struct ScratchDir {
  std::string path;
  std::string oldCwd;
  ScratchDir();
  ~ScratchDir();
  std::string File(const std::string& name) const { return path + "/" + name; }
};

// Runs fn with FatalError (and every other exit) turned into a throw;
// returns the exit status requested, or -1 when fn returned normally.
template <typename F> int CatchExit(F fn) {
  SetExitThrows(true);
  try {
    fn();
  } catch (const ExitRequest& e) {
    return e.status;
  }
  return -1;
}
