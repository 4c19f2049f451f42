#include "toolkit/mouse.h"

#include <gtest/gtest.h>

#include "toolkit/dialogs.h"
#include "platform/mousedriver.h"
#include "support/screen.h"

class Mouse : public ScreenTest {
 protected:
  void TearDown() override {
    HeadlessSetMousePresent(true);
    ScreenTest::TearDown();
  }
};

TEST_F(Mouse, WithoutADriverEverythingIsSkipped) {
  Enter(0);
  HeadlessSetMousePresent(false);
  DetectMouse();
  EXPECT_EQ(MousePresent, 0);
  HeadlessPushMouse(10, 20, 1);
  int16_t x = -5, y = -6, b = -7;
  GetMouseState(&x, &y, &b);
  EXPECT_EQ(x, -5);
  EXPECT_EQ(y, -6);
  EXPECT_EQ(b, -7);
  MouseShow();
  SetMousePosition(1, 1);
  SetMouseLimitsToScreen();
}

TEST_F(Mouse, StateAndLimits) {
  Enter(0);
  DetectMouse();
  ASSERT_EQ(MousePresent, 1);
  HeadlessPushMouse(30, 40, 2);
  int16_t x = -5, y = -6, b = -7;
  GetMouseState(nullptr, nullptr, &b);   // only the buttons are written
  EXPECT_EQ(b, 2);
  GetMouseState(&x, &y, nullptr);
  EXPECT_EQ(x, 30);
  EXPECT_EQ(y, 40);
  EXPECT_EQ(b, 2);

  SetMouseLimitsToScreen();
  HeadlessPushMouse(5000, 5000, 0);
  GetMouseState(&x, &y, &b);
  EXPECT_EQ(x, ScreenMaxX);
  EXPECT_EQ(y, ScreenMaxY);
  SetMousePosition(MidScreenX, MidScreenY);
  GetMouseState(&x, &y, &b);
  EXPECT_EQ(x, MidScreenX);
  EXPECT_EQ(y, MidScreenY);
}

// Every dialog that hides the pointer shows it again before it returns.
TEST_F(Mouse, DialogsLeaveThePointerShown) {
  Enter(0);
  DetectMouse();
  MouseShow();
  ASSERT_TRUE(MouseDriverPointerVisible());
  PushKeys({'y', 'k', keys::Enter, 'z', keys::Esc, keys::Esc, keys::Esc});
  AskYesNo(-1, -1, "Question", nullptr);
  ShowNotice(-1, -1, "Notice", nullptr);
  AskNumber(-1, -1, 0, 10, 3);
  ShowNotYetNotice();
  char file[13] = "A.WAD";
  AskFileName(-1, -1, "File", 12, file);
  char* names[] = {const_cast<char*>("ONE"), const_cast<char*>("TWO")};
  char name[4] = "ONE";
  ChooseName(-1, -1, "Pick", 2, names, name);
  EXPECT_EQ(PopupMenuList(-1, -1, "Menu", "a", "b", nullptr), 0);
  ShowMessageBox(-1, -1, "Message %d", 1);
  EXPECT_TRUE(MouseDriverPointerVisible());
  EXPECT_EQ(HeadlessPendingKeys(), 0);
  MouseHide();
  EXPECT_FALSE(MouseDriverPointerVisible());   // one hide is enough: nothing was left over
  MouseShow();
}
