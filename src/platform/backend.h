// The seam between the device services (keyboard, mouse driver, graphics,
// speaker, clock) and what stands behind them: the real backend (the SDL
// window, the terminal, the sound device and the wall clock; display.cpp)
// or the headless one the tests drive (headless.cpp). The services hold
// what both share (the type-ahead buffer, the mouse driver's state, the
// framebuffer) and ask the active backend for everything else, so neither
// side needs to know which one runs. Internal to src/platform/.
#pragma once
#include <cstdint>
#include <string>

struct Backend {
  // The screen. open and close are initgraph's and closegraph's: show a
  // window for a mode of this size (false: the mode cannot be shown), or
  // hide it again.
  bool (*open)(int width, int height);
  void (*close)();
  void (*pump)();           // takes the events in, presents at most ~60 times a second
  void (*wait)(int ms);     // presents what changed, waits up to ms for an event
  void (*idle)(int ms);     // waits up to ms for an event, presents at the frame rate
  void (*flush)();          // presents what changed, now
  void (*touch)();          // presents when nothing was presented for a while
  bool (*saveWindowPng)(const std::string& path);  // false: no window to save

  // The keyboard, around the type-ahead buffer of keyboard.cpp.
  int (*shiftFlags)();
  // A waiting read found the buffer empty: true with the code the read
  // answers instead (the terminal's key in text mode; Esc when nothing can
  // ever arrive), false to wait for a key in the buffer.
  bool (*readWithNoKeyQueued)(int* code);
  void (*noKeyWaiting)();   // a poll found the buffer empty

  // The mouse, around the driver's state in mousedriver.cpp.
  bool (*mousePresent)();
  void (*pollMouse)();      // brings the driver's position and buttons up to date
  void (*showPointer)(bool visible);
  void (*warpPointer)(int x, int y);  // framebuffer pixels

  // Sound and time.
  void (*tone)(unsigned hz);   // starts a square wave; nosound() stops it
  void (*pause)(unsigned ms);
  uint32_t (*ticks)();         // milliseconds since some fixed point
};

// The window backend unless a test chose the headless one.
extern const Backend* ActiveBackend;

// Parts of the real backend that live with their device.
void SpeakerTone(unsigned hz);   // speaker.cpp: the square wave on the sound device
uint32_t WallClockTicks();       // clock.cpp

// What the backends deliver to the input layer (keyboard.cpp,
// mousedriver.cpp).
// A key event: into the type-ahead buffer, which holds 15 keys, as the
// original did, and drops further ones.
void KeyboardPushCode(int code);
// A test's key, with the shift flags held while it is read: its queue is
// not limited.
void KeyboardQueueKey(int code, int shiftFlags);
int KeyboardQueuedKeys();
// Empties the buffer and forgets the flags of the key read last.
void KeyboardClearQueue();
// The flags queued with the key read last (0 after a read that took no key
// from the buffer).
int KeyboardLastKeyFlags();
// A key of the window went down or up (its scan code, as KeyHeld takes it);
// all go up when the window loses the keyboard.
void KeyboardSetHeld(int scanCode, bool down);
void KeyboardReleaseAll();
void MouseMovedTo(int x, int y);      // framebuffer pixels (may lie outside)
void MouseButtonsChanged(int buttons);
void MouseWheelTurned(int notches);   // positive towards the user
