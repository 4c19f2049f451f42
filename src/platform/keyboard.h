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

int bioskey(int cmd);
