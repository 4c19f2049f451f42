// The editor commands that take more than one step: changing the edit mode
// with its selection, marking and the selection box, dragging, copying,
// deleting, inserting, saving and leaving. The command table of the loop
// calls them with the key being handled in the state.
#pragma once
#include "editor/loop.h"

// Tab, Shift+Tab, "T", "V", "L", "S" (state->pendingKey tells which).
void ChangeEditMode(EditorState* state);
// "M": marks or unmarks the current object, or opens or closes the box.
void MarkOrBox(EditorState* state);
// "D": starts or stops dragging.
void StartOrStopDragging(EditorState* state);
// "O": copies the selection (or the current object) and drags the copies.
void CopyObjects(EditorState* state);
// Del: deletes the selection (or the current object).
void DeleteObjects(EditorState* state);
// Ins: linedefs along marked vertexes, a sector on marked linedefs, or one
// new object at the pointer.
void InsertObjects(EditorState* state);
// F2 and F3.
void SaveCommand(EditorState* state);
void SaveAsCommand(EditorState* state);
// "Q" and Esc; they set state->quit when the run ends.
void QuitWithSaving(EditorState* state);
void QuitWithoutSaving(EditorState* state);

// "W": the 3D view, where it was left (Shift+W: at the pointer's map point,
// looking the way the pointer moved last).
void Open3DView(EditorState* state);
// Records the drag reference point as dragging starts: the current thing's
// or vertex's own position (unsnapped) in those modes, else the pointer's
// map point snapped to the grid.
void RecordDragReference(EditorState* state);
