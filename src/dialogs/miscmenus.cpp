#include "dialogs/miscmenus.h"

#include "editor/dialogs.h"

// Placeholders until the menus land.
void InsertPredefinedObject(int, int, int, int) { ShowNotYetNotice(); }
void RunMiscMenu(int, int, ObjectKind, SelectionList*) { ShowNotYetNotice(); }
CheckStop LevelCheckMenu(int, int) {
  ShowNotYetNotice();
  return CheckStop{};
}
