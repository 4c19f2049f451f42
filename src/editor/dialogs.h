// Modal menus and dialogs drawn over the screen.
#pragma once
#include <cstdint>

using PreviewFunction = int (*)(int x0, int y0, int x1, int y1, const char* name);

void DrawMenuItem(int left, int top, int index, const char* text, int hotPosition, bool numbered);
// hotKeys null: a numbered menu. Returns the 1-based item, or 0.
int PopupMenu(int x, int y, const char* title, int count, const char* hotKeys,
              const char* const* texts, const int* hotPositions);
int PopupMenuList(int x, int y, const char* title, ...);              // texts..., nullptr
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
int NumberField(int x, int y, int16_t* value, int min, int max);
int AskNumber(int x, int y, int min, int max, int initial);        // -32767 on Esc
void ChooseFromList(int x, int y, const char* title, int count, char** names, int rows,
                    char* name, int previewWidth, int previewHeight, PreviewFunction preview);
void ChooseName(int x, int y, const char* title, int count, char** names, char* name);
void AskFileName(int x, int y, const char* prompt, int maxLength, char* buffer);
bool AskYesNo(int x, int y, const char* line1, const char* line2);
void ShowNotice(int x, int y, const char* line1, const char* line2);
void ShowMessageBox(int x, int y, const char* format, ...) __attribute__((format(printf, 3, 4)));
void ShowNotYetNotice();
