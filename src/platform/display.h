// Which backend shows the framebuffer and delivers keys and mouse states:
// a real SDL window, or the headless one the tests drive.
#pragma once
#include <cstdint>
#include <string>

void UseHeadlessBackend();   // call before anything is drawn
bool HeadlessBackend();

// The framebuffer of the current mode (valid while graphics are active).
int FramebufferWidth();
int FramebufferHeight();
const uint8_t* FramebufferPixels();   // width * height palette indexes
// The RGB (0..255) colour a palette index shows in the current mode.
void PaletteColour(int index, uint8_t* r, uint8_t* g, uint8_t* b);
bool SaveScreenPng(const std::string& path);

// Headless input, queued by tests.
void HeadlessPushKey(int code, int shiftFlags = 0);
void HeadlessPushMouse(int x, int y, int buttons);
void HeadlessSetShiftFlags(int shiftFlags);
void HeadlessClearInput();
int HeadlessPendingKeys();

// Called by the input layer on every poll: presents the framebuffer at most
// about 60 times a second and pumps window events.
void DisplayPoll();
// Presents now and waits up to ms milliseconds for an event.
void DisplayWait(int ms);
