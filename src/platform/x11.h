// The X server under SDL's X11 driver, where SDL's own interface says too
// little. This is the only code that reads X events or X errors; on any
// other video driver it does nothing.
//
// The keys: SDL's key events do not tell a key pressed in the window from
// one that was already held down when the window took the focus. The server
// sends both as the same press events (a held key's auto-repeat), and only
// its keymap notice, which comes with every focus, tells the two apart. So
// the X events SDL passes on to the program (SDL_SYSWMEVENT, which the
// window backend asks for) are read for what they say about the keys.
#pragma once

#include <SDL.h>

#include <bitset>

struct XKeyNews {
  enum Kind {
    Other,       // nothing about the keys
    Pressed,     // a key press (or auto-repeat) the server delivered to the window
    Released,    // a key release the server delivered to the window
    KeysDown,    // the keys the server holds down as the window takes the focus
                 // or the pointer enters it
    FocusLeft,   // the window lost the keyboard focus: releases go elsewhere
  };
  Kind kind = Other;
  unsigned keycode = 0;           // X key code, for Pressed and Released
  std::bitset<256> down;          // by X key code, for KeysDown
};

// The news in one event; Other for anything but an X event SDL passed on.
XKeyNews ReadXKeyNews(const SDL_Event& e);

// SDL wakes a wait for events by sending an event to a window of its own,
// on a second connection to the server, and leaves any error to the error
// handler; the library's default handler ends the program. A window
// destroyed just after an event woke the wait (the release of the key
// that ended the run) can thus be gone by the time the server gets to the
// wake-up sent to it, and the program would end with "BadWindow" at its
// next wake-up. Such errors are of no consequence and are ignored from
// then on; every other error goes to the handler that was in place. Once,
// on the X11 driver, after the video subsystem is up.
void IgnoreEventsSentToGoneWindows();
