#include "editor/commands.h"

#include <gtest/gtest.h>

#include "toolkit/keys.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "editor/loop_fixture.h"
#include "objects/picking.h"
#include "objects/selection.h"
#include "support/notices.h"
#include "support/testenv.h"
#include "wad/wadfile.h"

namespace {


std::vector<int> Sorted(std::vector<int> v) {
  std::sort(v.begin(), v.end());
  return v;
}

std::pair<int, int> VertexAt(int n) { return {VertexTable[n].x, VertexTable[n].y}; }
std::pair<int, int> ThingAt(int n) { return {ThingTable[n].x, ThingTable[n].y}; }
std::pair<int, int> Ends(int l) { return {LineDefTable[l].start, LineDefTable[l].end}; }

class Commands : public LoopTest {
 protected:
  void Mode(int key) { Keys({key}); }
  void Select(std::initializer_list<int> numbers) {
    for (int n : numbers) SelectObject(&state.selection, n);
  }
  // The grid step reached by pressing G n times from no grid.
  void Grid(int presses) {
    for (int i = 0; i < presses; i++) Keys({'g'});
  }
};

}  // namespace

// ---- Mode changes ----

TEST_F(Commands, ModeChangesConvertTheSelection) {
  struct Case {
    const char* what;
    int fromMode;                 // key that enters the first mode
    std::vector<int> selected;
    std::vector<int> keys;
    ObjectKind mode;
    std::vector<int> result;
  };
  const Case cases[] = {
      // Sector 0's linedefs, one of which also borders sector 1: sector 1
      // has unselected linedefs and goes; sector 2 has none and stays.
      {"linedefs to sectors", 'L', {0, 1, 2, 3}, {keys::Tab}, KindSector, {0, 2}},
      {"sector to linedefs", 'S', {1}, {keys::ShiftTab}, KindLineDef, {2, 4, 5, 6}},
      {"sector to linedefs to vertexes", 'S', {1}, {keys::ShiftTab, keys::ShiftTab}, KindVertex,
       {2, 3, 4, 5}},
      {"vertexes to linedefs", 'V', {0, 1, 2}, {keys::Tab}, KindLineDef, {0, 1}},
      {"things to vertexes", 'T', {0}, {keys::Tab}, KindVertex, {}},
      {"sectors to things", 'S', {0}, {keys::Tab}, KindThing, {}},
      {"vertexes to things", 'V', {0, 1}, {keys::ShiftTab}, KindThing, {}},
      {"a letter forgets", 'L', {0, 1}, {'v'}, KindVertex, {}},
      {"the same letter forgets", 'L', {0, 1}, {'L'}, KindLineDef, {}},
  };
  for (const Case& c : cases) {
    Begin(TwoRooms());
    Mode(c.fromMode);
    for (int n : c.selected) SelectObject(&state.selection, n);
    state.selectingBox = true;
    for (int key : c.keys) Keys({key});
    EXPECT_EQ(state.activeKind, c.mode) << c.what;
    EXPECT_EQ(Sorted(Selected()), c.result) << c.what;
    EXPECT_EQ(state.hotObject, -1) << c.what;
    EXPECT_FALSE(state.selectingBox) << c.what;
    EndEditorRun(&state);
  }
}

TEST_F(Commands, VertexesFromLineDefsComeOnceEach) {
  Begin(TwoRooms());
  Mode('L');
  Select({0, 1, 3});   // v0-v1, v1-v2, v3-v0
  Keys({keys::ShiftTab});
  std::vector<int> got = Selected();
  EXPECT_EQ(got.size(), 4u);
  EXPECT_EQ(Sorted(got), std::vector<int>({0, 1, 2, 3}));
}

TEST_F(Commands, SelectZeroMakesTheFirstObjectCurrent) {
  select0 = 1;
  Begin(TwoRooms());
  Select({1});
  Keys({'t'});
  EXPECT_EQ(state.activeKind, KindThing);
  EXPECT_TRUE(Selected().empty());
  EXPECT_EQ(state.hotObject, 0);
  LoopLevel noThings = TwoRooms();
  noThings.things.clear();
  EndEditorRun(&state);
  Begin(noThings);
  Keys({'S', 'T'});
  EXPECT_EQ(state.hotObject, -1);
}

// ---- Marking and the selection box ----

TEST_F(Commands, MarkTogglesTheCurrentObject) {
  WithMouse();
  Begin(TwoRooms());
  EXPECT_EQ(Beeps([&] { Keys({'m'}); }), 1);   // nothing current yet
  PointAt(192, 64);                            // thing 1
  ASSERT_EQ(state.hotObject, 1);
  Keys({'m'});
  EXPECT_EQ(Selected(), std::vector<int>({1}));
  Keys({'M'});
  EXPECT_TRUE(Selected().empty());
  // The left button marks too; with swapbuttons it is the middle one.
  HeadlessPushMouse(MapToScreenX(192), MapToScreenY(64), 1);
  HeadlessPushMouse(MapToScreenX(192), MapToScreenY(64), 0);
  Cycle();
  Cycle();
  EXPECT_EQ(Selected(), std::vector<int>({1}));
  swapbuttons = 1;
  HeadlessPushMouse(MapToScreenX(192), MapToScreenY(64), 4);
  HeadlessPushMouse(MapToScreenX(192), MapToScreenY(64), 0);
  Cycle();
  Cycle();
  EXPECT_TRUE(Selected().empty());
}

TEST_F(Commands, SelectionBox) {
  struct Case { bool additive; bool byMouse; std::vector<int> before, after; };
  const Case cases[] = {
      {false, false, {5}, {0, 1, 2, 3}},
      {true, false, {5}, {0, 1, 2, 3, 5}},
      {true, false, {1, 4}, {0, 1, 2, 3, 4}},
      {false, true, {4}, {0, 1, 2, 3}},
  };
  for (const Case& c : cases) {
    addselbox = c.additive ? 1 : 0;
    WithMouse();
    Begin(TwoRooms());
    Mode('V');
    for (int n : c.before) SelectObject(&state.selection, n);
    if (c.byMouse) {
      // Shift with the left button opens the box, releasing it closes it.
      HeadlessSetShiftFlags(SHIFT_LEFT);
      PointAt(-10, 140, 1);
      HeadlessSetShiftFlags(0);
      PointAt(100, 60, 1);
      PointAt(140, -10, 1);
      EXPECT_TRUE(state.selectingBox);
      PointAt(140, -10, 0);
    } else {
      PointAt(-10, 140);
      Keys({'M'}, SHIFT_LEFT);
      EXPECT_TRUE(state.selectingBox);
      PointAt(140, -10);
      Keys({'m'});
    }
    EXPECT_FALSE(state.selectingBox);
    EXPECT_EQ(Sorted(Selected()), c.after);
    EXPECT_EQ(state.hotObject, state.selection ? state.selection->number : -1);
    EndEditorRun(&state);
  }
}

TEST_F(Commands, EscClosesTheBoxWithoutSelecting) {
  WithMouse();
  Begin(TwoRooms());
  Mode('V');
  PointAt(-10, 140);
  Keys({'M'}, SHIFT_LEFT);
  PointAt(140, -10);
  Keys({keys::Esc});
  EXPECT_FALSE(state.selectingBox);
  EXPECT_TRUE(Selected().empty());
}

// ---- Dragging ----

TEST_F(Commands, DragSnapsToTheGrid) {
  WithMouse();
  Begin(TwoRooms());
  Grid(4);   // 32
  ASSERT_EQ(state.gridStep, 32);
  // A thing by the right button: it lands on the snapped pointer.
  PointAt(64, 64);
  ASSERT_EQ(state.hotObject, 0);
  PointAt(64, 64, 2);
  EXPECT_TRUE(state.dragging);
  PointAt(100, 70, 2);
  EXPECT_EQ(ThingAt(0), std::make_pair(96, 64));
  PointAt(100, 70, 0);
  EXPECT_FALSE(state.dragging);
  EXPECT_EQ(LevelChanged, 1);

  // A vertex by the key.
  Mode('V');
  PointAt(256, 128);
  ASSERT_EQ(state.hotObject, 4);
  Keys({'d'});
  PointAt(290, 150);
  EXPECT_EQ(VertexAt(4), std::make_pair(288, 160));
  Keys({'D'});
  EXPECT_FALSE(state.dragging);
  EXPECT_EQ(VertexCount, 6);
  EXPECT_EQ(MapChanged, 1);
}

TEST_F(Commands, DraggingAMarkedGroupMovesItTogether) {
  WithMouse();
  Begin(TwoRooms());
  Mode('L');
  Select({5, 4});   // v4-v5 and v2-v4
  PointAt(256, 64);   // on linedef 5
  ASSERT_EQ(state.hotObject, 5);
  Keys({'D'});
  PointAt(266, 74);
  EXPECT_EQ(VertexAt(2), std::make_pair(138, 138));
  EXPECT_EQ(VertexAt(4), std::make_pair(266, 138));
  EXPECT_EQ(VertexAt(5), std::make_pair(266, 10));
  EXPECT_EQ(VertexAt(3), std::make_pair(128, 0));
  EXPECT_EQ(state.selection->number, 5);   // the linedef under the pointer leads
}

TEST_F(Commands, EscStopsDraggingWithoutMerging) {
  expert = 1;
  for (int stopKey : {keys::Esc, int('D')}) {
    WithMouse();
    Begin(TwoRooms());
    Mode('V');
    PointAt(256, 128);
    Keys({'D'});
    PointAt(256, 0);   // onto vertex 5
    Keys({stopKey});
    EXPECT_FALSE(state.dragging);
    if (stopKey == keys::Esc) {
      EXPECT_EQ(VertexCount, 6);
      EXPECT_EQ(VertexAt(4), std::make_pair(256, 0));
    } else {
      EXPECT_EQ(VertexCount, 5);   // merged
    }
    EndEditorRun(&state);
  }
}

TEST_F(Commands, DragWithNothingBeepsAndStops) {
  WithMouse();
  Begin(TwoRooms());
  Keys({'D'});
  EXPECT_TRUE(state.dragging);
  EXPECT_EQ(Beeps([&] { PointAt(10, 10); }), 1);
  EXPECT_FALSE(state.dragging);
}

TEST_F(Commands, CopyDragsTheCopies) {
  WithMouse();
  Begin(TwoRooms());
  PointAt(64, 64);
  Keys({'o'});
  ASSERT_EQ(ThingCount, 3);
  EXPECT_TRUE(state.dragging);
  EXPECT_EQ(state.hotObject, 2);
  PointAt(80, 40);
  EXPECT_EQ(ThingAt(2), std::make_pair(80, 40));
  EXPECT_EQ(ThingAt(0), std::make_pair(64, 64));
  EXPECT_EQ(ThingTable[2].type, 1);
}

// ---- Delete ----

TEST_F(Commands, Delete) {
  struct Case { int mode; bool expertOn; std::vector<int> selected; int answer; int linedefs, things; };
  const Case cases[] = {
      {'T', false, {}, 0, 7, 1},            // things: never asked
      {'L', false, {}, keys::Y, 6, 2},
      {'L', false, {}, keys::N, 7, 2},
      {'L', false, {4, 5}, keys::Y, 5, 2},
      {'L', true, {4, 5}, 0, 5, 2},         // expert: not asked
  };
  for (const Case& c : cases) {
    expert = c.expertOn ? 1 : 0;
    Begin(TwoRooms());
    Mode(c.mode);
    Keys({'n'});   // object 0 current
    for (int n : c.selected) SelectObject(&state.selection, n);
    HeadlessPushKey(keys::Del);
    if (c.answer) HeadlessPushKey(c.answer);
    Cycle();
    EXPECT_EQ(HeadlessPendingKeys(), 0);
    EXPECT_EQ(LineDefCount, c.linedefs);
    EXPECT_EQ(ThingCount, c.things);
    const bool deleted = c.linedefs != 7 || c.things != 2;
    EXPECT_EQ(state.hotObject, deleted ? -1 : 0);
    if (deleted) {
      EXPECT_TRUE(Selected().empty());
    }
    EndEditorRun(&state);
  }
  // Without a current object Del is refused.
  Begin(TwoRooms());
  EXPECT_EQ(Beeps([&] { Keys({keys::Del}); }), 1);
  EXPECT_EQ(ThingCount, 2);
}

// ---- Insert ----

TEST_F(Commands, InsertLineDefsAlongMarkedVertexes) {
  struct Case { std::vector<int> marked; int shift; std::vector<std::pair<int, int>> ends; int hot; };
  const Case cases[] = {
      // a, b, c marked in this order: a->b, b->c.
      {{5, 6, 7}, 0, {{6, 7}, {5, 6}}, 8},
      // With Shift also c->a.
      {{5, 6, 7}, SHIFT_LEFT, {{6, 7}, {5, 6}, {7, 5}}, 9},
      // Existing linedefs are reused in either direction.
      {{3, 2, 4}, 0, {{2, 4}, {2, 3}}, 2},
      // Two vertexes: no closing linedef even with Shift.
      {{6, 7}, SHIFT_LEFT, {{6, 7}}, 7},
  };
  for (const Case& c : cases) {
    LoopLevel level = TwoRooms();
    level.vertexes.push_back({400, 0});
    level.vertexes.push_back({400, 128});
    Begin(level);
    Mode('V');
    for (int n : c.marked) SelectObject(&state.selection, n);
    const int before = LineDefCount;
    Keys({keys::Ins}, c.shift);
    EXPECT_EQ(state.activeKind, KindLineDef);
    std::vector<std::pair<int, int>> ends;
    for (int l : Selected()) ends.push_back(Ends(l));
    EXPECT_EQ(ends, c.ends);
    EXPECT_EQ(state.hotObject, c.hot);
    int created = 0;
    for (int l : Selected()) created += l >= before;
    EXPECT_EQ(LineDefCount, before + created);
    EndEditorRun(&state);
  }
}

TEST_F(Commands, InsertSectorOnMarkedLineDefs) {
  LoopLevel level = TwoRooms();
  level.vertexes.push_back({400, 0});
  level.linedefs.push_back({5, 6, 1, 0, 0, -1, -1});   // linedef 7 without sides
  Begin(level);
  Mode('L');
  Select({7, 0});   // 0 has one side in sector 0
  Keys({keys::Ins});
  ASSERT_EQ(SectorCount, 4);
  ASSERT_EQ(SideDefCount, 10);
  EXPECT_EQ(state.activeKind, KindSector);
  EXPECT_EQ(Selected(), std::vector<int>({3}));
  EXPECT_EQ(state.hotObject, 3);
  const LineDef& l0 = LineDefTable[0];
  EXPECT_EQ(l0.sidedef1, 0);
  EXPECT_EQ(l0.sidedef2, 8);
  EXPECT_EQ(l0.flags, 4);
  EXPECT_EQ(std::string(SideDefTable[0].normal, 1), "-");
  EXPECT_EQ(SideDefTable[0].normal[1], 0);
  EXPECT_EQ(SideDefTable[8].normal[0], '-');
  EXPECT_EQ(LineDefTable[7].sidedef1, 9);
  EXPECT_EQ(LineDefTable[7].sidedef2, -1);
  EXPECT_EQ(SideDefTable[8].sector, 3);
  EXPECT_EQ(SideDefTable[9].sector, 3);
  // Floor and ceiling come from the sector already there, not type or tag.
  const Sector& s = SectorTable[3];
  EXPECT_EQ(s.floorh, 0);
  EXPECT_EQ(s.ceilh, 128);
  EXPECT_EQ(s.light, 160);
  EXPECT_EQ(std::string(s.floort), "FLAT1");
  EXPECT_EQ(std::string(s.ceilt), "CEIL1");
  EXPECT_NE(s.type, 7);
  EXPECT_NE(s.tag, 3);
  EXPECT_EQ(MapChanged, 1);
}

TEST_F(Commands, InsertSectorRefusesALineDefWithTwoSides) {
  Begin(TwoRooms());
  Mode('L');
  Select({0, 2, 1});
  const int beeps = Beeps([&] { Keys({keys::Ins}); });
  EXPECT_EQ(beeps, 1);
  EXPECT_TRUE(BoxShown("Error: cannot add the new Sector", "LineDef #2 already has two SideDefs", 30));
  EXPECT_EQ(SectorCount, 3);
  EXPECT_EQ(SideDefCount, 8);
  EXPECT_EQ(LevelChanged, 0);
  EXPECT_EQ(state.activeKind, KindLineDef);
}

TEST_F(Commands, InsertOneObjectAtThePointer) {
  WithMouse();
  expert = 1;
  Begin(TwoRooms());
  Grid(4);   // 32
  // A thing, a copy of the current one, on the grid.
  PointAt(192, 64);
  PointAt(100, 40);
  Keys({keys::Ins});
  ASSERT_EQ(ThingCount, 3);
  EXPECT_EQ(ThingAt(2), std::make_pair(96, 32));
  EXPECT_EQ(ThingTable[2].type, 2);
  EXPECT_EQ(state.hotObject, 2);
  // A vertex dropped onto another is merged with it.
  Mode('V');
  PointAt(250, 5);
  Keys({keys::Ins});
  EXPECT_EQ(VertexCount, 6);
  PointAt(300, 200);
  Keys({keys::Ins});
  EXPECT_EQ(VertexCount, 7);
  EXPECT_EQ(VertexAt(6), std::make_pair(288, 192));
  // A linedef whose vertex dialog is cancelled is taken back.
  Mode('L');
  Keys({keys::Ins});
  EXPECT_EQ(LineDefCount, 7);
  EXPECT_EQ(state.hotObject, -1);
  EndEditorRun(&state);

  // A level without vertexes gets no linedef.
  Begin(LoopLevel{});
  Mode('L');
  EXPECT_EQ(Beeps([&] { Keys({keys::Ins}); }), 1);
  EXPECT_EQ(LineDefCount, 0);
  EXPECT_EQ(LevelChanged, 0);
}

// ---- Leaving ----

TEST_F(Commands, QuitAndEsc) {
  struct Case { const char* what; bool changed; std::vector<int> keys; bool quits; };
  const Case cases[] = {
      {"Q without changes", false, {'q'}, true},
      {"Q with changes and the name cancelled", true, {'Q'}, false},
      {"Esc without changes", false, {keys::Esc}, true},
      {"Esc with changes, confirmed", true, {keys::Esc, keys::Y}, true},
      {"Esc with changes, not confirmed", true, {keys::Esc, keys::N}, false},
  };
  for (const Case& c : cases) {
    Begin(TwoRooms());
    Select({0});
    if (c.changed) LevelChanged = 1;
    for (int key : c.keys) HeadlessPushKey(key);
    const bool running = EditorCycle(&state);
    EXPECT_EQ(running, !c.quits) << c.what;
    EXPECT_TRUE(Selected().empty()) << c.what;
    EXPECT_EQ(HeadlessPendingKeys(), 0) << c.what;
    EndEditorRun(&state);
  }
}

TEST_F(Commands, RunEditorEndsOnlyWhenTheChangesMayBeLost) {
  // Changes made, then Esc answered "no" and later "yes".
  TwoRooms().Load();
  expert = 1;
  for (int key : {0x1474 /* t */, keys::Ins, keys::Esc, keys::N, keys::Esc, keys::Y}) HeadlessPushKey(key);
  RunEditor(1, 1);
  EXPECT_EQ(HeadlessPendingKeys(), 0);
  EXPECT_EQ(LevelChanged, 1);
  EXPECT_EQ(ThingCount, 3);
}

// ---- On a real level ----

namespace {

class RealLevel : public Commands {
 protected:
  static void SetUpTestSuite() { MountMainWad(FreedoomWad); }
  static void TearDownTestSuite() { CloseAllWads(); }
  void RandomRun(bool mouse);
  void Load(int episode, int mission) {
    LoadLevel(episode, mission);
    BeginEditorRun(&state, episode, mission);
    state.endWhenInputRunsOut = false;
  }
};

int LineDefsWithASide() {
  int n = 0;
  for (int l = 0; l < LineDefCount; l++) n += LineDefTable[l].sidedef1 >= 0 || LineDefTable[l].sidedef2 >= 0;
  return n;
}

}  // namespace

TEST_F(RealLevel, BoxOverTheWholeLevelThenConversions) {
  WithMouse();
  zoom = 20;
  Load(1, 1);
  const int vertexes = VertexCount, sectors = SectorCount, sided = LineDefsWithASide();
  Mode('V');
  // Corners beyond the level's bounds on both sides.
  HeadlessPushMouse(0, 20, 0);
  Keys({'M'}, SHIFT_LEFT);
  HeadlessPushMouse(ScreenMaxX, ScreenMaxY, 0);
  Keys({'M'});
  ASSERT_EQ(static_cast<int>(Selected().size()), vertexes);
  Keys({keys::Tab});   // every linedef has both ends selected
  EXPECT_EQ(state.activeKind, KindLineDef);
  EXPECT_EQ(static_cast<int>(Selected().size()), LineDefCount);
  Keys({keys::Tab});   // no linedef is left unselected
  EXPECT_EQ(state.activeKind, KindSector);
  EXPECT_EQ(static_cast<int>(Selected().size()), sectors);
  Keys({keys::ShiftTab});
  EXPECT_EQ(static_cast<int>(Selected().size()), sided);
  Keys({keys::ShiftTab});
  EXPECT_EQ(static_cast<int>(Selected().size()), vertexes);
  EXPECT_EQ(LevelChanged, 0);
}

TEST_F(RealLevel, ZoomToEverySectorShowsIt) {
  Load(1, 1);
  int atTheCentre = 0;
  for (int n = 0; n < SectorCount; n++) {
    ZoomFactor = 0.25f;
    ZoomToObject(KindSector, n);
    if (PickObject(KindSector, ViewX, ViewY, ViewX, ViewY) == n)
      atTheCentre++;
    else
      EXPECT_EQ(ZoomFactor, 0.25f) << "sector " << n;   // seen from a linedef at the old scale
    EXPECT_EQ(CursorX, MidScreenX);
  }
  // Most sectors' positions lie inside them.
  EXPECT_GT(atTheCentre, SectorCount / 2);
}

// ---- A level that holds the most objects it can ----

TEST_F(Commands, AFullLevelGetsNothingHalfBuilt) {
  LoopLevel level = TwoRooms();
  level.vertexes.push_back({400, 0});
  level.vertexes.push_back({400, 128});
  // Room for one more linedef only.
  while (level.linedefs.size() < 32766) level.linedefs.push_back(level.linedefs[0]);
  Begin(level);
  Mode('V');
  Select({5, 6, 7});   // would need two new linedefs
  {
    RecordedNotices notices;
    Keys({keys::Ins});
    EXPECT_EQ(notices.notices, std::vector<std::string>{
                                   "The level holds the most LineDefs & SideDefs it can (32767). Nothing was changed."});
  }
  EXPECT_EQ(LineDefCount, 32766);
  EXPECT_EQ(LevelChanged, 0);
  EndEditorRun(&state);

  // Copying two linedefs would need two.
  Begin(level);
  Mode('L');
  Select({4, 5});
  Keys({'n'});
  Keys({'O'});
  EXPECT_EQ(LineDefCount, 32766);
  EXPECT_EQ(VertexCount, 8);
  EXPECT_FALSE(state.dragging);
  EXPECT_EQ(LevelChanged, 0);
}

// ---- Jumping to an object and editing it ----

TEST_F(Commands, JumpGoesToTheNumberTyped) {
  Begin(TwoRooms());
  Mode('V');
  HeadlessPushKey('j');
  PushText("4");
  HeadlessPushKey(keys::Enter);
  Cycle();
  EXPECT_EQ(HeadlessPendingKeys(), 0);
  EXPECT_EQ(state.hotObject, 4);
  EXPECT_EQ(ViewX, 256);
  EXPECT_EQ(ViewY, 128);
  // Cancelled, nothing changes.
  for (int k : {int('#'), keys::Esc}) HeadlessPushKey(k);
  Cycle();
  EXPECT_EQ(state.hotObject, 4);
  EXPECT_EQ(ViewX, 256);
}

TEST_F(Commands, EnterEditsTheCurrentObjectWhenNothingIsMarked) {
  Begin(TwoRooms());
  EXPECT_EQ(Beeps([&] { Keys({keys::Enter}); }), 1);   // nothing current
  Keys({'n'});
  HeadlessPushKey(keys::Enter);
  HeadlessPushKey(keys::Esc);
  Cycle();
  EXPECT_EQ(HeadlessPendingKeys(), 0);
  EXPECT_TRUE(Selected().empty());
  EXPECT_EQ(state.hotObject, 0);
}

// ---- Many commands in a row ----

namespace {

// Every reference of the level names an object that exists.
std::string FirstBrokenReference() {
  for (int l = 0; l < LineDefCount; l++) {
    const LineDef& d = LineDefTable[l];
    if (d.start < 0 || d.start >= VertexCount || d.end < 0 || d.end >= VertexCount)
      return "linedef " + std::to_string(l) + " vertexes";
    for (int side : {d.sidedef1, d.sidedef2})
      if (side < -1 || side >= SideDefCount) return "linedef " + std::to_string(l) + " sidedef";
  }
  for (int s = 0; s < SideDefCount; s++)
    if (SideDefTable[s].sector < -1 || SideDefTable[s].sector >= SectorCount)
      return "sidedef " + std::to_string(s) + " sector";
  return "";
}

}  // namespace

// Commands and pointer moves drawn at random over a real level: every
// cycle leaves the level's references, the current object and the
// selection naming objects that exist.
TEST_F(RealLevel, RandomCommandsKeepTheLevelWhole) {
  for (bool mouse : {true, false}) {
    SCOPED_TRACE(mouse ? "with a mouse" : "without a mouse");
    RandomRun(mouse);
    EndEditorRun(&state);
    ForgetLevel();
  }
}

void RealLevel::RandomRun(bool mouse) {
  if (mouse) WithMouse();
  MousePresent = mouse ? 1 : 0;
  expert = 1;
  zoom = 8;
  Load(1, 1);
  const int commands[] = {'t', 'v', 'l', 's', keys::Tab, keys::ShiftTab, 'm', 'M', 'd', 'o', keys::Del,
                          keys::Ins, 'n', 'p', 'c', 'g', 'G', 'h', '+', '-', '3', keys::Up, keys::Left,
                          keys::PgUp, keys::Home, keys::End, keys::PgDn, ' ', 'r', keys::F8, keys::F9,
                          keys::Enter, 'j'};
  uint32_t seed = 12345;
  auto next = [&](uint32_t n) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 8) % n;
  };
  for (int cycle = 0; cycle < 1500; cycle++) {
    const int buttons = next(10) == 0 ? 2 : next(12) == 0 ? 1 : 0;
    HeadlessPushMouse(20 + int(next(600)), 20 + int(next(440)), buttons);
    if (next(3) == 0) {
      const int key = commands[next(sizeof commands / sizeof commands[0])];
      HeadlessPushKey(key, next(4) == 0 ? SHIFT_LEFT : 0);
      // Whatever dialog the command opens is left at once.
      for (int i = 0; i < 4; i++) HeadlessPushKey(keys::Esc);
    }
    ASSERT_TRUE(EditorCycle(&state)) << "cycle " << cycle;
    HeadlessClearInput();
    ASSERT_EQ(FirstBrokenReference(), "") << "cycle " << cycle;
    ASSERT_LE(state.hotObject, LastObjectNumber(state.activeKind)) << "cycle " << cycle;
    for (SelectionList n = state.selection; n; n = n->next)
      ASSERT_LE(n->number, LastObjectNumber(state.activeKind)) << "cycle " << cycle;
  }
  // What the cycles left on the screen is what a full redraw shows.
  HeadlessPushMouse(320, 240, 0);
  Cycle();
  Cycle();
  const std::vector<uint8_t> cycled = Snapshot();
  state.fullRedraw = true;
  Cycle();
  EXPECT_TRUE(Snapshot() == cycled);
}
