// The editor's whole-level commands driven by keys as a user types them:
// Find/Change with its walk and its undo.
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "dialogs/about.h"
#include "dialogs/findchange.h"
#include "toolkit/keys.h"
#include "editor/loop_fixture.h"
#include "editor/toolcommands.h"
#include "level/undo.h"
#include "objects/picking.h"
#include "support/testenv.h"

namespace {

class ToolCommands : public LoopTest {};

void Digits(int n) {
  std::string s = std::to_string(n);
  for (char c : s) HeadlessPushKey(c);
}

TEST_F(ToolCommands, FindSelectsTheObjectsAndNAndPWalkThem) {
  LoopLevel l = TwoRooms();
  l.linedefs[1].type = 11;
  l.linedefs[4].type = 11;
  l.linedefs[6].type = 11;
  Begin(l);
  HeadlessPushKey(keys::F4);
  HeadlessPushKey('2');   // LineDefs by special type
  Digits(11);
  HeadlessPushKey(keys::Enter);
  HeadlessPushKey('1');   // select them
  Cycle();
  EXPECT_EQ(state.activeKind, KindLineDef);
  EXPECT_EQ(state.hotObject, 1);
  std::vector<int> selected;
  for (SelectionList n = state.selection; n; n = n->next) selected.push_back(n->number);
  EXPECT_EQ(selected, (std::vector<int>{1, 4, 6}));
  Keys({'n'});
  EXPECT_EQ(state.hotObject, 4);
  Keys({'n', 'n'});
  EXPECT_EQ(state.hotObject, 1);   // round to the first
  Keys({'p'});
  EXPECT_EQ(state.hotObject, 6);
  EXPECT_EQ(UndoStepCount(), 0);   // finding is no edit
  // Once the selection is another, N steps through every linedef again.
  Keys({'c', 'n'});
  EXPECT_EQ(state.hotObject, 0);
}

TEST_F(ToolCommands, ChangeIsOneUndoableStep) {
  Begin(TwoRooms());   // all three sectors have tag 3
  HeadlessPushKey(keys::F4);
  HeadlessPushKey('6');   // Sectors by tag
  Digits(3);
  HeadlessPushKey(keys::Enter);
  HeadlessPushKey('2');   // change them all
  Digits(9);
  HeadlessPushKey(keys::Enter);
  Cycle();
  // The view went to the first sector, the pointer to the middle of the
  // screen, over the end of the line.
  EXPECT_TRUE(TextShown((ScreenMaxX - 30 * 8 - 22) / 2 + 10, (ScreenMaxY - 43) / 2 + 8, "Changed 3", 15));
  for (int s = 0; s < 3; s++) EXPECT_EQ(SectorTable[s].tag, 9);
  EXPECT_EQ(LevelChanged, 1);
  EXPECT_EQ(UndoStepCount(), 1);
  Keys({keys::CtrlZ}, SHIFT_CTRL);
  for (int s = 0; s < 3; s++) EXPECT_EQ(SectorTable[s].tag, 3);
  Keys({keys::CtrlY}, SHIFT_CTRL);
  for (int s = 0; s < 3; s++) EXPECT_EQ(SectorTable[s].tag, 9);
}

TEST_F(ToolCommands, NothingFoundSaysSoAndKeepsTheSelection) {
  Begin(TwoRooms());
  state.activeKind = KindThing;
  SelectObject(&state.selection, 1);
  HeadlessPushKey(keys::F4);
  HeadlessPushKey('1');   // things by type
  Digits(3004);
  HeadlessPushKey(keys::Enter);
  Cycle();
  EXPECT_TRUE(BoxShown("No Things with type 3004", "", 30));
  EXPECT_EQ(state.activeKind, KindThing);
  ASSERT_NE(state.selection, nullptr);
  EXPECT_EQ(state.selection->number, 1);
}

}  // namespace

namespace {

TEST_F(ToolCommands, AboutFromTheHelpMenuAndTheSecondHelpPage) {
  Begin(TwoRooms());
  HeadlessPushKey(0x2300, SHIFT_ALT);   // Alt+H
  HeadlessPushKey('a');
  HeadlessPushKey(keys::Esc);   // leaves the box
  Cycle();
  const int x = (ScreenMaxX - (72 * 8 + 20)) / 2;
  const int h = static_cast<int>(AboutLines("(none)").size()) * 10 + 40;
  const int y = (ScreenMaxY - h) / 2;
  EXPECT_TRUE(TextShown(x + 10, y + 10, "ZANT: Zantwork, ver 1.1", 15));
  EXPECT_TRUE(TextShown(x + 10, y + 40, "Game: Heretic", 0));
  Cycle();
  HeadlessPushKey(keys::F1);
  HeadlessPushKey(keys::F1);
  HeadlessPushKey(keys::Esc);
  Cycle();
  EXPECT_TRUE(TextShown(253, 82, "- More keys -", 11));
  EXPECT_TRUE(TextShown(147, 110, "F4    - Find/Change objects by a value", 0));
}

}  // namespace

namespace {

int SectorAtPoint(int x, int y) { return PickObject(KindSector, x, y, x, y); }

// W starts a drawing, each M (the left button) places a point at the
// pointer, Enter closes the shape; the whole drawing is one undo step.
TEST_F(ToolCommands, DrawingARoomAgainstAnotherAndUndoingIt) {
  WithMouse();
  Begin(TwoRooms());
  const int sectors = SectorCount, lines = LineDefCount;
  Keys({'a'});
  EXPECT_TRUE(DrawingUnderWay());
  for (auto [x, y] : std::vector<std::pair<int, int>>{{32, 128}, {32, 224}, {96, 224}, {96, 128}}) {
    PointAt(x, y);
    Keys({'m'});
  }
  EXPECT_EQ(SectorCount, sectors);   // nothing is built before the shape is closed
  Keys({keys::Backspace});            // the last point again
  PointAt(96, 128);
  Keys({'m', keys::Enter});
  EXPECT_FALSE(DrawingUnderWay());
  EXPECT_EQ(SectorCount, sectors + 1);
  EXPECT_EQ(SectorAtPoint(64, 176), sectors);
  EXPECT_EQ(SectorAtPoint(64, 64), 0);
  EXPECT_EQ(state.activeKind, KindSector);
  EXPECT_EQ(state.hotObject, sectors);
  EXPECT_EQ(UndoStepCount(), 1);
  Keys({keys::CtrlZ}, SHIFT_CTRL);
  EXPECT_EQ(SectorCount, sectors);
  EXPECT_EQ(LineDefCount, lines);
}

TEST_F(ToolCommands, ALineFromWallToWallSplitsTheSectorAtOnce) {
  WithMouse();
  Begin(TwoRooms());
  const int sectors = SectorCount;
  PointAt(64, 0);
  HeadlessPushKey('m', SHIFT_CTRL);   // Ctrl with the left button starts drawing there
  Cycle();
  EXPECT_TRUE(DrawingUnderWay());
  PointAt(64, 128);
  Keys({'m'});
  EXPECT_FALSE(DrawingUnderWay());
  EXPECT_EQ(SectorCount, sectors + 1);
  EXPECT_NE(SectorAtPoint(32, 64), SectorAtPoint(96, 64));
}

TEST_F(ToolCommands, EscCancelsADrawingAndAFaultyOneSaysWhy) {
  WithMouse();
  Begin(TwoRooms());
  const int lines = LineDefCount;
  Keys({'a'});
  PointAt(32, 32);
  Keys({'m', keys::Esc});
  EXPECT_FALSE(DrawingUnderWay());
  EXPECT_EQ(LineDefCount, lines);
  Cycle();   // Esc did not quit
  Keys({'a'});
  PointAt(32, 32);
  Keys({'m'});
  PointAt(64, 32);
  HeadlessPushKey('m');
  HeadlessPushKey(keys::Enter);   // two points cannot close
  Cycle();
  Cycle();
  EXPECT_TRUE(DrawingUnderWay());   // the points stay to be mended
  EXPECT_EQ(LineDefCount, lines);
  Keys({keys::Esc});
}

}  // namespace

namespace {

// Ctrl+C in one run of the editor, Ctrl+V in a later one on another level:
// the clipboard lives in the cache directory between them.
TEST_F(ToolCommands, CopyInOneRunPasteInTheNext) {
  ScratchDir dir;
  const char* old = std::getenv("XDG_CACHE_HOME");
  const std::string saved = old ? old : "";
  setenv("XDG_CACHE_HOME", dir.path.c_str(), 1);
  WithMouse();
  Begin(TwoRooms());
  state.activeKind = KindSector;
  state.hotObject = 1;
  Keys({keys::CtrlC}, SHIFT_CTRL);
  EXPECT_TRUE(std::filesystem::exists(dir.path + "/zant/clipboard.wad"));
  EndEditorRun(&state);
  LoopLevel other = TwoRooms();
  Begin(other);
  const int sectors = SectorCount, lines = LineDefCount;
  PointAt(128, 320);
  Keys({keys::CtrlV}, SHIFT_CTRL);
  EXPECT_EQ(SectorCount, sectors + 1);
  EXPECT_EQ(LineDefCount, lines + 4);
  EXPECT_EQ(state.activeKind, KindSector);
  EXPECT_EQ(state.hotObject, sectors);
  EXPECT_EQ(PickObject(KindSector, 128, 320, 128, 320), sectors);
  EXPECT_EQ(UndoStepCount(), 1);
  Keys({keys::CtrlZ}, SHIFT_CTRL);
  EXPECT_EQ(SectorCount, sectors);
  if (old)
    setenv("XDG_CACHE_HOME", saved.c_str(), 1);
  else
    unsetenv("XDG_CACHE_HOME");
}

}  // namespace
