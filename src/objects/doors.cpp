// Doors and lifts: the sector's two-sided boundary linedefs are turned so
// that the sector lies on their second side, then get the linedef type,
// flags, tag and textures the game needs; its walls become impassable.
#include "objects/doors.h"

#include <algorithm>
#include <cstring>

#include "games/games.h"
#include "toolkit/dialogs.h"
#include "level/level.h"
#include "objects/levelrefs.h"
#include "objects/vertices.h"
#include "services/settings.h"
#include "services/shell.h"
#include "wad/names.h"
#include "wad/swap.h"

namespace {

constexpr int DoorType = 1, LiftType = 62, LiftWalkType = 88;
constexpr int16_t TwoSided = 4, Impassible = 1, LowerUnpegged = 0x10;

bool NoTexture(const char* field) { return IsNoTexture(field); }
void SetName(char* field, const char* name) { CopyNameField(field, name); }
void CopyTexture(char* to, const char* from) { std::memcpy(to, from, 8); }

// The boundary of one sector, sorted by the side it lies on.
struct Boundary {
  SelectionList inner = nullptr;   // the sector on the second side
  SelectionList outer = nullptr;   // the sector on the first side
  SelectionList walls = nullptr;   // one-sided, the sector on the first side
  SelectionList neighbours = nullptr;
  int sides = 0;                   // both counts: a linedef with the sector on both sides counts twice
  Boundary() = default;
  Boundary(const Boundary&) = delete;
  Boundary& operator=(const Boundary&) = delete;
  ~Boundary() {
    ClearSelectionList(&inner);
    ClearSelectionList(&outer);
    ClearSelectionList(&walls);
    ClearSelectionList(&neighbours);
  }
};

void AddNeighbour(Boundary* b, int sector, int self) {
  if (sector >= 0 && sector != self) SelectOnce(&b->neighbours, sector);
}

void Classify(int sector, Boundary& b) {
  for (int i = 0;; i++) {
    RequireObjects(KindLineDef, KindSideDef);
    if (i >= LineDefCount) break;
    const int sd1 = LineDefTable[i].sidedef1, sd2 = LineDefTable[i].sidedef2;
    const int s1 = SectorOfSideDef(sd1), s2 = SectorOfSideDef(sd2);
    if (sd2 != -1) {
      if (s2 == sector) {
        SelectObject(&b.inner, i);
        b.sides++;
        AddNeighbour(&b, s1, sector);
      }
      if (s1 == sector) {
        SelectObject(&b.outer, i);
        b.sides++;
        AddNeighbour(&b, s2, sector);
      }
    } else if (s1 == sector) {
      SelectObject(&b.walls, i);
    }
  }
}

// The outer-side linedefs are flipped, which puts the sector on their
// second side too, and join the inner-side list.
void TurnOuterSides(Boundary* b) {
  ReverseLineDefs(b->outer, true);
  for (SelectionList node = b->outer; node; node = node->next) SelectOnce(&b->inner, node->number);
  ClearSelectionList(&b->outer);
}

// Side 1 of a two-sided boundary linedef (facing the neighbour) loses its
// normal texture to the given texture field when that has none.
void MoveNormalTexture(SideDef* s1, char* field) {
  if (NoTexture(s1->normal)) return;
  if (NoTexture(field)) CopyTexture(field, s1->normal);
  SetName(s1->normal, "-");
}

void Refuse(const char* line) {
  SoundBeep();
  ShowNotice(-1, -1, line, nullptr);
}

}  // namespace

void BuildDoor(int d) {
  RequireObjects(KindSector);
  if (!ValidSector(d)) {
    SoundBeep();
    return;
  }
  Boundary b;
  Classify(d, b);
  if (b.sides < 2) {
    Refuse("The door must be connected to two other Sectors.");
    return;
  }
  if (b.sides > 2 && !expert &&
      !AskYesNo(-1, -1, "The door will have more than two sides.", "Do you still want to create it?"))
    return;
  TurnOuterSides(&b);
  RequireObjects(KindLineDef, KindSideDef, KindSector);
  for (SelectionList node = b.inner; node; node = node->next) {
    LineDef& l = LineDefTable[node->number];
    l.type = DoorType;
    l.flags = TwoSided;
    if (ValidSideDef(l.sidedef1)) {
      SideDef& s1 = SideDefTable[l.sidedef1];
      MoveNormalTexture(&s1, s1.upper);
      if (NoTexture(s1.upper)) SetName(s1.upper, CurrentGame().doorTexture.c_str());
    }
    if (ValidSideDef(l.sidedef2)) SetName(SideDefTable[l.sidedef2].normal, "-");
  }
  for (SelectionList node = b.walls; node; node = node->next) {
    LineDef& l = LineDefTable[node->number];
    l.flags = Impassible | LowerUnpegged;
    if (!ValidSideDef(l.sidedef1)) continue;
    SideDef& s1 = SideDefTable[l.sidedef1];
    if (NoTexture(s1.normal)) SetName(s1.normal, CurrentGame().doorTrackTexture.c_str());
    SetName(s1.upper, "-");
    SetName(s1.lower, "-");
  }
  SectorTable[d].ceilh = SectorTable[d].floorh;   // the door starts closed
  LevelChanged = 1;
}

void BuildLift(int l) {
  RequireObjects(KindSector);
  if (!ValidSector(l)) {
    SoundBeep();
    return;
  }
  Boundary b;
  Classify(l, b);
  if (!b.neighbours) {
    Refuse("The lift must be connected to at least one other Sector.");
    return;
  }
  TurnOuterSides(&b);
  const int tag = LowestFreeTag();
  RequireObjects(KindLineDef, KindSideDef, KindSector);
  int lowest = 32767, highest = -32767;
  for (SelectionList node = b.neighbours; node; node = node->next) {
    lowest = std::min<int>(lowest, SectorTable[node->number].floorh);
    highest = std::max<int>(highest, SectorTable[node->number].floorh);
  }
  ClearSelectionList(&b.neighbours);
  Sector& lift = SectorTable[l];
  if (lift.floorh < highest) lift.floorh = static_cast<int16_t>(highest);
  // The lift's room above its top; a neighbour near the top of the height
  // range must not wrap the ceiling round to a negative height.
  const int ceiling = std::min(highest + 56, 32767);
  if (lift.ceilh < ceiling) lift.ceilh = static_cast<int16_t>(ceiling);
  lift.tag = static_cast<int16_t>(tag);

  for (SelectionList node = b.inner; node; node = node->next) {
    RequireObjects(KindLineDef, KindSideDef, KindSector);
    const int i = node->number;
    LineDef& line = LineDefTable[i];
    line.type = LiftType;
    line.flags = TwoSided;
    line.tag = static_cast<int16_t>(tag);
    const int sd1 = line.sidedef1, sd2 = line.sidedef2;
    const int n = SectorOfSideDef(sd1);
    if (ValidSideDef(sd1)) {
      SideDef& s1 = SideDefTable[sd1];
      MoveNormalTexture(&s1, s1.lower);
      if (NoTexture(s1.lower)) SetName(s1.lower, CurrentGame().liftTexture.c_str());
    }
    if (!ValidSideDef(sd2)) continue;
    SideDef& s2 = SideDefTable[sd2];
    SetName(s2.normal, "-");
    if (n < 0) continue;   // nothing known about the far side
    const Sector& near = SectorTable[n];
    const Sector& top = SectorTable[l];
    if (near.floorh > lowest) {   // the lowered lift shows a step here
      if (NoTexture(s2.lower)) SetName(s2.lower, CurrentGame().liftTexture.c_str());
    } else {
      SetName(s2.lower, "-");
    }
    if (near.ceilh < top.ceilh && NoTexture(s2.upper)) SetName(s2.upper, uppertexture);
    if (near.floorh >= top.floorh) {
      // Level with the lift's top: walking over the line lowers it.
      line.type = LiftWalkType;
      SelectionList one = nullptr;
      SelectObject(&one, i);
      ReverseLineDefs(one, true);
      ClearSelectionList(&one);
    }
  }
  RequireObjects(KindLineDef, KindSideDef);
  for (SelectionList node = b.walls; node; node = node->next) {
    LineDef& w = LineDefTable[node->number];
    w.flags = Impassible;
    if (!ValidSideDef(w.sidedef1)) continue;
    SideDef& s1 = SideDefTable[w.sidedef1];
    if (NoTexture(s1.normal)) SetName(s1.normal, walltexture);
    SetName(s1.upper, "-");
    SetName(s1.lower, "-");
  }
  LevelChanged = 1;
}
