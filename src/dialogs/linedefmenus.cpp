// Editing linedefs and their sidedefs: flags, type, tag, references, new
// sidedefs, and the textures, offsets and sector of sidedefs.
#include <cstdio>
#include <cstring>
#include <vector>

#include "dialogs/menuparts.h"
#include "dialogs/objectmenus.h"
#include "games/games.h"
#include "toolkit/dialogs.h"
#include "level/level.h"
#include "level/texnames.h"
#include "objects/edit.h"
#include "viewers/pictures.h"
#include "wad/swap.h"

using namespace objectmenus;

namespace {

// The groups of the type menu are the game's (games/games.h), between
// "Normal" and the decimal entry; the types in none can only be entered as
// numbers.
constexpr size_t MaxTypeMenuItems = 20;

constexpr int16_t TwoSidedFlags = 4;

// A field of every linedef of the selection.
template <typename Change> void ForEachLineDef(SelectionList selection, Change change) {
  RequireObjects(KindLineDef);
  for (SelectionList n = selection; n; n = n->next) change(LineDefTable[n->number]);
  LevelChanged = 1;
}

void ChangeFlags(int x, int y, SelectionList selection, int head, int headFlags) {
  const char* texts[10];
  for (int n = 1; n <= 9; n++) texts[n - 1] = LineDefFlagMenuItem(head, n);
  texts[9] = "(Enter a decimal value)";
  int choice = PopupMenu(x + 84, y + 68, "Toggle the flags:", 10, nullptr, texts, nullptr);
  if (choice >= 1 && choice <= 9) {
    // Each linedef's own bit flips, so linedefs that differed still differ.
    auto bit = static_cast<int16_t>(1 << (choice - 1));
    ForEachLineDef(selection, [&](LineDef& l) { l.flags = static_cast<int16_t>(l.flags ^ bit); });
  } else if (choice == 10) {
    int value = 0;
    if (!AskValue(x + 126, y + 182, 0, 511, headFlags, &value)) return;
    ForEachLineDef(selection, [&](LineDef& l) { l.flags = static_cast<int16_t>(value); });
  }
}

void ChangeType(int x, int y, SelectionList selection, int headType) {
  const GameDefinition& game = CurrentGame();
  const char* texts[MaxTypeMenuItems];
  int count = 0;
  texts[count++] = "Normal";
  for (const LineDefGroup& g : game.linedefGroups)
    if (count < static_cast<int>(MaxTypeMenuItems) - 1) texts[count++] = g.item.c_str();
  const int groups = count - 1;
  texts[count++] = "(Enter a decimal value)";
  int choice = PopupMenu(x + 84, y + 78, "Choose a LineDef type:", count, nullptr, texts, nullptr);
  int type = -1;
  if (choice == 1) {
    type = 0;
  } else if (choice >= 2 && choice <= groups + 1) {
    const LineDefGroup& g = game.linedefGroups[static_cast<size_t>(choice - 2)];
    std::vector<int> types = g.types;
    types.push_back(-1);
    type = PickLineDefType(x + 126, y + g.dy, types.data());
  } else if (choice == count) {
    if (!AskValue(x + 126, y + game.linedefDecimalDy, 0, 255, headType, &type)) type = -1;
  }
  if (type >= 0) ForEachLineDef(selection, [&](LineDef& l) { l.type = static_cast<int16_t>(type); });
}

// A reference of every linedef; the nodes must be rebuilt afterwards.
void ChangeReference(int x, int y, SelectionList selection, ObjectKind kind, bool allowNone, int initial,
                     int16_t LineDef::*field) {
  int value = AskObjectReference(x, y, kind, allowNone, initial);
  if (value < (allowNone ? -1 : 0)) return;
  ForEachLineDef(selection, [&](LineDef& l) { l.*field = static_cast<int16_t>(value); });
  MapChanged = 1;
}

void EditLineDef(int x, int y, SelectionList selection) {
  ItemBuffers items(7);
  RequireObjects(KindLineDef);
  const int head = selection->number;
  const LineDef l = LineDefTable[head];
  char title[40];
  std::snprintf(title, sizeof title, "Edit LineDef #%d", head);
  items.Format(0, "Change Flags            (Current: %d)", l.flags);
  items.Format(1, "Change Type             (Current: %d)", l.type);
  items.Format(2, "Change Sector tag       (Current: %d)", l.tag);
  items.Format(3, "Change Starting Vertex  (Current: #%d)", l.start);
  items.Format(4, "Change Ending Vertex    (Current: #%d)", l.end);
  items.Format(5, "Change 1st SideDef ref. (Current: #%d)", l.sidedef1);
  items.Format(6, "Change 2nd SideDef ref. (Current: #%d)", l.sidedef2);
  int value = 0;
  switch (items.Menu(x + 42, y + 34, title)) {
    case 1: ChangeFlags(x, y, selection, head, l.flags); break;
    case 2: ChangeType(x, y, selection, l.type); break;
    case 3:
      if (AskValue(x + 84, y + 88, 0, 255, l.tag, &value))
        ForEachLineDef(selection, [&](LineDef& d) { d.tag = static_cast<int16_t>(value); });
      break;
    case 4: ChangeReference(x + 84, y + 98, selection, KindVertex, false, l.start, &LineDef::start); break;
    case 5: ChangeReference(x + 84, y + 108, selection, KindVertex, false, l.end, &LineDef::end); break;
    case 6: ChangeReference(x + 84, y + 118, selection, KindSideDef, true, l.sidedef1, &LineDef::sidedef1); break;
    case 7: ChangeReference(x + 84, y + 128, selection, KindSideDef, true, l.sidedef2, &LineDef::sidedef2); break;
    default: break;
  }
}

// ---- New sidedefs ----

// Makes a sidedef from nothing and returns its number, or -1 when none
// could be made (RoomForObjects has said there is room, so never).
int NewSideDef() {
  if (!CreateObject(KindSideDef, -1)) return -1;
  return SideDefCount - 1;
}

// Every linedef of the selection without a first sidedef gets one.
void AddFirstSideDefs(SelectionList selection) {
  int needed = 0;
  RequireObjects(KindLineDef);
  for (SelectionList n = selection; n; n = n->next)
    if (LineDefTable[n->number].sidedef1 < 0) needed++;
  if (needed == 0 || !RoomForObjects(KindSideDef, needed)) return;
  for (SelectionList n = selection; n; n = n->next) {
    RequireObjects(KindLineDef);
    if (LineDefTable[n->number].sidedef1 >= 0) continue;
    int sidedef = NewSideDef();
    if (sidedef < 0) break;
    RequireObjects(KindLineDef, KindSideDef);
    LineDefTable[n->number].sidedef1 = static_cast<int16_t>(sidedef);
  }
  LevelChanged = 1;
  MapChanged = 1;
}

// A linedef without a first sidedef gets that; one with a first and no
// second gets a second and becomes a plain two-sided line with no middle
// texture on either side.
void AddSecondSideDefs(SelectionList selection) {
  int needed = 0;
  RequireObjects(KindLineDef);
  for (SelectionList n = selection; n; n = n->next) {
    const LineDef& l = LineDefTable[n->number];
    if (l.sidedef1 < 0 || l.sidedef2 < 0) needed++;
  }
  if (needed == 0 || !RoomForObjects(KindSideDef, needed)) return;
  for (SelectionList n = selection; n; n = n->next) {
    RequireObjects(KindLineDef);
    const LineDef l = LineDefTable[n->number];
    if (l.sidedef1 < 0) {
      int sidedef = NewSideDef();
      if (sidedef < 0) break;
      RequireObjects(KindLineDef, KindSideDef);
      LineDefTable[n->number].sidedef1 = static_cast<int16_t>(sidedef);
    } else if (l.sidedef2 < 0) {
      int sidedef = NewSideDef();
      if (sidedef < 0) break;
      RequireObjects(KindLineDef, KindSideDef);
      StringToName("-", SideDefTable[sidedef].normal);
      StringToName("-", SideDefTable[l.sidedef1].normal);
      LineDef& d = LineDefTable[n->number];
      d.sidedef2 = static_cast<int16_t>(sidedef);
      d.flags = TwoSidedFlags;
    }
  }
  LevelChanged = 1;
  MapChanged = 1;
}

// ---- Sidedefs ----

void SetSideDefTexture(SelectionList sidedefs, char (SideDef::*field)[8], const char* name) {
  RequireObjects(KindSideDef);
  for (SelectionList n = sidedefs; n; n = n->next) StringToName(name, SideDefTable[n->number].*field);
  LevelChanged = 1;
}

// The texture chooser starting at the head's texture; the level arrays may
// go to disk while it shows pictures.
void ChangeTexture(int x, int y, SelectionList sidedefs, const char* current, char (SideDef::*field)[8]) {
  char name[9];
  std::strcpy(name, current);
  RequireObjects(0);
  PickWallTexture(x, y, "Choose a wall texture", WallTextureCount, WallTextureNames, name);
  if (name[0] != '\0') SetSideDefTexture(sidedefs, field, name);
}

template <typename Change> void ForEachSideDef(SelectionList sidedefs, Change change) {
  RequireObjects(KindSideDef);
  for (SelectionList n = sidedefs; n; n = n->next) change(SideDefTable[n->number]);
  LevelChanged = 1;
}

void EditSideDefs(int x, int y, SelectionList sidedefs) {
  if (!sidedefs) return;
  ItemBuffers items(6);
  RequireObjects(KindSideDef);
  const int head = sidedefs->number;
  const SideDef s = SideDefTable[head];
  char normal[9], upper[9], lower[9];
  NameToString(s.normal, normal);
  NameToString(s.upper, upper);
  NameToString(s.lower, lower);
  char title[40];
  std::snprintf(title, sizeof title, "Edit SideDef #%d", head);
  items.Format(0, "Change Normal Texture   (Current: %s)", normal);
  items.Format(1, "Change Upper texture    (Current: %s)", upper);
  items.Format(2, "Change Lower texture    (Current: %s)", lower);
  items.Format(3, "Change Texture X offset (Current: %d)", s.xoff);
  items.Format(4, "Change Texture Y offset (Current: %d)", s.yoff);
  items.Format(5, "Change Sector ref.      (Current: #%d)", s.sector);
  int value = 0;
  switch (items.Menu(x + 42, y + 54, title)) {
    case 1: ChangeTexture(x + 84, y + 88, sidedefs, normal, &SideDef::normal); break;
    case 2: ChangeTexture(x + 84, y + 98, sidedefs, upper, &SideDef::upper); break;
    case 3: ChangeTexture(x + 84, y + 108, sidedefs, lower, &SideDef::lower); break;
    case 4:
      if (AskValue(x + 84, y + 118, -255, 255, s.xoff, &value))
        ForEachSideDef(sidedefs, [&](SideDef& d) { d.xoff = static_cast<int16_t>(value); });
      break;
    case 5:
      if (AskValue(x + 84, y + 128, -255, 255, s.yoff, &value))
        ForEachSideDef(sidedefs, [&](SideDef& d) { d.yoff = static_cast<int16_t>(value); });
      break;
    case 6:
      value = AskObjectReference(x + 84, y + 138, KindSector, false, s.sector);
      if (value >= 0) ForEachSideDef(sidedefs, [&](SideDef& d) { d.sector = static_cast<int16_t>(value); });
      break;
    default: break;
  }
}

// The first sidedefs of the selection, or the second ones (a linedef
// without a second giving its first), newest first as selections are: the
// head is the sidedef of the selection's last linedef. Every change to
// sidedefs is absolute, so one shared by two linedefs may be listed twice.
void EditSideDefsOf(int x, int y, SelectionList selection, bool second) {
  SelectionList sidedefs = nullptr;
  for (SelectionList n = selection; n; n = n->next) {
    RequireObjects(KindLineDef);
    const LineDef l = LineDefTable[n->number];
    int sidedef = second && l.sidedef2 >= 0 ? l.sidedef2 : l.sidedef1;
    if (sidedef >= 0) SelectObject(&sidedefs, sidedef);
  }
  EditSideDefs(x, y, sidedefs);
  ClearSelectionList(&sidedefs);
}

}  // namespace

void objectmenus::EditLineDefs(int x, int y, SelectionList selection) {
  RequireObjects(KindLineDef, KindSideDef);
  const LineDef head = LineDefTable[selection->number];
  const bool hasFirst = head.sidedef1 >= 0, hasSecond = head.sidedef2 >= 0;
  int choice = PopupMenuList(x, y, "Choose the object to edit:", "Edit the LineDef",
                             hasFirst ? "Edit the 1st SideDef" : "Add a 1st SideDef",
                             hasSecond ? "Edit the 2nd SideDef" : "Add a 2nd SideDef", nullptr);
  switch (choice) {
    case 1: EditLineDef(x, y, selection); break;
    case 2:
      if (hasFirst)
        EditSideDefsOf(x, y, selection, false);
      else
        AddFirstSideDefs(selection);
      break;
    case 3:
      if (hasSecond)
        EditSideDefsOf(x, y, selection, true);
      else
        AddSecondSideDefs(selection);
      break;
    default: break;
  }
}
