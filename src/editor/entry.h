// Framing an editing run: the prompt's Edit and Create commands, the level
// chooser, the output file dialog and the help box.
#pragma once
#include <cstdint>

#include "level/level.h"

// episode or mission below 1: the user chooses the level first.
void StartEditing(int episode, int mission, bool newLevel);
// In/out: the level offered first; the chosen one, or both 0 on cancel.
void ChooseLevel(int16_t* episode, int16_t* mission);
// A new 80-byte buffer (MemAlloc) with the file name to save into, owned by
// the caller; null when the user cancelled or the open patch WAD of that
// name could not be moved aside (a notice has then said why, and nothing
// was moved).
char* GetWadFileName(int episode, int mission);
// The help box for the edit mode; waits for a key.
void ShowHelpScreen(ObjectKind mode, int gridStep);
