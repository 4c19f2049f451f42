// The editor's menu bar: eight menus named across the top rows, opened with
// Alt and the underlined letter or a click on the name. The five pull-down
// menus here only return key codes, so every item is a second way to a
// command of the keyboard; the loop handles the code as if it was typed.
#include "editor/menubar.h"

#include <cstring>

#include "toolkit/dialogs.h"
#include "toolkit/graphics.h"
#include "toolkit/keys.h"
#include "services/settings.h"
#include "services/shell.h"

namespace {

constexpr int BarBottom = 16;
constexpr int MenuTop = 19;
constexpr int Greyed = -1;
constexpr char CheckMark = static_cast<char>(251);

// Scan codes of Alt with the menus' letters.
constexpr int ScanAltF = 0x21, ScanAltE = 0x12, ScanAltS = 0x1F, ScanAltM = 0x32,
              ScanAltI = 0x17, ScanAltO = 0x18, ScanAltC = 0x2E, ScanAltH = 0x23;

// The click regions along the bar; Help, at the right end, is handled
// apart since it moves with the screen width.
struct BarMenu {
  int scan;
  int firstX, lastX;
};
constexpr BarMenu BarMenus[] = {
    {ScanAltF, 12, 59},   {ScanAltE, 60, 107},  {ScanAltS, 108, 171}, {ScanAltM, 172, 227},
    {ScanAltI, 228, 275}, {ScanAltO, 276, 347}, {ScanAltC, 348, 405},
};
constexpr int HelpRegionFromRight = 43;

constexpr MenuItem FileMenu[] = {
    {"Save         F2", keys::F2, 'S', 1},
    {"Save As ExMx F3", keys::F3, 'A', 6},
    {"Print          ", keys::CtrlP, 'P', 1},
    {"Quit          Q", 'Q', 'Q', 1},
};

// In vertex mode the menu ends before the preferences.
constexpr MenuItem EditMenu[] = {
    {"Copy object(s)      O", 'O', 'C', 1},
    {"Add object        Ins", keys::Ins, 'A', 1},
    {"Delete object(s)  Del", keys::Del, 'D', 1},
    {"Preferences        F5", keys::F5, 'P', 1},
};
constexpr int EditItemsInVertexMode = 3;

constexpr MenuItem SearchMenu[] = {
    {"Find/Change       F4", keys::F4, 'F', 1},
    {"Convert from Doom  Z", 'Z', 'Z', 1},
    {"Next object        N", 'N', 'N', 1},
    {"Prev object        P", 'P', 'P', 1},
    {"Jump to object...  J", 'J', 'J', 1},
};

constexpr MenuItem ModesMenu[] = {
    {"  Things              T", 'T', 'T', 3},
    {"  Linedefs+Sidedefs   L", 'L', 'L', 3},
    {"  Vertexes            V", 'V', 'V', 3},
    {"  Sectors             S", 'S', 'S', 3},
    {"  Next mode         Tab", keys::CharTab, 'N', 3},
    {"  Last mode   Shift+Tab", keys::ShiftTab, 'L', 3},
    {"  3D Preview          3", '3', '3', Greyed},
};

constexpr MenuItem HelpMenu[] = {
    {"  Keyboard & mouse  F1", keys::F1, 'K', 3},
    {"  Info bar           I", 'I', 'I', 3},
    {"  About ZANT...        ", keys::ShiftF1, 'A', 3},
};
constexpr int InfoBarItem = 1;

template <int N> constexpr int Count(const MenuItem (&)[N]) { return N; }

// The Modes item of each edit mode, for its check mark.
int ModeItemOf(ObjectKind kind) {
  switch (kind) {
    case KindThing: return 0;
    case KindLineDef: return 1;
    case KindVertex: return 2;
    case KindSector: return 3;
    default: return -1;
  }
}

// Runs a menu whose item `checked` (if any) shows the check mark in place
// of its leading blank. The table stays untouched; the marked text is a copy.
template <int N>
int RunWithCheckMark(int x, int y, const MenuItem (&table)[N], int checked) {
  MenuItem items[N];
  std::memcpy(items, table, sizeof items);
  char marked[32] = "";
  if (checked >= 0 && checked < N) {
    std::strncpy(marked, table[checked].text, sizeof marked - 1);
    marked[0] = CheckMark;
    items[checked].text = marked;
  }
  return PullDownMenu(x, y, items, N);
}

}  // namespace

void DrawMenuBar() {
  DrawRaisedBox(0, 0, ScreenMaxX, BarBottom);
  UseColour(15);
  ScreenText(20, 4, "File  Edit  Search  Modes  Misc  Objects  Check");
  ScreenText(20, 6, "_     _     _       _       _    _        _    ");
  ScreenText(ScreenMaxX - 45, 4, "Help");
  ScreenText(ScreenMaxX - 45, 6, "_   ");
}

int MenuAltCodeAt(int x) {
  for (const BarMenu& m : BarMenus)
    if (m.firstX <= x && x <= m.lastX) return m.scan << 8;
  if (x >= ScreenMaxX - HelpRegionFromRight) return ScanAltH << 8;
  return 0;
}

bool IsPullDownMenuScan(int scanCode) {
  switch (scanCode) {
    case ScanAltF:
    case ScanAltE:
    case ScanAltS:
    case ScanAltM:
    case ScanAltH:
      return true;
    default:
      return false;
  }
}

int RunPullDownMenu(int scanCode, ObjectKind activeKind) {
  switch (scanCode) {
    case ScanAltF:
      return PullDownMenu(18, MenuTop, FileMenu, Count(FileMenu));
    case ScanAltE:
      return PullDownMenu(66, MenuTop, EditMenu,
                          activeKind == KindVertex ? EditItemsInVertexMode : Count(EditMenu));
    case ScanAltS:
      return PullDownMenu(114, MenuTop, SearchMenu, Count(SearchMenu));
    case ScanAltM:
      return RunWithCheckMark(178, MenuTop, ModesMenu, ModeItemOf(activeKind));
    case ScanAltH:
      // Opened at the right edge; the menu moves itself left to fit.
      return RunWithCheckMark(ScreenMaxX, MenuTop, HelpMenu, infobar ? InfoBarItem : -1);
    default:
      return 0;
  }
}
