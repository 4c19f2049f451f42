// The editor's undo and redo: snapshots of the level taken between user
// actions. A step holds the five object arrays, the bounds and the change
// flags exactly as they were, so that undoing an action gives back the level
// a save before it would have written. Arrays that an action did not touch
// are shared with the neighbouring steps, so a step costs little more than
// what it changed.
#pragma once
#include <cstddef>
#include <string>

// The history starts (again) from the level as it is now.
void StartUndoHistory();
// Drops every step (leaving the editor).
void ForgetUndoHistory();
// Called after every user action: when the level differs from the state
// recorded last, that state becomes an undo step and the redo steps go.
// A change of the change flags alone (a save) is no action of its own.
// Returns true when a step was recorded.
bool NoteLevelAction();
// The level's data in the master directory changed (it was saved): the
// level as it is now is what later undo and redo steps are measured
// against; going back to a state whose geometry differs from it marks the
// nodes for a rebuild.
void NoteLevelSaved();
// Back one step / forward one step; false when there is none (nothing
// changes). The level's arrays, counts, bounds and flags are replaced; the
// flags then say how the level differs from the one last loaded or saved
// (none, LevelChanged alone, or MapChanged too when its geometry differs).
// `what` receives the action undone or redone as a user would name it,
// "move of 3 vertices".
bool UndoLevelAction(std::string* what = nullptr);
bool RedoLevelAction(std::string* what = nullptr);

int UndoStepCount();
int RedoStepCount();
// Bytes held by the history (shared arrays counted once).
size_t UndoHistoryBytes();
// The history always keeps the latest UndoMinimumSteps steps; older ones go
// once it holds more than UndoMemoryBudget bytes, and beyond
// UndoMaximumSteps steps in any case.
constexpr int UndoMinimumSteps = 100;
constexpr size_t UndoMemoryBudget = size_t(64) << 20;
constexpr int UndoMaximumSteps = 10000;
