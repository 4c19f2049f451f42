// Modal menus and dialogs. Each one draws its own box over the screen,
// reads the keyboard (menus also poll the mouse) and returns; none of them
// restores what it covered, so the caller redraws.
#include "toolkit/dialogs.h"

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "toolkit/graphics.h"
#include "toolkit/keys.h"
#include "toolkit/mouse.h"
#include "platform/clock.h"
#include "platform/headless.h"
#include "platform/keyboard.h"
#include "services/shell.h"

namespace {

constexpr int MaxMenuItems = 30;

constexpr int MouseLeft = 1;
constexpr int MouseRight = 2;
// Two clicks on one name within this time are a double click.
constexpr uint32_t DoubleClickMs = 500;

using keys::CharacterOf;
using keys::ScanCodeOf;
int ReadKey() { return bioskey(KEYBOARD_READ); }
int Length(const char* s) { return static_cast<int>(std::strlen(s)); }

// Room for a text to grow: everything after its terminator up to the
// given position is cleared.
void ClearBeyondText(char* buffer, int last) {
  int len = Length(buffer);
  if (len < last) std::memset(buffer + len, 0, static_cast<size_t>(last - len + 1));
}

void AppendCharacter(char* text, int ch) {
  int len = Length(text);
  text[len] = static_cast<char>(ch);
  text[len + 1] = '\0';
}

// The keys that type into a name field of at most maxLength characters: a
// letter (in capitals) or another printable character while there is room,
// Backspace while there is one to take back. False for any other key, which
// is the caller's to handle.
bool TypeIntoField(char* text, int ch, int maxLength) {
  int len = Length(text);
  if (ch >= 'a' && ch <= 'z' && len < maxLength) {
    AppendCharacter(text, std::toupper(ch));
  } else if (ch > 32 && len < maxLength) {
    AppendCharacter(text, ch);
  } else if (ch == keys::CharBackspace && len > 0) {
    text[len - 1] = '\0';
  } else {
    return false;
  }
  return true;
}

}  // namespace

void DrawMenuItem(int left, int top, int index, const char* text, int hotPosition, bool numbered) {
  MouseHide();
  int y = top + index * 10 + 8;
  if (numbered) {
    ScreenTextAt(left + 26, y, "- %s", text);
    UseColour(15);
    if (index < 9) {
      ScreenTextAt(left + 10, y, "%d", index + 1);
    } else {
      ScreenTextAt(left + 10, y, "%c", index + 56);   // 10 is "A"
    }
  } else if (hotPosition >= 1) {
    ScreenTextAt(left + 10, y, "%s", text);
    if (hotPosition <= Length(text)) {
      UseColour(15);
      ScreenTextAt(left + hotPosition * 8 + 2, y, "%c", text[hotPosition - 1]);
    }
  } else {
    UseColour(8);   // a greyed item, which can still be chosen
    ScreenTextAt(left + 10, y, "%s", text);
  }
  MouseShow();
}

int PopupMenu(int x, int y, const char* title, int count, const char* hotKeys,
              const char* const* texts, const int* hotPositions) {
  bool numbered = hotKeys == nullptr;
  int w = title ? Length(title) - 2 : 1;
  for (int i = 0; i < count; i++) w = std::max(w, Length(texts[i]));
  int e = numbered ? 53 : 19;   // the labels of a numbered menu need more room
  int h = title ? count * 10 + 28 : count * 10 + 12;

  MouseHide();
  int rightmost = ScreenMaxX - w * 8 - e;
  if (x < 0) x = rightmost / 2;
  if (y < 0) y = (ScreenMaxY - h) / 2;
  if (x > rightmost) x = rightmost;   // a menu opened at the right edge ends flush with it
  int x2 = x + w * 8 + e;
  DrawRaisedBox(x, y, x2, y + h);
  if (title) {
    UseColour(14);
    ScreenTextAt(x + 10, y + 8, "%s", title);
  }
  MouseShow();

  int top = title ? y + 16 : y;
  auto drawItem = [&](int i, int colour) {
    UseColour(colour);
    DrawMenuItem(x, top, i, texts[i], numbered ? 0 : hotPositions[i], numbered);
  };
  auto isItem = [&](int i) { return i >= 0 && i < count; };
  for (int i = 0; i < count; i++) drawItem(i, 0);

  int c = 0, highlighted = -1;
  int16_t lastButtons = 0;
  int16_t lastX = -1, lastY = -1;   // where the pointer was at the last poll (-1: not polled yet)
  bool done = false;
  while (!done) {
    if (MousePresent) {
      int16_t buttons = 0;
      GetMouseState(&CursorX, &CursorY, &buttons);
      const int row = (CursorY - y - (title ? 24 : 8)) / 10;
      const bool overItem = x <= CursorX && CursorX <= x2 && CursorY >= top + 8 && isItem(row);
      const bool moved = lastX >= 0 && (CursorX != lastX || CursorY != lastY);
      if (buttons & MouseRight) {
        c = -1;
        done = true;
      } else if (buttons == MouseLeft && x <= CursorX && CursorX <= x2) {
        c = row;
      } else if (buttons == 0 && lastButtons == MouseLeft) {
        done = true;
      } else if (buttons == 0 && moved && overItem) {
        c = row;   // the item under a moving pointer is the current one
      }
      // The wheel walks the items as Up and Down do, without going round.
      if (!done) {
        for (int notches = GetMouseWheel(); notches != 0; notches += notches < 0 ? 1 : -1)
          c = notches < 0 ? std::max(isItem(c) ? c - 1 : 0, 0) : std::min(isItem(c) ? c + 1 : 0, count - 1);
      }
      lastButtons = buttons;
      lastX = CursorX, lastY = CursorY;
    }
    // A key waiting in the same cycle counts too, even after the mouse ended
    // the menu: a right click with "3" typed ahead chooses item 3.
    if (bioskey(KEYBOARD_READY)) {
      int key = ReadKey();
      int ch = CharacterOf(key), scan = ScanCodeOf(key);
      if (ch == keys::CharEnter) {
        done = true;
      } else if (ch == keys::CharEsc) {
        c = -1;
        done = true;
      } else if (scan == keys::ScanUp) {
        c = (c <= 0 || c >= count) ? count - 1 : c - 1;
      } else if (scan == keys::ScanDown) {
        c = (c < 0 || c >= count - 1) ? 0 : c + 1;
      } else if (scan == keys::ScanHome) {
        c = 0;
      } else if (scan == keys::ScanEnd) {
        c = count - 1;
      } else if (scan == keys::ScanPgUp) {
        c = std::max(c - 5, 0);
      } else if (scan == keys::ScanPgDn) {
        c = c + 5 < count ? c + 5 : count - 1;
      } else if (ch >= '1' && ch <= '9' && ch - '0' <= count) {
        c = ch - '1';
        done = true;
      } else if (ch >= 'A' && ch <= 'Z' && 9 + (ch - 'A') < count) {
        c = 9 + (ch - 'A');
        done = true;
      } else if (ch >= 'a' && ch <= 'z' && 9 + (ch - 'a') < count) {
        c = 9 + (ch - 'a');
        done = true;
      } else if (!numbered) {
        int upper = std::toupper(ch);
        int found = -1;
        for (int i = 0; i < count && found < 0; i++)
          if (static_cast<unsigned char>(hotKeys[i]) == upper) found = i;
        if (found >= 0) {
          c = found;
          done = true;
        } else {
          c = highlighted;
          SoundBeep();
        }
      } else {
        SoundBeep();
      }
    }
    if (c != highlighted) {
      if (isItem(highlighted)) drawItem(highlighted, 0);
      if (isItem(c)) drawItem(c, 15);
      highlighted = c;
    }
  }
  return isItem(c) ? c + 1 : 0;
}

int PopupMenuList(int x, int y, const char* title, ...) {
  const char* texts[MaxMenuItems];
  int count = 0;
  std::va_list args;
  va_start(args, title);
  while (count < MaxMenuItems) {
    const char* text = va_arg(args, const char*);
    if (text == nullptr) break;
    texts[count++] = text;
  }
  va_end(args);
  return PopupMenu(x, y, title, count, nullptr, texts, nullptr);
}

int PullDownMenu(int x, int y, const MenuItem* items, int count) {
  if (count < 0 || count > MaxMenuItems) FatalError("BUG: PullDownMenu() called with invalid arguments");
  const char* texts[MaxMenuItems];
  char hotKeys[MaxMenuItems];
  int hotPositions[MaxMenuItems];
  for (int i = 0; i < count; i++) {
    if (items[i].text == nullptr || items[i].code == 0 || items[i].hotKey == 0 || items[i].hotPosition == 0)
      FatalError("BUG: PullDownMenu() called with invalid arguments");
    texts[i] = items[i].text;
    hotKeys[i] = static_cast<char>(items[i].hotKey);
    hotPositions[i] = items[i].hotPosition;
  }
  int chosen = PopupMenu(x, y, nullptr, count, hotKeys, texts, hotPositions);
  return chosen > 0 ? items[chosen - 1].code : 0;
}

int NumberField(int x, int y, int16_t* value, int min, int max) {
  DrawSunkenBox(x, y, x + 61, y + 13);
  bool negative = *value < 0;
  int magnitude = negative ? -*value : *value;
  bool first = true;
  bool escaped = false;
  int key;
  for (;;) {
    int current = negative ? -magnitude : magnitude;
    bool valid = min <= current && current <= max;
    UseColour(0);
    ScreenBox(x + 1, y + 1, x + 60, y + 12);
    UseColour(valid ? 15 : 7);
    ScreenTextAt(x + 3, y + 3, negative ? "-%d" : "%d", magnitude);

    key = ReadKey();
    int ch = CharacterOf(key), scan = ScanCodeOf(key);
    if (first && ch > 32) {   // the first typed character replaces the old value
      magnitude = 0;
      negative = false;
    }
    first = false;
    // Below 3275 another digit still keeps the magnitude under 32750.
    if (ch >= '0' && ch <= '9' && magnitude < 3275) {
      magnitude = magnitude * 10 + (ch - '0');
    } else if (ch == keys::CharBackspace && magnitude > 0) {
      magnitude /= 10;
    } else if (ch == keys::CharBackspace && negative) {
      negative = false;
    } else if (ch == '-') {
      negative = !negative;
    } else if ((ch == keys::CharEnter && valid) || scan == keys::ScanUp || scan == keys::ScanDown ||
               scan == keys::ScanLeft || scan == keys::ScanRight || ch == keys::CharTab || scan == keys::ScanShiftTab) {
      break;
    } else if (ch == keys::CharEsc) {
      escaped = true;
      break;
    } else {
      SoundBeep();
    }
  }
  if (escaped) {
    *value = -32767;
  } else {
    *value = static_cast<int16_t>(negative ? -magnitude : magnitude);
  }
  return key;
}

int AskNumber(int x, int y, int min, int max, int initial) {
  MouseHide();
  char prompt[80];
  std::snprintf(prompt, sizeof prompt, "Enter a decimal number between %d and %d:", min, max);
  int l = Length(prompt);
  if (x < 0) x = (ScreenMaxX - 25 - l * 8) / 2;
  if (y < 0) y = (ScreenMaxY - 55) / 2;
  DrawRaisedBox(x, y, x + l * 8 + 25, y + 55);
  UseColour(15);
  ScreenTextAt(x + 10, y + 8, "%s", prompt);
  auto value = static_cast<int16_t>(initial);
  for (;;) {
    int ch = CharacterOf(NumberField(x + 10, y + 28, &value, min, max));
    if (ch == keys::CharEnter || ch == keys::CharEsc) break;
    SoundBeep();
  }
  MouseShow();
  return value;
}

void ChooseFromList(int x, int y, const char* title, int count, char** names, int rows,
                    char* name, int previewWidth, int previewHeight, PreviewFunction preview) {
  int l = 1;
  for (int n = 0; n < count; n++) l = std::max(l, Length(names[n]));
  ClearBeyondText(name, l);

  int w = std::max(l, Length(title) - 12) * 8 + 110;
  int previewOffset = w + 3;
  if (previewWidth > 0) w += previewWidth + 10;
  int h = previewHeight > 65 ? previewHeight + 20 : 85;
  if (x < 0) x = (ScreenMaxX - w) / 2;
  if (y < 0) y = (ScreenMaxY - h) / 2;
  int px0 = x + previewOffset, py0 = y + 11;
  int px1 = std::min(px0 + previewWidth - 1, static_cast<int>(ScreenMaxX));
  int py1 = std::min(py0 + previewHeight - 1, static_cast<int>(ScreenMaxY));

  DrawRaisedBox(x, y, x + w, y + h);
  DrawSunkenBox(x + 10, y + 28, x + 101, y + 41);
  ScreenTextAt(x + 10, y + 8, "%s", title);   // white, as the sunken box left it
  if (previewWidth > 0) {
    UseColour(0);
    ScreenBox(px0 + 1, py0 + 1, px1 + 1, py1 + 1);
    UseColour(8);
    ScreenBox(px0, py0, px1, py1);
  }

  auto take = [&](int n) { std::strcpy(name, names[n]); };
  // The mouse: the row under a moving pointer is highlighted, a click takes
  // its name, a second click on the same row soon after (a double click)
  // ends the chooser with the name the first one took, even though the
  // list has moved on to start at that name; the wheel moves through the
  // names as Up and Down do.
  const int listLeft = x + 110, listRight = x + 110 + l * 8, listTop = y + 30;
  int hoverRow = -1;
  int16_t lastX = -1, lastY = -1, lastButtons = 0;
  int clickedRow = -1, clickedName = -1;
  uint32_t clickedAt = 0;
  bool first = true;
  for (;;) {
    // The list shows the first name not below the typed text.
    char* const* at = std::lower_bound(names, names + count, name, [](const char* a, const char* b) {
      return std::strcmp(a, b) < 0;
    });
    int i = static_cast<int>(at - names);
    bool exact = i < count && std::strcmp(names[i], name) == 0;
    if (i >= count) i = count - 1;

    UseColour(7);
    ScreenBox(x + 110, y + 30, x + 110 + l * 8, y + 30 + rows * 10);
    UseColour(0);
    for (int row = 0; row < rows && i >= 0 && i + row < count; row++)
      ScreenTextAt(x + 110, y + 30 + row * 10, "%s", names[i + row]);
    UseColour(0);
    ScreenBox(x + 11, y + 29, x + 100, y + 40);
    UseColour(exact ? 15 : 7);
    ScreenTextAt(x + 13, y + 31, "%s", name);
    if (preview) {
      UseColour(0);
      ScreenBox(px0, py0, px1, py1);
      preview(px0, py0, px1, py1, name);
    }
    const int shown = i >= 0 ? std::min(rows, count - i) : 0;
    auto drawRow = [&](int row, int colour) {
      MouseHide();
      UseColour(colour);
      ScreenTextAt(listLeft, listTop + row * 10, "%s", names[i + row]);
      MouseShow();
    };
    if (hoverRow >= shown) hoverRow = -1;
    if (hoverRow >= 0) drawRow(hoverRow, 15);

    // The caller hid the pointer; it shows while the chooser waits.
    MouseShow();
    int pick = -1;         // a name the mouse took
    bool confirm = false;  // and ended the chooser with
    while (MousePresent && pick < 0 && !bioskey(KEYBOARD_READY)) {
      if (HeadlessBackend() && !HeadlessInputQueued()) break;   // nothing more will come: the key read says so
      int16_t mx = 0, my = 0, buttons = 0;
      GetMouseState(&mx, &my, &buttons);
      const int row = my >= listTop && mx >= listLeft && mx <= listRight ? (my - listTop) / 10 : -1;
      const int overRow = row >= 0 && row < shown ? row : -1;
      if (lastX >= 0 && (mx != lastX || my != lastY) && overRow != hoverRow) {
        if (hoverRow >= 0) drawRow(hoverRow, 0);
        hoverRow = overRow;
        if (hoverRow >= 0) drawRow(hoverRow, 15);
      }
      if ((buttons & MouseLeft) && !(lastButtons & MouseLeft) && overRow >= 0) {
        const uint32_t now = PlatformTicks();
        confirm = overRow == clickedRow && now - clickedAt <= DoubleClickMs;
        pick = confirm ? clickedName : i + overRow;
        clickedRow = confirm ? -1 : overRow, clickedName = pick, clickedAt = now;
      }
      if (const int notches = GetMouseWheel(); notches != 0 && pick < 0 && i >= 0) {
        const int to = std::clamp(i + notches, 0, count - 1);
        if (to != i) pick = to;
      }
      lastX = mx, lastY = my, lastButtons = buttons;
    }
    MouseHide();
    if (pick >= 0) {
      take(pick);
      first = false;
      if (confirm) return;
      continue;
    }

    int key = ReadKey();
    int ch = CharacterOf(key), scan = ScanCodeOf(key);
    if (first && ch > 32) name[0] = '\0';
    first = false;
    if (TypeIntoField(name, ch, l)) {
      // typed into the name; the list follows it above
    } else if (scan == keys::ScanDown && i < count - 1) {
      take(i + 1);
    } else if (scan == keys::ScanUp && i > 0) {
      take(i - 1);
    } else if (scan == keys::ScanPgDn && i < count - rows) {
      take(i + rows);
    } else if (scan == keys::ScanPgUp && i > 0) {
      take(i <= rows ? 0 : i - rows);
    } else if (scan == keys::ScanEnd && count > 0) {
      take(count - 1);
    } else if (scan == keys::ScanHome && count > 0) {
      take(0);
    } else if (ch == keys::CharTab && i >= 0) {
      take(i);   // completes the typed prefix
    } else if (ch == keys::CharEnter && exact) {
      return;
    } else if (ch == keys::CharEsc) {
      name[0] = '\0';
      return;
    } else {
      SoundBeep();
    }
  }
}

void ChooseName(int x, int y, const char* title, int count, char** names, char* name) {
  MouseHide();
  ChooseFromList(x, y, title, count, names, 5, name, 0, 0, nullptr);
  MouseShow();
}

// A DOS file name: after an optional drive, every path component has at most
// eight characters before its full stop and three after it. The rule as
// written resets the budget only at a backslash; the slash resets it too on
// purpose, since it is the separator of this system's paths and a Linux path
// would otherwise fail the rule at its first long directory.
static bool FollowsEightDotThree(const char* name) {
  const char* p = name;
  if (p[0] != '\0' && p[1] == ':') p += 2;
  int budget = 8;
  for (; *p; p++) {
    if (*p == '.') {
      budget = 3;
    } else if (*p == '\\' || *p == '/') {
      budget = 8;
    } else if (--budget < 0) {
      return false;
    }
  }
  return true;
}

void AskFileName(int x, int y, const char* prompt, int maxLength, char* buffer) {
  MouseHide();
  ClearBeyondText(buffer, maxLength);
  int v = std::min(maxLength, 20);   // the characters the field shows
  int b = std::max(v, Length(prompt));
  if (x < 0) x = (ScreenMaxX - 26 - b * 8) / 2;
  if (y < 0) y = (ScreenMaxY - 50) / 2;
  DrawRaisedBox(x, y, x + b * 8 + 26, y + 50);
  DrawSunkenBox(x + 10, y + 28, x + v * 8 + 15, y + 41);
  ScreenTextAt(x + 10, y + 8, "%s", prompt);

  bool first = true;
  for (;;) {
    bool valid = FollowsEightDotThree(buffer);
    int len = Length(buffer);
    UseColour(0);
    ScreenBox(x + 11, y + 29, x + v * 8 + 14, y + 40);
    UseColour(valid ? 15 : 7);
    if (len > v) {
      // A long name shows its end behind a thick "<" marker.
      ScreenTextAt(x + 11, y + 31, "<");
      ScreenTextAt(x + 13, y + 31, "<%s", buffer + len - std::max(v - 1, 0));
    } else {
      ScreenTextAt(x + 13, y + 31, "%s", buffer);
    }

    int key = ReadKey();
    int ch = CharacterOf(key);
    if (first && ch > 32) buffer[0] = '\0';
    first = false;
    if (TypeIntoField(buffer, ch, maxLength)) {
      // typed into the name
    } else if (ch == keys::CharEnter && valid) {
      break;
    } else if (ch == keys::CharEsc) {
      buffer[0] = '\0';
      break;
    } else {
      SoundBeep();
    }
  }
  MouseShow();
}

// The box of a question or a notice: one or two lines and the prompt below
// them; returns the key that answered it.
// The box of a prompt: at (x, y), or centred where x or y is negative.
struct PromptFrame {
  int x, y, right, bottom;
};
static PromptFrame PromptFrameOf(int x, int y, const char* line1, const char* line2, int minimum) {
  int w = std::max(minimum, Length(line1));
  if (line2) w = std::max(w, Length(line2));
  int h = line2 ? 53 : 43;
  if (x < 0) x = (ScreenMaxX - w * 8 - 22) / 2;
  if (y < 0) y = (ScreenMaxY - h) / 2;
  return {x, y, x + w * 8 + 22, y + h};
}

constexpr int NoticeWidth = 30;   // in characters, at the least

static int PromptBox(int x, int y, const char* line1, const char* line2, int minimum,
                     const char* prompt) {
  MouseHide();
  const PromptFrame frame = PromptFrameOf(x, y, line1, line2, minimum);
  x = frame.x;
  y = frame.y;
  DrawRaisedBox(x, y, frame.right, frame.bottom);
  UseColour(15);
  ScreenTextAt(x + 10, y + 8, "%s", line1);
  if (line2) ScreenTextAt(x + 10, y + 18, "%s", line2);
  UseColour(14);
  ScreenTextAt(x + 10, line2 ? y + 38 : y + 28, "%s", prompt);
  int key = ReadKey();
  MouseShow();
  return key;
}

bool AskYesNo(int x, int y, const char* line1, const char* line2) {
  int ch = CharacterOf(
      PromptBox(x, y, line1, line2, 46, "Press Y to confirm, or any other key to cancel"));
  return ch == 'Y' || ch == 'y';
}

void ShowNotice(int x, int y, const char* line1, const char* line2) {
  PromptBox(x, y, line1, line2, NoticeWidth, "Press any key to continue...");
}

void EraseNotice(int x, int y, const char* line1, const char* line2) {
  const PromptFrame frame = PromptFrameOf(x, y, line1, line2, NoticeWidth);
  MouseHide();
  UseColour(0);
  ScreenBox(frame.x, frame.y, frame.right, frame.bottom);
  MouseShow();
}

void ShowMessageBox(int x, int y, const char* format, ...) {
  char text[120];
  std::va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  MouseHide();
  WipeScreen();
  int l = Length(text);
  if (x < 0) x = (ScreenMaxX - 40 - l * 8) / 2;
  if (y < 0) y = (ScreenMaxY - 40) / 2;
  DrawRaisedBox(x, y, x + l * 8 + 40, y + 40);
  ScreenTextAt(x + 20, y + 17, "%s", text);   // black, as the raised box left it
  MouseShow();
}

void ShowNotYetNotice() {
  MouseHide();
  DrawRaisedBox(140, 220, 500, 260);
  UseColour(4);
  ScreenTextAt(150, 230, "This function is not implemented... Yet!");
  UseColour(14);
  ScreenTextAt(150, 245, "Press any key to return to the editor...");
  SoundBeep();
  ReadKey();
  MouseShow();
}
