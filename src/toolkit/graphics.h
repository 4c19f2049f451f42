// The editor's drawing layer: graphics modes, colours, the view transform
// between map and screen, and the drawing primitives every screen uses.
// Colours are the 16 standard colour numbers (0 black ... 7 light grey,
// 8 dark grey ... 15 white) unless a function says "palette index".
#pragma once
#include <cstdint>

extern int16_t ScreenMode;   // 0 text; 2 16-colour VGA; -1 VGA256; other < 0: -(user driver mode)
extern int16_t TextX, TextY;   // where ScreenText continues (x < 0, y < 0)
extern int16_t ScreenMaxX, ScreenMaxY, MidScreenX, MidScreenY;   // of the current mode
extern int16_t CursorX, CursorY;   // the pointer, in screen pixels
extern int16_t ViewX, ViewY;       // the map point at the screen centre
extern float ZoomFactor;           // screen pixels per map unit

// Opens the editor's mode: the first call tries the user driver named by
// the Settings (video > 0) and falls back to 640 x 480 in 16 colours; later
// calls open the same mode again. An error there is fatal.
void EnterGraphics();
// Text mode with the start state of the module, as if EnterGraphics had
// never run (for tests that try several drivers in one process).
void ResetGraphicsState();
void LeaveGraphics();   // back to text mode; harmless in text mode
// The 256-colour picture mode from the 16-colour one, the pointer hidden
// around the switch: 1 when it came up, 0 when not possible (not in the
// 16-colour mode, or the driver failed once: then the 16-colour mode is
// back and the driver is never tried again).
int Enter256ColourMode();
int Leave256ColourMode();   // 1 when it left the picture mode, else 0
// A 640 x 480 screen with the game palette, for screens that draw the
// game's pictures full size: 2 when the editor's mode has the palette
// already (nothing changes), 1 when it switched from the 16-colour mode,
// 0 when no such mode can be had (the editor's mode stays). Give the result
// to LeaveFullPaletteMode, which goes back to the 16-colour mode after a 1.
int EnterFullPaletteMode();
void LeaveFullPaletteMode(int entered);
void WipeScreen();
// The palette index of a standard colour: the colour itself in 16-colour
// modes, its place in the game palette in 256-colour modes.
int PaletteIndexOf(int colour);
void UseColour(int colour);   // sets the drawing colour to a standard colour

// The view transform; differences are taken in 16 bits, results truncate
// towards zero.
int MapToScreenX(int x);
int MapToScreenY(int y);
int ScreenToMapX(int sx);
int ScreenToMapY(int sy);

// Map-space drawing in the current colour and write mode.
void MapLine(int x1, int y1, int x2, int y2);
void MapCircle(int x, int y, int r);            // r in map units
void MapVector(int x1, int y1, int x2, int y2);   // a line with a head at (x2, y2)
void MapArrow(int x, int y, unsigned angle);    // 50 units in game angle units (65536 a turn)

// Screen-space drawing; corners are inclusive.
void ScreenLine(int x1, int y1, int x2, int y2);
void ScreenBox(int x1, int y1, int x2, int y2);   // filled in the current colour
void DrawRaisedBox(int x1, int y1, int x2, int y2);   // leaves colour 0
void DrawSunkenBox(int x1, int y1, int x2, int y2);   // leaves colour 15
// A progress bar inside (x1, y1)-(x2, y2), without a frame; fraction is
// clamped to 0..1.
void DrawMeter(int x1, int y1, int x2, int y2, float fraction);
// Formats into 120 bytes and draws the text's top left corner at (x, y) in
// the current colour. x < 0 means the previous text's x (TextX), y < 0 the
// line below the previous text (TextY). Returns the y of the next line.
int ScreenText(int x, int y, const char* format, ...) __attribute__((format(printf, 3, 4)));
// As ScreenText, but (x, y) is always the position itself, even when negative:
// for texts whose position is computed (a centred dialog wider than the screen).
int ScreenTextAt(int x, int y, const char* format, ...) __attribute__((format(printf, 3, 4)));
// The pointer's mark at (CursorX, CursorY) in XOR mode, so that drawing it
// again erases it: a yellow cross, or with ruler the rings of 512 ... 64
// map units and a cross-hair.
void DrawCursorMark(bool ruler);

// Loads palette n (0..13) of PLAYPAL into the colour registers; nothing
// happens for other n or without a PLAYPAL entry.
void LoadPlaypal(int n);
