// Test hooks of the headless backend: queued keys and mouse states, and the
// tones the speaker was asked for. Only tests and test tools call these.
#pragma once
#include <vector>

// Headless input, queued by tests.
// Keys: bioskey(0) takes them in order; bioskey(2) reports the flags set by
// HeadlessSetShiftFlags or'ed with those pushed with the key read last
// (as if the key was pressed with them held and they stayed held until the
// next key). With no key queued a waiting read returns Esc (see keyboard.h).
void HeadlessPushKey(int code, int shiftFlags = 0);
// Mouse: every MouseDriverGetState takes the next queued state (clamped to
// the limits); with none queued it reports the last state again.
void HeadlessPushMouse(int x, int y, int buttons);
void HeadlessSetShiftFlags(int shiftFlags);
void HeadlessClearInput();         // keys, mouse states, shift flags and recorded tones
int HeadlessPendingKeys();
// True while keys or mouse states are still queued. Once both queues are
// empty nothing can ever arrive, so a polling loop (the editor's) may turn
// to a waiting read, which answers Esc and so ends it.
bool HeadlessInputQueued();
// Whether MouseDriverReset finds a mouse (default: yes).
void HeadlessSetMousePresent(bool present);

// Speaker: on the headless backend every tone started by sound() is
// recorded (its pitch in Hz) instead of played. HeadlessTakeTones returns
// the tones since the last call, or since HeadlessClearInput, and forgets them.
std::vector<unsigned> HeadlessTakeTones();

// Display: initgraph of a mode of this size fails as if the display could
// not show it (0, 0: every mode opens, the default).
void HeadlessRefuseMode(int width, int height);
