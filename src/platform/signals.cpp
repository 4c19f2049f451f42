// Recording the stop signals and acting on them at the program's next poll.
#include "platform/signals.h"

#include <csignal>

namespace {

volatile sig_atomic_t Pending = 0;
void (*StopRoutine)(int) = nullptr;
bool Stopping = false;   // the stop routine runs; a poll inside it does nothing

const int Signals[] = {SIGTERM, SIGHUP, SIGINT};

// Async-signal-safe: one store to a sig_atomic_t.
extern "C" void RecordStopSignal(int signal) { Pending = signal; }

void Install(void (*handler)(int)) {
  for (int s : Signals) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    // No SA_RESTART: a blocked console read returns with EINTR and polls.
    // SA_RESETHAND: a second signal while this one waits takes the default.
    action.sa_flags = handler == SIG_DFL ? 0 : SA_RESETHAND;
    sigaction(s, &action, nullptr);
  }
}

}  // namespace

void CatchStopSignals(void (*stop)(int signal)) {
  StopRoutine = stop;
  Install(RecordStopSignal);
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

const char* DescribeStopSignal(int signal) {
  switch (signal) {
    case SIGTERM: return "SIGTERM";
    case SIGHUP: return "SIGHUP (the terminal was closed)";
    case SIGINT: return "SIGINT (Ctrl+C)";
    default: return "a signal";
  }
}
