// Editing sectors: heights, flats, light, special behaviour, tag.
#include <cstdio>
#include <cstring>
#include <algorithm>
#include <iterator>
#include <vector>

#include "dialogs/menuparts.h"
#include "dialogs/objectmenus.h"
#include "games/games.h"
#include "toolkit/dialogs.h"
#include "level/level.h"
#include "level/texnames.h"
#include "objects/typenames.h"
#include "viewers/pictures.h"
#include "wad/swap.h"

using namespace objectmenus;

namespace {

// The menu's items are the game's (games/games.h): types, and submenus of
// types; the decimal entry comes last.
constexpr size_t MaxSectorMenuItems = 30;

template <typename Change> void ForEachSector(SelectionList selection, Change change) {
  RequireObjects(KindSector);
  for (SelectionList n = selection; n; n = n->next) change(SectorTable[n->number]);
  LevelChanged = 1;
}

void SetType(SelectionList selection, int type) {
  ForEachSector(selection, [&](Sector& s) { s.type = static_cast<int16_t>(type); });
}

// A menu of the long texts of the types; the chosen type, or -1.
int PickSectorType(int x, int y, const char* title, const std::vector<int>& types) {
  const char* texts[MaxSectorMenuItems];
  const int count = static_cast<int>(std::min(types.size(), MaxSectorMenuItems));
  for (int i = 0; i < count; i++) texts[i] = SectorTypeText(static_cast<int16_t>(types[static_cast<size_t>(i)]));
  int choice = PopupMenu(x, y, title, count, nullptr, texts, nullptr);
  return choice >= 1 && choice <= count ? types[static_cast<size_t>(choice - 1)] : -1;
}

void ChangeSpecial(int x, int y, SelectionList selection, int headType) {
  const GameDefinition& game = CurrentGame();
  const char* texts[MaxSectorMenuItems];
  int count = 0;
  for (const SectorMenuItem& item : game.sectorMenu) {
    if (count >= static_cast<int>(MaxSectorMenuItems) - 1) break;
    texts[count++] = item.type >= 0 ? SectorTypeText(static_cast<int16_t>(item.type)) : item.item.c_str();
  }
  const int items = count;
  const int decimalItem = ++count;
  texts[decimalItem - 1] = "(Enter a decimal value)";
  int choice = PopupMenu(x + 42, y + 84, "Choose a special behaviour", count, nullptr, texts, nullptr);
  int type = -1;
  if (choice >= 1 && choice <= items) {
    const SectorMenuItem& item = game.sectorMenu[static_cast<size_t>(choice - 1)];
    type = item.type >= 0 ? item.type : PickSectorType(x + 42, y + 84, item.title.c_str(), item.types);
  } else if (choice == decimalItem) {
    if (!AskValue(x + 84, y + game.sectorDecimalDy, 0, 255, headType, &type)) type = -1;
  }
  if (type >= 0) SetType(selection, type);
}

// The flat chooser starting at the head's flat; the level arrays may go to
// disk while it shows pictures.
void ChangeFlat(int x, int y, const char* title, SelectionList selection, const char* current,
                char (Sector::*field)[8]) {
  char name[9];
  std::strcpy(name, current);
  RequireObjects(0);
  PickFlat(x, y, title, FlatCount, FlatNames, name);
  if (name[0] == '\0') return;
  ForEachSector(selection, [&](Sector& s) { StringToName(name, s.*field); });
}

}  // namespace

void objectmenus::EditSectors(int x, int y, SelectionList selection) {
  ItemBuffers items(7);
  RequireObjects(KindSector);
  const int head = selection->number;
  const Sector s = SectorTable[head];
  char floor[9], ceiling[9];
  NameToString(s.floort, floor);
  NameToString(s.ceilt, ceiling);
  char title[40];
  std::snprintf(title, sizeof title, "Edit Sector #%d", head);
  items.Format(0, "Change Floor height     (Current: %d)", s.floorh);
  items.Format(1, "Change Ceiling height   (Current: %d)", s.ceilh);
  items.Format(2, "Change Floor texture    (Current: %s)", floor);
  items.Format(3, "Change Ceiling texture  (Current: %s)", ceiling);
  items.Format(4, "Change Light level      (Current: %d)", s.light);
  items.Format(5, "Change Type             (Current: %d)", s.type);
  items.Format(6, "Change LineDef tag      (Current: %d)", s.tag);
  int value = 0;
  switch (items.Menu(x, y, title)) {
    case 1:
      if (AskValue(x + 42, y + 34, -16384, 16383, s.floorh, &value))
        ForEachSector(selection, [&](Sector& d) { d.floorh = static_cast<int16_t>(value); });
      break;
    case 2:
      if (AskValue(x + 42, y + 44, -16384, 16383, s.ceilh, &value))
        ForEachSector(selection, [&](Sector& d) { d.ceilh = static_cast<int16_t>(value); });
      break;
    case 3: ChangeFlat(x + 42, y + 54, "Choose a floor texture", selection, floor, &Sector::floort); break;
    case 4: ChangeFlat(x + 42, y + 64, "Choose a ceiling texture", selection, ceiling, &Sector::ceilt); break;
    case 5:
      if (AskValue(x + 42, y + 74, 0, 255, s.light, &value))
        ForEachSector(selection, [&](Sector& d) { d.light = static_cast<int16_t>(value); });
      break;
    case 6: ChangeSpecial(x, y, selection, s.type); break;
    case 7:
      if (AskValue(x + 42, y + 94, 0, 999, s.tag, &value))
        ForEachSector(selection, [&](Sector& d) { d.tag = static_cast<int16_t>(value); });
      break;
    default: break;
  }
}
