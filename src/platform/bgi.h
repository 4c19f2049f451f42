// The graphics library the editor draws through: a software rasterizer over
// an 8-bit indexed framebuffer, keeping the names and the behaviour the
// drawing code was written against. The active backend (the real window or
// the headless one of the tests, platform/backend.h) shows the pixels; tests
// read them back through platform/headless.h.
#pragma once
#include <cstdint>

// Drivers and modes.
constexpr int DETECT = 0;
constexpr int VGA = 9;          // mode VGAHI: 640x480, 16 colours
constexpr int VGAHI = 2;
// The loadable 256-colour driver "VGA256" has one mode, 0: 320x200.
// The built-in user driver "VESA" has 256-colour modes 0..5:
// 320x200, 640x400, 640x480, 800x600, 1024x768, 1280x1024.

// graphresult() codes.
constexpr int grOk = 0;
constexpr int grNoInitGraph = -1;
constexpr int grNotDetected = -2;
constexpr int grFileNotFound = -3;
constexpr int grInvalidDriver = -4;
constexpr int grInvalidMode = -10;
constexpr int grError = -11;

// Write modes, line styles, widths, fills, text.
constexpr int COPY_PUT = 0;
constexpr int XOR_PUT = 1;
constexpr int OR_PUT = 2;      // putimage only
constexpr int AND_PUT = 3;
constexpr int NOT_PUT = 4;
constexpr int SOLID_LINE = 0;
constexpr int DOTTED_LINE = 1;
constexpr int CENTER_LINE = 2;
constexpr int DASHED_LINE = 3;
constexpr int USERBIT_LINE = 4;
constexpr int NORM_WIDTH = 1;
constexpr int THICK_WIDTH = 3;
constexpr int EMPTY_FILL = 0;
constexpr int SOLID_FILL = 1;
constexpr int DEFAULT_FONT = 0;
constexpr int HORIZ_DIR = 0;

// Installed user drivers get driver numbers from 10 on.
// Registers a user driver by name (a trailing ".BGI" and the case do not
// matter); returns its driver number (>= 0), or a
// negative error code (then graphresult() reports it too). Only "VESA" and
// "VGA256" exist.
int installuserdriver(const char* name, void* detect);
void initgraph(int* driver, int* mode, const char* path);
int graphresult();                 // the last error, then resets it to grOk
const char* grapherrormsg(int code);
void closegraph();                 // back to text mode
bool GraphicsActive();

void cleardevice();
int getmaxx();
int getmaxy();
void setlinestyle(int style, unsigned pattern, int thickness);
void setbkcolor(int colour);
void settextstyle(int font, int direction, int size);
void setcolor(int colour);
int getcolor();
void setfillstyle(int pattern, int colour);
void setwritemode(int mode);
void setviewport(int left, int top, int right, int bottom, int clip);

void bar(int left, int top, int right, int bottom);   // both corners filled
void line(int x1, int y1, int x2, int y2);           // both end points drawn
void circle(int x, int y, int radius);
void outtextxy(int x, int y, const char* text);      // 8x8 font
void putpixel(int x, int y, int colour);
int getpixel(int x, int y);
// image: int16 width-1, int16 height-1, then width*height palette bytes.
void putimage(int left, int top, const void* image, int op);

// The colour registers of 256-colour modes: count entries from first, three
// bytes each (red, green, blue; 0..63 as the video hardware takes them).
void SetPaletteRegisters(int first, int count, const uint8_t* rgb);

// 16 or 256 in a graphics mode, 0 in text mode.
int ScreenColourCount();

// An off-screen canvas of any size in 16 colours, which every drawing
// call above draws into instead of the screen until EndCanvas puts the
// screen (its pixels, colours, viewport and drawing state) back as it was.
// Nothing is shown meanwhile. False when the size is not positive or the
// memory cannot be had; nothing changes then.
bool BeginCanvas(int width, int height);
const uint8_t* CanvasPixels();   // width * height colour numbers, while the canvas is up
void EndCanvas();
// The red, green and blue (0..255) of a standard colour 0..15.
void StandardColourRgb(int colour, uint8_t* rgb);
