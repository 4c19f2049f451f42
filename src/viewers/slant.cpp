#include "viewers/slant.h"

#include "toolkit/graphics.h"
#include "toolkit/keys.h"
#include "level/level.h"
#include "objects/picking.h"
#include "objects/things.h"
#include "platform/bgi.h"
#include "platform/keyboard.h"
#include "wad/swap.h"

namespace {

// The projection's screen: rows are counted up from 480 whatever the mode.
constexpr int SlantHeight = 480;
constexpr int ThingAreaWidth = 600;
// Lines wholly left of or above this are not drawn at all.
constexpr int CullMargin = -320;

constexpr int ColourBlue = 1, ColourGreen = 2, ColourLightGrey = 7, ColourDarkGrey = 8,
              ColourLightBlue = 9, ColourWhite = 15;

constexpr float LargestScale = 4.0f;
constexpr double SmallestScale = 0.05;

// The projection: (x, y, z) with the height shifted up and right.
constexpr int SlantScreenWidth = 640;
constexpr int SlantFactor = 1;
int SlantedScreenX(int x, int z) { return x + z * SlantFactor; }
int SlantedScreenY(int y, int z) { return SlantHeight - y - z * SlantFactor; }

int Scaled(int value, float scale) { return static_cast<int>(value * scale); }

void SlantLine(int colour, int x1, int z1, int d1, int x2, int z2, int d2) {
  UseColour(colour);
  DrawSlantedLine(x1, z1, d1, x2, z2, d2);
}

// The grid lies on height 0 over the part of the map the editor's view
// shows, in map units: it marks where the view was, not the preview's scale.
void DrawGrid(int h) {
  int left = ScreenToMapX(0) & -h;
  int right = (ScreenToMapX(ScreenMaxX) + h) & -h;
  int bottom = (ScreenToMapY(ScreenMaxY) - h) & -h;
  int top = ScreenToMapY(0) & -h;
  UseColour(ColourDarkGrey);
  // Plain ints: a 16-bit counter could wrap past the edge of the map and
  // never reach the end.
  for (int x = left; x <= right; x += h) DrawSlantedLine(x, 0, bottom, x, 0, top);
  for (int y = bottom; y <= top; y += h) DrawSlantedLine(left, 0, y, right, 0, y);
}

// The floor and ceiling of the sector a sidedef faces; false when the
// sidedef or its sector does not exist (a broken level the checks report).
bool SideHeights(int sidedef, int* floorh, int* ceilh) {
  if (sidedef < 0 || sidedef >= SideDefCount) return false;
  int sector = SideDefTable[sidedef].sector;
  if (sector < 0 || sector >= SectorCount) return false;
  *floorh = SectorTable[sector].floorh;
  *ceilh = SectorTable[sector].ceilh;
  return true;
}

void DrawLineDef(const SlantView& view, int n) {
  const LineDef& l = LineDefTable[n];
  if (l.start < 0 || l.start >= VertexCount || l.end < 0 || l.end >= VertexCount) return;
  int fF, fC, bF = 0, bC = 0;
  // Without a front sector there is no height to draw the line at.
  if (!SideHeights(l.sidedef1, &fF, &fC)) return;
  // A back side without a sector draws as a wall, like a one-sided line.
  bool twoSided = l.sidedef2 >= 0 && SideHeights(l.sidedef2, &bF, &bC);
  int x1 = VertexTable[l.start].x, y1 = VertexTable[l.start].y;
  int x2 = VertexTable[l.end].x, y2 = VertexTable[l.end].y;

  bool floorLine = true, ceilingLine = true, barsLine = true;
  if (twoSided) {
    if (fF == bF) floorLine = false;
    if (fC == bC) ceilingLine = false;
  }
  float s = view.scale;
  x1 = Scaled(x1, s), y1 = Scaled(y1, s), x2 = Scaled(x2, s), y2 = Scaled(y2, s);
  fF = Scaled(fF, s), fC = Scaled(fC, s), bF = Scaled(bF, s), bC = Scaled(bC, s);
  if (view.angle == 2) x1 = -x1, y1 = -y1, x2 = -x2, y2 = -y2;
  x1 += view.shiftX, x2 += view.shiftX;
  y1 += view.shiftD, y2 += view.shiftD;
  if ((x1 < CullMargin && x2 < CullMargin) || (y1 < CullMargin && y2 < CullMargin) ||
      (x1 > ScreenMaxX && x2 > ScreenMaxX) || (y1 > ScreenMaxY && y2 > ScreenMaxY))
    floorLine = ceilingLine = barsLine = false;

  if (view.floors && floorLine) {
    SlantLine(ColourWhite, x1, fF, y1, x2, fF, y2);
    if (!twoSided) {
      if (view.bars && barsLine) {
        SlantLine(ColourLightBlue, x1, fF, y1, x1, fC, y1);
        SlantLine(ColourLightBlue, x2, fF, y2, x2, fC, y2);
      }
    } else {
      SlantLine(ColourGreen, x1, bF, y1, x2, bF, y2);
      if (view.bars) {
        SlantLine(ColourBlue, x1, fF, y1, x1, bF, y1);
        SlantLine(ColourBlue, x2, fF, y2, x2, bF, y2);
      }
    }
  }
  if (view.ceilings && ceilingLine) {
    setlinestyle(DASHED_LINE, 0, NORM_WIDTH);
    SlantLine(ColourLightGrey, x1, fC, y1, x2, fC, y2);
    if (twoSided) SlantLine(ColourDarkGrey, x1, bC, y1, x2, bC, y2);
    setlinestyle(SOLID_LINE, 0, NORM_WIDTH);
    if (twoSided && view.bars && barsLine) {
      SlantLine(ColourBlue, x1, fC, y1, x1, bC, y1);
      SlantLine(ColourBlue, x2, fC, y2, x2, bC, y2);
    }
  }
}

void DrawLineDefs(const SlantView& view) {
  RequireObjects(KindLineDef, KindSideDef, KindVertex, KindSector);
  for (int n = 0; n < LineDefCount; n++) DrawLineDef(view, n);
}

// The floor a thing stands on; 0 for a thing outside every sector.
int FloorUnder(int x, int y) {
  int sector = PickObject(KindSector, x, y, x, y);
  RequireObjects(KindSector);
  if (sector < 0 || sector >= SectorCount) return 0;
  return SectorTable[sector].floorh;
}

void DrawThings(const SlantView& view) {
  for (int n = 0; n < ThingCount; n++) {
    // Picking a sector may move the arrays, so the thing is copied and the
    // array asked for again on every round.
    RequireObjects(KindThing);
    Thing t = ThingTable[n];
    int tx = Scaled(t.x, view.scale), ty = Scaled(t.y, view.scale);
    if (view.angle == 2) tx = -tx, ty = -ty;
    tx += view.shiftX;
    ty += view.shiftD;
    if (tx <= 0 || tx >= ThingAreaWidth || ty <= 0 || ty >= SlantHeight) continue;
    int height = Scaled(FloorUnder(t.x, t.y), view.scale);
    DrawSlantedThing(tx, height, ty, t.type, view.scale);
  }
}

const char* OnOff(bool on) { return on ? "ON" : "OFF"; }

void DrawHelpBox(const SlantView& view) {
  DrawRaisedBox(0, 0, 250, 160);   // leaves the drawing colour black
  ScreenText(5, 5, "Map Scale: %f", view.scale);
  ScreenText(5, 15, "Floors:   %s", OnOff(view.floors));
  ScreenText(5, 25, "Ceilings: %s", OnOff(view.ceilings));
  ScreenText(5, 35, "Vertex bars: %s", OnOff(view.bars));
  ScreenText(5, 45, "Things: %s", OnOff(view.things));
  ScreenText(5, 55, "Grid Scale: %d", view.grid);
  ScreenText(5, 65, "Camera angle: %d", view.angle);
  ScreenText(5, 72, "------------------------------");
  ScreenText(5, 80, "Q    - Quit to vertex mode");
  ScreenText(5, 90, "A    - Change camera angle");
  ScreenText(5, 100, "F    - Floors On/Off");
  ScreenText(5, 110, "C    - Ceilings On/Off");
  ScreenText(5, 120, "B    - Vertical Bars On/Off");
  ScreenText(5, 130, "T    - Things On/Off");
  ScreenText(5, 140, "All other keys are the same");
}

float LargerScale(float scale) {
  if (scale >= LargestScale) return scale;
  return scale < 1.0f ? 1.0f / (1.0f / scale - 1.0f) : scale * 2.0f;
}

float SmallerScale(float scale) {
  if (!(scale > SmallestScale)) return scale;
  return scale < 1.0f ? 1.0f / (1.0f / scale + 1.0f) : scale / 2.0f;
}

int16_t NextGrid(int16_t grid) {
  if (grid == 0) return 256;
  if (grid > 8) return static_cast<int16_t>(grid / 2);
  return 0;
}

int16_t Moved(int16_t shift, int by) { return static_cast<int16_t>(shift + by); }

}  // namespace

int DrawSlantedLine(int x1, int y1, int z1, int x2, int y2, int z2) {
  line(SlantedScreenX(x1, z1), SlantedScreenY(y1, z1), SlantedScreenX(x2, z2),
       SlantedScreenY(y2, z2));
  return -1;
}

int DrawSlantedThing(int x, int y, int z, int type, float factor) {
  int sx = SlantedScreenX(x, z), sy = SlantedScreenY(y, z);
  if (sx <= 0 || sx >= SlantScreenWidth || sy <= 0 || sy >= SlantHeight) return -1;
  auto t = static_cast<int16_t>(type);
  int r = static_cast<int>(ThingMapRadius(t) * factor);
  UseColour(ThingMapColour(t));
  DrawSlantedLine(x - r, y, z, x + r, y, z);
  DrawSlantedLine(x, y, z - r, x, y, z + r);
  DrawSlantedLine(x, y + r, z, x, y - r, z);
  circle(sx, sy, r);
  return -1;
}

SlantView StartSlantView() {
  SlantView view{1.0f, 0, 0, 80, 0, 1, true, false, true, false};
  RequireObjects(KindVertex);
  if (VertexCount <= 0) return view;
  int minX = VertexTable[0].x, maxY = VertexTable[0].y;
  for (int n = 1; n < VertexCount; n++) {
    if (VertexTable[n].x < minX) minX = VertexTable[n].x;
    if (VertexTable[n].y > maxY) maxY = VertexTable[n].y;
  }
  if (minX < 0) view.shiftX = static_cast<int16_t>(-minX);
  if (maxY > SlantHeight) view.shiftD = static_cast<int16_t>(SlantHeight - maxY);
  return view;
}

void DrawSlantFrame(const SlantView& view) {
  setlinestyle(SOLID_LINE, 0, NORM_WIDTH);
  WipeScreen();
  if (view.grid > 0) DrawGrid(view.grid);
  DrawLineDefs(view);
  if (view.things) DrawThings(view);
  DrawHelpBox(view);
}

bool HandleSlantKey(SlantView* view, int key) {
  switch (key & 0xFF) {
    case 'q': case 'Q': return false;
    case 'a': case 'A': view->angle = view->angle == 1 ? 2 : 1; return true;
    case ' ': view->step = view->step == 80 ? 20 : 80; return true;
    case 'f': case 'F': view->floors = !view->floors; return true;
    case 'c': case 'C': view->ceilings = !view->ceilings; return true;
    case 'b': case 'B': view->bars = !view->bars; return true;
    case 't': case 'T': view->things = !view->things; return true;
    case '+': case '=': view->scale = LargerScale(view->scale); return true;
    case '-': case '_': view->scale = SmallerScale(view->scale); return true;
    case 'g': case 'G': view->grid = NextGrid(view->grid); return true;
    default: break;
  }
  switch ((key >> 8) & 0xFF) {
    case keys::ScanUp: view->shiftD = Moved(view->shiftD, -view->step); break;
    case keys::ScanDown: view->shiftD = Moved(view->shiftD, view->step); break;
    case keys::ScanLeft: view->shiftX = Moved(view->shiftX, view->step); break;
    case keys::ScanRight: view->shiftX = Moved(view->shiftX, -view->step); break;
    default: break;
  }
  return true;
}

void SlantPreview() {
  SlantView view = StartSlantView();
  do {
    DrawSlantFrame(view);
  } while (HandleSlantKey(&view, bioskey(KEYBOARD_READ)));
}
