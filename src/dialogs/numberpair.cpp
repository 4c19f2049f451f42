// Both dialogs run one loop over two number fields: the user moves between
// them with the arrow keys or Tab, Enter on the first goes on to the second,
// and Enter on the second ends the dialog once both values are in range.
#include "dialogs/numberpair.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "toolkit/dialogs.h"
#include "toolkit/graphics.h"
#include "toolkit/keys.h"
#include "toolkit/mouse.h"
#include "level/level.h"
#include "objects/selection.h"
#include "services/shell.h"

namespace {

// The second value's box stands this far right of the first one's.
constexpr int SecondColumn = 170;
constexpr int BoxWidth = 61, BoxHeight = 13;

int TextLength(const char* text) { return text ? static_cast<int>(std::strlen(text)) : 0; }

bool InRange(int value, int max) { return 0 <= value && value <= max; }

// A value box as it stands while the other value is being typed: raised,
// its number in black, or dark grey when the number is out of range.
void DrawValueBox(int x, int y, int value, int max) {
  DrawRaisedBox(x, y, x + BoxWidth, y + BoxHeight);
  UseColour(InRange(value, max) ? 0 : 8);
  ScreenText(x + 4, y + 3, "%d", value);
}

bool SwitchesField(int key) {
  using namespace keys;
  const int scan = ScanCodeOf(key), ch = CharacterOf(key);
  return scan == ScanLeft || scan == ScanRight || ch == CharTab || key == ShiftTab;
}

// The boxes' top left corners are (left, top) and (left + SecondColumn, top).
bool RunValuePair(int left, int top, int16_t* value1, int16_t* value2, int max1, int max2) {
  int16_t* values[2] = {value1, value2};
  const int maxima[2] = {max1, max2};
  int active = 0;
  for (;;) {
    for (int n = 0; n < 2; n++) DrawValueBox(left + n * SecondColumn, top, *values[n], maxima[n]);
    const int key = NumberField(left + active * SecondColumn, top, values[active], 0, maxima[active]);
    const int ch = keys::CharacterOf(key);
    if (SwitchesField(key)) {
      active = 1 - active;
    } else if (ch == keys::CharEsc) {
      return false;
    } else if (ch == keys::CharEnter && active == 0) {
      active = 1;
    } else if (ch == keys::CharEnter && InRange(*value1, max1) && InRange(*value2, max2)) {
      return true;
    } else {
      SoundBeep();
    }
  }
}

int Centred(int at, int screenMax, int size) { return at < 0 ? (screenMax - size) / 2 : at; }

}  // namespace

bool AskVertexPair(int x, int y, const char* title, int16_t* from, int16_t* to) {
  const int last = LastObjectNumber(KindVertex);
  char prompt[80];
  std::snprintf(prompt, sizeof prompt, "Enter two numbers between 0 and %d:", last);
  const int w = 8 * std::max(TextLength(title), TextLength(prompt)) + 25, h = 75;
  x = Centred(x, ScreenMaxX, w);
  y = Centred(y, ScreenMaxY, h);
  MouseHide();
  DrawRaisedBox(x, y, x + w, y + h);
  UseColour(15);
  if (title) ScreenText(x + 10, y + 8, "%s", title);
  ScreenText(x + 10, y + 18, "%s", prompt);
  UseColour(0);
  ScreenText(x + 10, y + 36, "From this Vertex");
  ScreenText(x + 10 + SecondColumn, y + 36, "To this Vertex");
  const bool confirmed = RunValuePair(x + 10, y + 48, from, to, last, last);
  MouseShow();
  return confirmed;
}

bool AskNumberPair(int x, int y, const char* label1, const char* label2, int max1, int max2,
                   int16_t* value1, int16_t* value2) {
  char title[120];
  std::snprintf(title, sizeof title, "Give the %s and %s for the object:", label1, label2);
  const int w = 8 * TextLength(title) + 25, h = 75;
  x = Centred(x, ScreenMaxX, w);
  y = Centred(y, ScreenMaxY, h);
  MouseHide();
  DrawRaisedBox(x, y, x + w, y + h);
  UseColour(15);
  ScreenText(x + 10, y + 8, "%s", title);
  UseColour(0);
  ScreenText(x + 10, y + 26, "%s", label1);
  ScreenText(x + 10 + SecondColumn, y + 26, "%s", label2);
  ScreenText(x + 10, y + 58, "(0-%d)", max1);
  ScreenText(x + 10 + SecondColumn, y + 58, "(0-%d)", max2);
  const bool confirmed = RunValuePair(x + 10, y + 38, value1, value2, max1, max2);
  MouseShow();
  return confirmed;
}
