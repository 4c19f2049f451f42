// The built program at a pseudo-terminal, driven as a user at a terminal
// drives it: typed keys in, everything it prints collected.
#pragma once
#include <sys/types.h>

#include <string>
#include <vector>

struct TerminalProgram {
  int fd = -1;        // the terminal's master side
  pid_t pid = -1;
  std::string seen;   // all output read so far

  // Starts ZANT_BINARY_DIR/zant with the arguments. display: the X display
  // for its window ("": as the tests run); idleLog: where the editor logs its
  // turns to idle (ZANT_TEST_IDLE_LOG), or "".
  TerminalProgram(const std::string& display, const std::vector<std::string>& args,
                  const std::string& idleLog = "");
  ~TerminalProgram();   // kills the program if it still runs
  // Reads until text has appeared count times in all output so far.
  bool WaitFor(const std::string& text, int count = 1, int seconds = 60);
  void Type(const std::string& keys);
  // Reads on until the program ends; its exit status, or -1.
  int Wait();
};
