// The graphics library in software. Every operation draws into the 8-bit
// framebuffer of screen.h; the active backend (backend.h) shows it.
#include "platform/bgi.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "platform/backend.h"
#include "platform/font.h"
#include "platform/screen.h"

ScreenState Screen;

namespace {

// Driver numbers handed out to installed user drivers start here, above the
// numbers of the built-in drivers.
constexpr int FirstUserDriver = 10;

struct UserDriverKind {
  const char* name;
  int modeCount;
  const int (*sizes)[2];
};

constexpr int Vga256Sizes[][2] = {{320, 200}};
constexpr int VesaSizes[][2] = {{320, 200},  {640, 400},   {640, 480},
                                {800, 600},  {1024, 768}, {1280, 1024}};
constexpr int VgaSizes[][2] = {{640, 200}, {640, 350}, {640, 480}};

constexpr UserDriverKind UserDriverKinds[] = {
    {"VGA256", 1, Vga256Sizes},
    {"VESA", 6, VesaSizes},
};

// The 16 colours of the 16-colour modes, as 6-bit colour register values.
constexpr uint8_t StandardColours[16][3] = {
    {0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},  {42, 0, 0},   {42, 0, 42},
    {42, 21, 0},  {42, 42, 42}, {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
    {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63}};

struct GraphState {
  std::vector<const UserDriverKind*> installed;  // index + FirstUserDriver = driver number
  int lastError = grOk;
  int colour = 15;
  int bkColour = 0;
  int fillPattern = SOLID_FILL;
  int fillColour = 15;
  int writeMode = COPY_PUT;
  unsigned linePattern = 0xFFFF;
  int thickness = NORM_WIDTH;
  // The viewport in screen coordinates, and whether drawing is clipped to it.
  int vpLeft = 0, vpTop = 0, vpRight = 0, vpBottom = 0;
  bool vpClip = true;
};
GraphState G;

// The clip rectangle of the current viewport, in screen coordinates.
struct ClipRect {
  long long x0, y0, x1, y1;
};

ClipRect CurrentClip() {
  if (G.vpClip) {
    return {std::max(G.vpLeft, 0), std::max(G.vpTop, 0), std::min(G.vpRight, Screen.width - 1),
            std::min(G.vpBottom, Screen.height - 1)};
  }
  return {0, 0, Screen.width - 1, Screen.height - 1};
}

int MaskColour(int c) { return c & (Screen.colours - 1); }

inline void Plot(const ClipRect& clip, long long x, long long y, uint8_t c, bool xorMode) {
  if (x < clip.x0 || x > clip.x1 || y < clip.y0 || y > clip.y1) return;
  uint8_t& p = Screen.pixels[size_t(y) * size_t(Screen.width) + size_t(x)];
  p = xorMode ? uint8_t(p ^ c) : c;
}

// One pixel-wide line in screen coordinates. The pixels are a function of
// the two end points only, whatever their order, so that a line drawn in
// XOR mode is erased by the same line given the other way round. The major
// axis is stepped only over the part of the line inside the clip rectangle,
// so lines reaching far outside the screen cost no more than visible ones.
void RasterLine(const ClipRect& clip, long long x1, long long y1, long long x2, long long y2,
                uint8_t c, bool xorMode, unsigned pattern) {
  long long dx = x2 - x1, dy = y2 - y1;
  bool xMajor = (dx < 0 ? -dx : dx) >= (dy < 0 ? -dy : dy);
  // Work in (major, minor) coordinates from the end with the smaller major
  // coordinate.
  long long a1 = xMajor ? x1 : y1, b1 = xMajor ? y1 : x1;
  long long a2 = xMajor ? x2 : y2, b2 = xMajor ? y2 : x2;
  if (a2 < a1) {
    std::swap(a1, a2);
    std::swap(b1, b2);
  }
  long long da = a2 - a1, db = b2 - b1;
  long long step = db < 0 ? -1 : 1;
  long long adb = db < 0 ? -db : db;
  long long lo = xMajor ? clip.x0 : clip.y0, hi = xMajor ? clip.x1 : clip.y1;
  long long mlo = xMajor ? clip.y0 : clip.x0, mhi = xMajor ? clip.y1 : clip.x1;
  long long first = std::max(0LL, lo - a1), last = std::min(da, hi - a1);
  if (first > last) return;
  if (da == 0) {
    if (pattern & 0x8000) Plot(clip, x1, y1, c, xorMode);
    return;
  }
  // The minor offset at step i is floor((2 i |db| + da) / (2 da)): the
  // nearest pixel, halves rounded away from the start. Start there directly,
  // then carry the remainder.
  // A line wholly beside the clip rectangle on its minor axis draws nothing.
  if (std::max(b1, b2) < mlo || std::min(b1, b2) > mhi) return;
  long long twoDa = 2 * da;
  long long off = 0, rem = da;   // a line that starts inside: step 0
  if (first > 0) {
    // 128 bits only when the product could pass 63 (coordinates far off
    // screen at a large zoom); the common case divides in 64 bits.
    if (first < (1LL << 30) && adb < (1LL << 30)) {
      long long q = 2 * first * adb + da;
      off = q / twoDa;
      rem = q % twoDa;
    } else {
      __int128 q = __int128(2) * first * adb + da;
      off = static_cast<long long>(q / twoDa);
      rem = static_cast<long long>(q % twoDa);
    }
  }
  for (long long i = first; i <= last; ++i) {
    if (pattern & (0x8000u >> (i & 15))) {
      long long b = b1 + step * off;
      if (b >= mlo && b <= mhi) {
        if (xMajor)
          Plot(clip, a1 + i, b, c, xorMode);
        else
          Plot(clip, b, a1 + i, c, xorMode);
      }
    }
    rem += 2 * adb;
    if (rem >= twoDa) {
      rem -= twoDa;
      ++off;
    }
  }
}

unsigned StylePattern(int style, unsigned userPattern) {
  switch (style) {
    case DOTTED_LINE: return 0xCCCC;
    case CENTER_LINE: return 0xFC78;
    case DASHED_LINE: return 0xF8F8;
    case USERBIT_LINE: return userPattern & 0xFFFF;
    default: return 0xFFFF;
  }
}

void ResetDrawingState() {
  int maxColour = Screen.colours - 1;
  G.colour = maxColour;
  G.bkColour = 0;
  G.fillPattern = SOLID_FILL;
  G.fillColour = maxColour;
  G.writeMode = COPY_PUT;
  G.linePattern = 0xFFFF;
  G.thickness = NORM_WIDTH;
  G.vpLeft = 0;
  G.vpTop = 0;
  G.vpRight = Screen.width - 1;
  G.vpBottom = Screen.height - 1;
  G.vpClip = true;
}

void ResetPalette() {
  std::memset(Screen.dac, 0, sizeof Screen.dac);
  std::memcpy(Screen.dac, StandardColours, sizeof StandardColours);
  if (Screen.colours != 256) return;
  // Until a palette is loaded: a grey ramp and a colour cube.
  for (int i = 0; i < 16; ++i)
    Screen.dac[16 + i][0] = Screen.dac[16 + i][1] = Screen.dac[16 + i][2] = uint8_t(i * 63 / 15);
  for (int i = 0; i < 216; ++i) {
    Screen.dac[32 + i][0] = uint8_t((i / 36) * 63 / 5);
    Screen.dac[32 + i][1] = uint8_t((i / 6 % 6) * 63 / 5);
    Screen.dac[32 + i][2] = uint8_t((i % 6) * 63 / 5);
  }
}

bool SameNameIgnoringCase(const char* a, const char* b) {
  for (; *a && *b; ++a, ++b)
    if (std::toupper(static_cast<unsigned char>(*a)) != std::toupper(static_cast<unsigned char>(*b)))
      return false;
  return *a == *b;
}

// The mode size of a driver, or false when the driver or the mode does not exist.
int ModeLookup(int driver, int mode, int* width, int* height, int* colours) {
  const int(*sizes)[2] = nullptr;
  int count = 0;
  if (driver == VGA) {
    sizes = VgaSizes;
    count = 3;
    *colours = 16;
  } else if (driver >= FirstUserDriver && driver - FirstUserDriver < int(G.installed.size())) {
    const UserDriverKind* kind = G.installed[size_t(driver - FirstUserDriver)];
    sizes = kind->sizes;
    count = kind->modeCount;
    *colours = 256;
  } else {
    return grInvalidDriver;
  }
  if (mode < 0 || mode >= count) return grInvalidMode;
  *width = sizes[mode][0];
  *height = sizes[mode][1];
  return grOk;
}

void MarkDrawn() { Screen.dirty = true; }

}  // namespace

int installuserdriver(const char* name, void* /*detect*/) {
  std::string base = name ? name : "";
  // The driver may be named as its file.
  if (base.size() > 4 && SameNameIgnoringCase(base.c_str() + base.size() - 4, ".BGI"))
    base.resize(base.size() - 4);
  for (const UserDriverKind& kind : UserDriverKinds) {
    if (!SameNameIgnoringCase(base.c_str(), kind.name)) continue;
    for (size_t i = 0; i < G.installed.size(); ++i)
      if (G.installed[i] == &kind) return FirstUserDriver + int(i);
    G.installed.push_back(&kind);
    return FirstUserDriver + int(G.installed.size()) - 1;
  }
  G.lastError = grFileNotFound;
  return grFileNotFound;
}

void initgraph(int* driver, int* mode, const char* /*path*/) {
  int d = *driver, m = *mode;
  if (d == DETECT) {
    d = VGA;
    m = VGAHI;
  }
  int width = 0, height = 0, colours = 0;
  int result = ModeLookup(d, m, &width, &height, &colours);
  if (Screen.active) closegraph();
  if (result == grOk) {
    Screen.width = width;
    Screen.height = height;
    Screen.colours = colours;
    Screen.pixels.assign(size_t(width) * size_t(height), 0);
    ResetPalette();
    ResetDrawingState();
    Screen.dirty = true;
    Screen.active = true;  // the backend presents the new mode at once
    if (!ActiveBackend->open(width, height)) result = grNotDetected;
  }
  if (result != grOk) {
    Screen.active = false;
    Screen.width = Screen.height = Screen.colours = 0;
    Screen.pixels.clear();
    G.lastError = result;
    *driver = result;
    return;
  }
  G.lastError = grOk;
  *driver = d;
  *mode = m;
}

int graphresult() {
  int code = G.lastError;
  G.lastError = grOk;
  return code;
}

const char* grapherrormsg(int code) {
  switch (code) {
    case grOk: return "No error";
    case grNoInitGraph: return "Graphics not initialized";
    case grNotDetected: return "Graphics hardware not detected";
    case grFileNotFound: return "Device driver file not found";
    case grInvalidDriver: return "Invalid device driver file";
    case grInvalidMode: return "Invalid graphics mode for selected driver";
    case grError: return "Graphics error";
    default: return "Unknown graphics error";
  }
}

void closegraph() {
  if (!Screen.active) return;
  Screen.active = false;
  ActiveBackend->close();
}

bool GraphicsActive() { return Screen.active; }

void cleardevice() {
  if (!Screen.active) return;
  std::fill(Screen.pixels.begin(), Screen.pixels.end(), uint8_t(MaskColour(G.bkColour)));
  MarkDrawn();
}

int getmaxx() { return Screen.width - 1; }
int getmaxy() { return Screen.height - 1; }

void setlinestyle(int style, unsigned pattern, int thickness) {
  G.linePattern = StylePattern(style, pattern);
  G.thickness = thickness == THICK_WIDTH ? THICK_WIDTH : NORM_WIDTH;
}

void setbkcolor(int colour) { G.bkColour = colour; }
void settextstyle(int, int, int) {}  // only the 8x8 font, horizontal, size 1
void setcolor(int colour) { G.colour = Screen.active ? MaskColour(colour) : colour; }
int getcolor() { return G.colour; }

void setfillstyle(int pattern, int colour) {
  G.fillPattern = pattern;
  G.fillColour = Screen.active ? MaskColour(colour) : colour;
}

void setwritemode(int mode) { G.writeMode = mode == XOR_PUT ? XOR_PUT : COPY_PUT; }

void setviewport(int left, int top, int right, int bottom, int clip) {
  if (left < 0 || top < 0 || right > getmaxx() || bottom > getmaxy() || left > right ||
      top > bottom) {
    G.lastError = grError;
    return;
  }
  G.vpLeft = left;
  G.vpTop = top;
  G.vpRight = right;
  G.vpBottom = bottom;
  G.vpClip = clip != 0;
}

void bar(int left, int top, int right, int bottom) {
  if (!Screen.active) return;
  if (left > right) std::swap(left, right);
  if (top > bottom) std::swap(top, bottom);
  ClipRect clip = CurrentClip();
  long long x0 = std::max<long long>(clip.x0, 0LL + G.vpLeft + left);
  long long x1 = std::min<long long>(clip.x1, 0LL + G.vpLeft + right);
  long long y0 = std::max<long long>(clip.y0, 0LL + G.vpTop + top);
  long long y1 = std::min<long long>(clip.y1, 0LL + G.vpTop + bottom);
  uint8_t c = uint8_t(MaskColour(G.fillPattern == EMPTY_FILL ? G.bkColour : G.fillColour));
  // A rectangle wholly left or right of the clip area leaves no columns.
  if (x0 > x1) y1 = y0 - 1;
  for (long long y = y0; y <= y1; ++y) {
    uint8_t* row = &Screen.pixels[size_t(y) * size_t(Screen.width)];
    std::fill(row + x0, row + x1 + 1, c);
  }
  MarkDrawn();
  ActiveBackend->touch();
}

void line(int x1, int y1, int x2, int y2) {
  if (!Screen.active) return;
  ClipRect clip = CurrentClip();
  long long ax1 = 0LL + G.vpLeft + x1, ay1 = 0LL + G.vpTop + y1;
  long long ax2 = 0LL + G.vpLeft + x2, ay2 = 0LL + G.vpTop + y2;
  uint8_t c = uint8_t(G.colour);
  bool xorMode = G.writeMode == XOR_PUT;
  if (G.thickness == THICK_WIDTH) {
    // Three parallel lines, side by side across the minor axis, so that
    // their pixels never overlap (which XOR would cancel).
    long long dx = ax2 - ax1, dy = ay2 - ay1;
    bool xMajor = (dx < 0 ? -dx : dx) >= (dy < 0 ? -dy : dy);
    for (int k = -1; k <= 1; ++k) {
      if (xMajor)
        RasterLine(clip, ax1, ay1 + k, ax2, ay2 + k, c, xorMode, G.linePattern);
      else
        RasterLine(clip, ax1 + k, ay1, ax2 + k, ay2, c, xorMode, G.linePattern);
    }
  } else {
    RasterLine(clip, ax1, ay1, ax2, ay2, c, xorMode, G.linePattern);
  }
  MarkDrawn();
}

void circle(int x, int y, int radius) {
  if (!Screen.active || radius < 0) return;
  ClipRect clip = CurrentClip();
  long long cx = 0LL + G.vpLeft + x, cy = 0LL + G.vpTop + y;
  uint8_t c = uint8_t(G.colour);
  bool xorMode = G.writeMode == XOR_PUT;
  MarkDrawn();
  if (radius == 0) {
    Plot(clip, cx, cy, c, xorMode);
    return;
  }
  // Midpoint circle over one octant, mirrored eight ways. The points on the
  // axes and on the diagonals are their own mirror images; each is plotted
  // once so that XOR leaves no holes there.
  long long px = 0, py = radius, d = 1 - radius;
  while (px <= py) {
    if (px == 0) {
      Plot(clip, cx, cy + py, c, xorMode);
      Plot(clip, cx, cy - py, c, xorMode);
      Plot(clip, cx + py, cy, c, xorMode);
      Plot(clip, cx - py, cy, c, xorMode);
    } else if (px == py) {
      Plot(clip, cx + px, cy + py, c, xorMode);
      Plot(clip, cx - px, cy + py, c, xorMode);
      Plot(clip, cx + px, cy - py, c, xorMode);
      Plot(clip, cx - px, cy - py, c, xorMode);
    } else {
      Plot(clip, cx + px, cy + py, c, xorMode);
      Plot(clip, cx - px, cy + py, c, xorMode);
      Plot(clip, cx + px, cy - py, c, xorMode);
      Plot(clip, cx - px, cy - py, c, xorMode);
      Plot(clip, cx + py, cy + px, c, xorMode);
      Plot(clip, cx - py, cy + px, c, xorMode);
      Plot(clip, cx + py, cy - px, c, xorMode);
      Plot(clip, cx - py, cy - px, c, xorMode);
    }
    ++px;
    if (d < 0) {
      d += 2 * px + 1;
    } else {
      --py;
      d += 2 * (px - py) + 1;
    }
  }
}

void outtextxy(int x, int y, const char* text) {
  if (!Screen.active || !text) return;
  ClipRect clip = CurrentClip();
  long long ox = 0LL + G.vpLeft + x, oy = 0LL + G.vpTop + y;
  uint8_t c = uint8_t(G.colour);
  for (const unsigned char* s = reinterpret_cast<const unsigned char*>(text); *s; ++s, ox += 8) {
    if (ox > clip.x1) break;
    if (ox + 7 < clip.x0) continue;
    const uint8_t* glyph = Font8x8[*s];
    for (int row = 0; row < 8; ++row)
      for (int col = 0; col < 8; ++col)
        if (glyph[row] & (0x80 >> col)) Plot(clip, ox + col, oy + row, c, false);
  }
  MarkDrawn();
  ActiveBackend->touch();
}

void putpixel(int x, int y, int colour) {
  if (!Screen.active) return;
  Plot(CurrentClip(), 0LL + G.vpLeft + x, 0LL + G.vpTop + y, uint8_t(MaskColour(colour)), false);
  MarkDrawn();
}

int getpixel(int x, int y) {
  if (!Screen.active) return 0;
  long long ax = 0LL + G.vpLeft + x, ay = 0LL + G.vpTop + y;
  if (ax < 0 || ay < 0 || ax >= Screen.width || ay >= Screen.height) return 0;
  return Screen.pixels[size_t(ay) * size_t(Screen.width) + size_t(ax)];
}

void putimage(int left, int top, const void* image, int op) {
  if (!Screen.active || !image) return;
  const uint8_t* bytes = static_cast<const uint8_t*>(image);
  int16_t wm1, hm1;
  std::memcpy(&wm1, bytes, 2);
  std::memcpy(&hm1, bytes + 2, 2);
  if (wm1 < 0 || hm1 < 0) return;
  long long w = wm1 + 1, h = hm1 + 1;
  const uint8_t* src = bytes + 4;
  ClipRect clip = CurrentClip();
  long long ox = 0LL + G.vpLeft + left, oy = 0LL + G.vpTop + top;
  for (long long j = 0; j < h; ++j) {
    long long y = oy + j;
    if (y < clip.y0 || y > clip.y1) continue;
    for (long long i = 0; i < w; ++i) {
      long long x = ox + i;
      if (x < clip.x0 || x > clip.x1) continue;
      uint8_t s = uint8_t(MaskColour(src[j * w + i]));
      uint8_t& p = Screen.pixels[size_t(y) * size_t(Screen.width) + size_t(x)];
      switch (op) {
        case XOR_PUT: p ^= s; break;
        case OR_PUT: p |= s; break;
        case AND_PUT: p &= s; break;
        case NOT_PUT: p = uint8_t(MaskColour(~s)); break;
        default: p = s; break;
      }
    }
  }
  MarkDrawn();
}

// Only the 256-colour modes take the game palette: in the 16-colour modes the
// 16 colours stay the standard ones.
void SetPaletteRegisters(int first, int count, const uint8_t* rgb) {
  if (!Screen.active || Screen.colours != 256 || !rgb) return;
  for (int i = 0; i < count; ++i) {
    int reg = first + i;
    if (reg < 0 || reg > 255) continue;
    for (int k = 0; k < 3; ++k) Screen.dac[reg][k] = rgb[3 * i + k] & 63;
  }
  MarkDrawn();
}

int ScreenColourCount() { return Screen.active ? Screen.colours : 0; }

// ---- The off-screen canvas ----

namespace {

struct SavedScreen {
  bool up = false;
  bool active = false, dirty = false;
  int width = 0, height = 0, colours = 0;
  std::vector<uint8_t> pixels;
  uint8_t dac[256][3] = {};
  GraphState graph;
};
SavedScreen Saved;

}  // namespace

bool BeginCanvas(int width, int height) {
  if (Saved.up || width <= 0 || height <= 0) return false;
  std::vector<uint8_t> pixels;
  try {
    pixels.assign(size_t(width) * size_t(height), 0);
  } catch (const std::bad_alloc&) {
    return false;
  }
  Saved.active = Screen.active;
  Saved.dirty = Screen.dirty;
  Saved.width = Screen.width;
  Saved.height = Screen.height;
  Saved.colours = Screen.colours;
  Saved.pixels.swap(Screen.pixels);
  std::memcpy(Saved.dac, Screen.dac, sizeof Saved.dac);
  Saved.graph = G;
  Saved.up = true;
  Screen.pixels.swap(pixels);
  Screen.width = width;
  Screen.height = height;
  Screen.colours = 16;
  // Active for the drawing calls; the backends are never asked to show it.
  Screen.active = true;
  ResetPalette();
  ResetDrawingState();
  return true;
}

const uint8_t* CanvasPixels() { return Saved.up ? Screen.pixels.data() : nullptr; }

void EndCanvas() {
  if (!Saved.up) return;
  Screen.pixels.swap(Saved.pixels);
  std::vector<uint8_t>().swap(Saved.pixels);
  Screen.width = Saved.width;
  Screen.height = Saved.height;
  Screen.colours = Saved.colours;
  Screen.active = Saved.active;
  Screen.dirty = Saved.dirty;
  std::memcpy(Screen.dac, Saved.dac, sizeof Saved.dac);
  // The drawing state comes back as it was; the drivers installed and the
  // last error since are the program's, not the canvas's, and stay.
  Saved.graph.installed.swap(G.installed);
  Saved.graph.lastError = G.lastError;
  G = std::move(Saved.graph);
  Saved.graph = GraphState();
  Saved.up = false;
}

void StandardColourRgb(int colour, uint8_t* rgb) {
  for (int i = 0; i < 3; i++) {
    const int v = StandardColours[colour & 15][i];
    rgb[i] = uint8_t((v << 2) | (v >> 4));
  }
}

