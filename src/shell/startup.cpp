#include "shell/shell.h"

int ZantMain(int, char**) { return 0; }
#include <cstdlib>

static bool ExitThrows = false;
void SetExitThrows(bool throws) { ExitThrows = throws; }
[[noreturn]] void ExitProgram(int status) {
  if (ExitThrows) throw ExitRequest{status};
  std::exit(status);
}
