// The real program at a pseudo-terminal with its editor's window on a
// private X server: what the end-to-end editing sessions share. The program
// is driven as a user drives it (typed lines at the prompt, xdotool keys and
// pointer moves in the window), and every step waits for the program to show
// that it has taken the previous one (the pointer's coordinates, the info
// bar, a changed picture), never for a fixed time, so that a loaded machine
// only makes a session slower.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "level/level.h"
#include "support/level_arrays.h"
#include "support/screenshot.h"
#include "support/terminal.h"
#include "support/testenv.h"
#include "support/wadwriter.h"
#include "support/xsession.h"

// ---- The view the editor starts with ----

// The editor starts at scale 1/8 (the zoom Setting's default) with the
// level's bounding box centred on the 640x480 screen; these are its
// transforms, in the same arithmetic.
struct View {
  int viewX = 0, viewY = 0;
  float zoom = 1.0f / 8;
  int ToScreenX(int x) const { return 319 + int(float(int16_t(x - viewX)) * zoom); }
  int ToScreenY(int y) const { return 239 + int(float(int16_t(viewY - y)) * zoom); }
  int ToMapX(int sx) const { return viewX + int(float(sx - 319) / zoom); }
  int ToMapY(int sy) const { return viewY + int(float(239 - sy) / zoom); }
};

// Screen distance from (px, py) to the linedef's segment.
double DistanceToLineDef(const View& v, const LevelRecords& l, const LineDef& ld, int px, int py);

inline constexpr const char* PromptLine = "[? for help]> ";
inline constexpr const char* Question = "Press Y to confirm, or any other key to cancel";
// The one question whose yes cancels the save.
inline constexpr const char* YesReturns = "Press Y to return to the editor.";

// The program at a terminal on its own X server, in a scratch directory that
// holds a copy of freedoom1.wad, with the editor's window once it is open.
struct Session {
  ScratchDir dir;
  XSession x{1600, 1200};
  std::unique_ptr<TerminalProgram> zant;
  std::string id;
  View view;
  Picture last;   // the picture the last wait saw

  Session() { std::filesystem::copy_file(FreedoomWad, dir.File("freedoom1.wad")); }

  // Starts the program with the arguments, types the command at its prompt
  // and finds the editor's window.
  ::testing::AssertionResult Start(const std::vector<std::string>& args, const std::string& command) {
    if (!x.Started()) return ::testing::AssertionFailure() << "no X server";
    zant = std::make_unique<TerminalProgram>(x.display, args, dir.File("idle.log"));
    if (zant->pid <= 0) return ::testing::AssertionFailure() << "no program";
    if (!zant->WaitFor(PromptLine)) return ::testing::AssertionFailure() << "no prompt: " << zant->seen;
    zant->Type(command + "\n");
    if (!NextWindow()) return ::testing::AssertionFailure() << "no window: " << zant->seen;
    return ::testing::AssertionSuccess();
  }
  // After the command that opens a window: finds it, not the last one (on a
  // loaded machine the server may still list a closed window for a moment).
  // Asked again and again rather than with xdotool's own wait, which gives
  // up with an error when a window it looks at goes meanwhile (the library
  // replaces the first window it makes for its renderer).
  bool NextWindow() {
    const std::string last = id;
    id.clear();
    for (int tries = 0; tries < 600 && id.empty(); tries++) {
      std::istringstream windows(x.Run("xdotool search --onlyvisible --name '^ZANT$' 2>/dev/null"));
      for (std::string w; id.empty() && std::getline(windows, w);)
        if (!w.empty() && w != last) id = w;
      if (id.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return !id.empty();
  }
  void Xdo(const std::string& args) {
    int status = -1;
    x.Run("xdotool " + args, &status);
    EXPECT_EQ(status, 0) << "xdotool " << args;
  }
  // The window shows the 640x480 framebuffer at twice its size.
  Picture Shot() {
    x.Run("xwd -silent -id " + id + " -out " + dir.File("w.xwd"));
    Picture win = ReadXwd(dir.File("w.xwd")), pic;
    if (win.width != 1280 || win.height != 960) return pic;
    pic.width = 640;
    pic.height = 480;
    pic.rgb.resize(640 * 480 * 3);
    for (unsigned y = 0; y < 480; ++y)
      for (unsigned x = 0; x < 640; ++x)
        std::memcpy(&pic.rgb[(y * 640 + x) * 3], &win.rgb[((y * 2 + 1) * 1280 + x * 2 + 1) * 3], 3);
    return pic;
  }
  bool WaitUntil(const std::string& what, const std::function<bool(const Picture&)>& shown) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
      last = Shot();
      if (last.width == 640 && shown(last)) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ADD_FAILURE() << "the window never showed " << what;
    if (const char* shots = std::getenv("ZANT_FAILED_SHOTS")) WritePpm(last, std::string(shots) + "/failed.ppm");
    return false;
  }
  // How often the editor loop has turned idle so far: it logs each turn,
  // with the pointer's position, once it has drawn and presented all it had
  // to (ZANT_TEST_IDLE_LOG).
  int IdleTurns() const {
    std::vector<uint8_t> log = ReadWholeFile(dir.File("idle.log"));
    return int(std::count(log.begin(), log.end(), uint8_t('\n')));
  }
  // Waits for a turn to idle after the first `turns` with the pointer at
  // (fx, fy): the editor has taken what was sent up to the move there and
  // drawn the answer.
  bool WaitForIdleAt(int fx, int fy, int turns) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (;;) {
      std::istringstream log(FileText(dir.File("idle.log")));
      std::string line;
      // A last line without its newline is still being written.
      for (int n = 0; std::getline(log, line) && !log.eof(); n++) {
        unsigned turn = 0;
        int x = -1, y = -1;
        if (n >= turns && std::sscanf(line.c_str(), "idle %u %d %d", &turn, &x, &y) == 3 && x == fx && y == fy)
          return true;
      }
      if (std::chrono::steady_clock::now() > deadline) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ADD_FAILURE() << "the editor never turned idle with the pointer at (" << fx << ", " << fy << ")";
    return false;
  }
  // Moves the pointer; the loop shows its map coordinates once it has taken
  // the move.
  bool PointTo(int fx, int fy) {
    Xdo("mousemove --window " + id + " " + std::to_string(fx * 2 + 1) + " " + std::to_string(fy * 2 + 1));
    std::string coordinates = std::to_string(view.ToMapX(fx)) + ", " + std::to_string(view.ToMapY(fy));
    return WaitUntil("the coordinates " + coordinates,
                     [&](const Picture& p) { return TextAt(p, 639 - 170, 4, coordinates, 1); });
  }
  // The info bar: the mode and the level, then "#" or "*" while changes are
  // unsaved (or neither when flagged is false).
  bool InfoBar(const std::string& text, bool flagged = true) {
    return WaitUntil("\"" + text + "\" in the info bar", [&](const Picture& p) { return InfoBarShows(p, text, flagged); });
  }
  static bool InfoBarShows(const Picture& p, const std::string& text, bool flagged) {
    int after = 5 + int(text.size()) * 8;
    return TextAt(p, 5, 471, text, 0) && (flagged || AreaIs(p, after, 471, after + 15, 478, 7));
  }
  // Answers the questions on the way (yes, except to the one whose yes goes
  // back to the editor) until the wanted picture shows.
  bool AnswerUntil(const std::string& what, const std::function<bool(const Picture&)>& shown) {
    for (int questions = 0; questions < 6; questions++) {
      bool asked = false;
      if (!WaitUntil(what, [&](const Picture& p) {
            asked = TextAnywhere(p, Question, 14);
            return asked || shown(p);
          }))
        return false;
      if (!asked) return true;
      Picture asking = last;
      Xdo(TextAnywhere(asking, YesReturns, 15) ? "key n" : "key y");
      WaitUntil("the question answered", [&](const Picture& p) { return !(p == asking); });
    }
    ADD_FAILURE() << "too many questions";
    return false;
  }
  // F2 with the proposed file name accepted; returns when the editor shows
  // the level again with nothing left unsaved.
  bool SaveAs(const std::string& proposed, const std::string& infoBarText) {
    Xdo("key F2");
    const int fx = (639 - 26 - 25 * 8) / 2, fy = (479 - 50) / 2;
    if (!AnswerUntil("the file dialog proposing " + proposed, [&](const Picture& p) {
          return TextAt(p, fx + 10, fy + 8, "Name of the new WAD file:", 15) && TextAt(p, fx + 13, fy + 31, proposed, 15);
        }))
      return false;
    Xdo("key Return");
    return AnswerUntil("the saved level", [&](const Picture& p) { return InfoBarShows(p, infoBarText, false); });
  }
  // J and object 0 of the kind ("LineDef", "Sector"...) of which the level
  // holds `count`: the jump box, centred, names the kind and its last
  // number; true once it has gone again.
  bool JumpToFirst(const std::string& kind, size_t count) {
    const std::string prompt = "Enter a " + kind + " number between 0 and " + std::to_string(count - 1) + ":";
    const int bx = (639 - (8 * int(prompt.size()) + 25)) / 2 + 10, by = (479 - 55) / 2 + 8;
    Xdo("key j");
    if (!WaitUntil("the jump box", [&](const Picture& p) { return TextAt(p, bx, by, prompt, 15); })) return false;
    Xdo("type 0");
    Xdo("key Return");
    return WaitUntil("the jump box gone", [&](const Picture& p) { return !TextAt(p, bx, by, prompt, 15); });
  }
  // F9 at (px, py), Rectangle from the outside menu, and the size dialog
  // given the width and height (or, when they are 0, its proposed 256 x
  // 128 accepted). True once the dialogs were seen; what the editor shows
  // after is for the caller to wait for.
  bool InsertRectangle(int px, int py, int width = 0, int height = 0) {
    if (!PointTo(px, py)) return false;
    Xdo("key F9");
    if (!WaitUntil("the predefined-object menu", [](const Picture& p) {
          return TextAnywhere(p, "Insert a pre-defined object (outside)", 14);
        }))
      return false;
    Xdo("key 1");
    if (!WaitUntil("the size dialog", [](const Picture& p) {
          return TextAnywhere(p, "Give the Width and Height for the object:", 15);
        }))
      return false;
    for (int size : {width, height}) {
      if (size > 0) Xdo("type " + std::to_string(size));
      Xdo("key Return");
    }
    return true;
  }
  // In Sectors mode: the pointer on the sector at (sx, sy) until the panel
  // names it, then M, until the mark shows on the map.
  bool MarkSector(int sector, int sx, int sy) {
    if (!PointTo(sx, sy)) return false;
    const std::string title = "Selected Sector (#" + std::to_string(sector) + ")";
    if (!WaitUntil(title, [&](const Picture& p) { return TextRowAt(p, 5, title, 14) >= 0; })) return false;
    Picture before = last;
    Xdo("key m");
    // The mark thickens the sector's outline somewhere on the map.
    return WaitUntil("the sector marked", [&](const Picture& p) { return AreaDiffers(p, before, 0, 17, 639, 370); });
  }
  // F8 on the marked sectors and the item under `key` (its menu showing
  // `itemText` too, when given), the questions answered, until the info bar
  // shows Sectors mode on the level with changes unsaved.
  bool SectorOperation(const std::string& key, const std::string& level, const std::string& itemText = "") {
    Xdo("key F8");
    if (!WaitUntil("the misc menu", [&](const Picture& p) {
          return TextAnywhere(p, "Misc. Operations", 14) && (itemText.empty() || TextAnywhere(p, itemText, 0));
        }))
      return false;
    Xdo("key " + key);
    return AnswerUntil("the operation done", [&](const Picture& p) {
      return !TextAnywhere(p, "Misc. Operations", 14) &&
             (InfoBarShows(p, "Editing Sectors on " + level + " #", true) ||
              InfoBarShows(p, "Editing Sectors on " + level + " *", true));
    });
  }
  // Q leaves the editor (answering what it asks) and the prompt comes back.
  bool Quit() {
    Xdo("key q");
    for (int questions = 0; questions < 6; questions++) {
      if (zant->WaitFor(PromptLine, 2, 5)) return true;
      Picture p = Shot();
      if (p.width == 640 && TextAnywhere(p, Question, 14)) Xdo(TextAnywhere(p, YesReturns, 15) ? "key n" : "key y");
    }
    return zant->WaitFor(PromptLine, 2);
  }
  // Quits the program at the prompt; its exit status.
  int QuitProgram() {
    zant->Type("q\n");
    EXPECT_TRUE(zant->WaitFor("Goodbye...")) << zant->seen;
    return zant->Wait();
  }
};

// E1M1 of freedoom1.wad (in the current directory) as the user first sees
// it, and the view the editor starts with.
struct FirstView {
  LevelRecords level;
  View view;
  int minX = 0, minY = 0, maxX = 0, maxY = 0;   // the level's bounds
};
FirstView LoadFirstView();

// The saved level as the loader reads it over the main WAD.
LevelRecords SavedLevel(const char* patch, int episode, int mission);

// A point of the view whose 256 x 128 rectangle (with a margin of 64 all
// round) lies clear of the level's bounds, away from the menu bar, the panel
// and the screen's edges: the first such, scanning rows from the top.
bool EmptySpot(const View& view, int minX, int minY, int maxX, int maxY, int* px, int* py);

// A sector of the loaded level for a sector operation, open (ceiling above
// floor) and picked steadily at a screen point of the view away from the
// bars and the panel; other than exceptSector (-1 for none), which does not
// count as a neighbour either. For a door: two-sided sides to exactly two
// other sectors; otherwise at least two two-sided sides and a neighbour.
// Its sector is -1 when there is none.
struct SectorSpot {
  int sector = -1, sx = 0, sy = 0;
};
SectorSpot FindSectorSpot(const View& view, int exceptSector, bool door);
