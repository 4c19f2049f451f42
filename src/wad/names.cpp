/*
 * Fills and compares 8-byte name fields, reading no name past its NUL or eighth byte.
 */
#include "wad/names.h"

namespace {

char UpperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

void CopyNameField(char* field, const char* name) {
  int i = 0;
  for (; i < 8 && name[i] != '\0'; i++) field[i] = name[i];
  for (; i < 8; i++) field[i] = '\0';
}

bool EntryNameEqualsIgnoreCase(const char* a, const char* b) {
  for (int i = 0; i < 8; i++) {
    char x = UpperAscii(a[i]), y = UpperAscii(b[i]);
    if (x != y) return false;
    // Both names end here, since x equals y; bytes after the NUL do not count.
    if (x == '\0') return true;
  }
  return true;
}
