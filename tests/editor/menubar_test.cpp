#include "editor/menubar.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/clock.h"
#include "support/screen.h"

namespace {

constexpr int ScanFile = 0x21, ScanEdit = 0x12, ScanSearch = 0x1F, ScanModes = 0x32,
              ScanMisc = 0x17, ScanObjects = 0x18, ScanCheck = 0x2E, ScanHelp = 0x23;
constexpr char CheckMark = static_cast<char>(251);

class MenuBar : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    Enter(0);
    infobar = 0;
  }
  void TearDown() override {
    ResetSettings();
    ScreenTest::TearDown();
  }
  // Runs a menu on a cleared screen with these keys queued.
  int Run(int scan, ObjectKind mode, std::initializer_list<int> keys) {
    WipeScreen();
    HeadlessClearInput();
    PushKeys(keys);
    return RunPullDownMenu(scan, mode);
  }
};

TEST_F(MenuBar, BarLayout) {
  for (int videoMode : {0, 3}) {   // 640 and 800 pixels wide
    ResetGraphicsState();
    Enter(videoMode);
    WipeScreen();
    DrawMenuBar();
    int white = PaletteIndexOf(15);
    EXPECT_TRUE(TextShown(20, 4, "File  Edit  Search  Modes  Misc  Objects  Check", white));
    EXPECT_TRUE(TextShown(20, 6, "_     _     _       _       _    _        _", white));
    EXPECT_TRUE(TextShown(ScreenMaxX - 45, 4, "Help", white));
    EXPECT_TRUE(TextShown(ScreenMaxX - 45, 6, "_", white));
    EXPECT_EQ(Pixel(0, 0), white);
    EXPECT_EQ(Pixel(ScreenMaxX, 16), PaletteIndexOf(8));
    EXPECT_EQ(Pixel(400, 14), PaletteIndexOf(7));
    EXPECT_EQ(PixelsNot(0, 17, ScreenMaxX, ScreenMaxY, PaletteIndexOf(0)), 0);
  }
}

TEST_F(MenuBar, ClickRegionsAndGaps) {
  for (int videoMode : {0, 3}) {
    ResetGraphicsState();
    Enter(videoMode);
    const int help = 0x2300;
    struct Case { int x, code; };
    const std::vector<Case> cases = {
        {0, 0},        {8, 0},        {11, 0},       {12, 0x2100},  {59, 0x2100},
        {60, 0x1200},  {107, 0x1200}, {108, 0x1F00}, {171, 0x1F00}, {172, 0x3200},
        {227, 0x3200}, {228, 0x1700}, {275, 0x1700}, {276, 0x1800}, {347, 0x1800},
        {348, 0x2E00}, {405, 0x2E00}, {406, 0},      {450, 0},      {ScreenMaxX - 44, 0},
        {ScreenMaxX - 43, help},      {ScreenMaxX, help},
    };
    for (const Case& c : cases) EXPECT_EQ(MenuAltCodeAt(c.x), c.code) << "x " << c.x << " width " << ScreenMaxX + 1;
  }
}

TEST_F(MenuBar, OnlyFiveMenusArePullDowns) {
  for (int scan : {ScanFile, ScanEdit, ScanSearch, ScanModes, ScanHelp}) EXPECT_TRUE(IsPullDownMenuScan(scan)) << scan;
  for (int scan : {ScanMisc, ScanObjects, ScanCheck, 0x2D /* X */, 0, 0x3B})
    EXPECT_FALSE(IsPullDownMenuScan(scan)) << scan;
  // A scan code of no pull-down opens nothing and takes no key.
  EXPECT_EQ(Run(ScanMisc, KindThing, {'S'}), 0);
  EXPECT_EQ(PixelsNot(0, 0, ScreenMaxX, ScreenMaxY, 0), 0);
  EXPECT_EQ(HeadlessPendingKeys(), 1);
}

// Each item: its text in black with the hot character in white, or all of
// it dark grey when it has no hot position.
struct Item { std::string text; int hot; };
struct MenuCase {
  int scan;
  ObjectKind mode;
  int x;   // -1: flush with the right screen edge
  std::vector<Item> items;
};

void ExpectMenuShown(const MenuCase& m, int x) {
  const int y = 19;
  EXPECT_EQ(Pixel(x, y), 15) << "menu " << m.scan << " at " << x;
  EXPECT_EQ(Pixel(x - 1, y), 0) << "menu " << m.scan;
  EXPECT_EQ(Pixel(x + 5, y + int(m.items.size()) * 10 + 12), 8) << "bottom of menu " << m.scan;
  for (size_t i = 0; i < m.items.size(); i++) {
    const Item& item = m.items[i];
    int ty = y + 8 + int(i) * 10;
    if (item.hot < 0) {
      EXPECT_TRUE(TextShown(x + 10, ty, item.text, 8)) << item.text;
      continue;
    }
    std::string rest = item.text;
    rest[item.hot - 1] = ' ';
    EXPECT_TRUE(TextShown(x + 10, ty, rest, 0)) << item.text;
    EXPECT_TRUE(TextShown(x + 10 + (item.hot - 1) * 8, ty, item.text.substr(item.hot - 1, 1), 15)) << item.text;
  }
}

const std::vector<Item> ModeItems = {
    {"  Things              T", 3}, {"  Linedefs+Sidedefs   L", 3}, {"  Vertexes            V", 3},
    {"  Sectors             S", 3}, {"  Next mode         Tab", 3}, {"  Last mode   Shift+Tab", 3},
    {"  3D Preview          3", -1},
};

TEST_F(MenuBar, MenuTablesAsDrawn) {
  const std::vector<Item> edit = {{"Copy object(s)      O", 1}, {"Add object        Ins", 1},
                                  {"Delete object(s)  Del", 1}, {"Preferences        F5", 1}};
  std::vector<MenuCase> menus = {
      {ScanFile, KindThing, 18,
       {{"Save         F2", 1}, {"Save As ExMx F3", 6}, {"Print          ", 1}, {"Quit          Q", 1}}},
      {ScanEdit, KindSector, 66, edit},
      {ScanEdit, KindVertex, 66, {edit[0], edit[1], edit[2]}},
      {ScanSearch, KindThing, 114,
       {{"Find/Change       F4", 1}, {"Convert from Doom  Z", 1}, {"Next object        N", 1},
        {"Prev object        P", 1}, {"Jump to object...  J", 1}}},
      {ScanHelp, KindThing, -1,
       {{"  Keyboard & mouse  F1", 3}, {"  Info bar           I", 3}, {"  About ZANT...        ", 3}}},
  };
  for (const MenuCase& m : menus) {
    EXPECT_EQ(Run(m.scan, m.mode, {keys::Esc}), 0);
    // The widest item is 23 characters: 23 x 8 + 19 pixels from the right edge.
    ExpectMenuShown(m, m.x >= 0 ? m.x : ScreenMaxX - 23 * 8 - 19);
  }
  // The vertex mode's Edit menu ends after three items.
  Run(ScanEdit, KindVertex, {keys::Esc});
  EXPECT_EQ(PixelsNot(66 + 2, 19 + 43, 66 + 180, 19 + 60, 0), 0);
}

TEST_F(MenuBar, CheckMarksOnTheModeAndTheInfoBar) {
  const int modeTop = 19 + 8;
  const ObjectKind modes[] = {KindThing, KindLineDef, KindVertex, KindSector};
  for (int i = 0; i < 4; i++) {
    Run(ScanModes, modes[i], {keys::Esc});
    MenuCase m{ScanModes, modes[i], 178, ModeItems};
    m.items[i].text[0] = CheckMark;
    ExpectMenuShown(m, 178);
    for (int j = 0; j < 7; j++) {
      if (j == i) continue;
      EXPECT_EQ(PixelsNot(188, modeTop + j * 10, 195, modeTop + j * 10 + 7, 7), 0) << "no mark on item " << j;
    }
  }
  const int helpX = ScreenMaxX - 23 * 8 - 19;
  for (int16_t on : {0, 1}) {
    infobar = on;
    Run(ScanHelp, KindThing, {keys::Esc});
    if (on) {
      EXPECT_TRUE(TextShown(helpX + 10, modeTop + 10, std::string(1, CheckMark), 0));
    } else {
      EXPECT_EQ(PixelsNot(helpX + 10, modeTop + 10, helpX + 17, modeTop + 17, 7), 0);
    }
    EXPECT_EQ(PixelsNot(helpX + 10, modeTop, helpX + 17, modeTop + 7, 7), 0) << "never on the first item";
  }
}

TEST_F(MenuBar, ItemsReturnTheirKeyCodes) {
  struct Case { int scan; ObjectKind mode; std::vector<int> keys; int code; };
  const std::vector<Case> cases = {
      {ScanFile, KindThing, {'s'}, keys::F2},
      {ScanFile, KindThing, {'A'}, keys::F3},
      {ScanFile, KindThing, {'p'}, keys::CtrlP},
      {ScanFile, KindThing, {'q'}, 'Q'},
      {ScanFile, KindThing, {'1'}, keys::F2},   // digits choose by position
      {ScanFile, KindThing, {keys::Esc}, 0},
      {ScanEdit, KindThing, {'c'}, 'O'},
      {ScanEdit, KindThing, {'a'}, keys::Ins},
      {ScanEdit, KindThing, {'d'}, keys::Del},
      {ScanEdit, KindThing, {'p'}, keys::F5},
      {ScanEdit, KindVertex, {'4', keys::Esc}, 0},   // no fourth item to choose
      {ScanSearch, KindThing, {'f'}, keys::F4},
      {ScanSearch, KindThing, {'z'}, 'Z'},
      {ScanSearch, KindThing, {'n'}, 'N'},
      {ScanSearch, KindThing, {'p'}, 'P'},
      {ScanSearch, KindThing, {'j'}, 'J'},
      {ScanModes, KindThing, {'t'}, 'T'},
      {ScanModes, KindThing, {'l'}, 'L'},   // the first item with that hot key
      {ScanModes, KindThing, {'v'}, 'V'},
      {ScanModes, KindThing, {'s'}, 'S'},
      {ScanModes, KindThing, {'n'}, keys::CharTab},
      {ScanModes, KindThing, {'3'}, 'V'},   // position before hot key
      {ScanModes, KindThing, {'7'}, '3'},
      {ScanModes, KindThing, {keys::End, keys::Up, keys::Enter}, keys::ShiftTab},
      {ScanHelp, KindThing, {'k'}, keys::F1},
      {ScanHelp, KindThing, {'i'}, 'I'},
      {ScanHelp, KindThing, {'a'}, keys::ShiftF1},
  };
  for (const Case& c : cases) {
    WipeScreen();
    HeadlessClearInput();
    for (int k : c.keys) HeadlessPushKey(k);
    EXPECT_EQ(RunPullDownMenu(c.scan, c.mode), c.code) << "menu " << c.scan << " key " << c.keys[0];
    EXPECT_EQ(HeadlessPendingKeys(), 0);
  }
}

TEST_F(MenuBar, PreferencesAreNoHotKeyInVertexMode) {
  uint32_t before = PlatformTicks();
  EXPECT_EQ(Run(ScanEdit, KindVertex, {'p', keys::Esc}), 0);
  EXPECT_EQ(PlatformTicks() - before, 100u) << "one beep";
  before = PlatformTicks();
  EXPECT_EQ(Run(ScanEdit, KindSector, {'p'}), keys::F5);
  EXPECT_EQ(PlatformTicks() - before, 0u);
}

}  // namespace
