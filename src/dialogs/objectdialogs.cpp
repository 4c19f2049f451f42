#include "dialogs/objectdialogs.h"

#include "editor/dialogs.h"

// Placeholders until the object dialogs land.
void EditSelectedObjects(int, int, ObjectKind, SelectionList) { ShowNotYetNotice(); }
int AskObjectNumber(int, int, ObjectKind, int) {
  ShowNotYetNotice();
  return -1;
}
