// The editor's commands around the level as a whole. The dialogs and the
// geometry live in their own modules below the loop; what is here is how
// their results become the selection, the current object and the view.
#include "editor/toolcommands.h"

#include "dialogs/findchange.h"
#include "editor/keys.h"
#include "editor/print.h"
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
    default:
      return false;
  }
  s->fullRedraw = true;
  return true;
}
