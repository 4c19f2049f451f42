// The three menus that lead from the editor to ready-made geometry, to the
// geometric operations on the selection and to the level checks. Each runs
// once and returns; the editor redraws afterwards.
#include "dialogs/miscmenus.h"

#include <cstdio>

#include "dialogs/checks.h"
#include "dialogs/numberpair.h"
#include "games/games.h"
#include "toolkit/dialogs.h"
#include "toolkit/graphics.h"
#include "toolkit/mouse.h"
#include "level/level.h"
#include "objects/alignment.h"
#include "objects/doors.h"
#include "objects/edit.h"
#include "objects/levelrefs.h"
#include "objects/picking.h"
#include "objects/polygon.h"
#include "objects/sectors.h"
#include "objects/typenames.h"
#include "objects/vertices.h"
#include "services/settings.h"
#include "services/shell.h"
#include "viewers/slant.h"
#include "wad/swap.h"

namespace {

// ---- Predefined objects ----

// The raised slab a gravestone makes when it stands on its own.
constexpr int GravestoneFloor = 48;

// Every new object must get coordinates the 16-bit fields can hold; a shape
// reaching past them would wrap round to the far side of the map.
bool FitsInMap(int x0, int y0, int x1, int y1) {
  if (x0 >= -32768 && y0 >= -32768 && x1 <= 32767 && y1 <= 32767) return true;
  SoundBeep();
  ShowNotice(-1, -1, "The object does not fit inside the map's limits", "(coordinates -32768 to 32767).");
  return false;
}

// Everything a closed shape of n corners creates, asked for before anything
// is made, so that a full level is refused without half a shape left behind.
bool RoomForShape(int n, bool outside) {
  return RoomForObjects(KindVertex, n) && RoomForObjects(KindLineDef, n) &&
         RoomForObjects(KindSideDef, n) && (!outside || RoomForObjects(KindSector, 1));
}

// Joins the n vertices from number v on into a loop. Outside every sector
// (s = -1) the loop runs clockwise round a new sector, so that the first
// sides face into it; inside sector s it runs anticlockwise with the first
// sides facing s, and the inside is solid.
void ConnectLoop(int v, int n, int s) {
  const bool outside = s < 0;
  if (outside) CreateObject(KindSector, -1);
  const int firstLine = LineDefCount;
  for (int k = 0; k < n; k++) {
    CreateObject(KindLineDef, -1);
    RequireObjects(KindLineDef);
    LineDefTable[LineDefCount - 1].sidedef1 = SideDefCount;   // the number the next sidedef gets
    CreateObject(KindSideDef, -1);   // outside, it faces the newest sector already
    if (!outside) {
      RequireObjects(KindSideDef);
      SideDefTable[SideDefCount - 1].sector = static_cast<int16_t>(s);
    }
  }
  RequireObjects(KindLineDef);
  for (int k = 0; k < n; k++) {
    const int a = v + k, b = k == n - 1 ? v : v + k + 1;
    LineDef& line = LineDefTable[firstLine + k];
    line.start = static_cast<int16_t>(outside ? b : a);
    line.end = static_cast<int16_t>(outside ? a : b);
  }
}

// A box with its corner at (x0, y0), corners made in the order of the loop.
// Returns false when it was refused.
bool BuildBox(int s, int x0, int y0, int w, int h) {
  if (!FitsInMap(x0, y0, x0 + w, y0 + h) || !RoomForShape(4, s < 0)) return false;
  const int v = VertexCount;
  CreateObject(KindVertex, -1, x0, y0);
  CreateObject(KindVertex, -1, x0 + w, y0);
  CreateObject(KindVertex, -1, x0 + w, y0 + h);
  CreateObject(KindVertex, -1, x0, y0 + h);
  ConnectLoop(v, 4, s);
  return true;
}

void InsertRectangle(int s, int mapX, int mapY) {
  int16_t w = 256, h = 128;
  if (!AskNumberPair(-1, -1, "Width", "Height", 2000, 2000, &w, &h)) return;
  if (w < 8) w = 8;
  if (h < 8) h = 8;
  BuildBox(s, mapX - w / 2, mapY - h / 2, w, h);
}

void InsertPolygon(int s, int mapX, int mapY) {
  int16_t n = 8, r = 128;
  if (!AskNumberPair(-1, -1, "Number of sides", "Radius", 32, 2000, &n, &r)) return;
  if (n < 3) n = 3;
  if (r < 8) r = 8;
  if (!FitsInMap(mapX - r, mapY - r, mapX + r, mapY + r) || !RoomForShape(n, s < 0)) return;
  const int v = VertexCount;
  PlacePolygonVertices(mapX, mapY, n, r);
  ConnectLoop(v, n, s);
}

void InsertGravestone(int s, int mapX, int mapY) {
  if (!BuildBox(s, mapX - 32, mapY - 8, 64, 16)) return;
  if (s >= 0) return;   // a pillar inside a sector keeps every height
  RequireObjects(KindSector);
  SectorTable[SectorCount - 1].floorh = GravestoneFloor;
}

// ---- Misc operations ----

int ListLength(SelectionList list) {
  int n = 0;
  for (; list; list = list->next) n++;
  return n;
}

void Refuse(const char* line) {
  SoundBeep();
  ShowNotice(-1, -1, line, nullptr);
}

void RefuseNaming(const char* format, int kind) {
  char line[80];
  std::snprintf(line, sizeof line, format, ObjectKindName(kind));
  Refuse(line);
}

void ShowFreeTag() {
  char line[60];
  std::snprintf(line, sizeof line, "First free tag number: %d", LowestFreeTag());
  ShowNotice(-1, -1, line, nullptr);
}

void RotateAndScale(ObjectKind kind, SelectionList selection) {
  if ((kind == KindThing || kind == KindVertex) && ListLength(selection) < 2) {
    RefuseNaming("You must select more than one %s", kind);
    return;
  }
  int16_t angle = 0, scale = 100;
  if (!AskNumberPair(-1, -1, "rotation angle (\xF8)", "scale (%)", 360, 1000, &angle, &scale)) return;
  TurnAndScaleObjects(kind, selection, angle * 0.0174533, scale * 0.01);
}

// Both sidedefs of every selected linedef, first then second, each added at
// the head: the first-selected linedef's sides come first, so a chain
// selected in drawing order is listed in drawing order.
SelectionList SideDefsOf(SelectionList linedefs) {
  SelectionList sides = nullptr;
  for (; linedefs; linedefs = linedefs->next) {
    // Adding a node allocates, which may swap the linedefs out: the two
    // numbers are copied first.
    RequireObjects(KindLineDef);
    if (!ValidLineDef(linedefs->number)) continue;
    const int sd1 = LineDefTable[linedefs->number].sidedef1, sd2 = LineDefTable[linedefs->number].sidedef2;
    if (sd1 >= 0) SelectObject(&sides, sd1);
    if (sd2 >= 0) SelectObject(&sides, sd2);
  }
  return sides;
}

void AlignTextures(SelectionList selection, bool xOffsets) {
  SelectionList sides = SideDefsOf(selection);
  if (xOffsets)
    AlignOffsetsX(&sides);
  else
    AlignOffsetsY(&sides);
  ClearSelectionList(&sides);   // what a stopped alignment left over
}

void VertexAction(int item, SelectionList* selection) {
  switch (item) {
    case 3:
      JoinLineDefsAtVertices(*selection);
      ClearSelectionList(selection);
      return;
    case 4: FuseVertices(selection); return;
    case 5:
      if (ListLength(*selection) != 2) {
        Refuse("You must select exactly two Vertices");
        return;
      }
      AddLineDefSplitSector((*selection)->number, (*selection)->next->number);
      ClearSelectionList(selection);
      return;
    case 6: SlantPreview(); return;
  }
}

void LineDefAction(int item, SelectionList* selection) {
  switch (item) {
    case 3: HalveLineDefs(*selection); return;
    case 4:
      if (ListLength(*selection) != 2) {
        Refuse("You must select exactly two LineDefs");
        return;
      }
      HalveLineDefsSplitSector((*selection)->number, (*selection)->next->number);
      ClearSelectionList(selection);
      return;
    case 5: DissolveLineDefs(selection); return;
    case 6: ReverseLineDefs(*selection, true); return;
    case 7:
      if (!expert && !AskYesNo(-1, -1, "Warning: the Sector references are also swapped",
                               "You may get strange results if you don't know what you are doing..."))
        return;
      ReverseLineDefs(*selection, false);
      return;
    case 8: AlignTextures(*selection, false); return;
    case 9: AlignTextures(*selection, true); return;
  }
}

void SectorAction(int item, SelectionList* selection) {
  const int n = ListLength(*selection);
  if (item <= 4) {
    if (n != 1) {
      Refuse("You must select exactly one Sector");
      return;
    }
    if (item == 3)
      BuildDoor((*selection)->number);
    else
      BuildLift((*selection)->number);
    return;
  }
  if (n < 3) {
    Refuse("You must select three or more Sectors");
    return;
  }
  switch (item) {
    case 5: SpreadFloorHeights(*selection); return;
    case 6: SpreadCeilingHeights(*selection); return;
    case 7: SpreadLightLevels(*selection); return;
  }
}

}  // namespace

void InsertPredefinedObject(int x, int y, int mapX, int mapY) {
  MouseHide();
  DrawCursorMark(false);
  MouseShow();
  const int s = PickObject(KindSector, mapX, mapY, mapX, mapY);
  const bool titled = x < 0;
  int choice;
  if (s < 0)
    choice = PopupMenuList(x, y, titled ? "Insert a pre-defined object (outside)" : nullptr, "Rectangle",
                           "Polygon (N sides)", "Gravestone", nullptr);
  else
    choice = PopupMenuList(x, y, titled ? "Insert a pre-defined object (inside a Sector)" : nullptr,
                           "Rectangle", "Polygon (N sides)", "Gravestone", "Hidden stairs", nullptr);
  switch (choice) {
    case 1: InsertRectangle(s, mapX, mapY); return;
    case 2: InsertPolygon(s, mapX, mapY); return;
    case 3: InsertGravestone(s, mapX, mapY); return;
    case 4:
      if (s >= 0) ShowNotYetNotice();
      return;
  }
}

void RunMiscMenu(int x, int y, ObjectKind kind, SelectionList* selection) {
  char rotate[60];
  std::snprintf(rotate, sizeof rotate, "Rotate and scale %s", ObjectKindPluralName(kind));
  const char* title = x < 0 ? "Misc. Operations" : nullptr;
  const char* freeTag = "Find first free tag number";
  int choice = 0;
  switch (kind) {
    case KindThing: choice = PopupMenuList(x, y, title, freeTag, rotate, nullptr); break;
    case KindLineDef:
      choice = PopupMenuList(x, y, title, freeTag, rotate, "Split LineDef (add new Vertex)",
                             "Split LineDefs and Sector", "Delete LineDefs and join Sectors", "Flip LineDef",
                             "Swap SideDefs", "Align textures (Y offset)", "Align textures (X offset)", nullptr);
      break;
    case KindVertex:
      choice = PopupMenuList(x, y, title, freeTag, rotate, "Delete Vertex and join LineDefs",
                             "Merge several Vertices into one", "Add a LineDef and split Sector",
                             "Slant 3D projection", nullptr);
      break;
    case KindSector:
      choice = PopupMenuList(x, y, title, freeTag, rotate, "Make door from Sector", "Make lift from Sector",
                             "Distribute Sector floor heights", "Distribute Sector ceiling heights",
                             "Distribute Sector light levels", nullptr);
      break;
    default: return;
  }
  if (choice < 1) return;
  if (choice == 1) {
    ShowFreeTag();
    return;
  }
  if (!*selection) {
    RefuseNaming("You must select at least one %s", kind);
    return;
  }
  if (choice == 2) {
    RotateAndScale(kind, *selection);
    return;
  }
  switch (kind) {
    case KindVertex: VertexAction(choice, selection); return;
    case KindLineDef: LineDefAction(choice, selection); return;
    case KindSector: SectorAction(choice, selection); return;
    default: return;
  }
}

CheckStop LevelCheckMenu(int x, int y) {
  // The check for unknown types is offered for the games other than
  // Heretic, whose menu keeps its five items.
  const char* const items[] = {"Number of objects", "Check if all Sectors are closed", "Check all cross-references",
                               "Check for missing textures", "Check texture names", "Check for unknown types"};
  const int count = CurrentGameId() == GameId::Heretic ? 5 : 6;
  const int choice = PopupMenu(x, y, x < 0 ? "Check level consistency" : nullptr, count, nullptr, items, nullptr);
  CheckProblemsShown = 0;
  CheckStop stop;
  switch (choice) {
    case 1: ShowLevelStatistics(); return stop;
    case 2: stop = VerifySectorsClosed(); break;
    case 3: stop = VerifyReferences(); break;
    case 4: stop = VerifyMissingTextures(); break;
    case 5: stop = VerifyTextureNames(); break;
    case 6: stop = VerifyKnownTypes(); break;
    default: return stop;
  }
  // A check that went through without a problem says so.
  if (stop.kind == 0 && CheckProblemsShown == 0) ShowNotice(-1, -1, "The check found no problems.", nullptr);
  return stop;
}
