// Start-up and shutdown, the log, fatal errors and the speaker sounds.
#pragma once
#include <cstdint>
#include <cstdio>

extern FILE* LogStream;
extern const char* const ZantVersion;   // "1.1"

void PrintBanner(FILE* out);
void PrintUsage(FILE* out);
void PrintReminder(FILE* out);
void WriteLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
[[noreturn]] void FatalError(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Where FatalError prints: standard output (null, the default), where the
// prompt's user reads everything; a batch program sends it to stderr.
void SetFatalErrorStream(FILE* stream);
// What FatalError does after its message and before it releases anything,
// given the stream the message went to: the emergency save of an edited
// level (level/recovery.h). Null for nothing.
void SetFatalExitSave(void (*save)(FILE* out));
void SoundBeep();
void SoundTone(int16_t hz, int16_t ms);

// The whole program: start-up, the prompt, shutdown. Returns the exit status.
int ZantMain(int argc, char** argv);

// Tests replace the process exit of FatalError (and of the usage text) by a
// throw, so that a fatal path can be checked inside one test process.
struct ExitRequest { int status; };
void SetExitThrows(bool throws);
[[noreturn]] void ExitProgram(int status);
