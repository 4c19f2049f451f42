#include "editor/loop.h"

#include <gtest/gtest.h>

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
