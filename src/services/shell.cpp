// The shell's services to every other module: the debug log, fatal errors
// and the clean-up they run, the two speaker sounds, the program's exit and
// its fixed texts.
#include "services/shell.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "platform/clock.h"
#include "platform/files.h"
#include "platform/speaker.h"
#include "services/settings.h"

FILE* LogStream = nullptr;
const char* const ZantVersion = "1.1";

static bool ExitThrows = false;
void SetExitThrows(bool throws) { ExitThrows = throws; }
[[noreturn]] void ExitProgram(int status) {
  if (ExitThrows) throw ExitRequest{status};
  std::exit(status);
}

void PrintBanner(FILE* out) {
  std::fprintf(out, "\nZANT: Zantwork, ver %s.\n", ZantVersion);
  std::fprintf(out, " By the ZANT team, for Heretic level designers.\n");
}

constexpr const char* UsageLines[] = {
    "Usage:\n",
    ("ZANT [-w <main_wad_file>] [-d] [-sb] [-c] [-q] [-qq] [-e] [-a] [-i] [-z <zoom>] [-bgi <driver>] "
     "[-v <mode>] [-fc] [-config <ini_file>] [-pw <pwad_file>] [-file <pwad_files>...]\n"),
    "   -w    Gives the name of the main wad file (also -main).  Default is HERETIC1.WAD\n",
    "   -d    Enter debug mode (also -debug).\n",
    "   -c    Use the alternate Things color set (also -color2).\n",
    "   -q    Suppresses some sounds (also -quiet).\n",
    "   -qq   Suppresses all sounds (also -quieter).\n",
    "   -e    Stops prompts for confirmation (also -expert).\n",
    "   -a    To have an additive selection box (also -addselbox).\n",
    "   -i    Show the info bar in the editors (also -infobar).\n",
    "   -z    Set the initial zoom factor for the editors (also -zoom).\n",
    "   -v    Set the default video mode number (also -video).\n",
    "   -bgi  Set the default video driver (*.BGI file).\n",
    "   -fc   Use a \"fake\" mouse cursor (also -fakecursor).\n",
    "   -sb   Swaps the mouse buttons (also -swapbuttons).\n",
    "   -pw   To add one patch wad file to be loaded; may be repeated (also -pwad).\n",
    "   -file To add a list of patch wad files to be loaded.\n",
    "   -config Gives the name of the config file.\n",
    "   -sf   Set the node builder's split factor (also -splitfactor).\n",
    "   -s0   Select object 0 when the edit mode changes (also -select0).\n",
    "   -cc   Accepted for old configurations, no effect (also -cirruscursor).\n",
    "   -walltexture, -lowertexture, -uppertexture <name>  Default wall textures.\n",
    "   -floortexture, -ceiltexture <name>  Default floor and ceiling flats.\n",
    "   -floorheight, -ceilheight <number>  Default floor and ceiling heights.\n",
    "   -engine <command>  The game engine that F12 plays the level in.\n",
    "   -reminder1  Show the reminder box at start-up (+reminder1 hides it).\n",
    "   -game <game>  The game: heretic, doom or doom2 (default: told by the main wad).\n",
    "   -gamedefs <file>  Read a game definition file over the built-in one.\n",
    "   -check  Check every level of the patch wads (or of the main wad) and exit.\n",
    "   -print  Write a PNG picture of every level and exit.\n",
    "   -printsize <pixels>  The long side of those pictures (64 to 8192).\n",
    "   -printflats  Fill their floors with the flats (+printflats leaves them out).\n",
    "   -?    Print this text (also -h, -help).\n",
    "Put a '+' instead of a '-' before boolean options to reverse their effect.\n",
};

void PrintUsage(FILE* out) {
  for (const char* line : UsageLines) std::fputs(line, out);
}

static void (*UsageSupplement)(FILE* out) = nullptr;
void SetUsageSupplement(void (*print)(FILE* out)) { UsageSupplement = print; }
void PrintUsageSupplement(FILE* out) {
  if (UsageSupplement) UsageSupplement(out);
}

constexpr const char* ReminderLines[] = {
    "*----------------------------------------------------------------------------*\n",
    "| Welcome to ZANT!  This is a powerful utility and, like all good tools, it  |\n",
    "| comes with its user's manual.  Please print and read ZANT.TXT to discover  |\n",
    "| all the features of this program.                                          |\n",
    "|                                                                            |\n",
    "| And if you have lots of suggestions for improvements, bug reports, or even |\n",
    "| complaints about this program, read ZANT.TXT on how to do this.            |\n",
    "| To disable this message remove the # sign in front of \"reminder1=false\"    |\n",
    "| in the ZANT.INI file.                                                      |\n",
    "*----------------------------------------------------------------------------*\n",
};

void PrintReminder(FILE* out) {
  std::fputs("\n", out);
  for (const char* line : ReminderLines) std::fputs(line, out);
}

// The 24-character time text that starts every ':' line of the log.
static void WriteTimeStamp(FILE* out) {
  constexpr const char* Weekdays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  constexpr const char* Months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  CalendarTime now = GetCalendarTime();
  char text[64];
  std::snprintf(text, sizeof text, "%s %s %02d %02d:%02d:%02d %4d", Weekdays[now.weekday % 7],
                Months[now.month % 12], now.day, now.hour, now.minute, now.second, now.year);
  std::fprintf(out, "%s", text);
}

void WriteLog(const char* format, ...) {
  if (!debug || !LogStream) return;
  if (format[0] == ':') WriteTimeStamp(LogStream);
  std::va_list args;
  va_start(args, format);
  std::vfprintf(LogStream, format, args);
  va_end(args);
}

namespace {

// The registered clean-up steps by stage. A fixed table: modules register
// from their static initialisers, before any constructor could have run.
constexpr int MaxCleanups = 16;
struct CleanupTable {
  void (*steps[MaxCleanups])();
  int count;
};
CleanupTable Cleanups[2];   // ExitStage::LeaveScreen, ExitStage::Release

void RunCleanups(ExitStage stage) {
  const CleanupTable& table = Cleanups[static_cast<int>(stage)];
  for (int i = 0; i < table.count; i++) table.steps[i]();
}

// The next Release step while FatalError releases everything, -1 when it
// does not. A failure inside a step calls FatalError again: that call must
// not start the release over, but goes on with the steps after the one that
// failed, so that one step's failure does not keep the temporary files and
// the rest from their clean-up.
int NextRelease = -1;

void RunReleaseSteps() {
  const CleanupTable& table = Cleanups[static_cast<int>(ExitStage::Release)];
  const bool outermost = NextRelease < 0;
  if (outermost) NextRelease = 0;
  // An exit that throws (in tests) must leave the next fatal exit a fresh
  // release, however deep it was thrown from.
  struct Reset {
    bool outermost;
    ~Reset() {
      if (outermost) NextRelease = -1;
    }
  } reset{outermost};
  while (NextRelease < table.count) table.steps[NextRelease++]();
  NextRelease = -1;
}

// The files half written when the program ends: the platform keeps the
// list, and as it cannot register with the shell, the shell registers it.
[[maybe_unused]] const bool PendingOutputsRegistered =
    RegisterExitCleanup(ExitStage::Release, RemovePendingOutputs);

}  // namespace

bool RegisterExitCleanup(ExitStage stage, void (*step)()) {
  CleanupTable& table = Cleanups[static_cast<int>(stage)];
  for (int i = 0; i < table.count; i++)
    if (table.steps[i] == step) return true;
  if (table.count == MaxCleanups) return false;
  table.steps[table.count++] = step;
  return true;
}

static FILE* FatalErrorStream = nullptr;   // null: standard output
void SetFatalErrorStream(FILE* stream) { FatalErrorStream = stream; }

static void (*FatalExitSave)(FILE* out) = nullptr;
void SetFatalExitSave(void (*save)(FILE* out)) { FatalExitSave = save; }

[[noreturn]] void FatalError(const char* format, ...) {
  SoundBeep();
  SoundBeep();
  RunCleanups(ExitStage::LeaveScreen);
  std::va_list args;
  va_start(args, format);
  std::va_list logArgs;
  va_copy(logArgs, args);
  FILE* out = FatalErrorStream ? FatalErrorStream : stdout;
  std::fprintf(out, "\nProgram Error: *** ");
  std::vfprintf(out, format, args);
  std::fprintf(out, " ***\n");
  if (debug && LogStream) {
    std::fprintf(LogStream, "\nProgram Error: *** ");
    std::vfprintf(LogStream, format, logArgs);
    std::fprintf(LogStream, " ***\n");
  }
  va_end(logArgs);
  va_end(args);
  std::fflush(out);
  // The user's level is written out while it is still there; the save
  // guards itself against running into itself.
  if (FatalExitSave) FatalExitSave(out);

  RunReleaseSteps();
  ExitProgram(5);
}

void SoundBeep() {
  if (quieter) return;
  sound(640);
  delay(100);
  nosound();
}

void SoundTone(int16_t hz, int16_t ms) {
  if (quiet) return;
  // The speaker interface takes unsigned 16-bit values.
  sound(static_cast<uint16_t>(hz));
  delay(static_cast<uint16_t>(ms));
  nosound();
}
