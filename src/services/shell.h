// The shell's services: the log, fatal errors and their clean-up, the
// speaker sounds, the program's exit and its fixed texts.
#pragma once
#include <cstdint>
#include <cstdio>

extern FILE* LogStream;
extern const char* const ZantVersion;   // "1.1"

void PrintBanner(FILE* out);
void PrintUsage(FILE* out);
// What the program adds below the usage text of -? (its options beyond the
// fixed text, the game in use); null for nothing.
void SetUsageSupplement(void (*print)(FILE* out));
void PrintUsageSupplement(FILE* out);
void PrintReminder(FILE* out);
void WriteLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Beeps twice, runs the LeaveScreen clean-up steps, prints "Program Error:
// *** message ***" (and logs it), runs the Release steps once (a fatal
// error inside one does not start them over but goes on with the steps
// after it) and exits with status 5.
[[noreturn]] void FatalError(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Where FatalError prints: standard output (null, the default), where the
// prompt's user reads everything; a batch program sends it to stderr.
void SetFatalErrorStream(FILE* stream);
// What FatalError does after its message and before it releases anything,
// given the stream the message went to: the emergency save of an edited
// level (level/recovery.h). Null for nothing.
void SetFatalExitSave(void (*save)(FILE* out));

// The clean-up of a fatal exit. Each module that holds something registers
// its own step, once, from a static initialiser:
//   static const bool registered = RegisterExitCleanup(ExitStage::Release, Forget);
// LeaveScreen steps give the terminal back before the message is printed;
// Release steps free memory and files after it, in the order registered.
// A step must not rely on another module's step having run. The platform,
// below the shell, cannot register: the shell registers its steps (the
// removal of half-written output files). Returns false
// when the table (16 steps a stage) is full; registering twice is harmless.
enum class ExitStage { LeaveScreen = 0, Release = 1 };
bool RegisterExitCleanup(ExitStage stage, void (*step)());
void SoundBeep();
void SoundTone(int16_t hz, int16_t ms);


// Tests replace the process exit of FatalError (and of the usage text) by a
// throw, so that a fatal path can be checked inside one test process.
struct ExitRequest { int status; };
void SetExitThrows(bool throws);
[[noreturn]] void ExitProgram(int status);
