// Key codes as the keyboard delivers them: the scan code in the high byte,
// the character in the low byte. The editor loop, the dialogs, the viewers
// and the tests all name keys through these, so that a key means the same
// thing everywhere.
#pragma once

namespace keys {

// Scan codes (high byte) of the keys that carry no character.
constexpr int ScanF1 = 0x3B, ScanF2 = 0x3C, ScanF3 = 0x3D, ScanF4 = 0x3E, ScanF5 = 0x3F,
              ScanF6 = 0x40, ScanF7 = 0x41, ScanF8 = 0x42, ScanF9 = 0x43, ScanF10 = 0x44,
              ScanF12 = 0x86;
constexpr int ScanHome = 0x47, ScanUp = 0x48, ScanPgUp = 0x49, ScanLeft = 0x4B,
              ScanRight = 0x4D, ScanEnd = 0x4F, ScanDown = 0x50, ScanPgDn = 0x51,
              ScanIns = 0x52, ScanDel = 0x53, ScanShiftTab = 0x0F;

// Characters (low byte) that name keys.
constexpr int CharBackspace = 8, CharTab = 9, CharEnter = 13, CharEsc = 27;

// Whole key codes.
constexpr int Enter = 0x1C0D, Esc = 0x011B, Backspace = 0x0E08, Tab = 0x0F09, ShiftTab = 0x0F00;
constexpr int Space = 0x3920;
constexpr int Y = 0x1579, N = 0x316E;   // the letters that answer a question
constexpr int Up = 0x4800, Down = 0x5000, Left = 0x4B00, Right = 0x4D00;
constexpr int Home = 0x4700, End = 0x4F00, PgUp = 0x4900, PgDn = 0x5100;
constexpr int Ins = 0x5200, Del = 0x5300;
constexpr int CtrlZ = 0x2C1A, CtrlY = 0x1519;   // the character is the letter's control code
constexpr int CtrlC = 0x2E03, CtrlV = 0x2F16, CtrlP = 0x1910;
constexpr int ShiftF1 = 0x5400;
constexpr int F1 = 0x3B00, F2 = 0x3C00, F3 = 0x3D00, F4 = 0x3E00, F5 = 0x3F00,
              F8 = 0x4200, F9 = 0x4300, F10 = 0x4400, F12 = 0x8600;

constexpr int CharacterOf(int key) { return key & 0xFF; }
constexpr int ScanCodeOf(int key) { return (key >> 8) & 0xFF; }

}  // namespace keys
