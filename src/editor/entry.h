// Framing an editing run: the prompt's Edit and Create commands, the level
// chooser, the output file dialog and the help box.
#pragma once
#include <cstdint>

#include "level/level.h"
#include "services/notices.h"

// episode or mission below 1: the user chooses the level first. The run
// has the screen's notices (UseScreenNotices); the ones before come back
// after it.
void StartEditing(int episode, int mission, bool newLevel);
// Installs the screen's versions of the notice hooks (shell/notices.h):
// notices, questions, the busy line and the progress boxes drawn on the
// editor's screen while it is up, the text versions whenever it is not (a
// fatal exit leaves the screen before its emergency save). Returns the
// hooks installed before.
NoticeHooks UseScreenNotices();
// The level step of StartEditing: clears the screen and loads the level; a
// new level then drops its objects (LevelEntry still names it) and may be
// built anywhere from -4000 to 4000 on both axes.
void OpenLevelForEditing(int episode, int mission, bool newLevel);
// In/out: the level offered first; the chosen one, or both 0 on cancel.
void ChooseLevel(int16_t* episode, int16_t* mission);
// A new 80-byte buffer (MemAlloc) with the file name to save into, owned by
// the caller; null when the user cancelled or the open patch WAD of that
// name could not be moved aside to its ".BAK" name (a notice has then said
// why, and everything was put back as it was). The main WAD is never
// offered for writing: naming it, in any spelling, asks again.
char* GetWadFileName(int episode, int mission);
// For the save that follows GetWadFileName: when it failed, the patch WAD
// moved aside to ".BAK" for it takes its own name again (and keeps being
// read). Nothing happens when nothing was moved. False, after a notice,
// when the rename back failed (the file then stays under the backup name).
bool RestoreMovedWad();
// The help box for the edit mode; waits for a key.
void ShowHelpScreen(ObjectKind mode, int gridStep);
