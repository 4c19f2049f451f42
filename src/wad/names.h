// The 8-byte name fields of WAD entries, textures and flats: NUL-padded,
// without a terminator when all 8 bytes are used.
#pragma once
#include <cstring>

// Fills an 8-byte field from a C string: at most 8 characters, the rest
// of the field cleared.
// (Out of line: inlined into a caller with a short literal, the compiler
// takes the loop for a read past the literal.)
void CopyNameField(char* field, const char* name);

// An 8-byte field as a C string, for messages, lookups and sorting.
struct NameText {
  char text[9];
  explicit NameText(const char* field) {
    std::memcpy(text, field, 8);
    text[8] = '\0';
  }
};

// The two names are the same (up to 8 characters or a NUL); case-sensitive.
inline bool EntryNameEquals(const char* a, const char* b) { return std::strncmp(a, b, 8) == 0; }
// The same ignoring the case of ASCII letters.
bool EntryNameEqualsIgnoreCase(const char* a, const char* b);
