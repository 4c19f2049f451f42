// Helpers for the tests of the sector, door and alignment operations: what
// the last notice said, the whole level as bytes, and texture names.
#pragma once
#include <algorithm>
#include <cstring>
#include <string>

#include "toolkit/graphics.h"
#include "level/level.h"
#include "support/screen.h"
#include "wad/names.h"
#include "wad/swap.h"

// True when a notice or question at the default position shows these lines
// (the box sizes itself to its longest line, at least 30 characters wide).
inline bool NoticeShown(const std::string& line1, const std::string& line2 = "", int minimum = 30) {
  const int w = std::max<int>({minimum, int(line1.size()), int(line2.size())});
  const int h = line2.empty() ? 53 - 10 : 53;
  const int x = (ScreenMaxX - w * 8 - 22) / 2, y = (ScreenMaxY - h) / 2;
  return TextShown(x + 10, y + 8, line1, 15) && (line2.empty() || TextShown(x + 10, y + 18, line2, 15));
}
// The same for a question, whose box is at least 46 characters wide.
inline bool QuestionShown(const std::string& line1, const std::string& line2 = "") {
  return NoticeShown(line1, line2, 46);
}

inline void SetName(char* field, const char* name) { CopyNameField(field, name); }
// An 8-character name field as a string.
inline std::string NameOf(const char* field) { return std::string(field, strnlen(field, 8)); }
