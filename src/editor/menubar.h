// The editor's menu bar: its layout, the click regions of its menus and the
// pull-down menus whose items return key codes.
#pragma once
#include "level/level.h"

// Draws the bar across the top 17 pixel rows.
void DrawMenuBar();
// The Alt code (scan code in the high byte) of the menu whose click region
// holds screen x on the bar; 0 outside every menu.
int MenuAltCodeAt(int x);
// True for the scan codes of the five pull-down menus (File, Edit, Search,
// Modes, Help).
bool IsPullDownMenuScan(int scanCode);
// Runs the pull-down menu of that scan code for the edit mode; returns the
// chosen item's key code (-1 for an item not implemented), 0 when left
// without a choice or for another scan code.
int RunPullDownMenu(int scanCode, ObjectKind activeKind);
