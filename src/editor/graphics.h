// The editor's drawing layer: graphics modes, colours, the view transform
// between map and screen, and the drawing primitives every screen uses.
#pragma once
#include <cstdint>

extern int16_t ScreenMode;   // 0 text; 2 16-colour VGA; -1 VGA256; other < 0: -(user driver mode)
extern int16_t TextX, TextY;
extern int16_t ScreenMaxX, ScreenMaxY, MidScreenX, MidScreenY;
extern int16_t CursorX, CursorY;
extern int16_t ViewX, ViewY;
extern float ZoomFactor;

void EnterGraphics();
// Text mode with the start state of the module, as if EnterGraphics had
// never run (for tests that try several drivers in one process).
void ResetGraphicsState();
void LeaveGraphics();
int Enter256ColourMode();
int Leave256ColourMode();
void WipeScreen();
int PaletteIndexOf(int colour);
void UseColour(int colour);

int MapToScreenX(int x);
int MapToScreenY(int y);
int ScreenToMapX(int sx);
int ScreenToMapY(int sy);

void MapLine(int x1, int y1, int x2, int y2);
void MapCircle(int x, int y, int r);
void MapVector(int x1, int y1, int x2, int y2);
void MapArrow(int x, int y, unsigned angle);

void ScreenLine(int x1, int y1, int x2, int y2);
void ScreenBox(int x1, int y1, int x2, int y2);
void DrawRaisedBox(int x1, int y1, int x2, int y2);   // leaves colour 0
void DrawSunkenBox(int x1, int y1, int x2, int y2);   // leaves colour 15
void DrawMeter(int x1, int y1, int x2, int y2, float fraction);
// Formats into 120 bytes and draws the text's top left corner at (x, y) in
// the current colour. x < 0 means the previous text's x (TextX), y < 0 the
// line below the previous text (TextY). Returns the y of the next line.
int ScreenText(int x, int y, const char* format, ...) __attribute__((format(printf, 3, 4)));
// As ScreenText, but (x, y) is always the position itself, even when negative:
// for texts whose position is computed (a centred dialog wider than the screen).
int ScreenTextAt(int x, int y, const char* format, ...) __attribute__((format(printf, 3, 4)));
void DrawCursorMark(bool ruler);

void LoadPlaypal(int n);
