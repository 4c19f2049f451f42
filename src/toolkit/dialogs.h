// Modal menus and dialogs drawn over the screen. Each one draws its own box,
// reads the keyboard (menus also poll the mouse), hides the pointer while it
// draws and shows it again before it returns; none restores what it
// covered, so the caller redraws. A negative x or y centres the box on that
// axis. Texts are drawn at their own position even where a wide box
// centres to a negative x.
#pragma once
#include <cstdint>

// Draws a preview of the picture called name into (x0, y0)-(x1, y1); the
// result is ignored.
using PreviewFunction = int (*)(int x0, int y0, int x1, int y1, const char* name);

// One menu line at row index of a menu whose box starts at (left, top), in
// the current colour: numbered (a label 1..9, A...), with its hot letter
// (1-based hotPosition) in white, or greyed when hotPosition < 1.
void DrawMenuItem(int left, int top, int index, const char* text, int hotPosition, bool numbered);
// count items: texts[i], and for a hot-key menu the upper-case hotKeys[i]
// and hotPositions[i] (hotKeys null: a numbered menu, hotPositions unused).
// title may be null. Returns the 1-based item chosen, or 0 when the menu was
// left without a choice (Esc, right button, released outside the items).
int PopupMenu(int x, int y, const char* title, int count, const char* hotKeys,
              const char* const* texts, const int* hotPositions);
// A numbered PopupMenu of the texts given, ended by nullptr (at most 30).
int PopupMenuList(int x, int y, const char* title, ...);
// One item of a pull-down menu: its text, the code returned when it is
// chosen (never 0), the upper-case character that chooses it and the 1-based
// position of the character drawn in white (-1: the item is drawn greyed).
struct MenuItem {
  const char* text;
  int code;
  int hotKey;
  int hotPosition;
};
// Returns the chosen item's code, or 0 when the menu was left without a
// choice. A table of more than 30 items, or an item with a 0 field, is a bug.
int PullDownMenu(int x, int y, const MenuItem* items, int count);
// A number field at (x, y) editing *value (which must lie in min..max for
// Enter to end it). Returns the key that ended it: Enter, Up, Down, Left,
// Right, Tab, Shift+Tab or Esc; after Esc *value is -32767.
int NumberField(int x, int y, int16_t* value, int min, int max);
// A box asking for a number between min and max, starting at initial; the
// value entered, or -32767 on Esc.
int AskNumber(int x, int y, int min, int max, int initial);
// A chooser over count names sorted in byte order, showing rows of them;
// name (room for the longest name and a terminator) holds the starting name
// and receives the chosen one, or "" on Esc. previewWidth and previewHeight
// size the preview area (0: none); preview may be null.
void ChooseFromList(int x, int y, const char* title, int count, char** names, int rows,
                    char* name, int previewWidth, int previewHeight, PreviewFunction preview);
// ChooseFromList with 5 rows and no preview.
void ChooseName(int x, int y, const char* title, int count, char** names, char* name);
// A file name entry: buffer (room for maxLength + 1 bytes) holds the
// starting name and receives the result, "" on Esc. Enter is taken only for
// a name whose path components follow the 8.3 rule.
void AskFileName(int x, int y, const char* prompt, int maxLength, char* buffer);
// One or two lines (line2 may be null) and a prompt; one key answers.
bool AskYesNo(int x, int y, const char* line1, const char* line2);   // true for "Y" or "y"
void ShowNotice(int x, int y, const char* line1, const char* line2);
// Clears (to black) the box ShowNotice drew with the same arguments: for
// notices that follow one another on a screen nobody redraws between them,
// where a narrower notice would leave the edges of the one before it.
void EraseNotice(int x, int y, const char* line1, const char* line2);
// Clears the screen, shows one formatted line (120 bytes) in a box and
// returns at once.
void ShowMessageBox(int x, int y, const char* format, ...) __attribute__((format(printf, 3, 4)));
void ShowNotYetNotice();   // the fixed "not implemented" box; waits for a key
