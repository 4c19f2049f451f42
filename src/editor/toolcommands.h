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

// The keys of these commands that carry no command character (Ctrl+P,
// Ctrl+C, Ctrl+V, Shift+F1); true when the pending key was one of them.
bool ToolKey(EditorState* state);

// The help box's second page (F1 in the help box): the keys of these
// commands and the others the first page has no room for. Waits for a key.
void ShowMoreKeysPage();
