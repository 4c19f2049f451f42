// The window's side of an input loop. The test hooks (the choice of
// backend, the framebuffer, queued input) are in platform/headless.h.
#pragma once

// Called by the input layer on every poll: presents the framebuffer at most
// about 60 times a second and pumps window events.
void DisplayPoll();
// Presents now (when anything changed) and waits up to ms milliseconds for
// an event. Both do nothing on the headless backend.
void DisplayWait(int ms);

#include <string>

// The end of a stay in graphics mode (an editor or viewer run), before the
// mode is closed: once every key pressed in the window is up again, the
// window is destroyed as it stands, with every event the system still had
// for it; the next graphics mode opens a new one where it was, at its size.
// (Gone or hidden before the release of the key that ended the run, the
// window would leave that key down in the server, as a program that sends
// keys to one window sends a release to a window without the focus as an
// event of its own.) Nothing on the headless backend.
void DisplayDiscardWindow();

// Whether the window can be shown to anyone: a video driver of a real
// display (X11 or Wayland) comes up, or the one the user named in
// SDL_VIDEODRIVER does. Without a display the library falls back on a
// driver that draws off screen, and an editor would run in a window nobody
// sees. False with the reason for the user. Always true on the headless
// backend.
bool DisplayReachable(std::string* why);
