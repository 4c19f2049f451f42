// The headless backend the tests drive: nothing is shown, keys and mouse
// states come from what a test queued, tones are recorded instead of
// played, and the clock moves only when the program waits, so a test sees
// the same timings on any machine. Its hooks are in headless.h.
#include "platform/headless.h"

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <utility>

#include "platform/backend.h"
#include "platform/mousedriver.h"

namespace {

// A mode size the backend refuses to open, as a display without that mode
// would (0 x 0: none).
int RefusedWidth = 0, RefusedHeight = 0;

int BaseShiftFlags = 0;

struct MouseState {
  int x, y, buttons, wheel;
};
std::deque<MouseState> QueuedMouse;
bool MousePresent = true;

std::vector<unsigned> RecordedTones;
uint32_t VirtualTicks = 0;

// Guards that turn a test script that ran out of input into a failure
// instead of a hang: a headless program that keeps waiting can never be
// satisfied.
int EmptyReads = 0;
long EmptyPolls = 0;
constexpr int MaxEmptyReads = 1000;
constexpr long MaxEmptyPolls = 2000000;

void ResetGuards() {
  EmptyReads = 0;
  EmptyPolls = 0;
}

[[noreturn]] void InputExhausted(const char* what) {
  std::fprintf(stderr, "\nheadless input exhausted: %s\n", what);
  std::abort();
}

bool Open(int width, int height) { return width != RefusedWidth || height != RefusedHeight; }
void Nothing() {}
void NothingFor(int) {}
bool NoWindow(const std::string&) { return false; }

int ShiftFlags() { return BaseShiftFlags | KeyboardLastKeyFlags(); }

// Nothing will ever arrive: the read answers Esc, which leaves every dialog
// and menu, so a test that queued too few keys ends.
bool ReadWithNoKeyQueued(int* code) {
  if (++EmptyReads > MaxEmptyReads) InputExhausted("kept waiting for keys with none queued");
  *code = 0x011B;
  return true;
}

// Polling is not a hang while mouse states are still queued.
void NoKeyWaiting() {
  if (QueuedMouse.empty() && ++EmptyPolls > MaxEmptyPolls)
    InputExhausted("polled the keyboard too often with nothing queued");
}

bool MouseFound() { return MousePresent; }

void TakeMouseState() {
  if (QueuedMouse.empty()) return;
  MouseState s = QueuedMouse.front();
  QueuedMouse.pop_front();
  MouseMovedTo(s.x, s.y);
  MouseButtonsChanged(s.buttons);
  if (s.wheel != 0) MouseWheelTurned(s.wheel);
  ResetGuards();
}

void NoPointer(bool) {}
void NoWarp(int, int) {}
void RecordTone(unsigned hz) { RecordedTones.push_back(hz); }
void AdvanceClock(unsigned ms) { VirtualTicks += ms; }
uint32_t VirtualClock() { return VirtualTicks; }

constexpr Backend HeadlessDevices = {
    .open = Open,
    .close = Nothing,
    .pump = Nothing,
    .wait = NothingFor,
    .idle = NothingFor,
    .flush = Nothing,
    .touch = Nothing,
    .saveWindowPng = NoWindow,
    .shiftFlags = ShiftFlags,
    .readWithNoKeyQueued = ReadWithNoKeyQueued,
    .noKeyWaiting = NoKeyWaiting,
    .mousePresent = MouseFound,
    .pollMouse = TakeMouseState,
    .showPointer = NoPointer,
    .warpPointer = NoWarp,
    .tone = RecordTone,
    .pause = AdvanceClock,
    .ticks = VirtualClock,
};

}  // namespace

void UseHeadlessBackend() { ActiveBackend = &HeadlessDevices; }
bool HeadlessBackend() { return ActiveBackend == &HeadlessDevices; }

void HeadlessPushKey(int code, int shiftFlags) {
  KeyboardQueueKey(code, shiftFlags);
  ResetGuards();
}

void HeadlessPushMouse(int x, int y, int buttons, int wheel) { QueuedMouse.push_back({x, y, buttons, wheel}); }
void HeadlessSetShiftFlags(int shiftFlags) { BaseShiftFlags = shiftFlags; }
int HeadlessPendingKeys() { return KeyboardQueuedKeys(); }
bool HeadlessInputQueued() { return !QueuedMouse.empty() || KeyboardQueuedKeys() > 0; }
void HeadlessSetMousePresent(bool present) { MousePresent = present; }

void HeadlessClearInput() {
  KeyboardClearQueue();
  BaseShiftFlags = 0;
  ResetGuards();
  QueuedMouse.clear();
  MouseButtonsChanged(0);
  MouseDriverReadWheel();
  RecordedTones.clear();
}

std::vector<unsigned> HeadlessTakeTones() { return std::exchange(RecordedTones, {}); }

void HeadlessRefuseMode(int width, int height) {
  RefusedWidth = width;
  RefusedHeight = height;
}
