// PROVISIONAL: dialogs that draw nothing and answer yes.
#include "editor/dialogs.h"

bool AskYesNo(int, int, const char*, const char*) { return true; }
void ShowNotice(int, int, const char*, const char*) {}
void ShowMessageBox(int, int, const char*, ...) {}
