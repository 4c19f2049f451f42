// The real backend: the framebuffer in an SDL window, scaled by a whole
// factor and letterboxed; keys from the window's events, or from the
// terminal in text mode; the speaker on the sound device and the wall
// clock. Also the framebuffer as the test hooks read it. The headless
// backend is in headless.cpp.
#include "platform/display.h"

#include <SDL.h>
#include <png.h>

#include <algorithm>
#include <bitset>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "platform/backend.h"
#include "platform/bgi.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/headless.h"
#include "platform/keyboard.h"
#include "platform/screen.h"
#include "platform/x11.h"

namespace {

// The window lives from graphics mode to the end of the stay in it: a change
// of mode only hides it and shows it again, so it keeps its size and place;
// the end of an editor or viewer run destroys it (DisplayDiscardWindow), and
// the next run opens a new one where the last one was, at its size. So
// nothing of an old window reaches the next run, which waits for the user
// whatever way the last one ended.
//
// A key can still be down in the X server when a window takes the focus:
// held by the user (the Enter of the command that opened it, typed in the
// terminal), or left down because its release was never sent (a program
// that sends keys to a window sends the release to that window only if it
// still has the focus; when the press closed it, the release goes nowhere
// and the server holds the key until someone lets it up). The server
// auto-repeats such a key into whichever window has the focus, and SDL
// makes of its first repeat a press like any other: every new window would
// end at once. So the keys the server reports down as a window takes the
// focus (or as the pointer enters it) that this window did not see go down
// are not taken until it sees them go up; after that, a press is a press.
// No clock decides it: the notice of the keys held comes from the server
// in the same stream as the key events, before the first of them. Only a
// press the server delivered for such a key is dropped; a key pressed while
// the window has the focus is never one, and a press SDL makes without an
// X event of its own (an input method's) is taken as ever. The other half
// is that a run's window goes only once the keys pressed in it are up
// (DisplayDiscardWindow), so that no release is lost to a closed window.
struct Window {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  int textureW = 0, textureH = 0;
  bool shown = false;
  SDL_Rect dest = {0, 0, 0, 0};  // where the framebuffer lands, in renderer pixels
  uint32_t lastPresent = 0;
  int buttons = 0;
  bool scrollLock = false;
  std::vector<uint32_t> rgb;  // conversion buffer
  int lastX = 0, lastY = 0, lastW = 0, lastH = 0;  // where the last window was
  // The keys whose press this window took and whose release it has not seen
  // (by SDL scan code). A repeat of any other key is of a key held from
  // before, and is not taken either.
  std::bitset<SDL_NUM_SCANCODES> pressedHere;
  // By X key code: the keys down in the server that this window did not see
  // go down (held when it took the focus), until it sees them go up; and
  // the keys whose press it saw, until it sees them go up or loses the focus.
  std::bitset<256> heldFromBefore, downHere;
  // The X press just read was of a key held from before: the key event SDL
  // makes of it, which follows it at once, is not taken.
  bool dropNextPress = false;
};
Window W;

constexpr uint32_t FrameInterval = 16;     // ms: about 60 presents a second
constexpr uint32_t TouchInterval = 100;    // ms: presents during long jobs

uint8_t Expand6(uint8_t v) { return uint8_t((v << 2) | (v >> 4)); }

// The whole factor that fits, or, in a window smaller than the framebuffer,
// the largest size of the same shape.
SDL_Rect FitFramebuffer(int outW, int outH, int w, int h) {
  SDL_Rect r;
  int factor = std::min(outW / w, outH / h);
  if (factor >= 1) {
    r.w = w * factor;
    r.h = h * factor;
  } else if (int64_t(outW) * h < int64_t(outH) * w) {
    r.w = outW;
    r.h = int(int64_t(h) * outW / w);
  } else {
    r.h = outH;
    r.w = int(int64_t(w) * outH / h);
  }
  r.x = (outW - r.w) / 2;
  r.y = (outH - r.h) / 2;
  return r;
}

// Draws the framebuffer into the window; with readBack the frame's RGB
// pixels are copied there first (renderer output size, 3 bytes a pixel).
void Present(uint8_t* readBack = nullptr) {
  if (!W.shown || !Screen.active) return;
  int w = Screen.width, h = Screen.height;
  if (!W.texture || W.textureW != w || W.textureH != h) {
    if (W.texture) SDL_DestroyTexture(W.texture);
    W.texture = SDL_CreateTexture(W.renderer, SDL_PIXELFORMAT_ARGB8888,
                                  SDL_TEXTUREACCESS_STREAMING, w, h);
    W.textureW = w;
    W.textureH = h;
  }
  ConvertFramebuffer(W.rgb);
  if (W.texture) SDL_UpdateTexture(W.texture, nullptr, W.rgb.data(), w * 4);
  int outW = 0, outH = 0;
  SDL_GetRendererOutputSize(W.renderer, &outW, &outH);
  W.dest = FitFramebuffer(std::max(outW, 1), std::max(outH, 1), w, h);
  SDL_SetRenderDrawColor(W.renderer, 0, 0, 0, 255);
  SDL_RenderClear(W.renderer);
  if (W.texture) SDL_RenderCopy(W.renderer, W.texture, nullptr, &W.dest);
  if (readBack)
    SDL_RenderReadPixels(W.renderer, nullptr, SDL_PIXELFORMAT_RGB24, readBack, outW * 3);
  SDL_RenderPresent(W.renderer);
  Screen.dirty = false;
  W.lastPresent = SDL_GetTicks();
}

// Window coordinates to framebuffer pixels, through the letterbox.
void WindowToFramebuffer(int wx, int wy, int* fx, int* fy) {
  int winW = 1, winH = 1, outW = 1, outH = 1;
  SDL_GetWindowSize(W.window, &winW, &winH);
  SDL_GetRendererOutputSize(W.renderer, &outW, &outH);
  int64_t px = int64_t(wx) * outW / std::max(winW, 1), py = int64_t(wy) * outH / std::max(winH, 1);
  int64_t dx = px - W.dest.x, dy = py - W.dest.y;
  // Floor division, so that points left of or above the picture stay outside it.
  auto floorDiv = [](int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); };
  *fx = int(floorDiv(dx * Screen.width, std::max(W.dest.w, 1)));
  *fy = int(floorDiv(dy * Screen.height, std::max(W.dest.h, 1)));
}

int ButtonBit(uint8_t sdlButton) {
  switch (sdlButton) {
    case SDL_BUTTON_LEFT: return 1;
    case SDL_BUTTON_RIGHT: return 2;
    case SDL_BUTTON_MIDDLE: return 4;
    default: return 0;
  }
}

// What the server says about the keys, read before SDL's own key event for
// the same X event (SDL passes the X event on first).
void NoteServerKeys(const XKeyNews& news) {
  W.dropNextPress = false;
  switch (news.kind) {
    case XKeyNews::Pressed:
      if (news.keycode >= W.downHere.size()) break;
      if (W.heldFromBefore[news.keycode])
        W.dropNextPress = true;  // its auto-repeat, or its press coming back
      else
        W.downHere.set(news.keycode);
      break;
    case XKeyNews::Released:
      if (news.keycode >= W.downHere.size()) break;
      W.heldFromBefore.reset(news.keycode);
      W.downHere.reset(news.keycode);
      break;
    case XKeyNews::KeysDown: W.heldFromBefore = news.down & ~W.downHere; break;
    case XKeyNews::FocusLeft: W.downHere.reset(); break;
    case XKeyNews::Other: break;
  }
}

void HandleEvent(const SDL_Event& e) {
  switch (e.type) {
    case SDL_QUIT:
      KeyboardPushCode(0x011B);  // closing the window asks to leave, as Esc does
      break;
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_EXPOSED)
        Screen.dirty = true;
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
        KeyboardReleaseAll();
        W.pressedHere.reset();  // their releases go elsewhere now
      }
      break;
    case SDL_SYSWMEVENT:
      NoteServerKeys(ReadXKeyNews(e));
      break;
    case SDL_KEYDOWN: {
      if (W.dropNextPress) {
        W.dropNextPress = false;
        break;
      }
      const size_t scancode = static_cast<size_t>(e.key.keysym.scancode);
      if (scancode < W.pressedHere.size()) {
        if (e.key.repeat && !W.pressedHere[scancode]) break;
        W.pressedHere[scancode] = true;
      }
      if (e.key.keysym.sym == SDLK_SCROLLLOCK && !e.key.repeat) W.scrollLock = !W.scrollLock;
      int code = TranslateKey(e.key.keysym.sym, e.key.keysym.mod);
      if (code) KeyboardPushCode(code);
      KeyboardSetHeld(TranslateKey(e.key.keysym.sym, 0) >> 8, true);
      break;
    }
    case SDL_KEYUP:
      if (static_cast<size_t>(e.key.keysym.scancode) < W.pressedHere.size())
        W.pressedHere[static_cast<size_t>(e.key.keysym.scancode)] = false;
      KeyboardSetHeld(TranslateKey(e.key.keysym.sym, 0) >> 8, false);
      break;
    case SDL_MOUSEMOTION: {
      if (!Screen.active) break;
      int fx, fy;
      WindowToFramebuffer(e.motion.x, e.motion.y, &fx, &fy);
      MouseMovedTo(fx, fy);
      break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      if (!Screen.active) break;
      int fx, fy;
      WindowToFramebuffer(e.button.x, e.button.y, &fx, &fy);
      MouseMovedTo(fx, fy);
      int bit = ButtonBit(e.button.button);
      W.buttons = e.type == SDL_MOUSEBUTTONDOWN ? (W.buttons | bit) : (W.buttons & ~bit);
      MouseButtonsChanged(W.buttons);
      break;
    }
    case SDL_MOUSEWHEEL: {
      if (!Screen.active) break;
      // SDL counts away from the user as positive; the driver the other way.
      int notches = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? e.wheel.y : -e.wheel.y;
      if (notches != 0) MouseWheelTurned(notches);
      break;
    }
    default: break;
  }
}

void DrainEvents() {
  SDL_Event e;
  while (SDL_PollEvent(&e)) HandleEvent(e);
}

bool CreateWindow(int width, int height) {
  if (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
  // The GL library (which the renderer loads for the window, where there is
  // one) stays loaded from the first window on, as SDL does (see the leak
  // checker's note below): SDL would unload it with each window and load it
  // again with the next, and the thread-local storage of a library unloaded
  // that way is left behind as a stale entry that crashes the leak checker
  // of the sanitizer builds at the exit of the program. It also spares the
  // next run loading it again.
  static bool glTried = false;
  if (!glTried) {
    glTried = true;
    SDL_GL_LoadLibrary(nullptr);  // without GL the renderer draws in software
  }
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
  // The largest whole factor that leaves room on the desktop.
  int factor = 1;
  SDL_Rect usable;
  if (SDL_GetDisplayUsableBounds(0, &usable) == 0) {
    while (width * (factor + 1) <= usable.w * 9 / 10 && height * (factor + 1) <= usable.h * 9 / 10)
      ++factor;
  }
  bool again = W.lastW > 0 && W.lastH > 0;
  // Hidden until it has its renderer (WindowOpen shows it): a renderer that
  // draws through GL replaces the window it is given by a new one, and the
  // first would otherwise appear on the screen for a moment, take the focus
  // and go.
  W.window = SDL_CreateWindow("ZANT", again ? W.lastX : SDL_WINDOWPOS_CENTERED, again ? W.lastY : SDL_WINDOWPOS_CENTERED,
                              again ? W.lastW : width * factor, again ? W.lastH : height * factor,
                              SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN);
  if (!W.window) return false;
  W.renderer = SDL_CreateRenderer(W.window, -1, 0);
  if (!W.renderer) W.renderer = SDL_CreateRenderer(W.window, -1, SDL_RENDERER_SOFTWARE);
  if (!W.renderer) {
    SDL_DestroyWindow(W.window);
    W.window = nullptr;
    return false;
  }
  SDL_StopTextInput();
  // The X events under the key events, for what the server says about the
  // keys (see Window).
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
  IgnoreEventsSentToGoneWindows();
  W.scrollLock = SDL_GetModState() & KMOD_SCROLL;
  return true;
}

}  // namespace

// The desktop's message bus library keeps a buffer for the life of the
// process, which the leak checker of the sanitizer builds would report at
// every exit of a program that opened the window. SDL stays initialised
// until the end for the same reason: shutting it down unloads the video
// drivers, whose own allocations could then no longer be told apart.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }

void ConvertFramebuffer(std::vector<uint32_t>& out) {
  uint32_t lut[256];
  for (int i = 0; i < 256; ++i)
    lut[i] = 0xFF000000u | uint32_t(Expand6(Screen.dac[i][0])) << 16 |
             uint32_t(Expand6(Screen.dac[i][1])) << 8 | Expand6(Screen.dac[i][2]);
  out.resize(Screen.pixels.size());
  const uint8_t* src = Screen.pixels.data();
  for (size_t i = 0, n = Screen.pixels.size(); i < n; ++i) out[i] = lut[src[i]];
}

int FramebufferWidth() { return Screen.active ? Screen.width : 0; }
int FramebufferHeight() { return Screen.active ? Screen.height : 0; }
const uint8_t* FramebufferPixels() { return Screen.active ? Screen.pixels.data() : nullptr; }

void PaletteColour(int index, uint8_t* r, uint8_t* g, uint8_t* b) {
  const uint8_t* c = Screen.dac[index & 255];
  *r = Expand6(c[0]);
  *g = Expand6(c[1]);
  *b = Expand6(c[2]);
}

// Writes width x height RGB pixels, 3 bytes each, as an 8-bit PNG.
static bool WritePng(const std::string& path, int width, int height, const uint8_t* rgb) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!png || !info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, info ? &info : nullptr);
    std::fclose(f);
    return false;
  }
  png_init_io(png, f);
  png_set_IHDR(png, info, uint32_t(width), uint32_t(height), 8, PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < height; ++y)
    png_write_row(png, const_cast<uint8_t*>(rgb + size_t(y) * size_t(width) * 3));
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return std::fclose(f) == 0;
}

bool SaveScreenPng(const std::string& path) {
  if (!Screen.active) return false;
  std::vector<uint8_t> rgb(Screen.pixels.size() * 3);
  for (size_t i = 0; i < Screen.pixels.size(); ++i)
    PaletteColour(Screen.pixels[i], &rgb[i * 3], &rgb[i * 3 + 1], &rgb[i * 3 + 2]);
  return WritePng(path, Screen.width, Screen.height, rgb.data());
}

namespace {

// The window backend's entries.

bool WindowSavePng(const std::string& path) {
  if (!W.shown || !Screen.active) return false;
  int outW = 0, outH = 0;
  SDL_GetRendererOutputSize(W.renderer, &outW, &outH);
  std::vector<uint8_t> rgb(size_t(outW) * size_t(outH) * 3);
  // The picture is read back from a fresh frame before it is shown.
  Present(rgb.data());
  return outW > 0 && outH > 0 && WritePng(path, outW, outH, rgb.data());
}

bool WindowOpen(int width, int height) {
  if (!W.window && !CreateWindow(width, height)) return false;
  if (!W.shown) {
    SDL_ShowWindow(W.window);
    W.shown = true;
  }
  SDL_RaiseWindow(W.window);
  Present();
  return true;
}

void WindowClose() {
  if (!W.window || !W.shown) return;
  SDL_HideWindow(W.window);
  W.shown = false;
  DrainEvents();
}

void WindowPump() {
  if (!W.shown) return;
  DrainEvents();
  if (Screen.dirty && SDL_GetTicks() - W.lastPresent >= FrameInterval) Present();
}

void WindowWait(int ms) {
  if (!W.shown) return;
  DrainEvents();
  if (Screen.dirty) Present();
  SDL_Event e;
  if (SDL_WaitEventTimeout(&e, ms)) HandleEvent(e);
  DrainEvents();
}

void WindowFlush() {
  if (!W.shown) return;
  if (Screen.dirty) Present();
}

void WindowIdle(int ms) {
  if (!W.shown) return;
  SDL_Event e;
  if (SDL_WaitEventTimeout(&e, ms)) HandleEvent(e);
  WindowPump();
}

void WindowTouch() {
  if (!W.shown) return;
  if (SDL_GetTicks() - W.lastPresent >= TouchInterval) {
    DrainEvents();
    Present();
  }
}

int WindowShiftFlags() {
  int flags = ShiftFlagsFromModifiers(SDL_GetModState() & ~KMOD_SCROLL);
  if (W.scrollLock) flags |= SHIFT_SCROLL;
  return flags;
}

void (*InputWaitHook)(bool blockingRead) = nullptr;

void RunInputWaitHook(bool blockingRead) {
  static bool running = false;
  if (!InputWaitHook || running) return;
  running = true;
  InputWaitHook(blockingRead);
  running = false;
}

void PollFoundNoKey() { RunInputWaitHook(false); }

// In text mode the keys arrive at the terminal; in the window the read
// waits for its events.
bool WindowReadWithNoKeyQueued(int* code) {
  if (!GraphicsActive()) {
    int c = ConsoleGetKey();
    *code = c < 0 ? 0x011B : CharToKeyCode(c);
    return true;
  }
  RunInputWaitHook(true);
  return false;
}

bool WindowMousePresent() { return true; }

void WindowWarpPointer(int x, int y) {
  if (!W.shown || !Screen.active) return;
  int winW = 1, winH = 1, outW = 1, outH = 1;
  SDL_GetWindowSize(W.window, &winW, &winH);
  SDL_GetRendererOutputSize(W.renderer, &outW, &outH);
  // The centre of the framebuffer pixel, in window coordinates.
  int64_t px = W.dest.x + (int64_t(x) * 2 + 1) * W.dest.w / (2 * Screen.width);
  int64_t py = W.dest.y + (int64_t(y) * 2 + 1) * W.dest.h / (2 * Screen.height);
  SDL_WarpMouseInWindow(W.window, int(px * winW / std::max(outW, 1)), int(py * winH / std::max(outH, 1)));
}

void WindowShowPointer(bool visible) {
  if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
}

void WindowPause(unsigned ms) {
  WindowFlush();   // a tone or a pause must not hide what was drawn before it
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

constexpr Backend WindowDevices = {
    .open = WindowOpen,
    .close = WindowClose,
    .pump = WindowPump,
    .wait = WindowWait,
    .idle = WindowIdle,
    .flush = WindowFlush,
    .touch = WindowTouch,
    .saveWindowPng = WindowSavePng,
    .shiftFlags = WindowShiftFlags,
    .readWithNoKeyQueued = WindowReadWithNoKeyQueued,
    .noKeyWaiting = PollFoundNoKey,
    .mousePresent = WindowMousePresent,
    .pollMouse = WindowPump,
    .showPointer = WindowShowPointer,
    .warpPointer = WindowWarpPointer,
    .tone = SpeakerTone,
    .pause = WindowPause,
    .ticks = WallClockTicks,
};

}  // namespace

const Backend* ActiveBackend = &WindowDevices;

void DisplayDiscardWindow() {
  if (!W.window) return;
  // Not while a key pressed in it is still down: the release of the key
  // that ended the run is still on its way, and it must find the window
  // there and focused, or the server may keep that key down (a program
  // that sends keys to a window sends a release to a window that no longer
  // has the focus as an event of its own, which does not let the key up).
  // Events keep coming while a key is down (its repeats, then its release);
  // losing the focus lets the keys go as well. Polled, not waited for: a
  // wait is woken by an event SDL sends to the window, which should not be
  // on its way to the server when the window goes.
  while (W.pressedHere.any() && SDL_WasInit(SDL_INIT_VIDEO)) {
    SDL_Event e;
    if (SDL_PollEvent(&e))
      HandleEvent(e);
    else
      SDL_Delay(1);
  }
  SDL_GetWindowPosition(W.window, &W.lastX, &W.lastY);
  SDL_GetWindowSize(W.window, &W.lastW, &W.lastH);
  if (W.texture) SDL_DestroyTexture(W.texture);
  W.texture = nullptr;
  SDL_DestroyRenderer(W.renderer);
  W.renderer = nullptr;
  SDL_DestroyWindow(W.window);
  W.window = nullptr;
  W.shown = false;
  // What the old window still had goes with it: its events, and the keys
  // typed ahead into it (a second Escape, an auto-repeat) that its run did
  // not read, which would otherwise end the next run at once.
  SDL_PumpEvents();
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  KeyboardClearQueue();
  KeyboardReleaseAll();
  W.pressedHere.reset();
  // The next window learns what is held from the server as it takes the
  // focus.
  W.heldFromBefore.reset();
  W.downHere.reset();
  W.dropNextPress = false;
  W.buttons = 0;
}

bool DisplayReachable(std::string* why) {
  if (ActiveBackend != &WindowDevices) return true;
  const char* const noDisplay = "there is no display (DISPLAY and WAYLAND_DISPLAY are not set or cannot be reached)";
  // Without any of these no display can be reached, and the library is not
  // asked: its Wayland driver would print a complaint of its own about the
  // missing runtime directory before our answer. (A Wayland display named
  // by a full path needs no runtime directory; it is named in
  // WAYLAND_DISPLAY.)
  if (!SDL_WasInit(SDL_INIT_VIDEO) && !EnvironmentValue("SDL_VIDEODRIVER") && !EnvironmentValue("DISPLAY") &&
      !EnvironmentValue("WAYLAND_DISPLAY") && !EnvironmentValue("XDG_RUNTIME_DIR")) {
    *why = noDisplay;
    return false;
  }
  if (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    *why = std::string("no display could be opened: ") + SDL_GetError();
    return false;
  }
  if (EnvironmentValue("SDL_VIDEODRIVER")) return true;   // the user's own choice, whatever it is
  const char* driver = SDL_GetCurrentVideoDriver();
  std::string name = driver ? driver : "";
  if (name == "x11" || name == "wayland") return true;
  // The library stays up even so (see the leak checker's note above); the
  // next command asks again and gets the same answer.
  *why = noDisplay;
  return false;
}

void UseWindowBackend() { ActiveBackend = &WindowDevices; }

bool SaveWindowPng(const std::string& path) { return ActiveBackend->saveWindowPng(path); }
void DisplayPoll() { ActiveBackend->pump(); }
void DisplayWait(int ms) { ActiveBackend->wait(ms); }
void SetInputWaitHook(void (*hook)(bool blockingRead)) { InputWaitHook = hook; }
