// The editor's drawing layer: it opens and closes the graphics modes, keeps
// the view transform, translates the 16 standard colours for 256-colour
// modes and offers the primitives every screen is drawn with.
#include "toolkit/graphics.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "toolkit/mouse.h"
#include "platform/bgi.h"
#include "platform/display.h"
#include "platform/speaker.h"
#include "services/settings.h"
#include "services/shell.h"
#include "wad/memory.h"
#include "wad/wadfile.h"

int16_t ScreenMode = 0;
int16_t TextX = 0, TextY = 0;
int16_t ScreenMaxX = 639, ScreenMaxY = 479, MidScreenX = 319, MidScreenY = 239;
int16_t CursorX = 0, CursorY = 0;
int16_t ViewX = 0, ViewY = 0;
float ZoomFactor = 1.0f;

// A fatal error in a graphics mode leaves the picture up for a moment, so
// that the user sees where it happened, then gives the terminal back for
// the message.
static void LeaveGraphicsForAFatalError() {
  if (ScreenMode == 0) return;
  delay(1000);
  LeaveGraphics();
}
[[maybe_unused]] static const bool GraphicsCleanupRegistered =
    RegisterExitCleanup(ExitStage::LeaveScreen, LeaveGraphicsForAFatalError);

namespace {

// The first EnterGraphics chooses between the user driver and the VGA
// driver; that choice holds for the rest of the run.
bool FirstTime = true;
int Driver = 0, Mode = 0;

// The picture driver: -1 not installed yet, 9 known not to work, otherwise
// the driver number it was installed under.
constexpr int Vga256NotInstalled = -1;
constexpr int Vga256Unavailable = 9;
// The user driver's 640 x 480 mode in 256 colours.
constexpr int FullPaletteMode = 2;
int Vga256Driver = Vga256NotInstalled;

constexpr double ArrowHead = 8.0;
constexpr int ArrowLength = 50;
constexpr int RulerRadius = 512;
constexpr int RulerCross = 1024;
// Game angle units per radian (65536 to the turn), for the arrows of things.
constexpr double AngleUnitsPerRadian = 10430.37835;

// The palette indexes of the 16 standard colours in 256-colour modes, as
// they suit the game's own palette.
constexpr int StandardToPalette[16] = {0,  196, 220, 50,  160, 70,  80,  51,
                                       60, 205, 224, 202, 156, 174, 144, 35};
// What the standard colours look like (8 bits per component).
constexpr uint8_t StandardRgb[16][3] = {
    {0, 0, 0},       {0, 0, 170},    {0, 170, 0},    {0, 170, 170},  {170, 0, 0},    {170, 0, 170},
    {170, 85, 0},    {170, 170, 170}, {85, 85, 85},  {85, 85, 255},  {85, 255, 85},  {85, 255, 255},
    {255, 85, 85},   {255, 85, 255}, {255, 255, 85}, {255, 255, 255},
};
// The indexes in use: the table above, except where the loaded palette
// shows a table entry in a colour far from the one it stands for.
int PaletteTable[16] = {0, 196, 220, 50, 160, 70, 80, 51, 60, 205, 224, 202, 156, 174, 144, 35};

// A colour distance weighted as the eye sees it ("red mean"); squared.
long ColourDistance(const uint8_t* a, const uint8_t* b) {
  long meanRed = (a[0] + b[0]) / 2;
  long dr = a[0] - b[0], dg = a[1] - b[1], db = a[2] - b[2];
  return ((512 + meanRed) * dr * dr >> 8) + 4 * dg * dg + ((767 - meanRed) * db * db >> 8);
}

// A table entry stays unless it is far from its colour and the palette has
// one much nearer. (Squared distances: "far" is beyond 100, "much nearer"
// under two thirds.)
constexpr long FarDistance = 100L * 100L;
constexpr long NearerNumerator = 4, NearerDenominator = 9;

// What the table's entries look like in the game's own palette, for which
// the table was made. That palette has no magenta and no pure blue or
// cyan, so its author took the nearest the game's art offers (a dark brown
// for magenta, a slate blue for blue); those entries are far from their
// standard colours and the palette has nearer ones, so the rule above
// would swap six of them. The game's palette therefore keeps the whole
// table: the editor looks on it as it was made to.
constexpr uint8_t GamePaletteRgb[16][3] = {
    {0, 0, 0},       {79, 84, 155},   {102, 147, 51},  {179, 189, 176}, {255, 29, 29},  {45, 29, 18},
    {105, 78, 57},   {187, 198, 184}, {97, 96, 124},   {195, 196, 239}, {144, 190, 92}, {161, 162, 219},
    {205, 1, 1},     {164, 86, 76},   {255, 253, 11},  {255, 255, 255},
};
// A palette counts as the game's when every table entry is within a few
// steps of the colour above in each component (a touched-up copy of the
// palette still is the game's).
constexpr int SameColourSteps = 12;

bool IsGamePalette(const uint8_t* palette) {
  for (int c = 0; c < 16; c++)
    for (int k = 0; k < 3; k++)
      if (std::abs(palette[3 * StandardToPalette[c] + k] - GamePaletteRgb[c][k]) > SameColourSteps) return false;
  return true;
}

void UseStandardPaletteTable() { std::memcpy(PaletteTable, StandardToPalette, sizeof PaletteTable); }

// Chooses the indexes of the standard colours for a loaded palette (768
// bytes, 8 bits per component).
void FitPaletteTable(const uint8_t* palette) {
  if (IsGamePalette(palette)) {
    UseStandardPaletteTable();
    return;
  }
  for (int c = 0; c < 16; c++) {
    long tableDistance = ColourDistance(palette + 3 * StandardToPalette[c], StandardRgb[c]);
    int nearest = 0;
    long nearestDistance = ColourDistance(palette, StandardRgb[c]);
    for (int i = 1; i < 256; i++) {
      long d = ColourDistance(palette + 3 * i, StandardRgb[c]);
      if (d < nearestDistance) nearest = i, nearestDistance = d;
    }
    bool replace = tableDistance > FarDistance &&
                   nearestDistance * NearerDenominator < tableDistance * NearerNumerator;
    PaletteTable[c] = replace ? nearest : StandardToPalette[c];
  }
}

// Initialises a driver and mode, and gives the library's error code. The
// mode starts with the library's own colours, for which the table holds.
int InitialiseMode(int driver, int mode) {
  int d = driver, m = mode;
  initgraph(&d, &m, "");
  UseStandardPaletteTable();
  return graphresult();
}

void InitialiseVgaOrDie() {
  int code = InitialiseMode(VGA, VGAHI);
  if (code != grOk) FatalError("graphics error: %s", grapherrormsg(code));
}

void ReadScreenSize() {
  ScreenMaxX = static_cast<int16_t>(getmaxx());
  ScreenMaxY = static_cast<int16_t>(getmaxy());
  MidScreenX = static_cast<int16_t>(ScreenMaxX / 2);
  MidScreenY = static_cast<int16_t>(ScreenMaxY / 2);
}

void SetTextAndLineStyle() {
  setlinestyle(SOLID_LINE, 0, NORM_WIDTH);
  setbkcolor(PaletteIndexOf(0));
  settextstyle(DEFAULT_FONT, HORIZ_DIR, 1);
}

void SolidBox(int x1, int y1, int x2, int y2, int paletteColour) {
  setfillstyle(SOLID_FILL, paletteColour);
  bar(x1, y1, x2, y2);
}

}  // namespace

void EnterGraphics() {
  std::printf("Switching to graphics mode...\n");
  std::fflush(stdout);
  if (FirstTime) {
    int result = -1;
    if (video > 0) {
      Driver = installuserdriver(bgi ? bgi : "", nullptr);
      Mode = video;
      if (Driver >= 0) {
        result = InitialiseMode(Driver, Mode);
      } else {
        graphresult();   // the failed installation's error is not ours to report
      }
    }
    if (result != grOk) {
      Driver = VGA;
      Mode = VGAHI;
    }
  }
  // A user driver that came up in the first attempt is not initialised twice.
  if (Driver == VGA || !FirstTime) {
    int code = InitialiseMode(Driver, Mode);
    if (code != grOk) FatalError("graphics error: %s", grapherrormsg(code));
  }
  if (Driver == VGA) {
    ScreenMode = 2;
  } else {
    ScreenMode = static_cast<int16_t>(-Mode);
    LoadPlaypal(0);
  }
  SetTextAndLineStyle();
  FirstTime = false;
  ReadScreenSize();
}

void ResetGraphicsState() {
  LeaveGraphics();
  FirstTime = true;
  Driver = Mode = 0;
  Vga256Driver = Vga256NotInstalled;
  TextX = TextY = 0;
}

void LeaveGraphics() {
  if (ScreenMode == 0) return;
  // The run is over: its window goes (destroyed as it is, not hidden first:
  // a window hidden before it goes still hands a key it was sent to the
  // next one), and the next run has one of its own.
  DisplayDiscardWindow();
  closegraph();
  ScreenMode = 0;
}

// After closegraph: the 16-colour mode again, as when a palette mode could
// not be had or is left.
static void BackInVgaMode() {
  InitialiseVgaOrDie();
  MouseShow();
  ScreenMode = 2;
  ReadScreenSize();
}

// After a palette mode came up: its screen mode number, and the game's colours.
static void InPaletteMode(int16_t mode) {
  MouseShow();
  ScreenMode = mode;
  LoadPlaypal(0);
  ReadScreenSize();
}

int Enter256ColourMode() {
  if (ScreenMode <= 0 || Vga256Driver == Vga256Unavailable) return 0;
  if (Vga256Driver == Vga256NotInstalled) Vga256Driver = installuserdriver("VGA256", nullptr);
  MouseHide();
  closegraph();
  int code = grError;
  if (Vga256Driver >= 0) {
    code = InitialiseMode(Vga256Driver, 0);
  } else {
    graphresult();
  }
  if (code != grOk) {
    Vga256Driver = Vga256Unavailable;
    BackInVgaMode();
    return 0;
  }
  InPaletteMode(-1);
  return 1;
}

int Leave256ColourMode() {
  if (ScreenMode != -1) return 0;
  MouseHide();
  closegraph();
  BackInVgaMode();
  return 1;
}

int EnterFullPaletteMode() {
  if (ScreenMode == 0) return 0;
  if (ScreenMode < 0) return 2;   // the editor's own mode has the palette already
  int driver = installuserdriver("VESA", nullptr);
  if (driver < 0) {
    graphresult();
    return 0;
  }
  MouseHide();
  closegraph();
  if (InitialiseMode(driver, FullPaletteMode) != grOk) {
    BackInVgaMode();
    return 0;
  }
  InPaletteMode(static_cast<int16_t>(-FullPaletteMode));
  return 1;
}

void LeaveFullPaletteMode(int entered) {
  if (entered != 1) return;
  MouseHide();
  closegraph();
  BackInVgaMode();
  SetTextAndLineStyle();
}

void WipeScreen() { cleardevice(); }

int PaletteIndexOf(int colour) {
  if (ScreenMode < 0 && colour >= 0 && colour <= 15) return PaletteTable[colour];
  return colour;
}

void UseColour(int colour) { setcolor(PaletteIndexOf(colour)); }

// The differences are taken in 16 bits, as the map coordinates are.
int MapToScreenX(int x) {
  auto d = static_cast<int16_t>(x - ViewX);
  return MidScreenX + static_cast<int>(static_cast<float>(d) * ZoomFactor);
}

int MapToScreenY(int y) {
  auto d = static_cast<int16_t>(ViewY - y);
  return MidScreenY + static_cast<int>(static_cast<float>(d) * ZoomFactor);
}

int ScreenToMapX(int sx) {
  return ViewX + static_cast<int>(static_cast<float>(sx - MidScreenX) / ZoomFactor);
}

int ScreenToMapY(int sy) {
  return ViewY + static_cast<int>(static_cast<float>(MidScreenY - sy) / ZoomFactor);
}

void MapLine(int x1, int y1, int x2, int y2) {
  line(MapToScreenX(x1), MapToScreenY(y1), MapToScreenX(x2), MapToScreenY(y2));
}

void MapCircle(int x, int y, int r) {
  circle(MapToScreenX(x), MapToScreenY(y), static_cast<int>(r * ZoomFactor));
}

void MapVector(int x1, int y1, int x2, int y2) {
  int sx1 = MapToScreenX(x1), sy1 = MapToScreenY(y1);
  int sx2 = MapToScreenX(x2), sy2 = MapToScreenY(y2);
  int dx = sx1 - sx2, dy = sy1 - sy2;
  double r = std::hypot(static_cast<double>(dx), static_cast<double>(dy));
  int d = 0, e = 0;
  if (r >= 1.0) {
    // The unit vector from the tip back to the tail, 8 map units on screen.
    d = static_cast<int>(dx * ArrowHead / r * ZoomFactor);
    e = static_cast<int>(dy * ArrowHead / r * ZoomFactor);
  }
  line(sx1, sy1, sx2, sy2);
  line(sx2 + 2 * d - e, sy2 + 2 * e + d, sx2, sy2);
  line(sx2 + 2 * d + e, sy2 + 2 * e - d, sx2, sy2);
}

void MapArrow(int x, int y, unsigned angle) {
  double a = static_cast<uint16_t>(angle) / AngleUnitsPerRadian;
  int ex = x + static_cast<int>(std::cos(a) * ArrowLength);
  int ey = y + static_cast<int>(std::sin(a) * ArrowLength);
  MapVector(x, y, ex, ey);
}

void ScreenLine(int x1, int y1, int x2, int y2) { line(x1, y1, x2, y2); }

void ScreenBox(int x1, int y1, int x2, int y2) { SolidBox(x1, y1, x2, y2, getcolor()); }

// Both boxes draw their border lines over a face one pixel smaller; boxes
// wider and taller than 20 pixels get a second, inner border line. A raised
// box is lit from the top left, a sunken one from the bottom right.
static void DrawBevelledBox(int x1, int y1, int x2, int y2, int face, int lowerRight, int upperLeft) {
  SolidBox(x1 + 1, y1 + 1, x2 - 1, y2 - 1, PaletteIndexOf(face));
  UseColour(lowerRight);
  line(x1, y2, x2, y2);
  line(x2, y1, x2, y2);
  if (x2 - x1 > 20 && y2 - y1 > 20) {
    line(x1 + 1, y2 - 1, x2 - 1, y2 - 1);
    line(x2 - 1, y1 + 1, x2 - 1, y2 - 1);
    UseColour(upperLeft);
    line(x1 + 1, y1 + 1, x1 + 1, y2 - 1);
    line(x1 + 1, y1 + 1, x2 - 1, y1 + 1);
  }
  UseColour(upperLeft);
  line(x1, y1, x2, y1);
  line(x1, y1, x1, y2);
}

void DrawRaisedBox(int x1, int y1, int x2, int y2) {
  DrawBevelledBox(x1, y1, x2, y2, 7, 8, 15);
  UseColour(0);   // callers draw black text on the face without setting it
}

void DrawSunkenBox(int x1, int y1, int x2, int y2) {
  DrawBevelledBox(x1, y1, x2, y2, 0, 15, 8);
  UseColour(15);   // callers draw white text into the field without setting it
}

void DrawMeter(int x1, int y1, int x2, int y2, float fraction) {
  if (!(fraction >= 0.0f)) fraction = 0.0f;   // also catches NaN
  if (fraction > 1.0f) fraction = 1.0f;
  int w = static_cast<int>((x2 - x1 - 2) * fraction);
  SolidBox(x1 + 1 + w, y1 + 1, x2 - 1, y2 - 1, PaletteIndexOf(0));
  SolidBox(x1 + 1, y1 + 1, x1 + 1 + w, y2 - 1, PaletteIndexOf(10));
}

static int DrawTextAt(int x, int y, const char* format, std::va_list args) {
  char text[120];
  std::vsnprintf(text, sizeof text, format, args);
  outtextxy(x, y, text);
  TextX = static_cast<int16_t>(x);
  TextY = static_cast<int16_t>(y + 10);
  return TextY;
}

int ScreenText(int x, int y, const char* format, ...) {
  if (x < 0) x = TextX;
  if (y < 0) y = TextY;
  std::va_list args;
  va_start(args, format);
  int next = DrawTextAt(x, y, format, args);
  va_end(args);
  return next;
}

int ScreenTextAt(int x, int y, const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  int next = DrawTextAt(x, y, format, args);
  va_end(args);
  return next;
}

void DrawCursorMark(bool ruler) {
  setwritemode(XOR_PUT);
  if (ruler) {
    UseColour(5);
    int r = static_cast<int>(RulerRadius * ZoomFactor);
    circle(CursorX, CursorY, r);
    circle(CursorX, CursorY, r >> 1);
    circle(CursorX, CursorY, r >> 2);
    circle(CursorX, CursorY, r >> 3);
    int b = static_cast<int>(RulerCross * ZoomFactor);
    line(CursorX - b, CursorY, CursorX + b, CursorY);
    line(CursorX, CursorY - b, CursorX, CursorY + b);
  } else {
    UseColour(14);
    line(CursorX - 15, CursorY - 13, CursorX + 15, CursorY + 13);
    line(CursorX - 15, CursorY + 13, CursorX + 15, CursorY - 13);
  }
  setwritemode(COPY_PUT);
}

void LoadPlaypal(int n) {
  if (n < 0 || n > 13) return;
  MasterEntry* entry = FindMasterEntry(MasterDirectory, "PLAYPAL");
  if (entry == nullptr) return;
  auto* palette = static_cast<uint8_t*>(FarAlloc(768));
  WadSeek(entry->wadfile, entry->dir.start);
  for (int i = 0; i <= n; i++) WadRead(entry->wadfile, palette, 768);
  FitPaletteTable(palette);
  for (int i = 0; i < 768; i++) palette[i] = static_cast<uint8_t>(palette[i] / 4);
  SetPaletteRegisters(0, 256, palette);
  FarFree(palette);
}
