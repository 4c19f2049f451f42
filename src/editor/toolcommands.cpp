// The editor's commands around the level as a whole. The dialogs and the
// geometry live in their own modules below the loop; what is here is how
// their results become the selection, the current object and the view.
#include "editor/toolcommands.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "dialogs/about.h"
#include "dialogs/findchange.h"
#include "editor/mapdraw.h"
#include "toolkit/dialogs.h"
#include "toolkit/graphics.h"
#include "toolkit/keys.h"
#include "toolkit/mouse.h"
#include "platform/keyboard.h"
#include "editor/print.h"
#include "level/geometry.h"
#include "objects/clipboard.h"
#include "objects/drawing.h"
#include "platform/bgi.h"
#include "platform/clock.h"
#include "platform/speaker.h"
#include "services/shell.h"
#include "wad/swap.h"
#include "wad/wadfile.h"
#include "objects/selection.h"

namespace {

// The drawing under way: its points so far (map units).
bool Drawing = false;
std::vector<DrawPoint> DrawingPoints;

constexpr int SnapToVertexPixels = 6, SnapToLinePixels = 4;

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

namespace {

void EndDrawing() {
  Drawing = false;
  DrawingPoints.clear();
}

void BuildDrawing(EditorState* s, bool closed) {
  const DrawingResult r = FinishDrawing(DrawingPoints, closed);
  if (!r.done) {
    SoundBeep();
    ShowNotice(-1, -1, "Error: cannot build the drawing", r.problem.c_str());
    return;   // the points stay: Backspace takes the wrong ones back
  }
  EndDrawing();
  ClearSelectionList(&s->selection);
  s->activeKind = r.newSector >= 0 ? KindSector : KindLineDef;
  s->hotObject = static_cast<int16_t>(r.newSector >= 0 ? r.newSector : LineDefCount - 1);
  s->prevHotObject = -1;
  s->dragging = false;
  s->selectingBox = false;
  SoundTone(440, 10);
}

void AddDrawingPoint(EditorState* s) {
  int x = 0, y = 0;
  DrawingPointAt(s->gridStep, &x, &y);
  if (!DrawingPoints.empty() && DrawingPoints.back() == DrawPoint{x, y}) return;
  // Back on the first point: the shape is closed.
  if (DrawingPoints.size() >= 3 && DrawingPoints.front() == DrawPoint{x, y}) {
    BuildDrawing(s, true);
    return;
  }
  DrawingPoints.push_back({x, y});
  if (DrawingEndsAcrossSector(DrawingPoints)) BuildDrawing(s, false);
}

// The keys of a drawing under way; false for the others, which keep their
// meaning (zoom, scroll, grid) while drawing.
bool DrawingKey(EditorState* s) {
  const int key = s->pendingKey, low = keys::CharacterOf(key);
  if (low == 'm' || low == 'M') {
    AddDrawingPoint(s);
  } else if (low == keys::CharEnter) {
    BuildDrawing(s, true);
  } else if (low == keys::CharBackspace) {
    if (DrawingPoints.empty())
      SoundBeep();
    else
      DrawingPoints.pop_back();
  } else if (low == keys::CharEsc || low == 'a' || low == 'A') {
    EndDrawing();
  } else {
    return false;
  }
  s->fullRedraw = true;
  return true;
}

void CopyCommand(EditorState* s) {
  const bool temporary = !s->selection && s->hotObject >= 0;
  if (temporary) SelectObject(&s->selection, s->hotObject);
  if (!s->selection) {
    SoundBeep();
    return;
  }
  const Clipboard clip = CopyToClipboard(s->activeKind, s->selection);
  if (temporary) ClearSelectionList(&s->selection);
  const std::string file = ClipboardFileName();
  if (!WriteClipboard(clip, file)) {
    SoundBeep();
    ShowNotice(-1, -1, "Error: cannot write the clipboard", file.empty() ? "(no cache directory)" : file.c_str());
    return;
  }
  SoundTone(440, 10);
}

void PasteCommand(EditorState* s) {
  Clipboard clip;
  if (!ReadClipboard(ClipboardFileName(), &clip)) {
    SoundBeep();
    ShowNotice(-1, -1, "The clipboard is empty", "Mark objects and press Ctrl+C to copy them");
    return;
  }
  const PasteResult r = PasteClipboard(clip, PointerMapX(), PointerMapY(), s->gridStep);
  if (!r.done) {
    SoundBeep();
    ShowNotice(-1, -1, "Error: cannot paste the objects", r.problem.c_str());
    return;
  }
  ClearSelectionList(&s->selection);
  s->activeKind = static_cast<ObjectKind>(r.kind);
  for (auto it = r.objects.rbegin(); it != r.objects.rend(); ++it) SelectObject(&s->selection, *it);
  s->hotObject = static_cast<int16_t>(r.objects.empty() ? -1 : r.objects.front());
  s->prevHotObject = -1;
  s->dragging = false;
  s->selectingBox = false;
}

}  // namespace

bool DrawingUnderWay() { return Drawing; }

void ResetToolCommands() {
  EndDrawing();
  ForgetFoundObjects();
}

void DrawingPointAt(int gridStep, int* x, int* y) {
  const int mx = PointerMapX(), my = PointerMapY();
  RequireObjects(KindLineDef, KindVertex);
  const double vertexReach = SnapToVertexPixels / ZoomFactor, lineReach = SnapToLinePixels / ZoomFactor;
  int best = -1;
  double bestDistance = vertexReach;
  for (int v = 0; v < VertexCount; v++) {
    const double d = std::hypot(VertexTable[v].x - mx, VertexTable[v].y - my);
    if (d <= bestDistance) {
      bestDistance = d;
      best = v;
    }
  }
  if (best >= 0) {
    *x = VertexTable[best].x;
    *y = VertexTable[best].y;
    return;
  }
  double bestLine = lineReach;
  bool onLine = false;
  for (int l = 0; l < LineDefCount; l++) {
    const LineDef& ld = LineDefTable[l];
    if (ld.start < 0 || ld.end < 0 || ld.start >= VertexCount || ld.end >= VertexCount) continue;
    const double ax = VertexTable[ld.start].x, ay = VertexTable[ld.start].y;
    const double dx = VertexTable[ld.end].x - ax, dy = VertexTable[ld.end].y - ay;
    const double len2 = dx * dx + dy * dy;
    if (len2 <= 0) continue;
    const double t = std::clamp(((mx - ax) * dx + (my - ay) * dy) / len2, 0.0, 1.0);
    const double px = ax + t * dx, py = ay + t * dy;
    const double d = std::hypot(px - mx, py - my);
    if (d <= bestLine) {
      // On the grid along the line where the line allows it.
      int gx = static_cast<int>(std::lround(px)), gy = static_cast<int>(std::lround(py));
      if (gridStep > 0) {
        if (dx == 0) gy = (gy + gridStep / 2) & ~(gridStep - 1);
        if (dy == 0) gx = (gx + gridStep / 2) & ~(gridStep - 1);
      }
      bestLine = d;
      *x = gx;
      *y = gy;
      onLine = true;
    }
  }
  if (onLine) return;
  *x = gridStep > 0 ? (mx + gridStep / 2) & ~(gridStep - 1) : mx;
  *y = gridStep > 0 ? (my + gridStep / 2) & ~(gridStep - 1) : my;
}

void BlinkDrawing(const EditorState* s) {
  int x = 0, y = 0;
  DrawingPointAt(s->gridStep, &x, &y);
  auto draw = [&] {
    MouseHide();
    UseColour(14);
    for (size_t i = 0; i + 1 < DrawingPoints.size(); i++)
      MapLine(DrawingPoints[i].x, DrawingPoints[i].y, DrawingPoints[i + 1].x, DrawingPoints[i + 1].y);
    if (!DrawingPoints.empty()) MapLine(DrawingPoints.back().x, DrawingPoints.back().y, x, y);
    // The point the next click places.
    const int sx = MapToScreenX(x), sy = MapToScreenY(y);
    ScreenLine(sx - 4, sy - 4, sx + 4, sy - 4);
    ScreenLine(sx + 4, sy - 4, sx + 4, sy + 4);
    ScreenLine(sx + 4, sy + 4, sx - 4, sy + 4);
    ScreenLine(sx - 4, sy + 4, sx - 4, sy - 4);
    MouseShow();
  };
  setwritemode(XOR_PUT);
  draw();
  delay(50);
  setwritemode(XOR_PUT);
  draw();
  setwritemode(COPY_PUT);
}

bool ToolKey(EditorState* s) {
  const int command = keys::CharacterOf(s->pendingKey);
  if (Drawing) return DrawingKey(s);
  if (command == 'a' || command == 'A' ||
      ((command == 'm' || command == 'M') && (s->keyShift & SHIFT_CTRL))) {
    Drawing = true;
    DrawingPoints.clear();
    ClearSelectionList(&s->selection);
    s->dragging = false;
    s->selectingBox = false;
    if (command != 'a' && command != 'A') AddDrawingPoint(s);
    s->fullRedraw = true;
    return true;
  }
  switch (s->pendingKey) {
    case keys::CtrlP:
      PrintLevelDialog();
      break;
    case keys::CtrlC:
      CopyCommand(s);
      break;
    case keys::CtrlV:
      PasteCommand(s);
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

