// The keyboard as the BIOS offered it: key codes with the scan code in the
// high byte and the character in the low byte, and the shift flags.
#pragma once

constexpr int KEYBOARD_READ = 0;   // wait for a key and return its code
constexpr int KEYBOARD_READY = 1;  // the waiting key's code, or 0 if none
constexpr int KEYBOARD_SHIFTS = 2; // shift flags

// Shift flags.
constexpr int SHIFT_RIGHT = 0x01;
constexpr int SHIFT_LEFT = 0x02;
constexpr int SHIFT_CTRL = 0x04;
constexpr int SHIFT_ALT = 0x08;
constexpr int SHIFT_SCROLL = 0x10;
constexpr int SHIFT_NUMLOCK = 0x20;
constexpr int SHIFT_CAPSLOCK = 0x40;

// KEYBOARD_READ waits; in the window it presents the screen first. In text
// mode it reads one key from the terminal (standard input), the end of
// input reading as Esc; KEYBOARD_READY then reports none. On the
// headless backend, where nothing can arrive, a read with no key queued
// returns Esc (0x011B), which leaves every dialog and menu. A test program
// that keeps waiting or polling with nothing queued is stopped with a
// message (1000 such reads, or two million empty polls in a row).
int bioskey(int cmd);

// Whether the key of this scan code (the high byte of its codes, as the
// key gives it without Shift, Ctrl or Alt) is held down now, for screens
// that move for as long as a key is held. Only the window knows; on the
// headless backend and in text mode no key is ever held.
bool KeyHeld(int scanCode);

// The code a key event gives: an SDL key code with SDL modifier bits, as a
// US keyboard on the original machine gave it (Alt before Ctrl before Shift;
// Caps Lock and Num Lock as the modifiers say). 0 for keys that give none
// (modifier keys alone, Alt with the keypad digits, ...).
int TranslateKey(int keycode, int modifiers);
// The code of the US key that types the character c (Shift and Ctrl forms
// included; a line feed is Enter); c alone, with scan code 0, when no key
// types it.
int CharToKeyCode(int c);
// The shift flags of SDL modifier bits.
int ShiftFlagsFromModifiers(int modifiers);
