// The loop's menu step: menus opened by Alt and a letter or by a click on
// the bar, their items handled as typed keys, and the three menus that run
// their own menus (Misc, Objects, Check).
#include <gtest/gtest.h>

#include <vector>

#include "editor/loop_fixture.h"
#include "support/screenshot.h"
#include "support/testenv.h"

namespace {

constexpr int AltF = 0x2100, AltE = 0x1200, AltM = 0x3200, AltI = 0x1700, AltO = 0x1800, AltC = 0x2E00;

class MenuStep : public LoopTest {
 protected:
  // The keys in one cycle: the menu and what is typed into it.
  void Command(const std::vector<int>& keys) {
    bool first = true;
    for (int k : keys) {
      HeadlessPushKey(k, first ? SHIFT_ALT : 0);
      first = false;
    }
    Cycle();
    EXPECT_EQ(HeadlessPendingKeys(), 0) << "a menu did not take every key";
  }
};

}  // namespace

TEST_F(MenuStep, PullDownItemsAreHandledAsTypedKeys) {
  struct Case { std::vector<int> keys; ObjectKind mode; };
  const Case cases[] = {
      {{AltM, '3'}, KindVertex},                 // digits choose by position
      {{AltM, 'l'}, KindLineDef},                // the first item with that hot key
      {{AltM, 's'}, KindSector},
      {{AltM, keys::Esc}, KindThing},
      {{AltM, keys::Down, keys::Down, keys::Down, keys::Down, keys::Enter}, KindVertex},   // Next mode
  };
  for (const Case& c : cases) {
    Begin(TwoRooms());
    Command(c.keys);
    EXPECT_EQ(state.activeKind, c.mode) << c.keys.size();
    EndEditorRun(&state);
  }
}

TEST_F(MenuStep, FileQuitLeavesLikeQ) {
  Begin(TwoRooms());
  HeadlessPushKey(AltF, SHIFT_ALT);
  HeadlessPushKey('q');
  EXPECT_FALSE(EditorCycle(&state));
}

// Every item of the menus does something now: File's Print writes the
// picture of the level.
TEST_F(MenuStep, FilePrintWritesThePicture) {
  ScratchDir dir;
  Begin(TwoRooms());
  Command({AltF, 'p', '1', '2', '5', '6', keys::Enter});
  Picture p = ReadPng(dir.File("LEVEL.PNG"));
  EXPECT_EQ(p.width, 256u);
}

TEST_F(MenuStep, TheVertexEditMenuHasThreeItems) {
  Begin(TwoRooms());
  Keys({'v'});
  const int beeps = Beeps([&] { Command({AltE, 'p', keys::Esc}); });   // no Preferences: beeps
  EXPECT_GE(beeps, 1);
  EXPECT_EQ(state.activeKind, KindVertex);
}

TEST_F(MenuStep, ClickOnTheBarOpensTheMenuUnderThePointer) {
  WithMouse();
  Begin(TwoRooms());
  // Press on "Modes", move down to its third row with the button held, let go.
  HeadlessPushMouse(200, 5, 1);
  HeadlessPushMouse(200, 19 + 8 + 2 * 10 + 5, 1);
  HeadlessPushMouse(200, 19 + 8 + 2 * 10 + 5, 0);
  Cycle();
  EXPECT_EQ(state.activeKind, KindVertex);
  Cycle();
  EXPECT_EQ(state.activeKind, KindVertex);
}
TEST_F(MenuStep, MiscObjectsAndCheckRunTheirOwnMenus) {
  WithMouse();
  Begin(TwoRooms());
  Keys({'n'});
  ASSERT_EQ(state.hotObject, 0);
  Command({AltI, keys::Esc});
  EXPECT_EQ(state.hotObject, -1);   // as after every misc operation
  // A new object goes to the middle of the screen, not under the bar; it
  // becomes the selection, in linedef mode.
  HeadlessPushMouse(300, 10, 0);
  Cycle();
  Command({AltO, '1', keys::Enter, keys::Enter});
  ASSERT_EQ(LineDefCount, 11);
  EXPECT_EQ(state.activeKind, KindLineDef);
  EXPECT_EQ(state.hotObject, 10);
  EXPECT_EQ(state.selection->number, 10);
  int sumX = 0, sumY = 0;
  for (int v = 6; v < VertexCount; v++) {
    sumX += VertexTable[v].x;
    sumY += VertexTable[v].y;
  }
  EXPECT_EQ(VertexCount, 10);
  EXPECT_NEAR(sumX / 4, ViewX, 1);
  EXPECT_NEAR(sumY / 4, ViewY, 1);
  Command({AltC, keys::Esc});   // a check menu left without a check changes nothing
  EXPECT_EQ(state.activeKind, KindLineDef);
  EXPECT_EQ(state.hotObject, 10);
}

TEST_F(MenuStep, ACheckThatStopsGoesToTheObject) {
  // Sector 1's ceiling below its floor: the texture check stops there.
  LoopLevel level = TwoRooms();
  level.sectors[1].ceilh = 0;
  Begin(level);
  HeadlessPushKey(keys::F10);
  HeadlessPushKey('4');
  HeadlessPushKey(keys::Space);   // "Press any key to see the object"
  Cycle();
  EXPECT_EQ(HeadlessPendingKeys(), 0);
  EXPECT_EQ(state.activeKind, KindSector);
  EXPECT_EQ(state.hotObject, 1);
  EXPECT_EQ(ViewX, 192);
  EXPECT_EQ(ViewY, 64);
}

TEST_F(MenuStep, ACheckThatStopsAtASideDefShowsItsLineDef) {
  // No name lists are loaded: every texture name is reported. The six flat
  // names are passed over; the first sidedef's is looked at.
  Begin(TwoRooms());
  Keys({'s'});
  for (int k : {keys::F10, int('5')}) HeadlessPushKey(k);
  for (int i = 0; i < 6; i++) HeadlessPushKey(keys::Space);
  HeadlessPushKey(keys::Esc);
  Cycle();
  EXPECT_EQ(HeadlessPendingKeys(), 0);
  EXPECT_EQ(state.activeKind, KindLineDef);
  EXPECT_EQ(state.hotObject, 0);
  EXPECT_EQ(ViewX, 0);
  EXPECT_EQ(ViewY, 64);
}

TEST_F(MenuStep, MiscOperationsWorkOnTheCurrentObjectWhenNothingIsMarked) {
  Begin(TwoRooms());
  Keys({'l', 'n', 'n'});
  ASSERT_EQ(state.hotObject, 1);
  HeadlessPushKey(keys::F8);
  HeadlessPushKey('6');   // Flip LineDef
  Cycle();
  EXPECT_EQ(HeadlessPendingKeys(), 0);
  EXPECT_EQ(LineDefTable[1].start, 2);   // was 1 -> 2
  EXPECT_EQ(LineDefTable[1].end, 1);
  EXPECT_EQ(LineDefTable[0].start, 0);   // the others stay
  EXPECT_TRUE(Selected().empty());
  EXPECT_EQ(state.hotObject, -1);
}
