// Drawing the whole editor screen from scratch: the grid, the linedefs in
// the colours that matter in the edit mode, the vertices, the things, the
// menu bar and the info bar. Highlights are the loop's business.
#include "editor/mapdraw.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "editor/menubar.h"
#include "level/geometry.h"
#include "objects/edit.h"
#include "objects/picking.h"
#include "objects/things.h"
#include "objects/typenames.h"
#include "platform/mousedriver.h"
#include "services/settings.h"
#include "toolkit/graphics.h"
#include "toolkit/mouse.h"
#include "wad/memory.h"
#include "wad/swap.h"
#include "wad/wadfile.h"

namespace {

constexpr int ImpassableFlag = 0x0001;
constexpr int MarkHalfSize = 7;   // vertex crosses and thing pluses, in map units

// Colours of the map, standard colour numbers.
constexpr int GridColour = 1;
constexpr int PlainLine = 7, ImpassableLine = 15;
constexpr int TaggedAndTypedLine = 13, TypedLine = 10, TaggedLine = 12;
constexpr int NoSectorLine = 12, TaggedSectorLine = 10, SpecialSectorLine = 11;
constexpr int VertexColour = 10, ThingMarkColour = 7;

int PlainColour(int16_t flags) { return (flags & ImpassableFlag) ? ImpassableLine : PlainLine; }

// A screen distance in map units, truncated and kept in a range where the
// grid loops stay short and the arithmetic cannot overflow, however far the
// view is zoomed out.
int MapUnits(float screenPixels) {
  float v = screenPixels / ZoomFactor;
  if (!(v > -131072.0f)) return -131072;
  if (v > 131072.0f) return 131072;
  return static_cast<int>(v);
}

// Grid lines on the multiples of the step, reaching past every screen edge
// so that the partial squares at the borders are closed. Rounding down to
// the step already takes the left edge past the screen; the top edge needs a
// step added like the right one, or the vertical lines would stop up to a
// step short of the top of the screen.
void DrawGrid(int step) {
  int m = ~(step - 1);
  int left = (MapUnits(-MidScreenX) + ViewX) & m;
  int right = (MapUnits(ScreenMaxX - MidScreenX) + ViewX + step) & m;
  int bottom = (MapUnits(MidScreenY - ScreenMaxY) + ViewY - step) & m;
  int top = (MapUnits(MidScreenY) + ViewY + step) & m;
  UseColour(GridColour);
  for (int x = left; x <= right; x += step) MapLine(x, bottom, x, top);
  for (int y = bottom; y <= top; y += step) MapLine(left, y, right, y);
}

int LineDefModeColour(const LineDef& ld) {
  if (ld.type > 0 && ld.tag > 0) return TaggedAndTypedLine;
  if (ld.type > 0) return TypedLine;
  if (ld.tag > 0) return TaggedLine;
  return PlainColour(ld.flags);
}

// The colour of a sector's side: a tag (some linedef triggers the sector)
// wins over a special type; 0 when the sector says nothing special.
int SectorSideColour(int16_t sector) {
  if (sector < 0) return NoSectorLine;
  const Sector& s = SectorTable[sector];
  if (s.tag > 0) return TaggedSectorLine;
  if (s.type > 0) return SpecialSectorLine;
  return 0;
}

// Reads the linedef, its sidedefs and their sectors; the caller requires
// them before the call.
int SectorModeColour(int n) {
  const LineDef& ld = LineDefTable[n];
  if (ld.sidedef1 < 0 || SideDefTable[ld.sidedef1].sector < 0) return NoSectorLine;
  int colour = SectorSideColour(SideDefTable[ld.sidedef1].sector);
  if (colour == 0) colour = PlainColour(ld.flags);
  if (ld.sidedef2 >= 0) {
    int back = SectorSideColour(SideDefTable[ld.sidedef2].sector);
    if (back != 0) colour = back;
  }
  return colour;
}

// Whether an array is in memory (an empty one counts: nothing to read).
bool Resident(const void* table, int16_t count) { return table != nullptr || count == 0; }

void DrawLineDefLine(int n, bool arrow) {
  const LineDef& ld = LineDefTable[n];
  const Vertex& a = VertexTable[ld.start];
  const Vertex& b = VertexTable[ld.end];
  if (arrow) {
    MapVector(a.x, a.y, b.x, b.y);
  } else {
    MapLine(a.x, a.y, b.x, b.y);
  }
}

void DrawLineDefs(ObjectKind mode) {
  switch (mode) {
    case KindThing:
    case KindLineDef:
      RequireObjects(KindLineDef, KindVertex);
      for (int n = 0; n < LineDefCount; n++) {
        const LineDef& ld = LineDefTable[n];
        UseColour(mode == KindThing ? PlainColour(ld.flags) : LineDefModeColour(ld));
        DrawLineDefLine(n, false);
      }
      break;
    case KindVertex:
      RequireObjects(KindLineDef, KindVertex);
      UseColour(PlainLine);
      for (int n = 0; n < LineDefCount; n++) DrawLineDefLine(n, true);
      break;
    case KindSector:
      // The sides and the ends are required in turn, so that the map can be
      // drawn even when the arrays do not all fit in memory at once. Once
      // the turn leaves all four in memory, they stay there: nothing here
      // allocates, so the rest is drawn without asking again.
      for (int n = 0; n < LineDefCount; n++) {
        RequireObjects(KindLineDef, KindSideDef, KindSector);
        UseColour(SectorModeColour(n));
        RequireObjects(KindLineDef, KindVertex);
        DrawLineDefLine(n, false);
        if (Resident(SideDefTable, SideDefCount) && Resident(SectorTable, SectorCount)) {
          for (n++; n < LineDefCount; n++) {
            UseColour(SectorModeColour(n));
            DrawLineDefLine(n, false);
          }
        }
      }
      break;
    default:
      break;
  }
}

void DrawVertices() {
  RequireObjects(KindVertex);
  UseColour(VertexColour);
  for (int n = 0; n < VertexCount; n++) {
    int x = VertexTable[n].x, y = VertexTable[n].y;
    MapLine(x - MarkHalfSize, y - MarkHalfSize, x + MarkHalfSize, y + MarkHalfSize);
    MapLine(x + MarkHalfSize, y - MarkHalfSize, x - MarkHalfSize, y + MarkHalfSize);
  }
}

void DrawThings(ObjectKind mode) {
  RequireObjects(KindThing);
  if (mode == KindThing) {
    // A circle with a cross, as large as the thing is in the game.
    for (int n = 0; n < ThingCount; n++) {
      const Thing& t = ThingTable[n];
      int r = ThingMapRadius(t.type);
      UseColour(ThingMapColour(t.type));
      MapLine(t.x - r, t.y, t.x + r, t.y);
      MapLine(t.x, t.y - r, t.x, t.y + r);
      MapCircle(t.x, t.y, r);
    }
    return;
  }
  UseColour(ThingMarkColour);
  for (int n = 0; n < ThingCount; n++) {
    const Thing& t = ThingTable[n];
    MapLine(t.x - MarkHalfSize, t.y, t.x + MarkHalfSize, t.y);
    MapLine(t.x, t.y - MarkHalfSize, t.x, t.y + MarkHalfSize);
  }
}

std::string Formatted(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Formatted(const char* format, ...) {
  char text[128];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  return text;
}

constexpr int CharWidth = 8;
constexpr int TextGap = 8;   // at least one blank character between two texts

int TextEnd(const InfoBarText& t) { return t.x + static_cast<int>(t.text.size()) * CharWidth; }

// The figure of free memory: bytes while they are few, as the colours of low
// memory count them, else in KB, MB or GB with at most five digits, so that
// the text keeps a width its place can hold whatever the machine has.
std::string MemoryFigure(uint64_t free, bool compact) {
  if (free < 1000000) return std::to_string(free);
  const char* const units[] = {"KB", "MB", "GB", "TB", "PB"};
  int unit = 0;
  uint64_t amount = free / 1024;
  while (amount >= 100000 && unit < 4) {
    amount /= 1024;
    unit++;
  }
  return std::to_string(amount) + (compact ? std::string(1, units[unit][0]) : std::string(" ") + units[unit]);
}

}  // namespace

std::string FreeMemoryText(uint64_t free) { return "Free mem: " + MemoryFigure(free, false); }

// The three texts where the bar's usual places hold them; on a narrow
// screen, where they would run into each other, shorter forms of them (the
// memory, if need be, left out) rather than texts drawn over texts.
std::vector<InfoBarText> InfoBarLayout(ObjectKind mode, int gridStep, uint64_t free) {
  char level[9] = "";
  if (LevelEntry != nullptr) std::memcpy(level, LevelEntry->dir.name, 8);
  const std::string kinds = ObjectKindPluralName(mode);
  const char* marker = MapChanged == 1 ? " #" : LevelChanged == 1 ? " *" : "";
  const std::string lefts[] = {
      Formatted("Editing %s on %s%s", kinds.c_str(), level, marker),
      Formatted("%s %s%s", kinds.c_str(), level, marker),
      Formatted("%s %s%s", kinds.substr(0, kinds.find(' ')).c_str(), level, marker),
  };
  const bool small = ZoomFactor < 1.0f;
  const int scale = small ? static_cast<int>(1.0f / ZoomFactor + 0.5f) : static_cast<int>(ZoomFactor);
  const std::string scales[] = {
      Formatted(small ? "Scale: 1/%d  Grid: %d" : "Scale: %d/1  Grid: %d", scale, gridStep),
      Formatted(small ? "1/%d G:%d" : "%d/1 G:%d", scale, gridStep),
  };
  const int memoryColour = free >= 50000 ? -1 : free >= 20000 ? 4 : 12;
  const std::string memories[] = {FreeMemoryText(free), "Mem: " + MemoryFigure(free, true)};
  // The mode name "LineDefs & SideDefs" is long.
  const int memoryX = mode == KindLineDef ? MidScreenX - 10 : MidScreenX - 50;
  const int y = ScreenMaxY - 8;

  std::vector<InfoBarText> layout;
  for (const std::string& leftText : lefts) {
    InfoBarText left{5, y, -1, leftText};
    for (size_t s = 0; s < 2; s++) {
      const int width = static_cast<int>(scales[s].size()) * CharWidth;
      InfoBarText right{s == 0 ? ScreenMaxX - 176 : ScreenMaxX - 4 - width, y, -1, scales[s]};
      if (right.x < TextEnd(left) + TextGap || right.x + width > ScreenMaxX) continue;
      layout = {left, right};
      for (const std::string& memory : memories) {
        // As near its usual place as the texts beside it let it be.
        const int lowest = TextEnd(left) + TextGap;
        const int highest = right.x - TextGap - static_cast<int>(memory.size()) * CharWidth;
        if (lowest > highest) continue;
        layout.push_back({std::clamp(memoryX, lowest, highest), y, memoryColour, memory});
        return layout;
      }
      return layout;
    }
  }
  // Too narrow for any two texts: the shortest mode text alone.
  return {{5, y, -1, lefts[2]}};
}

namespace {

// The texts draw in the black the raised box leaves, except the free memory
// when it runs short.
void DrawInfoBar(ObjectKind mode, int gridStep) {
  DrawRaisedBox(0, ScreenMaxY - 11, ScreenMaxX, ScreenMaxY);
  for (const InfoBarText& t : InfoBarLayout(mode, gridStep, FreeFarMemory())) {
    if (t.colour >= 0) UseColour(t.colour);
    ScreenText(t.x, t.y, "%s", t.text.c_str());
  }
}

}  // namespace

int PointerMapX() { return ScreenToMapX(CursorX); }
int PointerMapY() { return ScreenToMapY(CursorY); }

float ZoomedIn(float factor) {
  return factor < 1.0f ? static_cast<float>(1.0 / (1.0 / factor - 1.0)) : factor * 2.0f;
}

void CentreViewOn(int x, int y) {
  ViewX = static_cast<int16_t>(x);
  ViewY = static_cast<int16_t>(y);
  CursorX = MidScreenX;
  CursorY = MidScreenY;
}

void ZoomToObject(ObjectKind kind, int number) {
  int16_t x = 0, y = 0;
  ObjectPosition(kind, number, &x, &y);
  CentreViewOn(x, y);
  const float previous = ZoomFactor;
  while (ZoomFactor < 4.0f) {
    if (PickObject(kind, ScreenToMapX(CursorX - 4), ScreenToMapY(CursorY - 4), ScreenToMapX(CursorX + 4),
                   ScreenToMapY(CursorY + 4)) == number)
      break;
    ZoomFactor = ZoomedIn(ZoomFactor);
  }
  // A sector's position need not lie inside it: show it from one of its
  // linedefs instead, a little way towards that position, at the old scale.
  if (kind == KindSector && PickObject(KindSector, ViewX, ViewY, ViewX, ViewY) != number) {
    ZoomFactor = previous;
    int found = -1;
    for (int l = 0; l < LineDefCount && found < 0; l++) {
      RequireObjects(KindLineDef);
      const int side1 = LineDefTable[l].sidedef1, side2 = LineDefTable[l].sidedef2;
      RequireObjects(KindSideDef);
      if ((side1 >= 0 && SideDefTable[side1].sector == number) ||
          (side2 >= 0 && SideDefTable[side2].sector == number))
        found = l;
    }
    if (found >= 0) {
      int16_t lx = 0, ly = 0;
      ObjectPosition(KindLineDef, found, &lx, &ly);
      const unsigned d = static_cast<uint16_t>(VectorLength(std::abs(x - lx), std::abs(y - ly)));
      const int f = static_cast<int>(std::max(d / 7, 2u));
      CentreViewOn(lx + (x - lx) / f, ly + (y - ly) / f);
    }
  }
  if (MousePresent) SetMousePosition(CursorX, CursorY);
}

void RenderMap(ObjectKind mode, int gridStep, int showGrid) {
  WipeScreen();
  if (showGrid == 1 && gridStep > 0) DrawGrid(gridStep);
  DrawLineDefs(mode);
  if (mode == KindVertex) DrawVertices();
  DrawThings(mode);
  DrawMenuBar();
  if (infobar) DrawInfoBar(mode, gridStep);
}

void DrawMapPicture() {
  DrawLineDefs(KindLineDef);
  DrawThings(KindThing);
}
