// Editing things: type by class, angle, when they appear, position.
#include <cstdio>
#include <iterator>
#include <vector>

#include "dialogs/menuparts.h"
#include "dialogs/objectmenus.h"
#include "games/games.h"
#include "toolkit/dialogs.h"
#include "level/level.h"
#include "objects/things.h"
#include "services/shell.h"
#include "wad/swap.h"

using namespace objectmenus;

namespace {

// The classes of the type menu are the game's (games/games.h); after them
// come the teleport landing (when the game has one) and the decimal entry.
constexpr size_t MaxClassItems = 20;

const int16_t CompassAngles[] = {90, 45, 0, 315, 270, 225, 180, 135};

int16_t* ThingX(int n) { return &ThingTable[n].x; }
int16_t* ThingY(int n) { return &ThingTable[n].y; }

void SetTypes(SelectionList selection, int type) {
  RequireObjects(KindThing);
  for (SelectionList n = selection; n; n = n->next) ThingTable[n->number].type = static_cast<int16_t>(type);
  LevelChanged = 1;
}

void ChangeType(int x, int y, SelectionList selection, int headType) {
  const GameDefinition& game = CurrentGame();
  const char* texts[MaxClassItems];
  int count = 0;
  for (const ThingClass& c : game.thingClasses)
    if (count < static_cast<int>(MaxClassItems) - 2) texts[count++] = c.item.c_str();
  const int classes = count;
  const int teleportItem = game.teleportType >= 0 ? ++count : -1;
  if (teleportItem > 0) texts[teleportItem - 1] = "Teleport landing";
  const int decimalItem = ++count;
  texts[decimalItem - 1] = "(Enter a decimal value)";
  int choice = PopupMenu(x + 42, y + 34, "Select Class", count, nullptr, texts, nullptr);
  int type = -1;
  if (choice >= 1 && choice <= classes) {
    const ThingClass& c = game.thingClasses[static_cast<size_t>(choice - 1)];
    std::vector<int> types = c.types;
    types.push_back(-1);
    type = PickThingType(x + 84, y + c.dy, c.title.c_str(), types.data());
  } else if (choice == teleportItem) {
    type = game.teleportType;
  } else if (choice == decimalItem) {
    if (!AskValue(x + 84, y + game.thingDecimalDy, 0, 9999, headType, &type)) type = -1;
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
