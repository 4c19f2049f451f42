// The object information panel: raised boxes in the bottom left corner with
// the fields of the current object of the edit mode. Every record is copied
// out of its table before another table is required, since requiring one
// array may swap out the one read before.
#include "dialogs/panel.h"

#include <cstring>

#include "toolkit/graphics.h"
#include "level/geometry.h"
#include "objects/things.h"
#include "objects/typenames.h"
#include "services/settings.h"
#include "wad/swap.h"

namespace {

constexpr int TitleColour = 14, ValueColour = 0, NoObjectColour = 8, MissingTextureColour = 4;
constexpr int InfoBarRoom = 13;   // the one-line info bar under the panel
constexpr int Same = -1, Next = -1;

// The top of a box of height h: on the last row, or above the info bar.
int BoxTop(int h) { return ScreenMaxY - h - (infobar ? InfoBarRoom : 0); }

// An 8-character name field as a terminated string.
struct Name9 {
  char text[9];
  explicit Name9(const char* field) {
    std::memcpy(text, field, 8);
    text[8] = '\0';
  }
};

void DrawThingPanel(int number) {
  const int t = BoxTop(60);
  DrawRaisedBox(0, t, 300, t + 60);
  if (number < 0) {
    ScreenText(60, t + 20, "Use the cursor to");
    ScreenText(72, t + 30, "select a Thing  ");
    return;
  }
  const Thing thing = ThingTable[number];
  UseColour(TitleColour);
  ScreenText(5, t + 5, "Selected Thing (#%d)", number);
  UseColour(ValueColour);
  ScreenText(Same, t + 20, "Coordinates:  (%d, %d)", thing.x, thing.y);
  ScreenText(Same, Next, "Type:         %s", ThingTypeName(thing.type));
  ScreenText(Same, Next, "Angle:        %s", AngleCompassName(thing.angle));
  ScreenText(Same, Next, "Appears when: %s", ThingFlagsText(thing.flags));
}

// The sector of a sidedef, -1 for none; SideDefs must be in memory.
int16_t SectorOfSideDef(int16_t sidedef) { return sidedef < 0 ? -1 : SideDefTable[sidedef].sector; }

// An upper or lower texture line: dark grey where the game never shows the
// texture, red where it is shown but missing. SideDefs and Sectors must be
// in memory.
void DrawTextureLine(const char* format, const char* name, int16_t sector, int16_t other, bool upper) {
  bool hidden = sector < 0 || other < 0;
  if (!hidden) {
    const Sector& s = SectorTable[sector];
    const Sector& o = SectorTable[other];
    hidden = upper ? o.ceilh >= s.ceilh : s.floorh >= o.floorh;
  }
  if (hidden) {
    UseColour(NoObjectColour);
  } else if (std::strcmp(name, "-") == 0) {
    UseColour(MissingTextureColour);
  }
  ScreenText(Same, Next, format, name);
  UseColour(ValueColour);
}

// One of the two sidedef boxes, whose left edge is at x.
void DrawSideDefBox(int x, int t, const char* which, const char* none, int16_t sidedef,
                    int16_t sector, int16_t otherSector) {
  if (sidedef < 0) {
    UseColour(NoObjectColour);
    ScreenText(x + 25, t + 35, "%s", none);
    return;
  }
  const SideDef side = SideDefTable[sidedef];
  const Name9 normal(side.normal), upperName(side.upper), lowerName(side.lower);
  UseColour(TitleColour);
  ScreenText(x + 5, t + 5, "%s SideDef (#%d)", which, sidedef);
  UseColour(ValueColour);
  ScreenText(Same, t + 20, "Normal texture: %s", normal.text);
  DrawTextureLine("Upper texture:  %s", upperName.text, sector, otherSector, true);
  DrawTextureLine("Lower texture:  %s", lowerName.text, sector, otherSector, false);
  ScreenText(Same, Next, "Tex. X offset:  %d", side.xoff);
  ScreenText(Same, Next, "Tex. Y offset:  %d", side.yoff);
  ScreenText(Same, Next, "Sector:         #%d", side.sector);
}

void DrawLineDefPanel(int number) {
  const int t = BoxTop(80);
  DrawRaisedBox(0, t, 218, t + 80);
  DrawRaisedBox(220, t, 438, t + 80);
  DrawRaisedBox(440, t, 640, t + 80);
  if (number < 0) {
    UseColour(NoObjectColour);
    ScreenText(25, t + 35, "(No LineDef selected)");
    DrawSideDefBox(220, t, nullptr, "(No first SideDef)", -1, -1, -1);
    DrawSideDefBox(440, t, nullptr, "(No second SideDef)", -1, -1, -1);
    return;
  }
  const LineDef ld = LineDefTable[number];
  UseColour(TitleColour);
  ScreenText(5, t + 5, "Selected LineDef (#%d)", number);
  UseColour(ValueColour);
  ScreenText(Same, t + 20, "Flags:%3d    %s", ld.flags, LineDefFlagsAbbrev(ld.flags));
  ScreenText(Same, Next, "Type: %3d %s", ld.type, LineDefTypeLabel(ld.type));

  RequireObjects(KindVertex);
  const Vertex a = VertexTable[ld.start], b = VertexTable[ld.end];
  ScreenText(160, t + 60, "Length:");
  ScreenText(170, t + 70, "%d", VectorLength(b.x - a.x, b.y - a.y));

  RequireObjects(KindSideDef, KindSector);
  int tagged = -1;
  if (ld.tag >= 1)
    for (int n = 0; n < SectorCount && tagged < 0; n++)
      if (SectorTable[n].tag == ld.tag) tagged = n;
  if (tagged >= 0) {
    ScreenText(5, t + 40, "Sector tag:  %d (#%d)", ld.tag, tagged);
  } else {
    ScreenText(5, t + 40, "Sector tag:  %d (none)", ld.tag);
  }
  ScreenText(Same, Next, "Vertexes:    (#%d, #%d)", ld.start, ld.end);
  ScreenText(Same, Next, "1st SideDef: #%d", ld.sidedef1);
  ScreenText(Same, Next, "2nd SideDef: #%d", ld.sidedef2);

  const int16_t sector1 = SectorOfSideDef(ld.sidedef1), sector2 = SectorOfSideDef(ld.sidedef2);
  DrawSideDefBox(220, t, "First", "(No first SideDef)", ld.sidedef1, sector1, sector2);
  DrawSideDefBox(440, t, "Second", "(No second SideDef)", ld.sidedef2, sector2, sector1);
}

void DrawVertexPanel(int number) {
  const int t = BoxTop(30);
  DrawRaisedBox(0, t, 220, t + 30);
  if (number < 0) {
    UseColour(NoObjectColour);
    ScreenText(30, t + 12, "(No Vertex selected)");
    return;
  }
  const Vertex v = VertexTable[number];
  UseColour(TitleColour);
  ScreenText(5, t + 5, "Selected Vertex (#%d)", number);
  UseColour(ValueColour);
  ScreenText(Same, t + 20, "Coordinates: (%d, %d)", v.x, v.y);
}

// What a sector tag that no linedef uses may be meant for.
const char* UnusedSectorTagNote(int16_t tag) {
  if (tag == 99 || tag == 999) return "stairs?";
  if (tag == 666) return "lower@end";
  return "none";
}

void DrawSectorPanel(int number) {
  const int t = BoxTop(90);
  DrawRaisedBox(0, t, 255, t + 90);
  if (number < 0) {
    UseColour(NoObjectColour);
    ScreenText(48, t + 35, "(No Sector selected)");
    return;
  }
  const Sector s = SectorTable[number];
  const Name9 floorName(s.floort), ceilingName(s.ceilt);
  UseColour(TitleColour);
  ScreenText(5, t + 5, "Selected Sector (#%d)", number);
  UseColour(ValueColour);
  ScreenText(Same, t + 20, "Floor height:    %d", s.floorh);
  ScreenText(Same, Next, "Ceiling height:  %d", s.ceilh);
  ScreenText(Same, Next, "Floor texture:   %s", floorName.text);
  ScreenText(Same, Next, "Ceiling texture: %s", ceilingName.text);
  ScreenText(Same, Next, "Light level:     %d", s.light);
  ScreenText(Same, Next, "Type: %3d        %s", s.type, SectorTypeLabel(s.type));

  RequireObjects(KindLineDef);
  int tagged = -1;
  if (s.tag != 0)
    for (int n = 0; n < LineDefCount && tagged < 0; n++)
      if (LineDefTable[n].tag == s.tag) tagged = n;
  if (tagged >= 0) {
    ScreenText(Same, Next, "LineDef tag:     %d (#%d)", s.tag, tagged);
  } else {
    ScreenText(Same, Next, "LineDef tag:     %d (%s)", s.tag, UnusedSectorTagNote(s.tag));
  }
}

// The number of objects of a panel's kind; a number at or past it is
// treated as no object rather than read beyond the table.
int CountOf(ObjectKind kind) {
  switch (kind) {
    case KindThing: return ThingCount;
    case KindLineDef: return LineDefCount;
    case KindVertex: return VertexCount;
    case KindSector: return SectorCount;
    default: return 0;
  }
}

}  // namespace

void DrawObjectPanel(ObjectKind kind, int number) {
  if (kind != KindThing && kind != KindLineDef && kind != KindVertex && kind != KindSector) return;
  RequireObjects(kind);
  if (number >= CountOf(kind)) number = -1;
  switch (kind) {
    case KindThing: DrawThingPanel(number); break;
    case KindLineDef: DrawLineDefPanel(number); break;
    case KindVertex: DrawVertexPanel(number); break;
    case KindSector: DrawSectorPanel(number); break;
    default: break;
  }
}
