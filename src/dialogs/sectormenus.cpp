// Editing sectors: heights, flats, light, special behaviour, tag.
#include <cstdio>
#include <cstring>
#include <iterator>

#include "dialogs/menuparts.h"
#include "dialogs/objectmenus.h"
#include "toolkit/dialogs.h"
#include "level/level.h"
#include "level/texnames.h"
#include "objects/typenames.h"
#include "viewers/pictures.h"
#include "wad/swap.h"

using namespace objectmenus;

namespace {

// Type 6 is not offered; the winds and scrolls have menus of their own.
const int SpecialMenuTypes[] = {0, 1, 2, 3, 4, 5, 7, 8, 9, 10, 11, 12, 13, 14, 15};
constexpr int WindItem = 16, ScrollItem = 17, LastTypeItem = 18, DecimalItem = 19;
constexpr int16_t LastTypeItemType = 16;
// East, north, south, west; winds normal, fast, slow; scrolls fast, normal, slow.
const int WindTypes[] = {41, 42, 40, 44, 45, 43, 47, 48, 46, 50, 51, 49};
const int ScrollTypes[] = {23, 22, 21, 28, 27, 26, 33, 32, 31, 38, 37, 36};

template <typename Change> void ForEachSector(SelectionList selection, Change change) {
  RequireObjects(KindSector);
  for (SelectionList n = selection; n; n = n->next) change(SectorTable[n->number]);
  LevelChanged = 1;
}

void SetType(SelectionList selection, int type) {
  ForEachSector(selection, [&](Sector& s) { s.type = static_cast<int16_t>(type); });
}

// A menu of the long texts of the types; the chosen type, or -1.
template <size_t N> int PickSectorType(int x, int y, const char* title, const int (&types)[N]) {
  const char* texts[N];
  for (size_t i = 0; i < N; i++) texts[i] = SectorTypeText(static_cast<int16_t>(types[i]));
  int choice = PopupMenu(x, y, title, static_cast<int>(N), nullptr, texts, nullptr);
  return choice >= 1 && choice <= static_cast<int>(N) ? types[choice - 1] : -1;
}

void ChangeSpecial(int x, int y, SelectionList selection, int headType) {
  const char* texts[DecimalItem];
  int i = 0;
  for (int type : SpecialMenuTypes) texts[i++] = SectorTypeText(static_cast<int16_t>(type));
  texts[WindItem - 1] = "Wind types...";
  texts[ScrollItem - 1] = "Scroll types...";
  texts[LastTypeItem - 1] = SectorTypeText(LastTypeItemType);
  texts[DecimalItem - 1] = "(Enter a decimal value)";
  int choice = PopupMenu(x + 42, y + 84, "Choose a special behaviour", DecimalItem, nullptr, texts, nullptr);
  int type = -1;
  if (choice >= 1 && choice < WindItem) {
    type = SpecialMenuTypes[choice - 1];
  } else if (choice == WindItem) {
    type = PickSectorType(x + 42, y + 84, "Choose a Wind type", WindTypes);
  } else if (choice == ScrollItem) {
    type = PickSectorType(x + 42, y + 84, "Choose a Scroll type", ScrollTypes);
  } else if (choice == LastTypeItem) {
    type = LastTypeItemType;
  } else if (choice == DecimalItem) {
    if (!AskValue(x + 84, y + 208, 0, 255, headType, &type)) type = -1;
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
