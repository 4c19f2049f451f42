// The signals that ask the program to stop: SIGTERM, SIGHUP (the terminal
// was closed) and SIGINT (Ctrl+C).
//
// The handler itself only records which signal came; everything else (the
// emergency save of an edited level, removing temporary files, the message)
// happens later, in the program's own flow, at the next point that polls
// for it: every key poll and wait of the editor (bioskey) and every read of
// the text console. So the handler calls nothing that is not safe in a
// signal handler, and no file is ever left half-written: an operation that
// is writing a file (a save, a Build) finishes first, and the program stops
// once it is back at its input. Without SA_RESTART a console read that the
// signal interrupts returns at once, so a program waiting at its prompt
// stops at once too.
//
// A second signal of the same kind ends the program at once, as the
// system's default action does: a program that never reaches its input
// again can still be stopped. It first removes the temporary files of
// outputs not finished (platform/files.h), so that even then none is left
// beside its target, which is only ever replaced whole.
#pragma once

#include <csignal>

// Installs the recording handler for the three signals. The stop routine
// is what PollStopSignal calls; it is expected not to return.
void CatchStopSignals(void (*stop)(int signal));
// For a program that never polls (the command-line node builder): each of
// the three signals removes the temporary files of unfinished outputs and
// ends the program by the signal's default action, with the status that
// tells a shell which signal it was.
void EndAtStopSignals();
// Removes the handlers again (the system's defaults) and forgets a pending
// signal.
void ReleaseStopSignals();
// The signal waiting to be acted on, or 0.
int PendingStopSignal();
// Calls the stop routine when a signal is pending and a routine is set.
// Never from within the stop routine itself.
void PollStopSignal();
// The signal's name and what it usually means: "SIGHUP (the terminal was
// closed)".
const char* DescribeStopSignal(int signal);

// Holds the three signals off the calling thread for as long as it lives;
// a thread started meanwhile keeps them held for good. The program's
// helper threads are started so: a stop signal then always reaches the
// main thread, interrupting its console read, whatever the helpers do.
struct StopSignalsHeld {
  StopSignalsHeld();
  ~StopSignalsHeld();
  StopSignalsHeld(const StopSignalsHeld&) = delete;
  StopSignalsHeld& operator=(const StopSignalsHeld&) = delete;

 private:
  sigset_t old;   // the thread's mask before
};
