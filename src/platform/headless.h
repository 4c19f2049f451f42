// The test hooks of the platform layer: the choice of backend, the headless
// backend's queued keys and mouse states and the tones it recorded, and the
// framebuffer and the window as tests and test tools look at them. Only
// tests, test tools and benchmarks call these (and the editor loop, to end
// a scripted session, HeadlessBackend and HeadlessInputQueued).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Which backend shows the framebuffer and delivers keys and mouse states:
// a real SDL window, or the headless one the tests drive.
void UseHeadlessBackend();   // call before anything is drawn
bool HeadlessBackend();
// Back to the window (the default), for tests of its event handling; call
// it in text mode only.
void UseWindowBackend();

// Headless input, queued by tests.
// Keys: bioskey(0) takes them in order; bioskey(2) reports the flags set by
// HeadlessSetShiftFlags or'ed with those pushed with the key read last
// (as if the key was pressed with them held and they stayed held until the
// next key). With no key queued a waiting read returns Esc (see keyboard.h).
void HeadlessPushKey(int code, int shiftFlags = 0);
// Mouse: every MouseDriverGetState takes the next queued state (clamped to
// the limits); with none queued it reports the last state again. A state
// with wheel notches (positive towards the user) turns the wheel as it is
// taken.
void HeadlessPushMouse(int x, int y, int buttons, int wheel = 0);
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

// The framebuffer of the current mode (valid while graphics are active).
int FramebufferWidth();
int FramebufferHeight();
const uint8_t* FramebufferPixels();   // width * height palette indexes
// The RGB (0..255) colour a palette index shows in the current mode.
void PaletteColour(int index, uint8_t* r, uint8_t* g, uint8_t* b);
bool SaveScreenPng(const std::string& path);   // false when it cannot be written
// The window's picture as shown (scaled, letterboxed); false when headless
// or in text mode.
bool SaveWindowPng(const std::string& path);
// The framebuffer as 0xAARRGGBB pixels through the current colours: what
// the window's texture is filled with on every present.
void ConvertFramebuffer(std::vector<uint32_t>& out);

// Called whenever the program waits for input in the window: a keyboard
// poll that finds nothing (blockingRead false), and a waiting read before
// it blocks (true: what is drawn then stays until input comes). Tools use
// it to look at what a dialog has drawn before the user answers it; null
// removes it. It is not called again while it runs.
void SetInputWaitHook(void (*hook)(bool blockingRead));
