#include "editor/menubar.h"

// Placeholders until the menu bar lands.
void DrawMenuBar() {}
int MenuAltCodeAt(int) { return 0; }
bool IsPullDownMenuScan(int) { return false; }
int RunPullDownMenu(int, ObjectKind) { return 0; }
