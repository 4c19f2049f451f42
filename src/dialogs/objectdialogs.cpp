#include "dialogs/objectdialogs.h"

#include "editor/dialogs.h"

// Placeholders until the object dialogs land.
void EditSelectedObjects(int, int, ObjectKind, SelectionList) { ShowNotYetNotice(); }
int AskObjectNumber(int, int, ObjectKind, int) {
  ShowNotYetNotice();
  return -1;
}
bool AskVertexPair(int, int, const char*, int16_t*, int16_t*) {
  ShowNotYetNotice();
  return false;
}
bool AskNumberPair(int, int, const char*, const char*, int, int, int16_t*, int16_t*) {
  ShowNotYetNotice();
  return false;
}
