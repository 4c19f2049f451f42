// PROVISIONAL: drawing that does nothing, so level code links before the
// graphics layer lands.
#include "editor/graphics.h"

#include <cmath>

int16_t ScreenMode = 0;
int16_t TextX = 0, TextY = 0;
int16_t ScreenMaxX = 639, ScreenMaxY = 479, MidScreenX = 319, MidScreenY = 239;
int16_t CursorX = 0, CursorY = 0;
int16_t ViewX = 0, ViewY = 0;
float ZoomFactor = 1.0f;

void LeaveGraphics() {}
void WipeScreen() {}
void UseColour(int) {}
int MapToScreenX(int x) { return x; }
int MapToScreenY(int y) { return y; }
void MapLine(int, int, int, int) {}
void MapCircle(int, int, int) {}
void ScreenLine(int, int, int, int) {}
void ScreenBox(int, int, int, int) {}
void DrawRaisedBox(int, int, int, int) {}
void DrawSunkenBox(int, int, int, int) {}
void DrawMeter(int, int, int, int, float) {}
int ScreenText(int, int, const char*, ...) { return 0; }
int16_t DirectionAngle(int dx, int dy) { return static_cast<int16_t>(std::atan2(dy, dx) * 10430.37835); }
void TurnAndScalePoint(int16_t* x, int16_t* y, double angle, double factor) {
  double r = std::sqrt(double(*x) * *x + double(*y) * *y);
  double t = std::atan2(*y, *x) + angle;
  *x = static_cast<int16_t>(r * factor * std::cos(t) + 0.5);
  *y = static_cast<int16_t>(r * factor * std::sin(t) + 0.5);
}
