// Runs the built program as a user at a terminal would, but through pipes:
// the given text is its keyboard, and everything it prints is returned.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct ZantRun {
  int status = -1;      // the exit status, or -1 when it did not exit normally
  std::string output;   // standard output
};

// What the program runs under, beyond its arguments.
struct ZantLimits {
  long fileSizeLimit = 0;     // RLIMIT_FSIZE in bytes; 0 for none
  bool unprivileged = false;  // run as "nobody" when the tests run as root
  int screenPipeBytes = 0;    // capacity of the output pipe; 0 for the system's
  bool noDisplay = false;     // without DISPLAY, WAYLAND_DISPLAY and SDL_VIDEODRIVER
  // With noDisplay: XDG_RUNTIME_DIR, or none when empty.
  std::string runtimeDir = "";
  // Standard error goes to this file when one is named.
  std::string errorFile = "";
};

// Runs ZANT_BINARY_DIR/zant with the arguments in the current directory.
ZantRun RunZant(const std::vector<std::string>& args, const std::string& input, const ZantLimits& limits = {});

// A run that goes on while the test looks at it: its keyboard and its
// screen are pipes the test holds. Nothing reads the screen pipe, so with a
// small one the program stops in its printing as soon as the pipe is full.
struct ZantProcess {
  int pid = -1;
  int keyboard = -1;   // write end
  int screen = -1;     // read end
};
ZantProcess StartZant(const std::vector<std::string>& args, const ZantLimits& limits = {});
// Closes the pipes and waits for the process; returns the exit status, or
// -1 when it did not exit normally.
int WaitForZant(ZantProcess& process);

// The temporary files ("{ZANT}...") the program's writes have left in dir
// and below it.
std::vector<std::string> ZantTemporaries(const std::string& dir = ".");

// Whether the process holds a file without a name (an output not finished
// yet) that has data in it.
bool WritesUnfinishedFile(int pid);

// Build of OUT.WAD over an old one held mid-write: OUT.WAD is written as an
// IWAD of one entry, `b out.wad` is typed on freedom1.wad with a screen pipe
// that nothing reads, and the start returns once the new file is being
// written (its temporary, named or not, holds data): the full pipe then holds the program
// in its progress lines.
struct HeldBuild {
  ZantProcess zant;
  std::vector<uint8_t> oldFile;   // OUT.WAD before the build
  bool writing = false;           // false: the new file never got data
};
HeldBuild StartHeldBuild();

// The copy of the program that runs as "nobody" (ZantLimits::unprivileged),
// in a directory everyone may enter.
std::string ProgramForNobody();
// The start-up lines the program prints before its first prompt when it is
// given `-w <FreedoomWad> +reminder1` and no configuration file exists.
std::string FreedoomStartup(const std::string& extraLines = "");
// The prompt as it appears between two commands read from a pipe.
inline const char* const PromptText = "\n[? for help]> \n";
inline const char* const ClosingLines = "\"Thank you for coming to VAZAD.\"\nGoodbye...\n";
