// Which backend shows the framebuffer and delivers keys and mouse states:
// a real SDL window, or the headless one the tests drive.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The headless backend's input queue and the other test hooks are in
// platform/headless.h.
void UseHeadlessBackend();   // call before anything is drawn
bool HeadlessBackend();
// Back to the window (the default), for tests of its event handling; call
// it in text mode only.
void UseWindowBackend();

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

// Called by the input layer on every poll: presents the framebuffer at most
// about 60 times a second and pumps window events.
void DisplayPoll();
// Presents now (when anything changed) and waits up to ms milliseconds for
// an event. Both do nothing on the headless backend.
void DisplayWait(int ms);

// Called whenever the program waits for input in the window: a keyboard
// poll that finds nothing, and a waiting read before it blocks. Tools use
// it to look at what a dialog has drawn before the user answers it; null
// removes it. It is not called again while it runs.
void SetInputWaitHook(void (*hook)());
