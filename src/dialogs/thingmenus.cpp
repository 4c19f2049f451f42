// Editing things: type by class, angle, when they appear, position.
#include <cstdio>
#include <iterator>

#include "dialogs/menuparts.h"
#include "dialogs/objectmenus.h"
#include "toolkit/dialogs.h"
#include "level/level.h"
#include "objects/things.h"
#include "services/shell.h"
#include "wad/swap.h"

using namespace objectmenus;

namespace {

// The classes of the type menu and the types each offers, in menu order;
// together they cover the catalogue once.
const int PlayerTypes[] = {1, 2, 3, 4, 11, -1};
const int EnemyTypes[] = {66, 5, 68, 45, 69, 46, 64, 65, 15, 6, 70, 90, 9, 92, 7, 56, -1};
const int WeaponTypes[] = {2005, 2001, 53, 2002, 2003, 2004, 10, 12, 18, 19, 54, 55, 13, 16, 22, 23, 20, 21, 8, -1};
const int BonusTypes[] = {73, 79, 80, 85, 31, 81, 82, 32, 75, 35, 33, 30, 34, 84, 86, 36, 83, -1};
const int DecorationTypes[] = {29, 47, 44, 2035, 43, 96, 95, 94, -1};
const int LightTypes[] = {76, 27, 50, 74, 52, 28, -1};
const int GeologicalTypes[] = {87, 37, 38, 39, 40, 48, 49, -1};
const int DeadTypes[] = {26, 25, 24, 17, 51, -1};
const int SoundTypes[] = {42, 41, 1202, 1205, 1209, 1203, 1204, 1208, 1206, 1207, 1200, 1201, -1};

struct ThingClass {
  const char* title;
  const int* types;
  int dy;   // the list opens at (x + 84, y + dy)
};
const ThingClass Classes[] = {
    {"Select Start Position Type", PlayerTypes, 68},
    {"Select Enemy", EnemyTypes, 78},
    {"Select Weapon/Ammo", WeaponTypes, 88},
    {"Select Bonus", BonusTypes, 98},
    {"Select Decoration", DecorationTypes, 108},
    {"Select Decoration", LightTypes, 118},
    {"Select Decoration", GeologicalTypes, 128},
    {"Select Decoration", DeadTypes, 138},
    {"Select Sound", SoundTypes, 138},
};
constexpr int TeleportClass = 10, DecimalClass = 11;
constexpr int16_t TeleportLanding = 14;

const int16_t CompassAngles[] = {90, 45, 0, 315, 270, 225, 180, 135};

int16_t* ThingX(int n) { return &ThingTable[n].x; }
int16_t* ThingY(int n) { return &ThingTable[n].y; }

void SetTypes(SelectionList selection, int type) {
  RequireObjects(KindThing);
  for (SelectionList n = selection; n; n = n->next) ThingTable[n->number].type = static_cast<int16_t>(type);
  LevelChanged = 1;
}

void ChangeType(int x, int y, SelectionList selection, int headType) {
  int choice = PopupMenuList(x + 42, y + 34, "Select Class", "Player", "Enemy", "Weapon/Ammo", "Bonus", "Decoration",
                             "Decoration (light sources)", "Decoration (geological)", "Decoration (dead)", "Sounds",
                             "Teleport landing", "(Enter a decimal value)", nullptr);
  int type = -1;
  if (choice >= 1 && choice <= static_cast<int>(std::size(Classes))) {
    const ThingClass& c = Classes[choice - 1];
    type = PickThingType(x + 84, y + c.dy, c.title, c.types);
  } else if (choice == TeleportClass) {
    type = TeleportLanding;
  } else if (choice == DecimalClass) {
    if (!AskValue(x + 84, y + 158, 0, 9999, headType, &type)) type = -1;
  } else {
    SoundBeep();
  }
  if (type >= 0) SetTypes(selection, type);
}

void ChangeAngle(int x, int y, SelectionList selection) {
  int choice = PopupMenuList(x + 42, y + 44, "Select Angle", "North", "NorthEast", "East", "SouthEast", "South",
                             "SouthWest", "West", "NorthWest", nullptr);
  if (choice < 1 || choice > static_cast<int>(std::size(CompassAngles))) return;
  RequireObjects(KindThing);
  for (SelectionList n = selection; n; n = n->next) ThingTable[n->number].angle = CompassAngles[choice - 1];
  LevelChanged = 1;
}

void ChangeAppearance(int x, int y, SelectionList selection, int headFlags) {
  int choice = PopupMenuList(x + 42, y + 54, "Choose the difficulty level(s)", "D12          (Easy only)",
                             "D3           (Medium only)", "D12, D3      (Easy and Medium)", "D45          (Hard only)",
                             "D12, D45     (Easy and Hard)", "D3, D45      (Medium and Hard)",
                             "D12, D3, D45 (Easy, Medium, Hard)", "Toggle \"Deaf/Ambush\" bit",
                             "Toggle \"Multi-player only\" bit", "(Enter a decimal value)", nullptr);
  int value = 0;
  if (choice == 10 && !AskValue(x + 84, y + 158, 1, 31, headFlags, &value)) return;
  if (choice < 1 || choice > 10) return;
  RequireObjects(KindThing);
  for (SelectionList n = selection; n; n = n->next) {
    int16_t& flags = ThingTable[n->number].flags;
    if (choice <= 7) {
      // The skill bits are replaced; deaf and multi-player stay, and the
      // bits above them go.
      flags = static_cast<int16_t>((flags & 0x18) | choice);
    } else if (choice == 8) {
      flags = static_cast<int16_t>(flags ^ 0x08);
    } else if (choice == 9) {
      flags = static_cast<int16_t>(flags ^ 0x10);
    } else {
      flags = static_cast<int16_t>(value);
    }
  }
  LevelChanged = 1;
}

}  // namespace

void objectmenus::EditThings(int x, int y, SelectionList selection) {
  ItemBuffers items(5);
  RequireObjects(KindThing);
  const int head = selection->number;
  const Thing t = ThingTable[head];
  char title[40];
  std::snprintf(title, sizeof title, "Edit Thing #%d", head);
  items.Format(0, "Change Type          (Current: %s)", ThingTypeName(t.type));
  items.Format(1, "Change Angle         (Current: %s)", AngleCompassName(t.angle));
  items.Format(2, "Change When Appears  (Current: %s)", ThingFlagsText(t.flags));
  items.Format(3, "Change X position    (Current: %d)", t.x);
  items.Format(4, "Change Y position    (Current: %d)", t.y);
  int value = 0;
  switch (items.Menu(x, y, title)) {
    case 1: ChangeType(x, y, selection, t.type); break;
    case 2: ChangeAngle(x, y, selection); break;
    case 3: ChangeAppearance(x, y, selection, t.flags); break;
    case 4:
      if (!AskValue(x + 42, y + 64, BoundsMinX, BoundsMaxX, t.x, &value)) return;
      RequireObjects(KindThing);
      if (MoveRelative(selection, value - t.x, ThingX)) LevelChanged = 1;
      break;
    case 5:
      if (!AskValue(x + 42, y + 74, BoundsMinY, BoundsMaxY, t.y, &value)) return;
      RequireObjects(KindThing);
      if (MoveRelative(selection, value - t.y, ThingY)) LevelChanged = 1;
      break;
    default: break;
  }
}
