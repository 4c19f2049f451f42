// The window backend's event handling, under SDL's dummy video driver (no
// display needed): key events through the type-ahead buffer, the close
// request, and mouse events in framebuffer pixels.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/bgi.h"
#include "platform/headless.h"
#include "platform/keyboard.h"
#include "platform/mousedriver.h"

namespace {

class WindowEvents : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    UseWindowBackend();
    int driver = installuserdriver("VESA", nullptr), mode = 0;  // 320x200
    initgraph(&driver, &mode, "");
    if (graphresult() != grOk) GTEST_SKIP() << "no SDL video driver";
    while (bioskey(KEYBOARD_READY)) bioskey(KEYBOARD_READ);
  }
  void TearDown() override {
    closegraph();
    UseHeadlessBackend();
  }
  static void Key(SDL_Keycode key, uint16_t mod) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = key;
    e.key.keysym.mod = mod;
    SDL_PushEvent(&e);
  }
};

TEST_F(WindowEvents, KeysQueueUpToTheTypeAheadLimitAndCloseMeansEsc) {
  Key(SDLK_a, KMOD_LSHIFT);
  Key(SDLK_LSHIFT, KMOD_LSHIFT);  // gives no code
  Key(SDLK_F2, KMOD_NONE);
  EXPECT_EQ(bioskey(KEYBOARD_READY), 0x1E41);
  EXPECT_EQ(bioskey(KEYBOARD_READ), 0x1E41);
  EXPECT_EQ(bioskey(KEYBOARD_READ), 0x3C00);
  EXPECT_EQ(bioskey(KEYBOARD_READY), 0);
  for (int i = 0; i < 20; ++i) Key(SDLK_1, KMOD_NONE);
  int queued = 0;
  while (bioskey(KEYBOARD_READY)) {
    EXPECT_EQ(bioskey(KEYBOARD_READ), 0x0231);
    ++queued;
  }
  EXPECT_EQ(queued, 15);
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
  EXPECT_EQ(bioskey(KEYBOARD_READ), 0x011B);
}

TEST_F(WindowEvents, MouseEventsArriveInFramebufferPixels) {
  ASSERT_TRUE(MouseDriverReset());
  int winW = 0, winH = 0;
  SDL_GetWindowSize(SDL_GetWindowFromID(1), &winW, &winH);
  ASSERT_GT(winW, 0);
  int factor = std::min(winW / 320, winH / 200);
  ASSERT_GE(factor, 1);
  int left = (winW - 320 * factor) / 2, top = (winH - 200 * factor) / 2;
  SDL_Event e{};
  e.type = SDL_MOUSEBUTTONDOWN;
  e.button.button = SDL_BUTTON_RIGHT;
  e.button.x = left + 100 * factor + factor - 1;  // the last window pixel of fb pixel 100
  e.button.y = top + 50 * factor;
  SDL_PushEvent(&e);
  int x, y, b;
  MouseDriverGetState(&x, &y, &b);
  EXPECT_EQ((std::vector<int>{x, y, b}), (std::vector<int>{100, 50, 2}));
  e.type = SDL_MOUSEBUTTONUP;
  SDL_PushEvent(&e);
  MouseDriverGetState(&x, &y, &b);
  EXPECT_EQ(b, 0);
  // Outside the picture the pointer stays at the screen's edge.
  e.type = SDL_MOUSEMOTION;
  e.motion.x = winW + 50;
  e.motion.y = -20;
  SDL_PushEvent(&e);
  MouseDriverGetState(&x, &y, &b);
  EXPECT_EQ((std::vector<int>{x, y}), (std::vector<int>{319, 0}));
  // A press and release between two reads is still seen once.
  e.type = SDL_MOUSEBUTTONDOWN;
  e.button.button = SDL_BUTTON_LEFT;
  SDL_PushEvent(&e);
  e.type = SDL_MOUSEBUTTONUP;
  SDL_PushEvent(&e);
  MouseDriverGetState(nullptr, nullptr, &b);
  EXPECT_EQ(b, 1);
  MouseDriverGetState(nullptr, nullptr, &b);
  EXPECT_EQ(b, 0);
}

}  // namespace
