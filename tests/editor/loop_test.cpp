#include "editor/loop.h"

#include <gtest/gtest.h>

#include "toolkit/keys.h"

#include <cmath>
#include <string>
#include <vector>

#include "editor/loop_fixture.h"
#include "objects/picking.h"

namespace {

constexpr int KeyYes = 0x1579;

// The scale as the whole number n of 1/n, or as a negative -m of m/1.
std::string Scale() {
  if (ZoomFactor >= 1.0f) return std::to_string(static_cast<int>(ZoomFactor)) + "/1";
  return "1/" + std::to_string(static_cast<int>(std::lround(1.0 / ZoomFactor)));
}

}  // namespace

// ---- Start and end of a run ----

TEST_F(LoopTest, StartClampsTheZoomSettingAndCentresTheView) {
  struct Case { int setting, stored; };
  for (Case c : {Case{0, 1}, Case{25, 20}, Case{7, 7}}) {
    zoom = static_cast<int16_t>(c.setting);
    TwoRooms().Load();
    BeginEditorRun(&state, 1, 1);
    EXPECT_EQ(zoom, c.stored);
    EXPECT_FLOAT_EQ(ZoomFactor, 1.0f / static_cast<float>(c.stored));
    EXPECT_EQ(ViewX, 128);
    EXPECT_EQ(ViewY, 64);
    EXPECT_EQ(CursorX, MidScreenX);
    EXPECT_EQ(CursorY, MidScreenY);
    EndEditorRun(&state);
  }
}

TEST_F(LoopTest, StartClearsTheChangeFlagsButKeepsARenumberingLoad) {
  for (int renumbered : {0, 1}) {
    LoadRenumberedVertexes = static_cast<int16_t>(renumbered);
    LoopLevel level = TwoRooms();
    level.Load();
    LevelChanged = MapChanged = 1;
    BeginEditorRun(&state, 1, 1);
    EXPECT_EQ(LevelChanged, 0);
    EXPECT_EQ(MapChanged, renumbered);
    EndEditorRun(&state);
  }
  LoadRenumberedVertexes = 0;
}

TEST_F(LoopTest, WithoutAMouseTheSoftwarePointerIsDrawn) {
  Begin(TwoRooms());
  EXPECT_EQ(fakecursor, 1);
  Cycle();
  // The pointer's cross in yellow, XORed over the black map background.
  EXPECT_NE(Pixel(CursorX + 15, CursorY + 13), 0);
  EXPECT_NE(Pixel(CursorX - 15, CursorY + 13), 0);
  EXPECT_EQ(Pixel(CursorX + 15, CursorY), 0);
}

TEST_F(LoopTest, EscWithNoChangesEndsTheRun) {
  TwoRooms().Load();
  HeadlessPushKey('n');
  RunEditor(1, 1);   // the empty queue answers Esc
  EXPECT_EQ(LevelChanged, 0);
}

// ---- Zoom ----

TEST_F(LoopTest, ZoomSequencesAndLimits) {
  struct Case { int start; std::vector<int> keys; std::vector<std::string> scales; int beeps; };
  const Case cases[] = {
      {8, {'+', '+', '+', '+', '+', '+', '+', '+', '+'},
       {"1/7", "1/6", "1/5", "1/4", "1/3", "1/2", "1/1", "2/1", "4/1"}, 0},
      {1, {'=', '+', '+'}, {"2/1", "4/1", "4/1"}, 1},
      {1, {'-', '-', '_'}, {"1/2", "1/3", "1/4"}, 0},
      {19, {'-', '-', '-', '-'}, {"1/20", "1/21", "1/21", "1/21"}, 2},
      {5, {'0', '1', '9', '3'}, {"1/10", "1/1", "1/9", "1/3"}, 0},
  };
  for (const Case& c : cases) {
    zoom = static_cast<int16_t>(c.start);
    Begin(TwoRooms());
    Cycle();
    std::vector<std::string> scales;
    const int beeps = Beeps([&] {
      for (int key : c.keys) {
        Keys({key});
        scales.push_back(Scale());
      }
    });
    EXPECT_EQ(scales, c.scales) << "from 1/" << c.start;
    EXPECT_EQ(beeps, c.beeps) << "from 1/" << c.start;
    EndEditorRun(&state);
  }
}

TEST_F(LoopTest, ZoomKeepsThePointUnderThePointer) {
  WithMouse();
  zoom = 4;
  Begin(TwoRooms());
  HeadlessPushMouse(500, 100, 0);
  Cycle();
  const int mapX = ScreenToMapX(500), mapY = ScreenToMapY(100);
  for (int key : {'+', '+', '+', '+', '-', '-', '7', '0', '2'}) {
    Keys({key});
    EXPECT_NEAR(MapToScreenX(mapX), 500, 2) << Scale();
    EXPECT_NEAR(MapToScreenY(mapY), 100, 2) << Scale();
  }
}

// The wheel zooms by the steps of + and - around the pointer, as far as
// they go: towards the user out, away from the user in.
TEST_F(LoopTest, WheelZoomsAsPlusAndMinusAroundThePointer) {
  WithMouse();
  zoom = 4;
  Begin(TwoRooms());
  HeadlessPushMouse(500, 100, 0);
  Cycle();
  const int mapX = ScreenToMapX(500), mapY = ScreenToMapY(100);
  struct Step { int notches; const char* scale; };
  const Step steps[] = {{-1, "1/3"}, {-2, "1/1"}, {-4, "4/1"}, {-1, "4/1"}, {1, "2/1"},
                        {3, "1/3"}, {30, "1/21"}, {1, "1/21"}};
  for (const Step& step : steps) {
    HeadlessPushMouse(500, 100, 0, step.notches);
    Cycle();
    EXPECT_EQ(Scale(), step.scale) << step.notches;
    // Each step rounds the view to whole map units; over this many steps
    // that adds up to a few pixels at the largest scale.
    EXPECT_NEAR(MapToScreenX(mapX), 500, 4) << Scale();
    EXPECT_NEAR(MapToScreenY(mapY), 100, 4) << Scale();
  }
  // The same as the keys give, position included.
  EndEditorRun(&state);
  Begin(TwoRooms());
  HeadlessPushMouse(500, 100, 0);
  Cycle();
  Keys({'+', '+', '+'});
  const int16_t keysX = ViewX, keysY = ViewY;
  EndEditorRun(&state);
  Begin(TwoRooms());
  HeadlessPushMouse(500, 100, 0);
  Cycle();
  HeadlessPushMouse(500, 100, 0, -3);
  Cycle();
  EXPECT_EQ(ViewX, keysX);
  EXPECT_EQ(ViewY, keysY);
}

// ---- Grid, next and previous ----

TEST_F(LoopTest, GridCycles) {
  Begin(TwoRooms());
  std::vector<int> down, up;
  for (int i = 0; i < 7; i++) {
    Keys({'g'});
    down.push_back(state.gridStep);
  }
  for (int i = 0; i < 7; i++) {
    Keys({'G'}, SHIFT_LEFT);
    up.push_back(state.gridStep);
  }
  EXPECT_EQ(down, std::vector<int>({256, 128, 64, 32, 16, 8, 0}));
  EXPECT_EQ(up, std::vector<int>({8, 16, 32, 64, 128, 256, 0}));
  Keys({'G'}, SHIFT_LEFT);
  Keys({'h'}, SHIFT_RIGHT);
  EXPECT_EQ(state.gridStep, 0);
  EXPECT_TRUE(state.showGrid);
  Keys({'h'});
  EXPECT_FALSE(state.showGrid);
}

TEST_F(LoopTest, NextAndPreviousWrap) {
  LoopLevel level = TwoRooms();
  level.things.push_back({300, 300, 0, 3, 7});   // three things
  Begin(level);
  std::vector<int> hot;
  for (int key : {'n', 'n', 'n', '>', 'p', 'p', 'p', '<'}) {
    Keys({key});
    hot.push_back(state.hotObject);
  }
  EXPECT_EQ(hot, std::vector<int>({0, 1, 2, 0, 2, 1, 0, 2}));

  // A mode without objects gives no current object either way.
  LoopLevel empty = TwoRooms();
  empty.things.clear();
  EndEditorRun(&state);
  Begin(empty);
  Keys({'N'});
  EXPECT_EQ(state.hotObject, -1);
  Keys({'P'});
  EXPECT_EQ(state.hotObject, -1);
}

// ---- The pointer: cursor keys and edge scrolling ----

TEST_F(LoopTest, CursorKeysMoveThePointer) {
  Begin(TwoRooms());
  CursorX = 100;
  CursorY = 60;
  Keys({keys::Up});
  EXPECT_EQ(CursorY, 40);
  Keys({keys::Space, keys::Left, keys::Left, keys::Right, keys::Down});
  EXPECT_EQ(CursorStep, 1);
  EXPECT_EQ(CursorX, 99);
  EXPECT_EQ(CursorY, 41);
  Keys({keys::Space});
  EXPECT_EQ(CursorStep, 20);
  EndEditorRun(&state);

  // With a mouse they move its pointer, and beep at the screen's edges.
  WithMouse();
  Begin(TwoRooms());
  HeadlessPushMouse(100, 10, 0);
  Cycle();
  EXPECT_EQ(Beeps([&] { Keys({keys::Up}); }), 1);
  Keys({keys::Down, keys::Right});
  int16_t x = 0, y = 0;
  GetMouseState(&x, &y, nullptr);
  EXPECT_EQ(x, 120);
  EXPECT_EQ(y, 30);
  HeadlessPushMouse(630, 240, 0);
  Cycle();
  EXPECT_EQ(Beeps([&] { Keys({keys::Right}); }), 1);
}

TEST_F(LoopTest, EdgeScrolling) {
  struct Case { int x, y; bool scrollLock; int viewX, viewY; };
  // The view starts at (128, 64) on a level from (0, 0) to (256, 128); a
  // scroll moves it by 40 map units at scale 1.
  const Case cases[] = {
      {3, 240, false, 88, 64},     // left margin of 8
      {8, 240, false, 88, 64},
      {9, 240, false, 128, 64},
      {320, 2, false, 128, 104},   // the top margin is 2
      {320, 3, false, 128, 64},
      {320, 471, false, 128, 24},
      {631, 471, false, 168, 24},  // a corner scrolls both ways
      {3, 240, true, 128, 64},     // Scroll Lock holds the view
  };
  for (const Case& c : cases) {
    WithMouse();
    Begin(TwoRooms());
    HeadlessSetShiftFlags(c.scrollLock ? SHIFT_SCROLL : 0);
    HeadlessPushMouse(c.x, c.y, 0);
    Cycle();
    EXPECT_EQ(ViewX, c.viewX) << c.x << "," << c.y;
    EXPECT_EQ(ViewY, c.viewY) << c.x << "," << c.y;
    HeadlessSetShiftFlags(0);
    EndEditorRun(&state);
  }
}

TEST_F(LoopTest, ScrollingStopsPastTheLevelsEdge) {
  WithMouse();
  Begin(TwoRooms());
  std::vector<int> views;
  for (int i = 0; i < 6; i++) {
    HeadlessPushMouse(0, 240, 0);
    Cycle();
    views.push_back(ViewX);
  }
  EXPECT_EQ(views, std::vector<int>({88, 48, 8, -32, -32, -32}));
  // The keys stop likewise, at half a screen a step.
  HeadlessPushMouse(320, 240, 0);
  Cycle();
  Keys({keys::End});
  EXPECT_EQ(ViewX, -32 + 319);
  EXPECT_EQ(Beeps([&] { Keys({keys::End}); }), 1);
}

TEST_F(LoopTest, WithoutAMouseTheEdgePushesThePointerBack) {
  Begin(TwoRooms());
  CursorX = 15;
  CursorY = 200;
  Keys({'n'});
  EXPECT_EQ(CursorX, 35);
  EXPECT_EQ(ViewX, 88);
  // The pointer's mark moved with it: nothing is left at the old place.
  // Scrolled to the edge of the level, the view stays and nothing redraws.
  ViewX = BoundsMinX;
  Keys({keys::Left});
  EXPECT_EQ(CursorX, 35);
  EXPECT_EQ(ViewX, BoundsMinX);
  EXPECT_NE(Pixel(35 + 15, CursorY + 13), 0);
  EXPECT_EQ(Pixel(15 + 15, CursorY + 13), 0);
}

// ---- ZoomToObject ----

namespace {

// A square room with a square hole in it: the room's centre lies in the
// hole, which is sector 1.
LoopLevel RoomWithAHole() {
  LoopLevel l;
  l.vertexes = {{0, 0}, {0, 512}, {512, 512}, {512, 0}, {192, 192}, {192, 320}, {320, 320}, {320, 192}};
  auto line = [](int s, int e, int sd1, int sd2) {
    return LineDef{int16_t(s), int16_t(e), int16_t(sd2 < 0 ? 1 : 4), 0, 0, int16_t(sd1), int16_t(sd2)};
  };
  l.linedefs = {line(0, 1, 0, -1), line(1, 2, 1, -1), line(2, 3, 2, -1), line(3, 0, 3, -1),
                line(4, 5, 4, 5),  line(5, 6, 6, 7),  line(6, 7, 8, 9),  line(7, 4, 10, 11)};
  for (int i = 0; i < 4; i++) l.sidedefs.push_back(WallSide(0));
  for (int i = 0; i < 4; i++) {
    l.sidedefs.push_back(WallSide(1));
    l.sidedefs.push_back(WallSide(0));
  }
  l.sectors = {LoopRoom(0, 128, 160), LoopRoom(0, 0, 160)};
  l.things = {{100, 100, 0, 1, 7}, {102, 100, 0, 2, 7}};
  return l;
}

}  // namespace

TEST_F(LoopTest, ZoomToObject) {
  struct Case { ObjectKind kind; int number; int viewX, viewY; std::string scale; };
  const Case cases[] = {
      // The hole's centre is inside it.
      {KindSector, 1, 256, 256, "1/2"},
      // The room is seen from its first linedef, a 36th of the way (256 / 7)
      // towards its centre, at the old scale.
      {KindSector, 0, 7, 256, "1/2"},
      // Two things 2 units apart: zoomed in until only the second one is
      // under the pointer.
      {KindThing, 1, 102, 100, "4/1"},
      {KindThing, 0, 100, 100, "1/2"},
      {KindLineDef, 2, 512, 256, "1/2"},
  };
  for (const Case& c : cases) {
    WithMouse();
    zoom = 2;
    Begin(RoomWithAHole());
    ZoomToObject(c.kind, c.number);
    EXPECT_EQ(ViewX, c.viewX) << c.kind << " " << c.number;
    EXPECT_EQ(ViewY, c.viewY) << c.kind << " " << c.number;
    EXPECT_EQ(Scale(), c.scale) << c.kind << " " << c.number;
    EXPECT_EQ(CursorX, MidScreenX);
    // The mouse's pointer went to the centre too.
    int16_t x = 0, y = 0;
    GetMouseState(&x, &y, nullptr);
    EXPECT_EQ(x, MidScreenX);
    EXPECT_EQ(y, MidScreenY);
    EndEditorRun(&state);
  }
}

// ---- Menus ----

TEST_F(LoopTest, MenuKeysThatOpenNothingBeep) {
  WithMouse();
  Begin(TwoRooms());
  // Alt+X, with Alt held and with Alt let go before the key was read.
  EXPECT_EQ(Beeps([&] { Keys({0x2D00}, SHIFT_ALT); }), 1);
  EXPECT_EQ(Beeps([&] { Keys({0x2D00}); }), 1);
  // A click on the bar left of the first menu and between Check and Help.
  for (int x : {8, 450}) {
    HeadlessPushMouse(x, 5, 1);
    HeadlessPushMouse(x, 5, 0);
    EXPECT_EQ(Beeps([&] {
                Cycle();
                Cycle();
              }),
              1)
        << x;
  }
  EXPECT_TRUE(Selected().empty());
}

TEST_F(LoopTest, DoomConversionAsksFirstAndDoesNotBeep) {
  constexpr int KeyYes = 0x1579;
  Begin(TwoRooms());
  HeadlessPushKey('z');
  HeadlessPushKey(0x316E);   // n
  EXPECT_EQ(Beeps([&] { Cycle(); }), 0);
  EXPECT_EQ(LevelChanged, 0);
  HeadlessPushKey('Z');
  HeadlessPushKey(KeyYes);
  EXPECT_EQ(Beeps([&] { Cycle(); }), 0);
  EXPECT_EQ(HeadlessPendingKeys(), 0);
  EXPECT_EQ(LevelChanged, 1);
  EXPECT_EQ(ThingTable[0].type, 1);   // player 1 stays player 1
}

// ---- What stays on the screen ----

// Highlights, marks and the software pointer are drawn with XOR and taken
// away by drawing them again: after any number of cycles the screen must
// be what a full redraw shows.
TEST_F(LoopTest, TheScreenAfterManyCyclesIsTheFullRedrawsOne) {
  struct Case { bool softwarePointer, ruler; int mode; };
  for (Case c : {Case{false, false, 'v'}, Case{true, false, 'v'}, Case{true, false, 't'},
                 Case{false, false, 'l'}, Case{false, true, 's'}, Case{true, true, 'l'}}) {
    WithMouse();
    fakecursor = c.softwarePointer ? 1 : 0;
    Begin(TwoRooms());
    Keys({c.mode});
    if (c.ruler) Keys({'r'});   // the ruler reaches over the panel and the coordinates
    // Over objects and between them, marking one on the way.
    PointAt(0, 0);
    PointAt(0, 128);
    Keys({'m'});
    PointAt(64, 64);
    PointAt(128, 128);
    PointAt(192, 64);
    PointAt(256, 0);
    const std::vector<uint8_t> cycled = Snapshot();
    state.fullRedraw = true;
    Cycle();
    EXPECT_TRUE(Snapshot() == cycled) << "mode " << char(c.mode) << (c.softwarePointer ? " with" : " without")
                                      << " the software pointer" << (c.ruler ? ", ruler on" : "");
    EndEditorRun(&state);
  }
}

TEST_F(LoopTest, TheRulerAndThePointerWithoutAMouseLeaveNothingBehind) {
  Begin(TwoRooms());
  CursorX = 300;
  CursorY = 200;
  state.fullRedraw = true;
  Cycle();
  const std::vector<int> sequence = {'r', keys::Right, keys::Up, 'r', keys::Left, 'R', keys::Space, keys::Down, 'r'};
  for (size_t i = 0; i < sequence.size(); i++) {
    Keys({sequence[i]});
    Cycle();   // shows the pointer's new coordinates
    const std::vector<uint8_t> cycled = Snapshot();
    state.fullRedraw = true;
    Cycle();
    EXPECT_TRUE(Snapshot() == cycled) << "after key " << i;
  }
}
