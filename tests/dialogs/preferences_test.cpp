#include "dialogs/preferences.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "level/texnames.h"
#include "services/settings.h"
#include "support/freedoom_names.h"
#include "support/screen.h"
#include "support/testenv.h"
#include "wad/wadfile.h"

namespace {

// The menu of the editor's 640 x 480 screen, centred.
constexpr int MenuX = (639 - 419) / 2, MenuY = (479 - 78) / 2;

struct Defaults {
  std::string wall = "GRSTNPB", upper = "METL2", lower = "CHAINSD", floor = "FLOOR00",
              ceiling = "FLOOR04";
  int floorHeight = 0, ceilingHeight = 128;
};

void ExpectSettings(const Defaults& want, const std::string& what) {
  EXPECT_STREQ(walltexture, want.wall.c_str()) << what;
  EXPECT_STREQ(uppertexture, want.upper.c_str()) << what;
  EXPECT_STREQ(lowertexture, want.lower.c_str()) << what;
  EXPECT_STREQ(floortexture, want.floor.c_str()) << what;
  EXPECT_STREQ(ceiltexture, want.ceiling.c_str()) << what;
  EXPECT_EQ(floorheight, want.floorHeight) << what;
  EXPECT_EQ(ceilheight, want.ceilingHeight) << what;
}

// The real name lists of freedoom, whose texture and flat names include
// 8-character ones.
class Preferences : public ScreenTest {
 protected:
  static void SetUpTestSuite() { MountFreedoomNames(); }
  static void TearDownTestSuite() { ForgetFreedoomNames(); }
  void TearDown() override {
    ResetSettings();
    ScreenTest::TearDown();
  }
};

}  // namespace

TEST_F(Preferences, ChoicesChangeOneSettingAndEscapeChangesNothing) {
  Enter(0);
  struct Case {
    const char* what;
    std::vector<int> keys;
    void (*change)(Defaults&);
  };
  const Case cases[] = {
      {"wall", {'1', 'b', 'i', 'g', 'd', 'o', 'o', 'r', '2', keys::Enter},
       [](Defaults& d) { d.wall = "BIGDOOR2"; }},
      {"upper", {'2', 'b', 'i', 'g', 'd', 'o', 'o', 'r', '2', keys::Enter},
       [](Defaults& d) { d.upper = "BIGDOOR2"; }},
      {"lower", {'3', 's', 't', 'a', 'r', 't', 'a', 'n', '3', keys::Enter},
       [](Defaults& d) { d.lower = "STARTAN3"; }},
      {"floor", {'4', 'f', 'l', 'o', 'o', 'r', '0', '_', '7', keys::Enter},
       [](Defaults& d) { d.floor = "FLOOR0_7"; }},
      {"ceiling", {'5', 'c', 'e', 'i', 'l', '5', '_', '1', keys::Enter},
       [](Defaults& d) { d.ceiling = "CEIL5_1"; }},
      {"floor height", {'6', '-', '3', '2', keys::Enter}, [](Defaults& d) { d.floorHeight = -32; }},
      {"ceiling height", {'7', '5', '1', '1', keys::Enter}, [](Defaults& d) { d.ceilingHeight = 511; }},
      {"lowest floor height", {'6', '-', '5', '1', '2', keys::Enter},
       [](Defaults& d) { d.floorHeight = -512; }},
      // Cancelled or refused: nothing changes.
      {"menu escaped", {keys::Esc}, nullptr},
      {"wall escaped", {'1', keys::Esc}, nullptr},
      {"no such texture", {'1', 'b', 'i', 'g', keys::Enter, keys::Esc}, nullptr},
      {"a wall texture is no flat", {'4', 'b', 'i', 'g', 'd', 'o', 'o', 'r', '2', keys::Enter, keys::Esc},
       nullptr},
      {"height escaped", {'6', '4', keys::Esc}, nullptr},
      {"height out of range", {'7', '6', '0', '0', keys::Enter, keys::Esc}, nullptr},
  };
  for (const Case& c : cases) {
    ResetSettings();
    char* const wallBuffer = walltexture;
    HeadlessClearInput();
    for (int k : c.keys) HeadlessPushKey(k);
    EditPreferences(-1, -1);
    EXPECT_EQ(HeadlessPendingKeys(), 0) << c.what;
    Defaults want;
    if (c.change) c.change(want);
    ExpectSettings(want, c.what);
    EXPECT_EQ(walltexture, wallBuffer) << c.what << ": the name is written in place";
  }
}

// A later choice replaces the earlier one, and names of any length up to 8
// fit the Setting whatever it held before.
TEST_F(Preferences, ChoicesLastForTheRun) {
  Enter(0);
  PushKeys({'4', 'f', 'l', 'o', 'o', 'r', '0', '_', '7', keys::Enter});
  EditPreferences(-1, -1);
  PushKeys({'4', 'f', 'l', 'a', 't', '1', keys::Enter});
  EditPreferences(-1, -1);
  PushKeys({'6', '8', keys::Enter});
  EditPreferences(-1, -1);
  Defaults want;
  want.floor = "FLAT1";
  want.floorHeight = 8;
  ExpectSettings(want, "two floor textures and a height");
}

TEST_F(Preferences, MenuShowsTheCurrentValues) {
  Enter(0);
  std::strcpy(uppertexture, "BIGDOOR2");
  ceilheight = -40;
  HeadlessPushKey(keys::Esc);
  EditPreferences(-1, -1);
  // Items are numbered; the text follows its label at 26 pixels.
  auto itemY = [](int i) { return MenuY + 16 + i * 10 + 8; };
  EXPECT_TRUE(TextShown(MenuX + 10, MenuY + 8, "Preferences", 14));
  EXPECT_TRUE(TextShown(MenuX + 26, itemY(1), "- Change default \"upper\" texture (Current: BIGDOOR2)", 0));
  EXPECT_TRUE(TextShown(MenuX + 26, itemY(2), "- Change default \"lower\" texture (Current: CHAINSD)", 0));
  EXPECT_TRUE(TextShown(MenuX + 26, itemY(6), "- Change default ceiling height  (Current: -40)", 0));
}

// The choosers open below and right of the menu, each at its own height.
TEST_F(Preferences, ChoosersOpenBesideTheMenu) {
  struct Case { int item; const char* title; int dy; };
  const Case cases[] = {
      {'1', "Choose a wall texture", 34},
      {'3', "Choose a wall texture", 34},
      {'4', "Choose a floor texture", 44},
      {'5', "Choose a ceiling texture", 54},
  };
  for (const Case& c : cases) {
    Enter(2);   // the editor's own 256-colour mode: the chooser opens where asked
    PushKeys({c.item, keys::Esc});
    EditPreferences(30, 20);
    EXPECT_TRUE(TextShown(30 + 42 + 10, 20 + c.dy + 8, c.title, PaletteIndexOf(15))) << c.title;
  }
  // The number dialogs likewise.
  for (auto [item, dy] : {std::pair{'6', 64}, std::pair{'7', 74}}) {
    Enter(0);
    PushKeys({item, keys::Esc});
    EditPreferences(30, 20);
    EXPECT_TRUE(TextShown(30 + 42 + 10, 20 + dy + 8, "Enter a decimal number between -512 and 511:", PaletteIndexOf(15)))
        << char(item);
  }
}
