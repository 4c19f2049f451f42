// What the object menus of every kind are built from: the item buffers,
// number entry, the object number dialogs and the type and flag menus.
#include "dialogs/menuparts.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "level/level.h"
#include "toolkit/dialogs.h"
#include "toolkit/graphics.h"
#include "toolkit/keys.h"
#include "toolkit/mouse.h"
#include "objects/things.h"
#include "objects/typenames.h"
#include "services/shell.h"
#include "wad/memory.h"
#include "wad/swap.h"

namespace {

int Length(const char* s) { return static_cast<int>(std::strlen(s)); }

// Runs the number field until the user confirms a value in range or leaves
// with Escape; every other ending key beeps. Returns the value, below min
// after Escape.
int RunNumberField(int x, int y, int initial, int min, int max) {
  auto value = static_cast<int16_t>(initial);
  for (;;) {
    int ch = keys::CharacterOf(NumberField(x, y, &value, min, max));
    if (ch == keys::CharEnter || ch == keys::CharEsc) break;
    SoundBeep();
  }
  return value;
}

}  // namespace

// ---- Shared pieces of the object menus ----

namespace objectmenus {

ItemBuffers::ItemBuffers(int n) : count(std::clamp(n, 0, MaxObjectMenuItems)) {
  for (int i = 0; i < count; i++) {
    text[i] = static_cast<char*>(MemAlloc(ItemBufferBytes));
    text[i][0] = '\0';
  }
}

ItemBuffers::~ItemBuffers() { Release(); }

void ItemBuffers::Format(int i, const char* format, ...) {
  if (i < 0 || i >= count || !text[i]) return;
  std::va_list args;
  va_start(args, format);
  std::vsnprintf(text[i], ItemBufferBytes, format, args);
  va_end(args);
}

int ItemBuffers::Menu(int x, int y, const char* title) {
  int choice = PopupMenu(x, y, title, count, nullptr, text, nullptr);
  Release();
  return choice;
}

void ItemBuffers::Release() {
  for (int i = 0; i < count; i++) {
    MemFree(text[i]);
    text[i] = nullptr;
  }
}

bool AskValue(int x, int y, int min, int max, int initial, int* value) {
  int v = AskNumber(x, y, min, max, initial);
  // Escape answers -32767, which is below every range but one that starts
  // at -32768; no number that large can be typed, so it is a cancel there
  // too (or the unchanged start value, whose confirmation changes nothing
  // for the relative moves that have such a range).
  if (v < min || v > max || v == -32767) return false;
  *value = v;
  return true;
}

void NameToString(const char field[8], char out[9]) {
  std::memcpy(out, field, 8);
  out[8] = '\0';
}

void StringToName(const char* name, char field[8]) {
  std::strncpy(field, name, 8);   // pads with zeros; no terminator at 8
}

bool MoveRelative(SelectionList list, int delta, int16_t* (*field)(int number)) {
  for (SelectionList n = list; n; n = n->next) {
    int moved = *field(n->number) + delta;
    if (moved < INT16_MIN || moved > INT16_MAX) {
      SoundBeep();
      return false;
    }
  }
  for (SelectionList n = list; n; n = n->next) {
    int16_t* f = field(n->number);
    *f = static_cast<int16_t>(*f + delta);
  }
  return true;
}

}  // namespace objectmenus

using namespace objectmenus;

// ---- Number dialogs ----

int AskObjectNumber(int x, int y, ObjectKind kind, int initial) {
  MouseHide();
  int last = LastObjectNumber(kind);
  char prompt[80];
  std::snprintf(prompt, sizeof prompt, "Enter a %s number between 0 and %d:", ObjectKindName(kind), last);
  int width = 8 * Length(prompt) + 25;
  if (x < 0) x = (ScreenMaxX - width) / 2;
  if (y < 0) y = (ScreenMaxY - 55) / 2;
  DrawRaisedBox(x, y, x + width, y + 55);
  UseColour(15);
  ScreenText(x + 10, y + 8, "%s", prompt);
  int value = RunNumberField(x + 10, y + 28, initial, 0, last);
  MouseShow();
  return value;
}

int AskObjectReference(int x, int y, ObjectKind kind, bool allowNone, int initial) {
  MouseHide();
  int last = LastObjectNumber(kind);
  char prompt[80];
  std::snprintf(prompt, sizeof prompt, "Enter a %s number between 0 and %d%c", ObjectKindName(kind), last,
                allowNone ? ',' : ':');
  int width = 8 * std::max(Length(prompt), 40) + 25;
  int height = allowNone ? 85 : 75;
  if (x < 0) x = (ScreenMaxX - width) / 2;
  if (y < 0) y = (ScreenMaxY - height) / 2;
  DrawRaisedBox(x, y, x + width, y + height);
  UseColour(15);
  ScreenText(x + 10, y + 8, "%s", prompt);
  if (allowNone) ScreenText(x + 10, y + 18, "or -1 for none:");
  int warningY = allowNone ? y + 60 : y + 50;
  UseColour(4);
  ScreenText(x + 10, warningY, "Warning: modifying the cross-references");
  ScreenText(x + 10, warningY + 10, "between some objects may crash the game.");
  int value = RunNumberField(x + 10, allowNone ? y + 38 : y + 28, initial, allowNone ? -1 : 0, last);
  MouseShow();
  return value;
}

// ---- Menu helpers ----

int PickThingType(int x, int y, const char* title, const int* types) {
  const char* texts[MaxObjectMenuItems];
  int count = 0;
  while (count < MaxObjectMenuItems && types[count] >= 0) {
    texts[count] = ThingTypeName(static_cast<int16_t>(types[count]));
    count++;
  }
  int choice = PopupMenu(x, y, title, count, nullptr, texts, nullptr);
  return choice >= 1 && choice <= count ? types[choice - 1] : -1;
}

int PickLineDefType(int x, int y, const int* types) {
  constexpr int ItemBytes = 80;
  constexpr int TextColumns = ItemBytes - 1;
  constexpr int NumberBytes = 6;   // "[%3d]" and its terminator
  char* items[MaxObjectMenuItems];
  int count = 0;
  int longest = 0;
  while (count < MaxObjectMenuItems && types[count] >= 0) {
    const char* text = LineDefTypeText(static_cast<int16_t>(types[count]));
    items[count] = static_cast<char*>(MemAlloc(ItemBytes));
    std::snprintf(items[count], ItemBytes, "%-*.*s", TextColumns, TextColumns, text);
    longest = std::max(longest, Length(text));
    count++;
  }
  // The numbers go one blank after the longest text, so that the brackets
  // line up; a text too long for the item is cut to leave them room.
  int column = std::min(longest + 1, ItemBytes - NumberBytes);
  for (int i = 0; i < count; i++)
    std::snprintf(items[i] + column, ItemBytes - column, "[%3d]", types[i]);
  int choice = PopupMenu(x, y, nullptr, count, nullptr, items, nullptr);
  for (int i = 0; i < count; i++) MemFree(items[i]);
  return choice >= 1 && choice <= count ? types[choice - 1] : -1;
}

const char* LineDefFlagMenuItem(int linedef, int n) {
  constexpr int FlagCount = 9, SlotBytes = 50;
  static char slots[FlagCount][SlotBytes];
  if (n < 1 || n > FlagCount) return "";
  RequireObjects(KindLineDef);
  auto bit = static_cast<int16_t>(1 << (n - 1));
  bool set = linedef >= 0 && linedef < LineDefCount && (LineDefTable[linedef].flags & bit) != 0;
  std::snprintf(slots[n - 1], SlotBytes, "%s%s", set ? "\x04 " : "  ", LineDefFlagText(bit));
  return slots[n - 1];
}
