// An editing session as a user has it: the real program at a terminal, `e 1 1`
// typed at its prompt, the editor's window on a private X server driven with
// xdotool (pointer, mark, drag of a vertex, a new thing, F2, quit), then the
// saved patch WAD read back at the prompt and in-process, and its derived
// entries held against what the node builder makes for the same geometry.
// The session machinery is in support/editor_window.h.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "programs/prompt_run.h"
#include "level/level.h"
#include "level/nodes.h"
#include "level/save.h"
#include "services/settings.h"
#include "support/editor_window.h"
#include "support/freedoom_names.h"
#include "support/rawwad.h"
#include "support/testenv.h"
#include "support/wadwriter.h"
#include "wad/wadfile.h"

namespace fs = std::filesystem;

namespace {

TEST(EditorSession, EditDragInsertSaveAndReloadAtThePrompt) {
  if (!XvfbInstalled()) GTEST_SKIP() << "Xvfb is not installed";
  Session s;

  // What the user will see: the level as loaded, and where its objects lie
  // on the screen the editor starts with.
  const FirstView first = LoadFirstView();
  const LevelRecords& original = first.level;
  View& view = s.view;
  view = first.view;

  // A vertex away from the menu bar, the panel and the screen edges, with no
  // other vertex or linedef near where it starts or where it is dragged to
  // (so the pick finds it alone and the move merges nothing).
  const int dragPixels = 10;
  auto clearOfVertexes = [&](int sx, int sy, int except, int margin) {
    for (size_t n = 0; n < original.vertexes.size(); n++)
      if (int(n) != except && std::abs(view.ToScreenX(original.vertexes[n].x) - sx) <= margin &&
          std::abs(view.ToScreenY(original.vertexes[n].y) - sy) <= margin)
        return false;
    return true;
  };
  auto clearOfLineDefs = [&](int sx, int sy, int except, double margin) {
    for (const LineDef& ld : original.linedefs)
      if (ld.start != except && ld.end != except && DistanceToLineDef(view, original, ld, sx, sy) < margin)
        return false;
    return true;
  };
  int vertex = -1, vx = 0, vy = 0;
  for (size_t n = 0; n < original.vertexes.size() && vertex < 0; n++) {
    int sx = view.ToScreenX(original.vertexes[n].x), sy = view.ToScreenY(original.vertexes[n].y);
    if (sx < 80 || sx > 500 || sy < 60 || sy > 300) continue;
    if (!clearOfVertexes(sx, sy, int(n), 14) || !clearOfVertexes(sx + dragPixels, sy, int(n), 14)) continue;
    if (!clearOfLineDefs(sx + dragPixels, sy, int(n), 5)) continue;
    vertex = int(n);
    vx = sx;
    vy = sy;
  }
  ASSERT_GE(vertex, 0) << "no vertex fits";
  // An empty spot for the new thing.
  int px = -1, py = -1;
  for (int sy = 80; sy <= 300 && px < 0; sy += 10)
    for (int sx = 100; sx <= 520 && px < 0; sx += 10) {
      if (!clearOfVertexes(sx, sy, -1, 16) || !clearOfLineDefs(sx, sy, -1, 8)) continue;
      if (std::abs(sx - vx) < 40 && std::abs(sy - vy) < 40) continue;
      bool nearThing = false;
      for (const Thing& t : original.things)
        nearThing |= std::abs(view.ToScreenX(t.x) - sx) <= 16 && std::abs(view.ToScreenY(t.y) - sy) <= 16;
      if (!nearThing) {
        px = sx;
        py = sy;
      }
    }
  ASSERT_GE(px, 0) << "no empty spot";

  // Typed in lower case: the prompt upper-cases the line.
  ASSERT_TRUE(s.Start({"-w", "freedoom1.wad", "-v", "0", "+reminder1"}, "e 1 1"));
  ASSERT_TRUE(s.InfoBar("Editing Things on E1M1", false)) << s.zant->seen;

  // F1: the help box of the mode, until a key is pressed.
  s.Xdo("key F1");
  ASSERT_TRUE(s.WaitUntil("the help box", [](const Picture& p) {
    return TextAt(p, 237, 70, "Zantwork", 11) && TextAt(p, 313 - 17 * 4, 82, "- Things Editor -", 11) &&
           TextAt(p, 147, 275, "D     - Toggle drag mode", 0) &&
           TextAt(p, 147, 370, "Please read ZANT.TXT for more information", 0) &&
           TextAt(p, 147, 390, "Press any key to return to the editor...", 14);
  }));
  s.Xdo("key space");
  ASSERT_TRUE(s.WaitUntil("the map again", [](const Picture& p) {
    return !TextAt(p, 237, 70, "Zantwork", 11) && Session::InfoBarShows(p, "Editing Things on E1M1", false);
  }));

  // Vertex mode; the pointer on the vertex picks it.
  s.Xdo("key v");
  ASSERT_TRUE(s.InfoBar("Editing Vertices on E1M1", false));
  ASSERT_TRUE(s.PointTo(vx, vy));
  // Mark it with the left button; the mark changes the picture round it.
  Picture before = s.last;
  s.Xdo("click 1");
  ASSERT_TRUE(s.WaitUntil("the vertex marked",
                          [&](const Picture& p) { return AreaDiffers(p, before, vx - 8, vy - 8, vx + 8, vy + 8); }));
  // Drag it to the right with the right button held, in small steps, each
  // one taken before the next.
  s.Xdo("mousedown 3");
  for (int step = 2; step <= dragPixels; step += 2) ASSERT_TRUE(s.PointTo(vx + step, vy));
  s.Xdo("mouseup 3");
  ASSERT_TRUE(s.InfoBar("Editing Vertices on E1M1 #"));

  // Thing mode; a new thing where the pointer is.
  s.Xdo("key t");
  ASSERT_TRUE(s.InfoBar("Editing Things on E1M1 #"));
  ASSERT_TRUE(s.PointTo(px, py));
  before = s.last;
  s.Xdo("key Insert");
  ASSERT_TRUE(s.WaitUntil("the new thing",
                          [&](const Picture& p) { return AreaDiffers(p, before, px - 10, py - 10, px + 10, py + 10); }));

  // F2: the file dialog proposes E1M1.WAD for a level of the main WAD.
  ASSERT_TRUE(s.SaveAs("E1M1.WAD", "Editing Things on E1M1"));
  EXPECT_TRUE(fs::exists(s.dir.File("E1M1.WAD")));
  ASSERT_TRUE(s.Quit()) << s.zant->seen;
  s.zant->Type("w\n");
  char wadsLine[80];
  std::snprintf(wadsLine, sizeof wadsLine, "%-20s  PWAD  (Patch wad file for episode 1 level 1)", "E1M1.WAD");
  EXPECT_TRUE(s.zant->WaitFor(wadsLine)) << s.zant->seen;
  EXPECT_EQ(s.QuitProgram(), 0) << s.zant->seen;

  // The saved file at the prompt of a new run: merged over E1M1, and its
  // THINGS one record longer.
  ZantRun run = RunZant({"-w", "freedoom1.wad", "-pw", "E1M1.WAD", "+reminder1"}, "l e1m1.wad\nq\n");
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.output.find("Loading patch WAD file: E1M1.WAD...\n   [Updating level E1M1]\n"), std::string::npos)
      << run.output;
  char thingsLine[40];
  std::snprintf(thingsLine, sizeof thingsLine, "THINGS    %6ld  ", long(original.things.size() + 1) * 10);
  EXPECT_NE(run.output.find(thingsLine), std::string::npos) << run.output;

  // Read back: one vertex moved right along the drag, one thing added at the
  // pointer, nothing else changed.
  const LevelRecords saved = SavedLevel("E1M1.WAD", 1, 1);
  ASSERT_EQ(saved.vertexes.size(), original.vertexes.size());
  for (size_t n = 0; n < saved.vertexes.size(); n++) {
    if (int(n) == vertex) continue;
    EXPECT_EQ(saved.vertexes[n].x, original.vertexes[n].x) << n;
    EXPECT_EQ(saved.vertexes[n].y, original.vertexes[n].y) << n;
  }
  int moved = saved.vertexes[vertex].x - original.vertexes[vertex].x;
  EXPECT_GT(moved, 0);
  EXPECT_LE(moved, dragPixels * 8);
  EXPECT_EQ(moved % 8, 0) << "whole pixels at scale 1/8";
  EXPECT_EQ(saved.vertexes[vertex].y, original.vertexes[vertex].y);
  ASSERT_EQ(saved.things.size(), original.things.size() + 1);
  EXPECT_EQ(0, std::memcmp(saved.things.data(), original.things.data(), original.things.size() * sizeof(Thing)));
  EXPECT_EQ(saved.things.back().x, view.ToMapX(px));
  EXPECT_EQ(saved.things.back().y, view.ToMapY(py));
  EXPECT_TRUE(SameRecords(saved.linedefs, original.linedefs));
  EXPECT_TRUE(SameRecords(saved.sidedefs, original.sidedefs));
  EXPECT_TRUE(SameRecords(saved.sectors, original.sectors));

  // The derived entries are what the node builder, REJECT and BLOCKMAP make
  // for that geometry: the same edit saved in-process gives the same bytes.
  MountMainWadQuietly("freedoom1.wad");
  LoadLevel(1, 1);
  VertexTable[vertex] = saved.vertexes[vertex];
  MapChanged = 1;
  int16_t savedExpert = expert;
  expert = 1;
  static char referenceName[] = "REF.WAD";
  testing::internal::CaptureStdout();
  bool written = SaveLevel(referenceName);
  testing::internal::GetCapturedStdout();
  expert = savedExpert;
  ReleaseNodeBuilderOutput();
  ForgetLevel();
  CloseAllWads();
  ASSERT_TRUE(written);
  std::vector<EntryBytes> mine = EntriesOf(ReadWholeFile(s.dir.File("E1M1.WAD")));
  std::vector<EntryBytes> reference = EntriesOf(ReadWholeFile(s.dir.File("REF.WAD")));
  ASSERT_EQ(mine.size(), 11u);
  ASSERT_EQ(reference.size(), 11u);
  for (size_t i = 0; i < mine.size(); i++) {
    EXPECT_EQ(mine[i].name, reference[i].name);
    if (mine[i].name == "THINGS") continue;
    EXPECT_TRUE(mine[i].data == reference[i].data) << mine[i].name << " differs";
  }
}

// Saving a level of an open patch WAD into that same file: the old file is
// moved to ".BAK" and read from there while the new one is written.
TEST(EditorSession, SavingOverTheOpenPatchWadKeepsABackup) {
  if (!XvfbInstalled()) GTEST_SKIP() << "Xvfb is not installed";
  Session s;
  // A patch WAD holding E1M1 with one thing moved.
  testing::internal::CaptureStdout();
  MountMainWad("freedoom1.wad");
  LoadLevel(1, 1);
  ThingTable[0].x += 32;
  static char levelsName[] = "LEVELS.WAD";
  bool written = SaveLevel(levelsName);
  ForgetLevel();
  CloseAllWads();
  testing::internal::GetCapturedStdout();
  ASSERT_TRUE(written);
  const std::vector<uint8_t> before = ReadWholeFile(s.dir.File("LEVELS.WAD"));

  ASSERT_TRUE(s.Start({"-w", "freedoom1.wad", "-pw", "levels.wad", "-v", "0", "+reminder1"}, "E 1 1"));
  ASSERT_TRUE(s.InfoBar("Editing Things on E1M1", false)) << s.zant->seen;
  ASSERT_TRUE(s.SaveAs("LEVELS.WAD", "Editing Things on E1M1"));
  EXPECT_TRUE(ReadWholeFile(s.dir.File("LEVELS.BAK")) == before) << "the backup is the old file";
  ASSERT_TRUE(s.Quit()) << s.zant->seen;
  // The backup was only needed while the new file was written.
  s.zant->Type("w\n");
  char wadsLine[80];
  std::snprintf(wadsLine, sizeof wadsLine, "%-20s  PWAD  (Patch wad file for episode 1 level 1)", "LEVELS.WAD");
  EXPECT_TRUE(s.zant->WaitFor(wadsLine)) << s.zant->seen;
  EXPECT_EQ(s.QuitProgram(), 0) << s.zant->seen;
  EXPECT_EQ(s.zant->seen.find("LEVELS.BAK  "), std::string::npos) << s.zant->seen;

  // The new file holds the same level as the old one.
  std::vector<EntryBytes> mine = EntriesOf(ReadWholeFile(s.dir.File("LEVELS.WAD")));
  std::vector<EntryBytes> old = EntriesOf(ReadWholeFile(s.dir.File("LEVELS.BAK")));
  ASSERT_EQ(mine.size(), old.size());
  for (size_t i = 0; i < mine.size(); i++) {
    EXPECT_EQ(mine[i].name, old[i].name);
    EXPECT_TRUE(mine[i].data == old[i].data) << mine[i].name << " differs";
  }
}

// C 1 3: an empty level centred on (0, 0), which saves as a complete E1M3.
TEST(EditorSession, CreateStartsAnEmptyLevelThatSaves) {
  if (!XvfbInstalled()) GTEST_SKIP() << "Xvfb is not installed";
  Session s;   // bounds -4000..4000: the view starts at (0, 0)
  ASSERT_TRUE(s.Start({"-w", "freedoom1.wad", "-v", "0", "+reminder1"}, "c 1 3"));
  ASSERT_TRUE(s.InfoBar("Editing Things on E1M3", false)) << s.zant->seen;
  // Nothing is drawn between the menu bar and the info bar.
  EXPECT_TRUE(AreaIs(s.last, 0, 40, 639, 380, 0));
  ASSERT_TRUE(s.PointTo(319, 239));   // the centre is (0, 0)
  ASSERT_TRUE(s.PointTo(359, 199));
  Picture before = s.last;
  s.Xdo("key Insert");
  ASSERT_TRUE(s.WaitUntil("the new thing",
                          [&](const Picture& p) { return AreaDiffers(p, before, 349, 189, 369, 209); }));
  // The save would copy freedoom's E1M3 nodes, which refer to linedefs the
  // new level does not have: it says so and builds them instead.
  s.Xdo("key F2");
  const int fx = (639 - 26 - 25 * 8) / 2, fy = (479 - 50) / 2;
  ASSERT_TRUE(s.AnswerUntil("the file dialog", [&](const Picture& p) {
    return TextAt(p, fx + 10, fy + 8, "Name of the new WAD file:", 15) && TextAt(p, fx + 13, fy + 31, "E1M3.WAD", 15);
  }));
  s.Xdo("key Return");
  ASSERT_TRUE(s.WaitUntil("the notice", [](const Picture& p) {
    return TextAnywhere(p, "The old NODES no longer fit the level (seg 0 refers to", 15);
  }));
  s.Xdo("key space");
  ASSERT_TRUE(s.AnswerUntil("the saved level",
                            [](const Picture& p) { return Session::InfoBarShows(p, "Editing Things on E1M3", false); }));
  ASSERT_TRUE(s.Quit()) << s.zant->seen;
  EXPECT_EQ(s.QuitProgram(), 0) << s.zant->seen;

  std::vector<EntryBytes> entries = EntriesOf(ReadWholeFile(s.dir.File("E1M3.WAD")));
  const char* names[] = {"E1M3", "THINGS", "LINEDEFS", "SIDEDEFS", "VERTEXES", "SEGS",
                         "SSECTORS", "NODES", "SECTORS", "REJECT", "BLOCKMAP"};
  ASSERT_EQ(entries.size(), 11u);
  for (size_t i = 0; i < 11; i++) EXPECT_EQ(entries[i].name, names[i]);
  const LevelRecords saved = SavedLevel("E1M3.WAD", 1, 3);
  ASSERT_EQ(saved.things.size(), 1u);
  EXPECT_EQ(saved.things[0].x, 320);
  EXPECT_EQ(saved.things[0].y, 320);
  EXPECT_EQ(saved.linedefs.size() + saved.vertexes.size() + saved.sectors.size(), 0u);
}

// A room inserted into freedoom's E1M1 and saved with Enter at the rebuild
// question: the copied nodes would name vertexes the file does not hold,
// so the save says so and rebuilds them; the file passes zantbsp's check,
// its segs refer only to what it holds, and it loads with the new room.
TEST(EditorSession, ARoomSavedWithoutTheRebuildGetsNodesThatFit) {
  if (!XvfbInstalled()) GTEST_SKIP() << "Xvfb is not installed";
  Session s;
  const LevelRecords original = LoadFirstView().level;
  ASSERT_TRUE(s.Start({"-w", "freedoom1.wad", "-v", "0", "+reminder1"}, "e 1 1"));
  ASSERT_TRUE(s.InfoBar("Editing Things on E1M1", false)) << s.zant->seen;
  const int turns = s.IdleTurns();
  s.Xdo("mousemove --window " + s.id + " 61 801");
  ASSERT_TRUE(s.WaitForIdleAt(30, 400, turns));
  s.Xdo("key F9");
  s.Xdo("key 1");   // the rectangle, 256 by 128 as proposed
  ASSERT_TRUE(s.WaitUntil("the size dialog", [](const Picture& p) { return TextAnywhere(p, "Give the Width and Height", 15); }));
  s.Xdo("key Return");
  s.Xdo("key Return");
  // The new room's linedefs are shown, in their mode.
  ASSERT_TRUE(s.InfoBar("Editing LineDefs & SideDefs on E1M1 #"));
  s.Xdo("key F2");
  const int fx = (639 - 26 - 25 * 8) / 2, fy = (479 - 50) / 2;
  ASSERT_TRUE(s.WaitUntil("the file dialog", [&](const Picture& p) {
    return TextAt(p, fx + 10, fy + 8, "Name of the new WAD file:", 15) && TextAt(p, fx + 13, fy + 31, "E1M1.WAD", 15);
  }));
  s.Xdo("key Return");
  ASSERT_TRUE(s.WaitUntil("the rebuild question", [](const Picture& p) { return TextAnywhere(p, Question, 14); }));
  s.Xdo("key Return");
  ASSERT_TRUE(s.WaitUntil("the notice", [](const Picture& p) {
    return TextAnywhere(p, "The old NODES no longer fit the level (seg ", 15);
  }));
  s.Xdo("key space");
  ASSERT_TRUE(s.InfoBar("Editing LineDefs & SideDefs on E1M1", false));
  ASSERT_TRUE(s.Quit()) << s.zant->seen;
  EXPECT_EQ(s.QuitProgram(), 0) << s.zant->seen;

  const std::string check = std::string("'" ZANT_BINARY_DIR "/zantbsp' -q --check '") + s.dir.File("E1M1.WAD") + "'";
  EXPECT_EQ(std::system(check.c_str()), 0);
  std::vector<EntryBytes> entries = EntriesOf(ReadWholeFile(s.dir.File("E1M1.WAD")));
  ASSERT_EQ(entries.size(), 11u);
  const size_t vertexes = entries[4].data.size() / 4, linedefs = entries[2].data.size() / 14;
  const std::vector<uint8_t>& segs = entries[5].data;
  for (size_t i = 0; i + 12 <= segs.size(); i += 12) {
    const unsigned v1 = segs[i] | segs[i + 1] << 8, v2 = segs[i + 2] | segs[i + 3] << 8, l = segs[i + 6] | segs[i + 7] << 8;
    ASSERT_TRUE(v1 < vertexes && v2 < vertexes && l < linedefs) << "seg " << i / 12;
  }
  const LevelRecords saved = SavedLevel("E1M1.WAD", 1, 1);
  EXPECT_EQ(saved.linedefs.size(), original.linedefs.size() + 4);
  EXPECT_EQ(saved.sectors.size(), original.sectors.size() + 1);
}

// An editor run left with an Escape sent to its window (the way a script
// talks to one window): every later run opens a window that stays and waits
// for the user, and ends only when told to. The press closes the window; the
// sender sends the release to the window only while it has the focus, so
// the window must still be there when the release comes, or the server
// keeps Escape down and auto-repeats it into the next window.
TEST(EditorSession, EveryRunOpensAFreshWindowWhateverEndedTheLastOne) {
  if (!XvfbInstalled()) GTEST_SKIP() << "Xvfb is not installed";
  Session s;
  ASSERT_TRUE(s.Start({"-w", "freedoom1.wad", "+reminder1"}, "e 1 1"));
  ASSERT_TRUE(s.InfoBar("Editing Things on E1M1", false)) << s.zant->seen;
  s.x.Run("xdotool key --window " + s.id + " Escape");
  ASSERT_TRUE(s.zant->WaitFor(PromptLine, 2)) << s.zant->seen;
  for (int run = 3; run <= 4; run++) {
    SCOPED_TRACE(run);
    s.zant->Type("e 1 1\n");
    ASSERT_TRUE(s.NextWindow()) << s.zant->seen;
    ASSERT_TRUE(s.InfoBar("Editing Things on E1M1", false)) << s.zant->seen;
    // Still there a while later, the prompt not back.
    const int turns = s.IdleTurns();
    s.Xdo("mousemove --window " + s.id + " 601 401");
    EXPECT_TRUE(s.WaitForIdleAt(300, 200, turns));
    EXPECT_FALSE(s.zant->WaitFor(PromptLine, run, 1)) << s.zant->seen;
    s.x.Run("xdotool key --window " + s.id + " Escape");
    ASSERT_TRUE(s.zant->WaitFor(PromptLine, run)) << s.zant->seen;
  }
  EXPECT_EQ(s.QuitProgram(), 0) << s.zant->seen;
}

// A key already down in the server when a window opens (the user still on
// the key, or a key whose release was lost) is auto-repeated into the window
// as presses that look like any other. An Escape held from the prompt on,
// into the first window of the program and into a later one: the window
// stays while it is held, after it is let up, and leaves at the user's own
// Escape.
TEST(EditorSession, AKeyHeldAsTheWindowOpensIsNotTakenUntilItIsLetUp) {
  if (!XvfbInstalled()) GTEST_SKIP() << "Xvfb is not installed";
  Session s;
  s.zant = std::make_unique<TerminalProgram>(s.x.display, std::vector<std::string>{"-w", "freedoom1.wad", "+reminder1"},
                                             s.dir.File("idle.log"));
  ASSERT_TRUE(s.zant->WaitFor(PromptLine)) << s.zant->seen;
  for (int run = 2; run <= 3; run++) {
    SCOPED_TRACE(run == 2 ? "the first window" : "a later window");
    s.Xdo("keydown Escape");
    s.zant->Type("e 1 1\n");
    ASSERT_TRUE(s.NextWindow()) << s.zant->seen;
    ASSERT_TRUE(s.InfoBar("Editing Things on E1M1", false)) << s.zant->seen;
    // Held on for well over the server's delay before it repeats a key, with
    // the window taking everything sent to it up to a pointer move.
    int turns = s.IdleTurns();
    s.Xdo("mousemove --window " + s.id + " 601 401");
    EXPECT_TRUE(s.WaitForIdleAt(300, 200, turns));
    EXPECT_FALSE(s.zant->WaitFor(PromptLine, run, 1)) << s.zant->seen;
    s.Xdo("keyup Escape");
    turns = s.IdleTurns();
    s.Xdo("mousemove --window " + s.id + " 621 421");
    EXPECT_TRUE(s.WaitForIdleAt(310, 210, turns)) << "the release ended the run";
    s.Xdo("key Escape");
    ASSERT_TRUE(s.zant->WaitFor(PromptLine, run)) << s.zant->seen;
  }
  EXPECT_EQ(s.QuitProgram(), 0) << s.zant->seen;
}

}  // namespace

// The number of the object a menu title names ("Edit Sector #12"), read from
// the picture: the longest number whose glyphs all show; -1 when none.
int NumberInTitle(const Picture& p, int x, int y, const std::string& prefix, int count) {
  int found = -1;
  size_t longest = 0;
  for (int n = 0; n < count; n++) {
    std::string title = prefix + std::to_string(n);
    if (title.size() >= longest && TextAt(p, x, y, title, 14)) {
      found = n;
      longest = title.size();
    }
  }
  return found;
}

// The object dialogs in the editor: J to linedef 0 and Enter, its first
// sidedef's normal texture from the texture chooser; J to sector 0 and
// Enter, its floor flat from the flat chooser; F2. The saved level holds the
// two new names and nothing else changed.
TEST(EditorSession, TexturesChosenInTheObjectDialogsAreSaved) {
  if (!XvfbInstalled()) GTEST_SKIP() << "Xvfb is not installed";
  Session s;
  const LevelRecords original = LoadFirstView().level;

  ASSERT_TRUE(s.Start({"-w", "freedoom1.wad", "-v", "0", "+reminder1"}, "e 1 1"));
  ASSERT_TRUE(s.InfoBar("Editing Things on E1M1", false)) << s.zant->seen;

  s.Xdo("key l");
  ASSERT_TRUE(s.InfoBar("Editing LineDefs & SideDefs on E1M1", false));
  ASSERT_TRUE(s.JumpToFirst("LineDef", original.linedefs.size()));
  s.Xdo("key Return");
  ASSERT_TRUE(s.WaitUntil("the linedef menu", [](const Picture& p) { return TextAt(p, 10, 38, "Choose the object to edit:", 14); }));
  s.Xdo("key 2");
  ASSERT_TRUE(s.WaitUntil("the sidedef menu", [](const Picture& p) { return TextAt(p, 52, 92, "Edit SideDef #", 14); }));
  const int sidedef = NumberInTitle(s.last, 52, 92, "Edit SideDef #", int(original.sidedefs.size()));
  ASSERT_GE(sidedef, 0);
  s.Xdo("key 1");
  // The chooser opens in the 256-colour mode: the menu's picture goes.
  ASSERT_TRUE(s.WaitUntil("the texture chooser", [](const Picture& p) { return !TextAt(p, 52, 92, "Edit SideDef #", 14); }));
  s.Xdo("type bigdoor2");
  s.Xdo("key Return");
  ASSERT_TRUE(s.InfoBar("Editing LineDefs & SideDefs on E1M1 *"));

  s.Xdo("key s");
  ASSERT_TRUE(s.InfoBar("Editing Sectors on E1M1 *"));
  ASSERT_TRUE(s.JumpToFirst("Sector", original.sectors.size()));
  s.Xdo("key Return");
  ASSERT_TRUE(s.WaitUntil("the sector menu", [](const Picture& p) { return TextAt(p, 10, 38, "Edit Sector #", 14); }));
  const int sector = NumberInTitle(s.last, 10, 38, "Edit Sector #", int(original.sectors.size()));
  ASSERT_GE(sector, 0);
  s.Xdo("key 3");
  ASSERT_TRUE(s.WaitUntil("the flat chooser", [](const Picture& p) { return !TextAt(p, 10, 38, "Edit Sector #", 14); }));
  s.Xdo("type floor0_7");
  s.Xdo("key Return");
  ASSERT_TRUE(s.WaitUntil("the map again", [](const Picture& p) {
    return !TextAt(p, 10, 38, "Edit Sector #", 14) && Session::InfoBarShows(p, "Editing Sectors on E1M1 *", true);
  }));

  ASSERT_TRUE(s.SaveAs("E1M1.WAD", "Editing Sectors on E1M1"));
  ASSERT_TRUE(s.Quit()) << s.zant->seen;
  EXPECT_EQ(s.QuitProgram(), 0) << s.zant->seen;

  LevelRecords want = original;
  std::memcpy(want.sidedefs[size_t(sidedef)].normal, "BIGDOOR2", 8);
  std::memcpy(want.sectors[size_t(sector)].floort, "FLOOR0_7", 8);
  const LevelRecords saved = SavedLevel("E1M1.WAD", 1, 1);
  EXPECT_TRUE(SameRecords(saved.sidedefs, want.sidedefs));
  EXPECT_TRUE(SameRecords(saved.sectors, want.sectors));
  EXPECT_TRUE(SameRecords(saved.linedefs, original.linedefs));
  EXPECT_TRUE(SameRecords(saved.things, original.things));
  EXPECT_TRUE(SameRecords(saved.vertexes, original.vertexes));
}

// The mouse alone where a user would reach for it: the wheel zooms the map
// by the steps of + and -; in the linedef's menus a click chooses; in the
// texture chooser the wheel scrolls the names, the pointer highlights a
// row and a double click takes its name. The saved level holds that name.
TEST(EditorSession, TheWheelZoomsAndATextureIsChosenWithTheMouse) {
  if (!XvfbInstalled()) GTEST_SKIP() << "Xvfb is not installed";
  Session s;
  const FirstView first = LoadFirstView();
  const LevelRecords& original = first.level;
  s.view = first.view;
  // The wall texture names in the chooser's order.
  MountFreedoomNames();
  std::vector<std::string> names(WallTextureNames, WallTextureNames + WallTextureCount);
  ForgetFreedoomNames();

  ASSERT_TRUE(s.Start({"-w", "freedoom1.wad", "-v", "0", "+reminder1"}, "e 1 1"));
  ASSERT_TRUE(s.InfoBar("Editing Things on E1M1", false)) << s.zant->seen;
  ASSERT_TRUE(s.PointTo(500, 100));
  auto scale = [&](const std::string& text) {
    return s.WaitUntil(text, [&](const Picture& p) { return TextAt(p, 639 - 176, 471, text, 0); });
  };
  ASSERT_TRUE(scale("Scale: 1/8  Grid: 0"));
  s.Xdo("click 4");   // away from the user: in
  ASSERT_TRUE(scale("Scale: 1/7  Grid: 0"));
  s.Xdo("click 5");
  ASSERT_TRUE(scale("Scale: 1/8  Grid: 0"));
  s.Xdo("click 5");
  ASSERT_TRUE(scale("Scale: 1/9  Grid: 0"));

  // Linedef 0 (J), edited with Enter; then the mouse.
  s.Xdo("key l");
  ASSERT_TRUE(s.InfoBar("Editing LineDefs & SideDefs on E1M1", false));
  ASSERT_TRUE(s.JumpToFirst("LineDef", original.linedefs.size()));
  s.Xdo("key Return");
  ASSERT_TRUE(s.WaitUntil("the linedef menu", [](const Picture& p) { return TextAt(p, 10, 38, "Choose the object to edit:", 14); }));
  // Its second item, "Edit the 1st SideDef", at y 64 to 73.
  s.Xdo("mousemove --window " + s.id + " 201 137");
  s.Xdo("click 1");
  ASSERT_TRUE(s.WaitUntil("the sidedef menu", [](const Picture& p) { return TextAt(p, 52, 92, "Edit SideDef #", 14); }));
  const int sidedef = NumberInTitle(s.last, 52, 92, "Edit SideDef #", int(original.sidedefs.size()));
  ASSERT_GE(sidedef, 0);
  // Its first item, "Change Normal Texture", at y 108 to 117.
  s.Xdo("mousemove --window " + s.id + " 301 225");
  s.Xdo("click 1");
  ASSERT_TRUE(s.WaitUntil("the texture chooser", [](const Picture& p) { return !TextAt(p, 52, 92, "Edit SideDef #", 14); }));

  // The chooser in the 320x200 mode, shown 4 times its size from y 80 of
  // the window: its list at x 110, its rows from y 55, 10 apart.
  auto window = [](int fx, int fy) { return std::to_string(fx * 4 + 2) + " " + std::to_string(80 + fy * 4 + 2); };
  Picture before = s.Shot();
  auto changed = [&](const std::string& what) {
    bool ok = s.WaitUntil(what, [&](const Picture& p) { return !(p == before); });
    before = s.last;
    return ok;
  };
  s.Xdo("mousemove --window " + s.id + " " + window(60, 150));   // beside the list
  for (int notch = 0; notch < 3; notch++) {
    s.Xdo("click 5");
    ASSERT_TRUE(changed("the names scrolled"));
  }
  s.Xdo("mousemove --window " + s.id + " " + window(130, 79));   // the third row
  ASSERT_TRUE(changed("the row under the pointer highlighted"));
  s.Xdo("click --repeat 2 --delay 100 1");
  // Back in the editor's mode: the info bar's grey box, not a black border.
  ASSERT_TRUE(s.WaitUntil("the map again", [](const Picture& p) {
    return ColourAt(p, 2, 474) == 7 && Session::InfoBarShows(p, "Editing LineDefs & SideDefs on E1M1 *", true);
  }));

  ASSERT_TRUE(s.SaveAs("E1M1.WAD", "Editing LineDefs & SideDefs on E1M1"));
  ASSERT_TRUE(s.Quit()) << s.zant->seen;
  EXPECT_EQ(s.QuitProgram(), 0) << s.zant->seen;

  char start[9] = {};
  std::memcpy(start, original.sidedefs[size_t(sidedef)].normal, 8);
  const size_t at = size_t(std::lower_bound(names.begin(), names.end(), std::string(start)) - names.begin());
  ASSERT_LT(at + 5, names.size());
  LevelRecords want = original;
  std::memset(want.sidedefs[size_t(sidedef)].normal, 0, 8);
  std::memcpy(want.sidedefs[size_t(sidedef)].normal, names[at + 5].data(), names[at + 5].size());
  const LevelRecords saved = SavedLevel("E1M1.WAD", 1, 1);
  EXPECT_TRUE(SameRecords(saved.sidedefs, want.sidedefs)) << "wanted " << names[at + 5] << " from " << start;
  EXPECT_TRUE(SameRecords(saved.things, original.things));
}

// The terminal closes under an editing session with unsaved changes
// (SIGHUP), or the session is told to end (SIGTERM, which the window
// library must leave to the program): the program ends through its fatal
// exit, and the level, new thing included, is in a recovery file that
// loads like any patch WAD.
TEST(EditorSession, ClosingTheTerminalLeavesTheLevelInARecoveryFile) {
  if (!XvfbInstalled()) GTEST_SKIP() << "Xvfb is not installed";
  for (int signal : {SIGHUP, SIGTERM}) {
    SCOPED_TRACE(signal);
    Session s;
    const size_t things = LoadFirstView().level.things.size();

    ASSERT_TRUE(s.Start({"-w", "freedoom1.wad", "-v", "0", "+reminder1"}, "e 1 1"));
    ASSERT_TRUE(s.InfoBar("Editing Things on E1M1", false)) << s.zant->seen;
    s.Xdo("mousemove --window " + s.id + " 641 401");
    s.Xdo("key Insert");
    ASSERT_TRUE(s.InfoBar("Editing Things on E1M1 *"));
    kill(s.zant->pid, signal);
    EXPECT_EQ(s.zant->Wait(), 5);
    EXPECT_NE(s.zant->seen.find(signal == SIGHUP ? "stopped by SIGHUP" : "stopped by SIGTERM"), std::string::npos)
        << s.zant->seen;
    EXPECT_NE(s.zant->seen.find("were saved to \"E1M1.R00\"."), std::string::npos) << s.zant->seen;
    ASSERT_TRUE(fs::exists(s.dir.File("E1M1.R00"))) << s.zant->seen;
    LevelRecords recovered = SavedLevel("E1M1.R00", 1, 1);
    EXPECT_EQ(recovered.things.size(), things + 1);
    for (const auto& f : fs::directory_iterator(s.dir.path))
      EXPECT_NE(f.path().filename().string().rfind("{ZANT}", 0), 0u) << f.path();
  }
}
