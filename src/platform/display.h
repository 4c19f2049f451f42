// The window's side of an input loop. The test hooks (the choice of
// backend, the framebuffer, queued input) are in platform/headless.h.
#pragma once

// Called by the input layer on every poll: presents the framebuffer at most
// about 60 times a second and pumps window events.
void DisplayPoll();
// Presents now (when anything changed) and waits up to ms milliseconds for
// an event. Both do nothing on the headless backend.
void DisplayWait(int ms);
