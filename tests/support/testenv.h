// Shared test helpers: a scratch directory per test, the real IWAD, and
// catching the program's exits.
#pragma once
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "services/shell.h"
#include "wad/wadfile.h"

// The freedoom IWAD the tests use as real data.
constexpr const char* FreedoomWad = "/usr/share/games/doom/freedoom1.wad";

// The configuration directory every test and every program it starts sees
// (test_main points XDG_CONFIG_HOME at a fresh empty directory of its own),
// so that the user's own ~/.config/zant/ZANT.INI cannot change what a test
// sees. (Others write there too: the sound server's client makes its
// directory in it.)
std::string TestConfigHome();
void UseTestConfigHome();   // test_main's part
// The warning the built program (or the copy of it at `program`) prints
// when it finds no configuration file in the current directory nor in
// TestConfigHome.
std::string MissingConfigWarning(const std::string& program = ZANT_BINARY_DIR "/zant");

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

// MountMainWad without its loading line on the test's output.
inline void MountMainWadQuietly(const char* fileName) {
  testing::internal::CaptureStdout();
  MountMainWad(fileName);
  testing::internal::GetCapturedStdout();
}

// The exit status of a command run by the shell; -1 when it did not exit
// (a signal ended it).
inline int Shell(const std::string& command) {
  int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The whole of a file as text (empty when it cannot be read).
inline std::string FileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// All a stream received, read back from its start.
inline std::string StreamText(FILE* f) {
  std::fflush(f);
  std::rewind(f);
  std::string text;
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
  return text;
}

// What one of the program's printers writes into a stream.
inline std::string Printed(void (*print)(FILE*)) {
  char* buffer = nullptr;
  size_t size = 0;
  FILE* out = open_memstream(&buffer, &size);
  print(out);
  std::fclose(out);
  std::string text(buffer, size);
  std::free(buffer);
  return text;
}
