// The editor loop. Each cycle polls the mouse and the keyboard once, moves
// dragged objects or blinks the selection box or picks the object under the
// pointer, redraws what changed, and handles at most one key code; mouse
// buttons and menu choices become key codes of the same form, so that every
// way to a command goes through the one command table.
#include "editor/loop.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "dialogs/checks.h"
#include "dialogs/convert.h"
#include "dialogs/miscmenus.h"
#include "dialogs/objectdialogs.h"
#include "dialogs/panel.h"
#include "dialogs/preferences.h"
#include "editor/commands.h"
#include "toolkit/dialogs.h"
#include "editor/entry.h"
#include "toolkit/graphics.h"
#include "toolkit/keys.h"
#include "editor/mapdraw.h"
#include "editor/menubar.h"
#include "toolkit/mouse.h"
#include "editor/testplay.h"
#include "editor/toolcommands.h"
#include "level/geometry.h"
#include "level/undo.h"
#include "objects/picking.h"
#include "platform/bgi.h"
#include "platform/display.h"
#include "platform/headless.h"
#include "platform/keyboard.h"
#include "platform/speaker.h"
#include "services/settings.h"
#include "services/shell.h"
#include "wad/swap.h"

int16_t CursorStep = 20;

namespace {

// Alt codes (scan codes) of the three menus that run their own menus
// instead of returning a key code.
constexpr int ScanMiscMenu = 0x17, ScanObjectsMenu = 0x18, ScanCheckMenu = 0x2E;
// The longest an idle cycle waits for an event before it polls again.
constexpr int IdleWaitMs = 50;
constexpr int MessageTop = 20;   // just below the menu bar

// For the end-to-end tests only: with ZANT_TEST_IDLE_LOG naming a file, each
// turn to idle appends "idle N X Y" there (X, Y: the pointer) once the
// screen is presented, so that a test knows the editor has taken its input
// up to a pointer move and drawn the answer.
void NoteTurnToIdle() {
  static const char* path = std::getenv("ZANT_TEST_IDLE_LOG");
  static FILE* log = path ? std::fopen(path, "a") : nullptr;
  static unsigned turns = 0;
  if (!log) return;
  std::fprintf(log, "idle %u %d %d\n", ++turns, CursorX, CursorY);
  std::fflush(log);
}

bool SoftwarePointer(const EditorState* s) { return fakecursor || s->rulerOn; }

// The software pointer is drawn with XOR: drawing it again erases it. It
// is taken away before anything is painted over the place where it may be
// (the panel, the coordinates, a command's dialogs) and drawn again after,
// so that a later erase never XORs over what was painted on top of it.
void ToggleSoftwarePointer(const EditorState* s) {
  MouseHide();
  DrawCursorMark(s->rulerOn);
  MouseShow();
}

void HidePointerMark(EditorState* s) {
  if (!s->pointerDrawn) return;
  ToggleSoftwarePointer(s);
  s->pointerDrawn = false;
}

void ShowPointerMark(EditorState* s) {
  if (!SoftwarePointer(s) || s->pointerDrawn) return;
  ToggleSoftwarePointer(s);
  s->pointerDrawn = true;
}

bool ShiftHeld(int flags) { return flags & (SHIFT_LEFT | SHIFT_RIGHT); }

// The keys of the three letter rows have the scan codes 0x10 (Q) to 0x32
// (M); only with Alt do they give no character.
bool IsAltLetterCode(int key) {
  const int scan = keys::ScanCodeOf(key);
  return keys::CharacterOf(key) == 0 && scan >= 0x10 && scan <= 0x32;
}

// View coordinates are 16-bit; a scroll near the edge of the map's range
// must not wrap round to the far side.
int16_t ClampedView(int v) { return static_cast<int16_t>(std::clamp(v, -32768, 32767)); }

// ---- Mouse buttons ----

void TranslateButtons(EditorState* s, int buttons) {
  if (buttons == 1 && CursorY < 17) {
    // A press on the menu bar opens the menu at once; the pull-down menu
    // then follows the button itself.
    s->keyShift = SHIFT_ALT;
    const int code = MenuAltCodeAt(CursorX);
    if (code)
      s->pendingKey = code;
    else
      SoundBeep();
  } else if (buttons != s->lastButtons) {
    switch (buttons) {
      case 1: s->pendingKey = swapbuttons ? keys::Enter : 'M'; break;
      case 2:
        if (!s->dragging) s->pendingKey = 'D';
        break;
      case 3:
      case 4: s->pendingKey = swapbuttons ? 'M' : keys::Enter; break;
      default:
        // Releasing the buttons ends what a press began; a drag wins.
        if (s->selectingBox) s->pendingKey = 'M';
        if (s->dragging) s->pendingKey = 'D';
        break;
    }
    s->keyShift = bioskey(KEYBOARD_SHIFTS);
  }
  s->lastButtons = static_cast<int16_t>(buttons);
}

// ---- Drag step, box blink, picking ----

void DragStep(EditorState* s) {
  // The object under the pointer leads the drag: it goes to the head.
  if (!SelectionContains(s->selection, s->hotObject)) {
    ClearSelectionList(&s->selection);
  } else if (s->selection->number != s->hotObject) {
    UnSelectObject(&s->selection, s->hotObject);
    SelectObject(&s->selection, s->hotObject);
  }
  bool temporary = false;
  if (!s->selection && s->hotObject >= 0) {
    SelectObject(&s->selection, s->hotObject);
    temporary = true;
  }
  if (s->selection) {
    if (DragObjects(s->activeKind, s->selection, PointerMapX(), PointerMapY(), s->gridStep,
                    &s->dragReference))
      s->fullRedraw = true;
    if (temporary) ClearSelectionList(&s->selection);
  } else {
    SoundBeep();
    s->dragging = false;
  }
}

void DrawBox(const EditorState* s, int x, int y) {
  MouseHide();
  MapLine(s->boxX, s->boxY, s->boxX, y);
  MapLine(s->boxX, y, x, y);
  MapLine(x, y, x, s->boxY);
  MapLine(x, s->boxY, s->boxX, s->boxY);
  MouseShow();
}

void BlinkBox(const EditorState* s) {
  const int x = PointerMapX(), y = PointerMapY();
  setwritemode(XOR_PUT);
  UseColour(3);
  DrawBox(s, x, y);
  delay(50);
  setwritemode(XOR_PUT);
  UseColour(3);
  DrawBox(s, x, y);
  setwritemode(COPY_PUT);
}

void PickHotObject(EditorState* s) {
  s->prevHotObject = s->hotObject;
  // Holding Shift keeps the current object while the pointer moves.
  if (ShiftHeld(bioskey(KEYBOARD_SHIFTS))) return;
  const int found = PickObject(s->activeKind, ScreenToMapX(CursorX - 4), ScreenToMapY(CursorY - 4),
                               ScreenToMapX(CursorX + 4), ScreenToMapY(CursorY + 4));
  if (found >= 0) s->hotObject = static_cast<int16_t>(found);
}

// ---- Redraw ----

// The message box sits under the menu bar, in the middle, over the map.
void DrawMessage(const std::string& text) {
  const int width = static_cast<int>(text.size()) * 8 + 20;
  const int x = std::max(0, (ScreenMaxX - width) / 2);
  DrawRaisedBox(x, MessageTop, x + width, MessageTop + 16);
  UseColour(0);
  ScreenTextAt(x + 10, MessageTop + 5, "%s", text.c_str());
}

void RedrawScreen(EditorState* s) {
  MouseHide();
  RenderMap(s->activeKind, s->gridStep, s->showGrid ? 1 : 0);
  if (!s->message.empty()) {
    DrawMessage(s->message);
    s->message.clear();   // shown until the next redraw
  }
  s->pointerDrawn = false;   // the new screen has none
  MarkSelection(s->activeKind, s->selection);
  MouseShow();
}

void UpdateHighlight(EditorState* s) {
  s->redrawHighlight = false;
  MouseHide();
  // A full redraw has already removed the old highlight.
  if (!s->fullRedraw && s->prevHotObject >= 0) MarkObject(s->activeKind, s->prevHotObject, 14);
  if (s->hotObject != s->prevHotObject) {
    SoundTone(50, 10);
    s->prevHotObject = s->hotObject;
  }
  if (s->hotObject >= 0) MarkObject(s->activeKind, s->hotObject, 14);
  // Drawing the panel would slow down fast key repeat: it waits until the
  // typed-ahead keys are handled.
  if (bioskey(KEYBOARD_READY)) {
    s->redrawHighlight = true;
  } else {
    const bool wasDrawn = s->pointerDrawn;
    HidePointerMark(s);
    DrawObjectPanel(s->activeKind, s->hotObject);
    if (wasDrawn) ShowPointerMark(s);
  }
  MouseShow();
}

void ShowPointerCoordinates(EditorState* s) {
  const bool wasDrawn = s->pointerDrawn;
  HidePointerMark(s);
  UseColour(7);
  ScreenBox(ScreenMaxX - 170, 4, ScreenMaxX - 50, 12);
  UseColour(1);
  ScreenText(ScreenMaxX - 170, 4, "%d, %d", PointerMapX(), PointerMapY());
  if (wasDrawn) ShowPointerMark(s);
  s->lastPointerX = CursorX;
  s->lastPointerY = CursorY;
}

// ---- Zoom ----

float ZoomedOut(float factor) {
  return factor < 1.0f ? static_cast<float>(1.0 / (1.0 / factor + 1.0)) : factor / 2.0f;
}

// The map point under the pointer stays under the pointer.
void SetZoom(EditorState* s, float factor) {
  ViewX = ClampedView(ViewX + static_cast<int>((CursorX - MidScreenX) / ZoomFactor));
  ViewY = ClampedView(ViewY + static_cast<int>((MidScreenY - CursorY) / ZoomFactor));
  ZoomFactor = factor;
  ViewX = ClampedView(ViewX - static_cast<int>((CursorX - MidScreenX) / ZoomFactor));
  ViewY = ClampedView(ViewY - static_cast<int>((MidScreenY - CursorY) / ZoomFactor));
  s->fullRedraw = true;
}

// The wheel zooms around the pointer by the steps of + and -: away from the
// user in, towards the user out, as far as those keys go.
void ZoomByWheel(EditorState* s, int notches) {
  for (; notches < 0 && ZoomFactor < 4.0; notches++) SetZoom(s, ZoomedIn(ZoomFactor));
  for (; notches > 0 && ZoomFactor > 0.05; notches--) SetZoom(s, ZoomedOut(ZoomFactor));
}

// ---- Commands that stay within the loop ----

void MovePointerBy(int dx, int dy) {
  if (MousePresent) {
    SetMousePosition(CursorX + dx, CursorY + dy);
  } else {
    CursorX = static_cast<int16_t>(CursorX + dx);
    CursorY = static_cast<int16_t>(CursorY + dy);
  }
}

void CycleGrid(EditorState* s) {
  int step = s->gridStep;
  if (ShiftHeld(s->keyShift))
    step = step == 0 ? 8 : step < 256 ? step * 2 : 0;
  else
    step = step == 0 ? 256 : step > 8 ? step / 2 : 0;
  s->gridStep = static_cast<int16_t>(step);
  s->fullRedraw = true;
}

void NextObject(EditorState* s) {
  const int last = LastObjectNumber(s->activeKind);
  if (s->hotObject < last)
    s->hotObject = static_cast<int16_t>(s->hotObject + 1);
  else
    s->hotObject = static_cast<int16_t>(last >= 0 ? 0 : -1);
  s->fullRedraw = true;
}

void PreviousObject(EditorState* s) {
  if (s->hotObject < 1)
    s->hotObject = static_cast<int16_t>(LastObjectNumber(s->activeKind));
  else
    s->hotObject = static_cast<int16_t>(s->hotObject - 1);
  s->fullRedraw = true;
}

void JumpToObject(EditorState* s) {
  const int number = AskObjectNumber(-1, -1, s->activeKind, s->hotObject);
  if (number >= 0) {
    s->hotObject = static_cast<int16_t>(number);
    ZoomToObject(s->activeKind, number);
  }
  s->fullRedraw = true;
}

// Commands that work on the selection, or on the current object alone
// when nothing is selected.
template <typename F> void WithSelectionOrCurrent(EditorState* s, F run) {
  const bool temporary = !s->selection && s->hotObject >= 0;
  if (temporary) SelectObject(&s->selection, s->hotObject);
  run();
  if (temporary) UnSelectObject(&s->selection, s->hotObject);
}

void MiscOperations(EditorState* s, int x, int y) {
  WithSelectionOrCurrent(s, [&] { RunMiscMenu(x, y, s->activeKind, &s->selection); });
  s->hotObject = -1;
  s->dragging = false;
  s->selectingBox = false;
}

void PredefinedObjects(EditorState* s, int x, int y) {
  const int before = LineDefCount;
  InsertPredefinedObject(x, y, PointerMapX(), PointerMapY());
  if (LineDefCount > before) {
    ClearSelectionList(&s->selection);
    for (int n = before; n < LineDefCount; n++) SelectObject(&s->selection, n);
    s->activeKind = KindLineDef;
    s->hotObject = static_cast<int16_t>(LineDefCount - 1);
    s->prevHotObject = -1;
    s->dragging = false;
    s->selectingBox = false;
  }
}

// A check stopped at an object the user wants to see: go there in the edit
// mode of its kind; a sidedef is shown through the linedef that uses it.
void GoToCheckStop(EditorState* s, CheckStop stop) {
  int kind = stop.kind, number = stop.number;
  if (kind == KindSideDef) {
    RequireObjects(KindLineDef);
    int found = -1;
    for (int l = 0; l < LineDefCount && found < 0; l++)
      if (LineDefTable[l].sidedef1 == number || LineDefTable[l].sidedef2 == number) found = l;
    kind = KindLineDef;
    number = found;
  }
  if (kind != KindThing && kind != KindLineDef && kind != KindVertex && kind != KindSector) return;
  if (number < 0 || number > LastObjectNumber(kind)) return;
  if (kind != s->activeKind) {
    ClearSelectionList(&s->selection);
    s->activeKind = static_cast<ObjectKind>(kind);
  }
  s->hotObject = static_cast<int16_t>(number);
  s->prevHotObject = -1;
  s->dragging = false;
  s->selectingBox = false;
  ZoomToObject(s->activeKind, number);
}

void CheckMenu(EditorState* s, int x, int y) {
  const CheckStop stop = LevelCheckMenu(x, y);
  if (stop.kind != 0) GoToCheckStop(s, stop);
}

// The operations behind the menus and dialogs may delete objects; the
// current object and the selection must not name objects that are gone.
void ForgetVanishedObjects(EditorState* s) {
  const int last = LastObjectNumber(s->activeKind);
  if (s->hotObject > last) s->hotObject = -1;
  if (s->prevHotObject > last) s->prevHotObject = -1;
  std::vector<int> gone;
  for (SelectionList n = s->selection; n; n = n->next)
    if (n->number > last) gone.push_back(n->number);
  for (int n : gone) UnSelectObject(&s->selection, n);
}

// ---- The menu step ----

void MenuStep(EditorState* s) {
  const int scan = keys::ScanCodeOf(s->pendingKey);
  if (IsPullDownMenuScan(scan)) {
    s->pendingKey = RunPullDownMenu(scan, s->activeKind);
  } else if (scan == ScanMiscMenu) {
    s->pendingKey = 0;
    MiscOperations(s, 234, 19);
  } else if (scan == ScanObjectsMenu) {
    s->pendingKey = 0;
    // New objects go to the middle of the screen rather than under the bar.
    if (CursorY < 20) {
      CursorX = MidScreenX;
      CursorY = MidScreenY;
    }
    PredefinedObjects(s, 282, 19);
  } else if (scan == ScanCheckMenu) {
    s->pendingKey = 0;
    CheckMenu(s, 354, 19);
  } else {
    SoundBeep();
    s->pendingKey = 0;
  }
  s->fullRedraw = true;
}

// ---- The command table ----

// Runs the first row of the table that matches the pending key; false
// when none does (or its condition fails).
bool RunCommand(EditorState* s, int command) {
  const int key = s->pendingKey;
  const int scan = keys::ScanCodeOf(key), low = keys::CharacterOf(key);
  const bool shift = ShiftHeld(s->keyShift);

  if (command == 'Z') {
    AskAndConvertDoomLevel();
    s->fullRedraw = true;
  } else if (command == 'Q') {
    QuitWithSaving(s);
  } else if (low == keys::CharEsc) {
    if (s->dragging)
      s->dragging = false;
    else if (s->selectingBox)
      s->selectingBox = false;
    else
      QuitWithoutSaving(s);
  } else if (scan == keys::ScanF1) {
    ShowHelpScreen(s->activeKind, s->gridStep);
    s->fullRedraw = true;
  } else if (scan == keys::ScanF2) {
    SaveCommand(s);
    s->fullRedraw = true;
  } else if (scan == keys::ScanF3) {
    SaveAsCommand(s);
    s->fullRedraw = true;
  } else if (scan == keys::ScanF4) {
    FindChangeCommand(s);
  } else if (scan == keys::ScanF5) {
    EditPreferences(-1, -1);
    s->fullRedraw = true;
  } else if (scan == keys::ScanF8) {
    MiscOperations(s, -1, -1);
    s->fullRedraw = true;
  } else if (scan == keys::ScanF9) {
    PredefinedObjects(s, -1, -1);
    s->fullRedraw = true;
  } else if (scan == keys::ScanF10) {
    CheckMenu(s, -1, -1);
    s->fullRedraw = true;
  } else if (command == 'I') {
    infobar = infobar ? 0 : 1;
    s->fullRedraw = true;
  } else if (command == '+' || command == '=') {
    if (!(ZoomFactor < 4.0)) return false;
    SetZoom(s, ZoomedIn(ZoomFactor));
  } else if (command == '-' || command == '_') {
    // Compared in double precision: 1/20 in single precision lies just
    // above 0.05, so 1/21 is the smallest scale reached.
    if (!(ZoomFactor > 0.05)) return false;
    SetZoom(s, ZoomedOut(ZoomFactor));
  } else if (command >= '0' && command <= '9') {
    SetZoom(s, command == '0' ? 0.1f : 1.0f / static_cast<float>(command - '0'));
  } else if (scan == keys::ScanUp) {
    if (CursorY - CursorStep < 0) return false;
    MovePointerBy(0, -CursorStep);
  } else if (scan == keys::ScanDown) {
    if (CursorY + CursorStep > ScreenMaxY) return false;
    MovePointerBy(0, CursorStep);
  } else if (scan == keys::ScanLeft) {
    if (CursorX - CursorStep < 0) return false;
    MovePointerBy(-CursorStep, 0);
  } else if (scan == keys::ScanRight) {
    if (CursorX + CursorStep > ScreenMaxX) return false;
    MovePointerBy(CursorStep, 0);
  } else if (scan == keys::ScanPgUp) {
    if (!(ViewY < BoundsMaxY)) return false;
    ViewY = ClampedView(ViewY + static_cast<int>(MidScreenY / ZoomFactor));
    s->fullRedraw = true;
  } else if (scan == keys::ScanPgDn) {
    if (!(ViewY > BoundsMinY)) return false;
    ViewY = ClampedView(ViewY - static_cast<int>(MidScreenY / ZoomFactor));
    s->fullRedraw = true;
  } else if (scan == keys::ScanHome) {
    if (!(ViewX > BoundsMinX)) return false;
    ViewX = ClampedView(ViewX - static_cast<int>(MidScreenX / ZoomFactor));
    s->fullRedraw = true;
  } else if (scan == keys::ScanEnd) {
    if (!(ViewX < BoundsMaxX)) return false;
    ViewX = ClampedView(ViewX + static_cast<int>(MidScreenX / ZoomFactor));
    s->fullRedraw = true;
  } else if (command == ' ') {
    CursorStep = static_cast<int16_t>(CursorStep == 1 ? 20 : 1);
  } else if (low == keys::CharTab || scan == keys::ScanShiftTab || command == 'T' ||
             command == 'V' || command == 'L' || command == 'S') {
    ChangeEditMode(s);
  } else if (command == 'W') {
    Open3DView(s);
  } else if (command == 'G') {
    CycleGrid(s);
  } else if (command == 'H') {
    if (shift)
      s->gridStep = 0;
    else
      s->showGrid = !s->showGrid;
    s->fullRedraw = true;
  } else if (command == 'R') {
    s->rulerOn = !s->rulerOn;
  } else if (command == 'D') {
    StartOrStopDragging(s);
  } else if (command == 'N' || command == '>') {
    if (!WalkFoundObjects(s, true)) NextObject(s);
  } else if (command == 'P' || command == '<') {
    if (!WalkFoundObjects(s, false)) PreviousObject(s);
  } else if (command == 'J' || command == '#') {
    JumpToObject(s);
  } else if (command == 'M') {
    MarkOrBox(s);
  } else if (command == 'C') {
    ClearSelectionList(&s->selection);
    s->dragging = false;
    s->selectingBox = false;
    s->fullRedraw = true;
  } else if (command == 'O') {
    if (s->hotObject < 0) return false;
    CopyObjects(s);
  } else if (low == keys::CharEnter) {
    if (s->hotObject < 0) return false;
    WithSelectionOrCurrent(s, [&] { EditSelectedObjects(0, 30, s->activeKind, s->selection); });
    s->dragging = false;
    s->selectingBox = false;
    s->fullRedraw = true;
  } else if (scan == keys::ScanDel) {
    if (s->hotObject < 0) return false;
    DeleteObjects(s);
  } else if (scan == keys::ScanIns) {
    InsertObjects(s);
  } else {
    return false;
  }
  return true;
}

// Ctrl+Z undoes, Ctrl+Y and Ctrl+Shift+Z redo. They carry no command
// character, so they come before the command table. Objects may have been
// renumbered, so nothing stays marked or current; the view stays.
bool UndoOrRedoKey(EditorState* s) {
  const int key = s->pendingKey;
  const bool ctrlZ = key == keys::CtrlZ, ctrlY = key == keys::CtrlY;
  if (!ctrlZ && !ctrlY) return false;
  const bool redo = ctrlY || ShiftHeld(s->keyShift);
  std::string what;
  if (!(redo ? RedoLevelAction(&what) : UndoLevelAction(&what))) {
    SoundBeep();
    s->message = redo ? "Nothing to redo" : "Nothing to undo";
    s->fullRedraw = true;
    return true;
  }
  s->message = (redo ? "Redone: " : "Undone: ") + what;
  ClearSelectionList(&s->selection);
  s->hotObject = -1;
  s->prevHotObject = -1;
  s->dragging = false;
  s->selectingBox = false;
  s->fullRedraw = true;
  return true;
}

void HandleKey(EditorState* s) {
  if (s->pendingKey == 0) {
    s->pendingKey = bioskey(KEYBOARD_READ);
    s->keyShift = bioskey(KEYBOARD_SHIFTS);
    // Only Alt with a letter gives a letter's scan code without a
    // character. The shift flags are read after the key, and a quick
    // Alt+letter may have let go of Alt by then: the code still opens the
    // menu.
    if (IsAltLetterCode(s->pendingKey)) s->keyShift |= SHIFT_ALT;
  }
  if (s->keyShift & SHIFT_ALT) MenuStep(s);
  int command = keys::CharacterOf(s->pendingKey);
  if (command >= 'a' && command <= 'z') command -= 'a' - 'A';
  if (command < 32 || command > 126) command = 0;
  HidePointerMark(s);
  if (s->pendingKey == -1) {
    ShowNotYetNotice();
    s->fullRedraw = true;
  } else if (UndoOrRedoKey(s) || ToolKey(s)) {
  } else if (keys::ScanCodeOf(s->pendingKey) == keys::ScanF12) {
    TestPlayLevel(s->episode, s->mission, [s] { RedrawScreen(s); });
    s->fullRedraw = true;
  } else if (!RunCommand(s, command) && s->pendingKey != 0) {
    SoundBeep();
  }
  ForgetVanishedObjects(s);
  // One key is one step of the undo history, a drag from its start to its
  // end (the objects move in the cycles between the two keys).
  if (!s->dragging) NoteLevelAction();
  ShowPointerMark(s);
}

// ---- Edge scrolling ----

void EdgeScroll(EditorState* s) {
  const int top = MousePresent ? 2 : 20, margin = MousePresent ? 8 : 20;
  const int d = static_cast<int>(CursorStep * 2.0 / ZoomFactor);
  // Without a mouse the pointer is pushed back from the edge; its XOR mark
  // moves with it, or it would be left behind where the pointer was.
  auto push = [&](int dx, int dy) {
    if (MousePresent) return;
    HidePointerMark(s);
    CursorX = static_cast<int16_t>(CursorX + dx);
    CursorY = static_cast<int16_t>(CursorY + dy);
    ShowPointerMark(s);
  };
  if (CursorY <= top) {
    push(0, CursorStep);
    if (ViewY < BoundsMaxY) {
      ViewY = ClampedView(ViewY + d);
      s->fullRedraw = true;
    }
  }
  if (CursorY >= ScreenMaxY - margin) {
    push(0, -CursorStep);
    if (ViewY > BoundsMinY) {
      ViewY = ClampedView(ViewY - d);
      s->fullRedraw = true;
    }
  }
  if (CursorX <= margin) {
    push(CursorStep, 0);
    if (ViewX > BoundsMinX) {
      ViewX = ClampedView(ViewX - d);
      s->fullRedraw = true;
    }
  }
  if (CursorX >= ScreenMaxX - margin) {
    push(-CursorStep, 0);
    if (ViewX < BoundsMaxX) {
      ViewX = ClampedView(ViewX + d);
      s->fullRedraw = true;
    }
  }
}

// On the headless backend nothing can arrive once the test's queues are
// empty; the loop then reads a key, which the backend answers with Esc, so
// that a test run ends instead of polling for ever.
bool NothingCanArrive(const EditorState* s) {
  return s->endWhenInputRunsOut && HeadlessBackend() && !HeadlessInputQueued();
}

}  // namespace

// ---- The run ----

void BeginEditorRun(EditorState* s, int episode, int mission) {
  *s = EditorState{};
  s->episode = static_cast<int16_t>(episode);
  s->mission = static_cast<int16_t>(mission);
  LevelChanged = 0;
  // A load that renumbered vertexes left the level's built entries stale:
  // the next save must rebuild them although nothing was edited yet.
  MapChanged = LoadRenumberedVertexes ? 1 : 0;
  StartUndoHistory();
  ResetToolCommands();
  zoom = static_cast<int16_t>(std::clamp<int>(zoom, 1, 20));
  ZoomFactor = 1.0f / static_cast<float>(zoom);
  CentreViewOn((BoundsMinX + BoundsMaxX) / 2, (BoundsMinY + BoundsMaxY) / 2);
  if (MousePresent) {
    SetMouseLimitsToScreen();
    SetMousePosition(CursorX, CursorY);
    MouseShow();
    s->lastButtons = 0;
  } else {
    // Without a mouse the only pointer is the one drawn by the editor.
    fakecursor = 1;
  }
}

bool EditorCycle(EditorState* s) {
  s->pendingKey = 0;
  s->keyShift = 0;
  const int16_t oldX = CursorX, oldY = CursorY, oldButtons = s->lastButtons, oldHot = s->hotObject;
  if (MousePresent) {
    HidePointerMark(s);
    int16_t buttons = 0;
    GetMouseState(&CursorX, &CursorY, &buttons);
    ShowPointerMark(s);
    TranslateButtons(s, buttons);
    const int notches = GetMouseWheel();
    if (notches != 0 && !s->dragging && !s->selectingBox) ZoomByWheel(s, notches);
  }
  if (s->dragging)
    DragStep(s);
  else if (s->selectingBox)
    BlinkBox(s);
  else if (DrawingUnderWay())
    BlinkDrawing(s);
  else if (!s->redrawHighlight)
    PickHotObject(s);
  if (s->fullRedraw) RedrawScreen(s);
  if (s->fullRedraw || s->hotObject != s->prevHotObject || s->redrawHighlight) UpdateHighlight(s);
  if (s->fullRedraw) ShowPointerMark(s);
  if (s->fullRedraw || CursorX != s->lastPointerX || CursorY != s->lastPointerY)
    ShowPointerCoordinates(s);
  s->fullRedraw = false;
  bool handled = false;
  if (s->pendingKey != 0 || bioskey(KEYBOARD_READY) || NothingCanArrive(s)) {
    HandleKey(s);
    handled = true;
  }
  if (s->quit) return false;
  if (CursorX != oldX || CursorY != oldY) {
    s->lastMoveX = static_cast<int16_t>(CursorX - oldX);
    s->lastMoveY = static_cast<int16_t>(CursorY - oldY);
  }
  if (!(bioskey(KEYBOARD_SHIFTS) & SHIFT_SCROLL)) EdgeScroll(s);
  // Nothing happened and nothing is under way: the next cycle would do the
  // same nothing, so wait for the next event (any key or mouse event ends
  // the wait at once) instead of polling again, which keeps an idle editor
  // off the processor.
  const bool idle = !handled && !s->dragging && !s->selectingBox && !DrawingUnderWay() && !s->fullRedraw &&
                    !s->redrawHighlight &&
                    CursorX == oldX && CursorY == oldY && s->lastButtons == oldButtons &&
                    s->hotObject == oldHot;
  static bool wasIdle = false;
  if (idle) DisplayWait(IdleWaitMs);
  if (idle && !wasIdle) NoteTurnToIdle();
  wasIdle = idle;
  return true;
}

void EndEditorRun(EditorState* s) {
  ForgetUndoHistory();
  ClearSelectionList(&s->selection);
  MouseHide();
}

void RunEditor(int episode, int mission) {
  EditorState state;
  BeginEditorRun(&state, episode, mission);
  while (EditorCycle(&state)) {
  }
  EndEditorRun(&state);
}
