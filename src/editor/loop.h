// The editor loop: pointer, current object, selection, view, and one key
// code handled per cycle.
#pragma once
#include <cstdint>
#include <string>

#include "level/level.h"
#include "objects/edit.h"
#include "objects/selection.h"

// Everything one run of the editor keeps between its cycles. RunEditor owns
// it; the commands work on it.
struct EditorState {
  ObjectKind activeKind = KindThing;   // the edit mode
  int16_t hotObject = -1;              // current object of the mode, -1 none
  int16_t prevHotObject = -1;          // the one highlighted in the previous cycle
  SelectionList selection = nullptr;   // marked objects of the mode, newest first
  int16_t gridStep = 0;                // 0, or a power of two from 8 to 256
  bool showGrid = true;
  bool dragging = false;
  bool selectingBox = false;
  int16_t boxX = 0, boxY = 0;          // the box's first corner, map units
  bool rulerOn = false;
  bool pointerDrawn = false;           // the software pointer's XOR mark is on the screen
  bool fullRedraw = true;
  bool redrawHighlight = false;        // highlight and panel wait for typed-ahead keys
  int pendingKey = 0;                  // key code of this cycle (keyboard, mouse or menu)
  int keyShift = 0;                    // shift flags taken with it
  int16_t lastButtons = 0;
  int16_t lastPointerX = 0, lastPointerY = 0;   // where the coordinates were shown
  int16_t lastMoveX = 0, lastMoveY = 0;         // the pointer's latest move, in pixels
  int16_t episode = 0, mission = 0;    // the level saves go to (Save As may change them)
  DragPoint dragReference;             // the point the dragged objects follow
  bool quit = false;                   // the run ends after this cycle
  // A short message ("Undone: move of 3 vertices") that the next full
  // redraw shows over the map, until the one after it.
  std::string message;
  // On the headless backend, once nothing is left queued, the cycle reads
  // a key (which the backend answers with Esc) instead of polling for
  // ever. Tests that step through the loop themselves turn it off.
  bool endWhenInputRunsOut = true;
};

// The pointer step of the cursor keys and the base of edge scrolling; Space
// toggles it between 20 and 1. Kept between runs.
extern int16_t CursorStep;

// Runs the editor on the level that is loaded (E<episode>M<mission>) until
// the user quits.
void RunEditor(int episode, int mission);

// RunEditor in its three pieces, for the tests and benchmarks that step
// through the loop one cycle at a time.
void BeginEditorRun(EditorState* state, int episode, int mission);
// One cycle; false once the user has quit.
bool EditorCycle(EditorState* state);
void EndEditorRun(EditorState* state);
