// The editor's commands around the level as a whole. The dialogs and the
// geometry live in their own modules below the loop; what is here is how
// their results become the selection, the current object and the view.
#include "editor/toolcommands.h"

#include <cstring>

#include "dialogs/about.h"
#include "dialogs/findchange.h"
#include "editor/graphics.h"
#include "editor/keys.h"
#include "editor/mouse.h"
#include "platform/keyboard.h"
#include "editor/print.h"
#include "wad/wadfile.h"
#include "objects/selection.h"

namespace {

void SelectAndShow(EditorState* s, int kind, const std::vector<int>& objects) {
  if (kind != s->activeKind) s->activeKind = static_cast<ObjectKind>(kind);
  ClearSelectionList(&s->selection);
  // The newest mark is the head: the first object found leads.
  for (auto it = objects.rbegin(); it != objects.rend(); ++it) SelectObject(&s->selection, *it);
  s->hotObject = static_cast<int16_t>(objects.front());
  s->prevHotObject = -1;
  s->dragging = false;
  s->selectingBox = false;
  ZoomToObject(s->activeKind, objects.front());
}

}  // namespace

void FindChangeCommand(EditorState* s) {
  const FindResult found = FindChangeDialog(s->activeKind, s->hotObject);
  if (found.kind != 0 && !found.objects.empty()) SelectAndShow(s, found.kind, found.objects);
  s->fullRedraw = true;
}

bool WalkFoundObjects(EditorState* s, bool forward) {
  const int next = NextFoundObject(s->activeKind, s->selection, s->hotObject, forward);
  if (next < 0) return false;
  s->hotObject = static_cast<int16_t>(next);
  ZoomToObject(s->activeKind, next);
  s->fullRedraw = true;
  return true;
}

bool ToolKey(EditorState* s) {
  switch (s->pendingKey) {
    case keys::CtrlP:
      PrintLevelDialog();
      break;
    case keys::ShiftF1: {
      char name[9] = "(none)";
      if (LevelEntry != nullptr) {
        std::memcpy(name, LevelEntry->dir.name, 8);
        name[8] = '\0';
      }
      ShowAboutBox(name);
      break;
    }
    default:
      return false;
  }
  s->fullRedraw = true;
  return true;
}

void ShowMoreKeysPage() {
  static const char* const lines[] = {
      "F4    - Find/Change objects by a value",
      "N, P  - Walk through the objects found",
      "Ctrl+Z - Undo     Ctrl+Y - Redo",
      "Ctrl+P - Print a picture of the level",
      "F12   - Play the level in the game engine",
      "Shift+F1 - About ZANT",
  };
  MouseHide();
  DrawRaisedBox(137, 50, 501, 405);
  UseColour(11);
  ScreenText(237, 70, "Zantwork");
  ScreenText(253, 82, "- More keys -");
  UseColour(0);
  int y = 110;
  for (const char* line : lines) {
    ScreenText(147, y, "%s", line);
    y += 10;
  }
  UseColour(0);
  ScreenText(147, 370, "Please read ZANT.TXT for more information");
  UseColour(14);
  ScreenText(147, 390, "Press any key to return to the editor...");
  bioskey(KEYBOARD_READ);
  MouseShow();
}
