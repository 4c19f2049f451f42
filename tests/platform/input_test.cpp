// Keyboard and mouse: the key code table and the headless queues.
#include <SDL_keyboard.h>
#include <gtest/gtest.h>

#include "platform/bgi.h"
#include "platform/headless.h"
#include "platform/keyboard.h"
#include "platform/mousedriver.h"

namespace {

TEST(KeyTranslation, UsKeyboardCodes) {
  const int none = KMOD_NONE, shift = KMOD_LSHIFT, rshift = KMOD_RSHIFT, ctrl = KMOD_LCTRL,
            alt = KMOD_LALT, caps = KMOD_CAPS, num = KMOD_NUM;
  struct Case {
    int key, mods, code;
  } cases[] = {
      // Letters in every shift state; Alt gives the scan code alone.
      {SDLK_a, none, 0x1E61},  {SDLK_a, shift, 0x1E41},  {SDLK_a, rshift, 0x1E41},
      {SDLK_a, caps, 0x1E41},  {SDLK_a, caps | shift, 0x1E61}, {SDLK_a, ctrl, 0x1E01},
      {SDLK_a, alt, 0x1E00},   {SDLK_q, alt, 0x1000},    {SDLK_m, alt, 0x3200},
      {SDLK_z, none, 0x2C7A},  {SDLK_p, alt | shift, 0x1900}, {SDLK_c, ctrl | shift, 0x2E03},
      // Digits and punctuation with their shifted characters.
      {SDLK_1, none, 0x0231},  {SDLK_1, shift, 0x0221},  {SDLK_2, shift, 0x0340},
      {SDLK_2, ctrl, 0x0300},  {SDLK_0, alt, 0x8100},    {SDLK_MINUS, none, 0x0C2D},
      {SDLK_MINUS, shift, 0x0C5F}, {SDLK_EQUALS, shift, 0x0D2B}, {SDLK_SEMICOLON, shift, 0x273A},
      {SDLK_QUOTE, shift, 0x2822}, {SDLK_COMMA, shift, 0x333C}, {SDLK_SLASH, shift, 0x353F},
      {SDLK_BACKQUOTE, shift, 0x297E}, {SDLK_BACKSLASH, none, 0x2B5C}, {SDLK_LEFTBRACKET, shift, 0x1A7B},
      {SDLK_SPACE, none, 0x3920},
      // Control keys.
      {SDLK_ESCAPE, none, 0x011B}, {SDLK_RETURN, none, 0x1C0D}, {SDLK_RETURN, ctrl, 0x1C0A},
      {SDLK_BACKSPACE, none, 0x0E08}, {SDLK_TAB, none, 0x0F09}, {SDLK_TAB, shift, 0x0F00},
      // Function keys and their shifted forms.
      {SDLK_F1, none, 0x3B00}, {SDLK_F10, none, 0x4400}, {SDLK_F1, shift, 0x5400},
      {SDLK_F10, shift, 0x5D00}, {SDLK_F2, ctrl, 0x5F00}, {SDLK_F3, alt, 0x6A00},
      // The cursor block, and the keypad with and without Num Lock.
      {SDLK_UP, none, 0x4800}, {SDLK_DOWN, shift, 0x5000}, {SDLK_LEFT, none, 0x4B00},
      {SDLK_RIGHT, none, 0x4D00}, {SDLK_HOME, none, 0x4700}, {SDLK_END, none, 0x4F00},
      {SDLK_PAGEUP, none, 0x4900}, {SDLK_PAGEDOWN, none, 0x5100}, {SDLK_INSERT, none, 0x5200},
      {SDLK_DELETE, none, 0x5300}, {SDLK_LEFT, ctrl, 0x7300}, {SDLK_PAGEUP, ctrl, 0x8400},
      {SDLK_KP_8, none, 0x4800}, {SDLK_KP_8, num, 0x4838}, {SDLK_KP_8, num | shift, 0x4800},
      {SDLK_KP_8, shift, 0x4838}, {SDLK_KP_PERIOD, num, 0x532E}, {SDLK_KP_0, none, 0x5200},
      {SDLK_KP_PLUS, none, 0x4E2B}, {SDLK_KP_MINUS, num, 0x4A2D}, {SDLK_KP_ENTER, none, 0x1C0D},
      // Keys that give no code.
      {SDLK_LSHIFT, shift, 0}, {SDLK_LCTRL, ctrl, 0}, {SDLK_CAPSLOCK, none, 0},
      {SDLK_SCROLLLOCK, none, 0}, {SDLK_KP_5, alt | num, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(TranslateKey(c.key, c.mods), c.code)
        << SDL_GetKeyName(c.key) << " with modifiers 0x" << std::hex << c.mods;
}

TEST(KeyTranslation, TerminalCharactersBecomeTheCodesOfTheirKeys) {
  const int cases[][2] = {{'a', 0x1E61}, {'A', 0x1E41}, {'!', 0x0221}, {'7', 0x0837},
                          {' ', 0x3920}, {'\n', 0x1C0D}, {'\r', 0x1C0D}, {27, 0x011B},
                          {8, 0x0E08}, {9, 0x0F09},     {1, 0x1E01},    {0x7F, 0x0E7F},
                          {0xE9, 0x00E9}};
  for (const auto& c : cases) EXPECT_EQ(CharToKeyCode(c[0]), c[1]) << "character " << c[0];
}

TEST(KeyTranslation, ShiftFlags) {
  EXPECT_EQ(ShiftFlagsFromModifiers(KMOD_RSHIFT), SHIFT_RIGHT);
  EXPECT_EQ(ShiftFlagsFromModifiers(KMOD_LSHIFT), SHIFT_LEFT);
  EXPECT_EQ(ShiftFlagsFromModifiers(KMOD_RCTRL | KMOD_LALT), SHIFT_CTRL | SHIFT_ALT);
  EXPECT_EQ(ShiftFlagsFromModifiers(KMOD_SCROLL | KMOD_NUM | KMOD_CAPS),
            SHIFT_SCROLL | SHIFT_NUMLOCK | SHIFT_CAPSLOCK);
  EXPECT_EQ(ShiftFlagsFromModifiers(KMOD_NONE), 0);
}

class Headless : public ::testing::Test {
 protected:
  void SetUp() override {
    UseHeadlessBackend();
    HeadlessClearInput();
    HeadlessSetMousePresent(true);
    int driver = VGA, mode = VGAHI;
    initgraph(&driver, &mode, "");
  }
  void TearDown() override {
    HeadlessClearInput();
    closegraph();
  }
};

TEST_F(Headless, KeysComeInOrderWithTheirShiftFlags) {
  HeadlessPushKey(0x1E61);
  HeadlessPushKey(0x0F00, SHIFT_LEFT);
  EXPECT_EQ(HeadlessPendingKeys(), 2);
  EXPECT_EQ(bioskey(KEYBOARD_READY), 0x1E61);
  EXPECT_EQ(bioskey(KEYBOARD_READY), 0x1E61);  // testing does not take it
  EXPECT_EQ(bioskey(KEYBOARD_READ), 0x1E61);
  EXPECT_EQ(bioskey(KEYBOARD_SHIFTS), 0);
  EXPECT_EQ(bioskey(KEYBOARD_READ), 0x0F00);
  EXPECT_EQ(bioskey(KEYBOARD_SHIFTS), SHIFT_LEFT);
  EXPECT_EQ(bioskey(KEYBOARD_READY), 0);
  EXPECT_EQ(HeadlessPendingKeys(), 0);
  // Flags set apart stay until changed, combined with the key's own.
  HeadlessSetShiftFlags(SHIFT_SCROLL);
  HeadlessPushKey(0x1C0D, SHIFT_ALT);
  EXPECT_EQ(bioskey(KEYBOARD_SHIFTS), SHIFT_SCROLL | SHIFT_LEFT);
  bioskey(KEYBOARD_READ);
  EXPECT_EQ(bioskey(KEYBOARD_SHIFTS), SHIFT_SCROLL | SHIFT_ALT);
}

TEST_F(Headless, AWaitingReadWithNothingQueuedAnswersEsc) {
  EXPECT_EQ(bioskey(KEYBOARD_READ), 0x011B);
  EXPECT_EQ(bioskey(KEYBOARD_READ), 0x011B);
  EXPECT_EQ(bioskey(KEYBOARD_SHIFTS), 0);
}

TEST_F(Headless, AProgramThatNeverStopsWaitingIsStopped) {
  EXPECT_DEATH(
      {
        for (;;) bioskey(KEYBOARD_READ);
      },
      "headless input exhausted");
  EXPECT_DEATH(
      {
        for (;;) bioskey(KEYBOARD_READY);
      },
      "headless input exhausted");
}

TEST_F(Headless, MouseStatesAreTakenOneAPollThenTheLastOneStays) {
  ASSERT_TRUE(MouseDriverReset());
  int x, y, b;
  MouseDriverGetState(&x, &y, &b);
  EXPECT_EQ(x, 320);  // a reset centres the pointer
  EXPECT_EQ(y, 240);
  EXPECT_EQ(b, 0);
  HeadlessPushMouse(10, 20, 1);
  HeadlessPushMouse(30, 40, 5);
  MouseDriverGetState(&x, &y, &b);
  EXPECT_EQ((std::vector<int>{x, y, b}), (std::vector<int>{10, 20, 1}));
  MouseDriverGetState(&x, &y, &b);
  EXPECT_EQ((std::vector<int>{x, y, b}), (std::vector<int>{30, 40, 5}));
  MouseDriverGetState(&x, &y, &b);
  EXPECT_EQ((std::vector<int>{x, y, b}), (std::vector<int>{30, 40, 5}));
  // Only the outputs asked for are written.
  int untouched = -7;
  HeadlessPushMouse(1, 2, 2);
  MouseDriverGetState(nullptr, nullptr, &b);
  EXPECT_EQ(b, 2);
  MouseDriverGetState(&untouched, nullptr, nullptr);
  EXPECT_EQ(untouched, 1);
}

TEST_F(Headless, MouseLimitsPositionAndShowCount) {
  ASSERT_TRUE(MouseDriverReset());
  EXPECT_FALSE(MouseDriverPointerVisible());
  MouseDriverShow();
  EXPECT_TRUE(MouseDriverPointerVisible());
  MouseDriverShow();  // the count does not pass 0
  MouseDriverHide();
  EXPECT_FALSE(MouseDriverPointerVisible());
  MouseDriverHide();
  MouseDriverShow();
  EXPECT_FALSE(MouseDriverPointerVisible());  // hidden twice needs two shows
  MouseDriverShow();
  EXPECT_TRUE(MouseDriverPointerVisible());

  int x, y;
  MouseDriverSetXLimits(0, 100);
  MouseDriverSetYLimits(50, 60);
  MouseDriverGetState(&x, &y, nullptr);
  EXPECT_EQ((std::vector<int>{x, y}), (std::vector<int>{100, 60}));  // pulled inside at once
  HeadlessPushMouse(-5, 500, 0);
  MouseDriverGetState(&x, &y, nullptr);
  EXPECT_EQ((std::vector<int>{x, y}), (std::vector<int>{0, 60}));
  MouseDriverSetPosition(40, 0);
  MouseDriverGetState(&x, &y, nullptr);
  EXPECT_EQ((std::vector<int>{x, y}), (std::vector<int>{40, 50}));

  // A reset in a 256-colour mode limits the pointer to that mode's screen.
  int driver = installuserdriver("VESA", nullptr), mode = 0;
  initgraph(&driver, &mode, "");
  ASSERT_TRUE(MouseDriverReset());
  HeadlessPushMouse(1000, 1000, 0);
  MouseDriverGetState(&x, &y, nullptr);
  EXPECT_EQ((std::vector<int>{x, y}), (std::vector<int>{319, 199}));
}

TEST_F(Headless, NoMouseWhenTheTestSaysSo) {
  HeadlessSetMousePresent(false);
  EXPECT_FALSE(MouseDriverReset());
  HeadlessSetMousePresent(true);
  EXPECT_TRUE(MouseDriverReset());
}

}  // namespace
