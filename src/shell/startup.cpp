// PROVISIONAL: minimal services so that every subsystem links while the
// real start-up code is written.
#include "shell/shell.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

FILE* LogStream = nullptr;
const char* const ZantVersion = "1.1";

static bool ExitThrows = false;
void SetExitThrows(bool throws) { ExitThrows = throws; }
[[noreturn]] void ExitProgram(int status) {
  if (ExitThrows) throw ExitRequest{status};
  std::exit(status);
}

void WriteLog(const char*, ...) {}

[[noreturn]] void FatalError(const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  std::printf("\nProgram Error: *** ");
  std::vprintf(format, args);
  std::printf(" ***\n");
  va_end(args);
  ExitProgram(5);
}

void SoundBeep() {}
void SoundTone(int16_t, int16_t) {}
void PrintBanner(FILE*) {}
void PrintUsage(FILE*) {}
void PrintReminder(FILE*) {}
int ZantMain(int, char**) { return 0; }
