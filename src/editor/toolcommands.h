// The editor's commands around the level as a whole: Find/Change (F4) with
// its walk through what was found, the picture of the level (Ctrl+P), the
// About box, drawing sectors (W) and the clipboard (Ctrl+C, Ctrl+V). Each
// works on the loop's state; the loop notes one undo step per key, so each
// of them is one undoable change.
#pragma once
#include "editor/loop.h"

// F4: the Find/Change dialog; what it found becomes the selection (in the
// mode of its kind) and the view goes to the first object.
void FindChangeCommand(EditorState* state);
// N and P while the selection holds what Find/Change found: the next or
// previous one of them, the view centred on it. False when there is no
// such walk (N and P then step through all objects).
bool WalkFoundObjects(EditorState* state, bool forward);

// The keys of these commands, handled before the command table: Ctrl+P,
// Ctrl+C, Ctrl+V, Shift+F1, "W" and Ctrl with the left button (drawing),
// and while a drawing is under way the keys that build it (the left
// button, "M", Enter, Backspace, Esc). True when the key was one of them.
bool ToolKey(EditorState* state);

// A drawing is under way: its lines follow the pointer.
bool DrawingUnderWay();
// Shows the drawing so far and the line from its last point to the
// pointer for one blink, as the selection box blinks.
void BlinkDrawing(const EditorState* state);
// The drawing point for the pointer: an existing vertex or linedef near
// it, else the grid point (when the grid is on).
void DrawingPointAt(int gridStep, int* x, int* y);

// A new run of the editor: no drawing under way, no walk of found objects.
void ResetToolCommands();
