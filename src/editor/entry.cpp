// Framing an editing run: the name lists, graphics mode, the level chooser,
// loading (or emptying) the level, the editor loop and the tidying up; and
// the dialogs of a run that the loop calls: the level chooser, the output
// file dialog with its move of an open patch WAD aside, and the help box.
#include "editor/entry.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "editor/loop.h"
#include "games/games.h"
#include "toolkit/dialogs.h"
#include "toolkit/graphics.h"
#include "toolkit/keys.h"
#include "toolkit/mouse.h"
#include "level/texnames.h"
#include "objects/typenames.h"
#include "platform/files.h"
#include "platform/keyboard.h"
#include "services/settings.h"
#include "services/shell.h"
#include "wad/memory.h"
#include "wad/wadfile.h"

namespace {

constexpr int FileNameBufferSize = 80;
// A new level may be built anywhere in this square: the view scrolls until
// its centre passes these bounds.
constexpr int16_t NewLevelBound = 4000;

}  // namespace

void OpenLevelForEditing(int episode, int mission, bool newLevel) {
  WipeScreen();
  char name[LevelNameBytes];
  LevelMarkerName(episode, mission, name);
  if (newLevel && !LevelExists(name)) {
    // A level that no WAD holds yet: there is nothing to load.
    ForgetLevel();
    UseNewLevelName(name);
  } else {
    LoadLevelNamed(name);
  }
  if (newLevel) {
    // The level is loaded only so that LevelEntry names it (a save writes
    // it under that name); its objects are dropped.
    ForgetLevel();
    BoundsMinX = -NewLevelBound;
    BoundsMinY = -NewLevelBound;
    BoundsMaxX = NewLevelBound;
    BoundsMaxY = NewLevelBound;
  }
}

namespace {

// The notice hooks on the screen. Each one checks for the screen itself:
// the level layer no longer does.
bool ScreenUp() { return ScreenMode != 0; }

// The last notice shown, for ScreenClearNotice: it stays on the screen
// once answered, until whatever comes next draws over it.
std::string LastNoticeLine1, LastNoticeLine2;
bool LastNoticeTwoLines = false, NoticeUp = false;

void ScreenNotice(const char* line1, const char* line2) {
  if (!ScreenUp()) return TextNotices.notice(line1, line2);
  ShowNotice(-1, -1, line1, line2);
  LastNoticeLine1 = line1;
  LastNoticeLine2 = line2 ? line2 : "";
  LastNoticeTwoLines = line2 != nullptr;
  NoticeUp = true;
}

// The level's notices of one save come in a row at times (a check's fault,
// extended nodes, no BLOCKMAP) over the progress screen, which nothing
// redraws until the save is over.
void ScreenClearNotice() {
  if (!ScreenUp() || !NoticeUp) return;
  EraseNotice(-1, -1, LastNoticeLine1.c_str(), LastNoticeTwoLines ? LastNoticeLine2.c_str() : nullptr);
  NoticeUp = false;
}

// Questions sit below the middle of the screen, clear of the progress boxes
// at its top.
bool ScreenQuestion(const char* line1, const char* line2) {
  if (!ScreenUp()) return TextNotices.question(line1, line2);
  return AskYesNo(-1, 270, line1, line2);
}

void ScreenBusy(const char* text) {
  if (ScreenUp()) ShowMessageBox(-1, -1, "%s", text);
}

void ScreenClear() {
  if (!ScreenUp()) return;
  if (MousePresent) MouseHide();
  WipeScreen();
  if (MousePresent) MouseShow();
}

// The progress boxes along the right of the screen, each a title over a
// meter.
void DrawProgressMeter(int top, float fraction) { DrawMeter(225, top + 28, ScreenMaxX - 10, top + 48, fraction); }

void ScreenProgressBox(int top, const char* title) {
  if (!ScreenUp()) return;
  if (MousePresent) MouseHide();
  DrawRaisedBox(218, top, ScreenMaxX, top + 55);
  UseColour(15);
  ScreenText(225, top + 10, "%s", title);
  DrawSunkenBox(225, top + 28, ScreenMaxX - 10, top + 48);
  DrawProgressMeter(top, 0.0f);
  if (MousePresent) MouseShow();
}

void ScreenProgressMeter(int top, float fraction) {
  if (!ScreenUp()) return;
  if (MousePresent) MouseHide();
  DrawProgressMeter(top, fraction);
  if (MousePresent) MouseShow();
}

// The counters along the left, one box of one or two lines each. The
// boxes hold counts of up to four digits; a longer line widens its box as
// far as the progress boxes allow (their left edge is at 218), and one
// that would not fit even so starts nearer the left edge.
void ScreenCounters(int top, const char* line1, const char* line2, float meter) {
  if (!ScreenUp()) return;
  constexpr int NarrowRight = 203, WidestRight = 214, Margin = 10;
  const int width = 8 * static_cast<int>(std::max(std::strlen(line1), line2 ? std::strlen(line2) : 0));
  const int right = std::clamp(Margin + width + 1, NarrowRight, WidestRight);
  const int x = std::clamp(right - 1 - width, 3, Margin);
  if (MousePresent) MouseHide();
  DrawRaisedBox(0, top, right, top + (line2 ? 32 : 22));
  ScreenText(x, top + 8, "%s", line1);
  if (line2) ScreenText(x, top + 18, "%s", line2);
  if (meter >= 0.0f) DrawProgressMeter(0, meter);
  if (MousePresent) MouseShow();
}

}  // namespace

NoticeHooks UseScreenNotices() {
  return InstallNoticeHooks({ScreenNotice, ScreenQuestion, ScreenBusy, ScreenClear, ScreenProgressBox,
                             ScreenProgressMeter, ScreenCounters, ScreenClearNotice});
}

void StartEditing(int episode, int mission, bool newLevel) {
  const NoticeHooks before = UseScreenNotices();
  LoadWallTextureNames();
  LoadFlatNames();
  EnterGraphics();
  DetectMouse();
  auto e = static_cast<int16_t>(episode), m = static_cast<int16_t>(mission);
  if (e < 1 || m < 1) ChooseLevel(&e, &m);
  if (e > 0 && m > 0) {
    OpenLevelForEditing(e, m, newLevel);
    char name[LevelNameBytes];
    LevelMarkerName(e, m, name);
    WriteLog(": Editing %s...\n", name);
    WriteLog("\tGame: %s (%s)\n", GameTitle(CurrentGameId()), GameReason()[0] ? GameReason() : "the default");
    RunEditor(e, m);
    // A Save As inside the loop may have moved on to another level name;
    // the run is still logged under the one it started with.
    WriteLog(": Finished editing %s...\n", name);
    LeaveGraphics();
    ForgetLevel();
    LevelEntry = nullptr;
  } else {
    LeaveGraphics();
  }
  ForgetWallTextureNames();
  ForgetFlatNames();
  InstallNoticeHooks(before);
}

void ChooseLevel(int16_t* episode, int16_t* mission) {
  // The names point into the master directory's entries: a level marker is
  // a four-character name, so its fifth byte terminates it.
  char** names = nullptr;
  int count = 0;
  for (MasterEntry* e = MasterDirectory; e; e = e->next) {
    const char* name = e->dir.name;
    int episode = 0, mission = 0;
    if (e->dir.size != 0 || name[7] != '\0' || !ParseLevelMarker(name, &episode, &mission)) continue;
    size_t bytes = sizeof(char*) * static_cast<size_t>(count + 1);
    names = static_cast<char**>(names ? MemRealloc(names, bytes) : MemAlloc(bytes));
    names[count++] = const_cast<char*>(name);
  }

  // The chooser finds names by binary search, so the list must be sorted.
  // The master directory's order usually is, but levels that patch WADs
  // add come at its end, where they may not be in order.
  std::sort(names, names + count, [](const char* a, const char* b) { return std::strcmp(a, b) < 0; });

  if (*episode < 1) *episode = 1;
  if (*mission < 1) *mission = 1;
  char name[LevelNameBytes];   // the name of any two 16-bit numbers fits
  LevelMarkerName(*episode, *mission, name);
  ChooseName(-1, -1, "Select an episode and a mission number:", count, names, name);
  if (names) MemFree(names);

  int e = 0, m = 0;
  if (name[0] != '\0' && ParseLevelMarker(name, &e, &m)) {
    *episode = static_cast<int16_t>(e);
    *mission = static_cast<int16_t>(m);
  } else {
    *episode = *mission = 0;
  }
}

namespace {

// The name a patch WAD takes when it is moved aside: its extension replaced
// by ".BAK", or ".BAK" appended. Only a full stop in the file's own name
// counts: one in a directory name ("MY.DIR/LEVELS") is not an extension,
// and cutting there would move the file out of its directory.
char* BackupFileName(const char* fileName) {
  const char* base = fileName;
  for (const char* p = fileName; *p; p++)
    if (*p == '/' || *p == '\\' || *p == ':') base = p + 1;
  const char* dot = std::strrchr(base, '.');
  size_t stem = dot ? static_cast<size_t>(dot - fileName) : std::strlen(fileName);
  auto* backup = static_cast<char*>(MemAlloc(stem + 5));
  std::memcpy(backup, fileName, stem);
  std::memcpy(backup + stem, ".BAK", 5);
  // The WadFile refers to its name for the rest of the run; the list keeps
  // it in use after the exit handlers too, so leak checkers see it so.
  static auto* BackupNames = new std::vector<char*>;
  BackupNames->push_back(backup);
  return backup;
}

// The last patch WAD moved aside, for putting it back when the save that
// needed the move fails.
struct MovedWad {
  WadFile* wad;
  const char* original;
  const char* backup;
};
MovedWad LastMove = {nullptr, nullptr, nullptr};

// A failed step of the move: what it was and why, and that nothing was saved.
void ShowMoveFailure(const char* what, int error) {
  char reason[160];
  std::snprintf(reason, sizeof reason, "%s. Nothing was saved.", std::strerror(error));
  ShowNotice(-1, -1, what, reason);
}

// Moves the patch WAD aside to its backup name and makes its stream read
// the backup, so that the master directory keeps its data while the new
// file of the old name is written. On any failure a notice says why, the
// file is put back as it was, and false is returned.
//
// The stream of the old name stays open until the backup is open: this
// system lets an open file be renamed, so the master directory never loses
// its data, even when a step fails.
bool MoveWadAside(WadFile* wad) {
  char* backup = BackupFileName(wad->fileName);
  char what[200];
  if (RenameFile(wad->fileName, backup) != 0) {
    // An older backup in the way: remove it and try again.
    int error = errno;
    if (FileExists(backup)) {
      if (RemoveFile(backup) != 0) {
        std::snprintf(what, sizeof what, "Could not delete file \"%s\":", backup);
        ShowMoveFailure(what, errno);
        return false;
      }
      if (RenameFile(wad->fileName, backup) == 0) error = 0;
      else error = errno;
    }
    if (error != 0) {
      std::snprintf(what, sizeof what, "Could not rename \"%s\" to \"%s\":", wad->fileName, backup);
      ShowMoveFailure(what, error);
      return false;
    }
  }
  FILE* stream = OpenFile(backup, "rb");
  if (!stream) {
    int error = errno;
    RenameFile(backup, wad->fileName);   // put it back; its stream never closed
    std::snprintf(what, sizeof what, "Could not reopen file \"%s\":", backup);
    ShowMoveFailure(what, error);
    return false;
  }
  std::fclose(wad->stream);
  wad->stream = stream;
  LastMove = {wad, wad->fileName, backup};
  wad->fileName = backup;
  return true;
}

bool EqualIgnoringCase(const char* a, const char* b) {
  for (;; a++, b++) {
    char x = *a >= 'a' && *a <= 'z' ? static_cast<char>(*a - 'a' + 'A') : *a;
    char y = *b >= 'a' && *b <= 'z' ? static_cast<char>(*b - 'a' + 'A') : *b;
    if (x != y) return false;
    if (x == '\0') return true;
  }
}

// Whether a typed name leads to this open WAD: spelt the same ignoring case,
// or another path to the same file on disk.
bool NamesFile(const char* name, const char* fileName) {
  if (EqualIgnoringCase(name, fileName)) return true;
  std::error_code error;
  bool same = std::filesystem::equivalent(ResolveFileName(name), ResolveFileName(fileName), error);
  return !error && same;
}

// The main WAD is never written over, however its name is typed: the file
// dialog upper-cases what is typed, so a main WAD named in lower case could
// otherwise never be matched exactly, and would be moved aside as if it
// were a patch WAD.
bool NamesMainWad(const char* name) {
  if (!mainwad || name[0] == '\0') return false;
  return std::strcmp(name, mainwad) == 0 || NamesFile(name, mainwad);
}

}  // namespace

char* GetWadFileName(int episode, int mission) {
  LastMove = {nullptr, nullptr, nullptr};
  auto* name = static_cast<char*>(MemAlloc(FileNameBufferSize));
  const char* levelFile = LevelEntry && LevelEntry->wadfile ? LevelEntry->wadfile->fileName : nullptr;
  if (levelFile && (!mainwad || std::strcmp(levelFile, mainwad) != 0))
    std::snprintf(name, FileNameBufferSize, "%s", levelFile);
  else
  {
    char marker[LevelNameBytes];
    LevelMarkerName(episode, mission, marker);
    std::snprintf(name, FileNameBufferSize, "%s.WAD", marker);
  }

  do {
    AskFileName(-1, -1, "Name of the new WAD file:", FileNameBufferSize - 1, name);
  } while (NamesMainWad(name));

  if (name[0] == '\0') {
    MemFree(name);
    return nullptr;
  }
  for (WadFile* wad = WadFileList; wad; wad = wad->next) {
    if (wad == WadFileList || !NamesFile(name, wad->fileName)) continue;
    if (!MoveWadAside(wad)) {
      MemFree(name);
      return nullptr;
    }
    break;
  }
  return name;
}

bool RestoreMovedWad() {
  MovedWad moved = LastMove;
  LastMove = {nullptr, nullptr, nullptr};
  if (!moved.wad) return true;
  // Only a file still open under its backup name is moved back: after a
  // save that worked it may have been closed and released.
  bool open = false;
  for (WadFile* wad = WadFileList; wad; wad = wad->next) open |= wad == moved.wad;
  if (!open || moved.wad->fileName != moved.backup) return true;
  // A file of the old name is the new one that a save wrote: it stays.
  if (FileExists(moved.original)) return true;
  if (RenameFile(moved.backup, moved.original) != 0) {
    char what[200];
    std::snprintf(what, sizeof what, "Could not rename \"%s\" back to \"%s\":", moved.backup, moved.original);
    char reason[160];
    std::snprintf(reason, sizeof reason, "%s. The old file keeps its backup name.", std::strerror(errno));
    ShowNotice(-1, -1, what, reason);
    return false;
  }
  // An open file may be renamed here: the stream reads on, under the old name.
  moved.wad->fileName = moved.original;
  return true;
}

namespace {

struct HelpLine {
  int y;   // 0: 10 pixels below the line before
  const char* text;
};

}  // namespace

// The help box's second page (F1 in the help box): the keys that came
// after the first page was laid out. Waits for a key.
static void ShowMoreKeysPage() {
  static const char* const lines[] = {
      "F4    - Find/Change objects by a value",
      "N, P  - Walk through the objects found",
      "Ctrl+Z - Undo     Ctrl+Y - Redo",
      "Ctrl+P - Print a picture of the level",
      "F12   - Play the level in the game engine",
      "Shift+F1 - About ZANT",
      "A     - Draw a sector (Ctrl+Left too):",
      "        Left: a point  Enter: close it",
      "        Backspace: back a point  Esc: stop",
      "Ctrl+C - Copy the marked objects",
      "Ctrl+V - Paste them at the pointer (also",
      "         into another level, later)",
      "W     - Walk through the level in 3D",
      "        (Shift+W: from the pointer)",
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

void ShowHelpScreen(ObjectKind mode, int gridStep) {
  MouseHide();
  DrawRaisedBox(137, 50, 501, 405);
  UseColour(11);
  ScreenText(237, 70, "Zantwork");
  const char* kinds = ObjectKindPluralName(mode);
  // The subtitle's middle stays at x = 313 whatever the length of the name.
  ScreenText(269 - 4 * static_cast<int>(std::strlen(kinds)), 82, "- %s Editor -", kinds);

  char scale[64], grid[64];
  std::snprintf(scale, sizeof scale, "+/-   - Change the map scale (current: %d)",
                static_cast<int>(std::trunc(1.0 / ZoomFactor + 0.5)));
  std::snprintf(grid, sizeof grid, "G     - Change the grid scale (cur.: %d)", gridStep);
  bool dragMode = mode == KindThing || mode == KindVertex;
  const HelpLine lines[] = {
      {110, "Use the mouse or the cursor keys to move"},
      {0, "around.  The map scrolls when the pointer"},
      {0, "reaches the edge of the screen."},
      {150, "Other useful keys are:"},
      {165, "Q     - Quit, saving changes"},
      {0, "Esc   - Exit without saving changes"},
      {0, "Tab   - Switch to the next editing mode"},
      {0, "Space - Change the move/scroll speed"},
      {0, scale},
      {0, grid},
      {0, "N, >  - Jump to the next object."},
      {0, "P, <  - Jump to the previous object."},
      {0, "J, #  - Jump to a specific object (enter #)"},
      {0, "M     - Mark/unmark current object (select)"},
      {0, "Z     - Convert Doom level"},
      {0, dragMode ? "D     - Toggle drag mode" : "C     - Clear all marks and redraw map"},
      {0, "Ins   - Insert a new object"},
      {0, "Del   - Delete the current object"},
      {0, "Enter - Edit the current/selected object(s)"},
      {315, "Mouse buttons:"},
      {330, swapbuttons ? "Left  - Edit the current/selected object(s)"
                        : "Left  - Mark/unmark the current object"},
      {0, swapbuttons ? "Middle- Mark/unmark the current object."
                      : "Middle- Edit the current/selected object(s)"},
      {0, "Right - Drag the current/selected object(s)"},
      {370, "Please read ZANT.TXT for more information"},
  };
  // Under another game than Heretic, the game in use is named below the
  // subtitle, where Heretic's box has nothing.
  if (CurrentGameId() != GameId::Heretic) {
    char gameLine[48];
    std::snprintf(gameLine, sizeof gameLine, "Game: %s", GameTitle(CurrentGameId()));
    UseColour(3);
    ScreenText(319 - 4 * static_cast<int>(std::strlen(gameLine)), 95, "%s", gameLine);
  }
  UseColour(0);
  int y = 0;
  for (const HelpLine& line : lines) {
    y = line.y ? line.y : y + 10;
    ScreenText(147, y, "%s", line.text);
  }
  UseColour(14);
  ScreenText(147, 390, "Press any key to return to the editor...");
  // F1 again turns to the page of the keys that came later.
  if (keys::ScanCodeOf(bioskey(KEYBOARD_READ)) == keys::ScanF1) ShowMoreKeysPage();
  MouseShow();
}
