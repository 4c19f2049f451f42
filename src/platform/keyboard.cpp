// The BIOS keyboard service: a type-ahead buffer of key codes filled by the
// active backend (window events, or the keys a test queued), and the shift
// flags. What happens when the buffer is empty is the backend's business.
#include "platform/keyboard.h"

#include <SDL.h>

#include <deque>

#include "platform/backend.h"
#include "platform/signals.h"

namespace {

struct QueuedKey {
  int code;
  int shiftFlags;  // held with this key (the headless backend reports them)
};

// The original buffer held 15 keys and dropped further ones; the queue of a
// test script is not limited.
constexpr size_t TypeAheadSize = 15;

std::deque<QueuedKey> Buffer;
int LastKeyFlags = 0;  // of the key read last
bool Held[256] = {};   // scan codes of the keys down now (the window only)

// Codes of the keys whose code depends only on the shift state.
struct KeyCodes {
  SDL_Keycode key;
  int normal, shift, ctrl, alt;  // 0: the key gives no code in that state
};

// The main block, as a US keyboard gives it. Letters are handled apart.
constexpr KeyCodes MainKeys[] = {
    {SDLK_ESCAPE, 0x011B, 0x011B, 0x011B, 0x0100},
    {SDLK_1, 0x0231, 0x0221, 0, 0x7800},
    {SDLK_2, 0x0332, 0x0340, 0x0300, 0x7900},
    {SDLK_3, 0x0433, 0x0423, 0, 0x7A00},
    {SDLK_4, 0x0534, 0x0524, 0, 0x7B00},
    {SDLK_5, 0x0635, 0x0625, 0, 0x7C00},
    {SDLK_6, 0x0736, 0x075E, 0x071E, 0x7D00},
    {SDLK_7, 0x0837, 0x0826, 0, 0x7E00},
    {SDLK_8, 0x0938, 0x092A, 0, 0x7F00},
    {SDLK_9, 0x0A39, 0x0A28, 0, 0x8000},
    {SDLK_0, 0x0B30, 0x0B29, 0, 0x8100},
    {SDLK_MINUS, 0x0C2D, 0x0C5F, 0x0C1F, 0x8200},
    {SDLK_EQUALS, 0x0D3D, 0x0D2B, 0, 0x8300},
    {SDLK_BACKSPACE, 0x0E08, 0x0E08, 0x0E7F, 0x0E00},
    {SDLK_TAB, 0x0F09, 0x0F00, 0x9400, 0xA500},
    {SDLK_LEFTBRACKET, 0x1A5B, 0x1A7B, 0x1A1B, 0x1A00},
    {SDLK_RIGHTBRACKET, 0x1B5D, 0x1B7D, 0x1B1D, 0x1B00},
    {SDLK_RETURN, 0x1C0D, 0x1C0D, 0x1C0A, 0x1C00},
    {SDLK_SEMICOLON, 0x273B, 0x273A, 0, 0x2700},
    {SDLK_QUOTE, 0x2827, 0x2822, 0, 0x2800},
    {SDLK_BACKQUOTE, 0x2960, 0x297E, 0, 0x2900},
    {SDLK_BACKSLASH, 0x2B5C, 0x2B7C, 0x2B1C, 0x2B00},
    {SDLK_COMMA, 0x332C, 0x333C, 0, 0x3300},
    {SDLK_PERIOD, 0x342E, 0x343E, 0, 0x3400},
    {SDLK_SLASH, 0x352F, 0x353F, 0, 0x3500},
    {SDLK_SPACE, 0x3920, 0x3920, 0x3920, 0x3920},
    {SDLK_F11, 0x8500, 0x8700, 0x8900, 0x8B00},
    {SDLK_F12, 0x8600, 0x8800, 0x8A00, 0x8C00},
    // The keypad keys that do not depend on Num Lock.
    {SDLK_KP_DIVIDE, 0x352F, 0x352F, 0x9500, 0xA400},
    {SDLK_KP_MULTIPLY, 0x372A, 0x372A, 0x9600, 0x3700},
    {SDLK_KP_MINUS, 0x4A2D, 0x4A2D, 0x8E00, 0x4A00},
    {SDLK_KP_PLUS, 0x4E2B, 0x4E2B, 0x9000, 0x4E00},
    {SDLK_KP_ENTER, 0x1C0D, 0x1C0D, 0x1C0A, 0xA600},
};

// The cursor block; the keypad gives the same codes with Num Lock off.
struct CursorKey {
  SDL_Keycode key, keypad;
  int scan;
  char digit;  // the keypad's character with Num Lock on
  int ctrl, alt;
};
constexpr CursorKey CursorKeys[] = {
    {SDLK_HOME, SDLK_KP_7, 0x47, '7', 0x7700, 0x9700},
    {SDLK_UP, SDLK_KP_8, 0x48, '8', 0x8D00, 0x9800},
    {SDLK_PAGEUP, SDLK_KP_9, 0x49, '9', 0x8400, 0x9900},
    {SDLK_LEFT, SDLK_KP_4, 0x4B, '4', 0x7300, 0x9B00},
    {SDLK_UNKNOWN, SDLK_KP_5, 0x4C, '5', 0x8F00, 0},
    {SDLK_RIGHT, SDLK_KP_6, 0x4D, '6', 0x7400, 0x9D00},
    {SDLK_END, SDLK_KP_1, 0x4F, '1', 0x7500, 0x9F00},
    {SDLK_DOWN, SDLK_KP_2, 0x50, '2', 0x9100, 0xA000},
    {SDLK_PAGEDOWN, SDLK_KP_3, 0x51, '3', 0x7600, 0xA100},
    {SDLK_INSERT, SDLK_KP_0, 0x52, '0', 0x9200, 0xA200},
    {SDLK_DELETE, SDLK_KP_PERIOD, 0x53, '.', 0x9300, 0xA300},
};

// Scan codes of the letters A..Z.
constexpr uint8_t LetterScan[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                    0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                    0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};

// Pumps window events and waits a little when nothing is there, so that a
// program polling the keyboard in a loop does not spin a core. Any event
// ends the wait at once, so its length only sets how often an idle loop
// wakes: each wake-up costs a few dozen calls to the X server. On a quiet
// machine the idle editor takes about 0.5 % of a core either way; on a busy
// one it took 2-3 % waking every 4 ms, and less than 2 % every 10 ms.
constexpr int IdleWaitMs = 10;

}  // namespace

int TranslateKey(int keycode, int modifiers) {
  bool shift = modifiers & KMOD_SHIFT;
  bool ctrl = modifiers & KMOD_CTRL;
  bool alt = modifiers & KMOD_ALT;
  if (keycode >= SDLK_a && keycode <= SDLK_z) {
    int index = keycode - SDLK_a;
    int scan = LetterScan[index] << 8;
    if (alt) return scan;
    if (ctrl) return scan | (index + 1);
    bool upper = shift != bool(modifiers & KMOD_CAPS);
    return scan | ((upper ? 'A' : 'a') + index);
  }
  if (keycode >= SDLK_F1 && keycode <= SDLK_F10) {
    int index = keycode - SDLK_F1;
    if (alt) return (0x68 + index) << 8;
    if (ctrl) return (0x5E + index) << 8;
    if (shift) return (0x54 + index) << 8;
    return (0x3B + index) << 8;
  }
  for (const KeyCodes& k : MainKeys) {
    if (k.key != keycode) continue;
    if (alt) return k.alt;
    if (ctrl) return k.ctrl;
    return shift ? k.shift : k.normal;
  }
  for (const CursorKey& k : CursorKeys) {
    bool onKeypad = keycode == k.keypad;
    if (keycode != k.key && !onKeypad) continue;
    if (alt) return onKeypad ? 0 : k.alt;  // Alt with the keypad composes characters
    if (ctrl) return k.ctrl;
    // Shift inverts Num Lock on the keypad.
    if (onKeypad && shift != bool(modifiers & KMOD_NUM)) return k.scan << 8 | k.digit;
    return k.scan << 8;
  }
  return 0;
}

int CharToKeyCode(int c) {
  c &= 0xFF;
  if (c == '\n') return 0x1C0D;  // a terminal's Enter
  static const int mods[] = {KMOD_NONE, KMOD_LSHIFT, KMOD_LCTRL};
  for (int mod : mods) {
    for (const KeyCodes& k : MainKeys)
      if (k.key != SDLK_KP_ENTER && (TranslateKey(k.key, mod) & 0xFF) == c && TranslateKey(k.key, mod))
        return TranslateKey(k.key, mod);
    for (int key = SDLK_a; key <= SDLK_z; ++key)
      if ((TranslateKey(key, mod) & 0xFF) == c) return TranslateKey(key, mod);
  }
  return c;  // no key of the US keyboard types it: the character alone
}

int ShiftFlagsFromModifiers(int modifiers) {
  int flags = 0;
  if (modifiers & KMOD_RSHIFT) flags |= SHIFT_RIGHT;
  if (modifiers & KMOD_LSHIFT) flags |= SHIFT_LEFT;
  if (modifiers & KMOD_CTRL) flags |= SHIFT_CTRL;
  if (modifiers & KMOD_ALT) flags |= SHIFT_ALT;
  if (modifiers & KMOD_SCROLL) flags |= SHIFT_SCROLL;
  if (modifiers & KMOD_NUM) flags |= 0x20;
  if (modifiers & KMOD_CAPS) flags |= 0x40;
  return flags;
}

void KeyboardPushCode(int code) {
  if (Buffer.size() < TypeAheadSize) Buffer.push_back({code, 0});
}

void KeyboardQueueKey(int code, int shiftFlags) { Buffer.push_back({code, shiftFlags}); }

int KeyboardQueuedKeys() { return int(Buffer.size()); }

void KeyboardClearQueue() {
  Buffer.clear();
  LastKeyFlags = 0;
}

int KeyboardLastKeyFlags() { return LastKeyFlags; }

void KeyboardSetHeld(int scanCode, bool down) {
  if (scanCode > 0 && scanCode < 256) Held[scanCode] = down;
}

void KeyboardReleaseAll() {
  for (bool& h : Held) h = false;
}

bool KeyHeld(int scanCode) {
  ActiveBackend->pump();
  return scanCode > 0 && scanCode < 256 && Held[scanCode];
}

int bioskey(int cmd) {
  // Every input poll of the editor passes here: the place where a stop
  // signal that came meanwhile is acted on (platform/signals.h).
  PollStopSignal();
  const Backend& backend = *ActiveBackend;
  if (cmd == KEYBOARD_SHIFTS) {
    backend.pump();
    return backend.shiftFlags();
  }
  if (cmd == KEYBOARD_READY) {
    backend.pump();
    if (Buffer.empty()) backend.idle(IdleWaitMs);
    if (Buffer.empty()) backend.noKeyWaiting();
    return Buffer.empty() ? 0 : Buffer.front().code;
  }
  // A waiting read.
  if (Buffer.empty()) {
    int code = 0;
    if (backend.readWithNoKeyQueued(&code)) {
      LastKeyFlags = 0;
      return code;
    }
  }
  while (Buffer.empty()) {
    backend.wait(100);
    PollStopSignal();
  }
  QueuedKey k = Buffer.front();
  Buffer.pop_front();
  LastKeyFlags = k.shiftFlags;
  return k.code;
}
