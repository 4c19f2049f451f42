#include "editor/entry.h"

#include "editor/dialogs.h"

// Placeholders until the editor entry lands.
void StartEditing(int, int, bool) {}
void ChooseLevel(int16_t* episode, int16_t* mission) { *episode = *mission = 0; }
char* GetWadFileName(int, int) { return nullptr; }
void ShowHelpScreen(ObjectKind, int) { ShowNotYetNotice(); }
