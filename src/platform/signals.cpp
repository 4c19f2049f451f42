// Recording the stop signals and acting on them at the program's next poll.
#include "platform/signals.h"

#include <pthread.h>

#include <csignal>

#include "platform/files.h"

namespace {

volatile sig_atomic_t Pending = 0;
// The stop signals received since the handler was installed, one bit each.
volatile sig_atomic_t Received = 0;
void (*StopRoutine)(int) = nullptr;
bool Stopping = false;   // the stop routine runs; a poll inside it does nothing

const int Signals[] = {SIGTERM, SIGHUP, SIGINT};

int BitOf(int signal) {
  for (int i = 0; i < 3; i++)
    if (Signals[i] == signal) return 1 << i;
  return 0;
}

// Ends the program as the signal's default action does, after removing the
// temporary files of unfinished outputs, so that a stop never leaves one
// beside its target (the target itself is only ever replaced whole). The
// signal is held while its handler runs, so the one raised here arrives,
// with the default action, as the handler returns. Async-signal-safe:
// unlink(), sigaction() and raise().
void EndBySignal(int signal) {
  RemovePendingOutputsNow();
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigaction(signal, &action, nullptr);
  raise(signal);
}

// Async-signal-safe: stores to sig_atomic_t, or EndBySignal. The first
// signal of a kind is recorded for the next poll; a second of the same kind
// ends the program at once: one that never reaches its input again can
// still be stopped.
extern "C" void RecordStopSignal(int signal) {
  const int bit = BitOf(signal);
  if (Received & bit) {
    EndBySignal(signal);
    return;
  }
  Received = Received | bit;
  Pending = signal;
}

extern "C" void EndAtStopSignal(int signal) { EndBySignal(signal); }

void Install(void (*handler)(int)) {
  Received = 0;
  for (int s : Signals) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    // No SA_RESTART: a blocked console read returns with EINTR and polls.
    action.sa_flags = 0;
    sigaction(s, &action, nullptr);
  }
}

}  // namespace

void CatchStopSignals(void (*stop)(int signal)) {
  StopRoutine = stop;
  Install(RecordStopSignal);
}

void EndAtStopSignals() {
  StopRoutine = nullptr;
  Install(EndAtStopSignal);
}

void ReleaseStopSignals() {
  Install(SIG_DFL);
  StopRoutine = nullptr;
  Pending = 0;
}

int PendingStopSignal() { return Pending; }

void PollStopSignal() {
  int signal = Pending;
  if (signal == 0 || !StopRoutine || Stopping) return;
  Pending = 0;
  Stopping = true;
  // The stop routine normally ends the program; one that returns (a test's
  // throwing exit) leaves the poll usable again.
  struct Reset {
    ~Reset() { Stopping = false; }
  } reset;
  StopRoutine(signal);
}

StopSignalsHeld::StopSignalsHeld() {
  sigset_t held;
  sigemptyset(&held);
  for (int s : Signals) sigaddset(&held, s);
  pthread_sigmask(SIG_BLOCK, &held, &old);
}

StopSignalsHeld::~StopSignalsHeld() { pthread_sigmask(SIG_SETMASK, &old, nullptr); }

const char* DescribeStopSignal(int signal) {
  switch (signal) {
    case SIGTERM: return "SIGTERM";
    case SIGHUP: return "SIGHUP (the terminal was closed)";
    case SIGINT: return "SIGINT (Ctrl+C)";
    default: return "a signal";
  }
}
