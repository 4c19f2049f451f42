// Find/Change. A search is one field compared over one object array; a
// change writes the new value into exactly the fields that matched, so a
// texture found on a linedef's lower side stays off its upper side.
#include "dialogs/findchange.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "dialogs/menuparts.h"
#include "toolkit/dialogs.h"
#include "level/texnames.h"
#include "viewers/pictures.h"
#include "wad/names.h"
#include "wad/swap.h"

using objectmenus::NameToString;
using objectmenus::StringToName;

namespace {

constexpr int EscapedNumber = -32767;

struct QueryInfo {
  FindWhat what;
  const char* menuText;   // the item of the first menu
  const char* noun;       // what is changed, for the notices
  int min, max;           // range of a numeric value
};

constexpr QueryInfo Queries[] = {
    {FindWhat::ThingType, "Things by type", "type", 0, 32767},
    {FindWhat::LineDefType, "LineDefs by special type", "type", 0, 32767},
    {FindWhat::LineDefTag, "LineDefs by tag", "tag", 0, 32767},
    {FindWhat::LineDefTexture, "LineDefs by texture", "texture", 0, 0},
    {FindWhat::SectorType, "Sectors by special", "type", 0, 32767},
    {FindWhat::SectorTag, "Sectors by tag", "tag", 0, 32767},
    {FindWhat::SectorFloor, "Sectors by floor flat", "floor flat", 0, 0},
    {FindWhat::SectorCeiling, "Sectors by ceiling flat", "ceiling flat", 0, 0},
    {FindWhat::SectorLight, "Sectors by light level", "light level", 0, 255},
};
constexpr int QueryCount = static_cast<int>(std::size(Queries));

const QueryInfo& InfoOf(FindWhat what) { return Queries[static_cast<int>(what)]; }

// The kinds as the notices name them (the mode names say more than fits).
const char* KindNoun(int kind, size_t count) {
  switch (kind) {
    case KindThing: return count == 1 ? "Thing" : "Things";
    case KindLineDef: return count == 1 ? "LineDef" : "LineDefs";
    default: return count == 1 ? "Sector" : "Sectors";
  }
}

// The fields of a sidedef a texture search looks at.
constexpr char (SideDef::*TextureFields[])[8] = {&SideDef::upper, &SideDef::normal, &SideDef::lower};

bool NameMatches(const char field[8], const char* name) { return EntryNameEqualsIgnoreCase(field, name); }

bool SideHolds(int side, const char* name) {
  if (side < 0 || side >= SideDefCount) return false;
  for (auto f : TextureFields)
    if (NameMatches(SideDefTable[side].*f, name)) return true;
  return false;
}

int16_t* NumberField(FindWhat what, int n) {
  switch (what) {
    case FindWhat::ThingType: return &ThingTable[n].type;
    case FindWhat::LineDefType: return &LineDefTable[n].type;
    case FindWhat::LineDefTag: return &LineDefTable[n].tag;
    case FindWhat::SectorType: return &SectorTable[n].type;
    case FindWhat::SectorTag: return &SectorTable[n].tag;
    case FindWhat::SectorLight: return &SectorTable[n].light;
    default: return nullptr;
  }
}

char* FlatField(FindWhat what, int n) {
  return what == FindWhat::SectorFloor ? SectorTable[n].floort : SectorTable[n].ceilt;
}

int CountOf(int kind) {
  switch (kind) {
    case KindThing: return ThingCount;
    case KindLineDef: return LineDefCount;
    case KindSector: return SectorCount;
    default: return 0;
  }
}

void RequireFor(FindWhat what) {
  if (what == FindWhat::LineDefTexture)
    RequireObjects(KindLineDef, KindSideDef);
  else
    RequireObjects(KindOfQuery(what));
}

// The walk of N and P.
int WalkKind = 0;
std::vector<int> WalkObjects;

// ---- The dialog ----

// The value the current object holds for the query, as the place a
// chooser or number box starts from.
void StartValue(const FindQuery& q, int activeKind, int hot, int* number, char* name) {
  *number = 0;
  std::strcpy(name, q.what == FindWhat::LineDefTexture ? (WallTextureCount ? WallTextureNames[0] : "")
                                                       : (FlatCount ? FlatNames[0] : ""));
  if (hot < 0 || activeKind != KindOfQuery(q.what) || hot >= CountOf(activeKind)) return;
  RequireFor(q.what);
  if (int16_t* f = NumberField(q.what, hot)) {
    *number = *f;
  } else if (q.what == FindWhat::LineDefTexture) {
    const LineDef& ld = LineDefTable[hot];
    for (int side : {ld.sidedef1, ld.sidedef2}) {
      if (side < 0 || side >= SideDefCount) continue;
      for (auto field : TextureFields) {
        if (!IsNoTexture(SideDefTable[side].*field)) {
          NameToString(SideDefTable[side].*field, name);
          return;
        }
      }
    }
  } else {
    NameToString(FlatField(q.what, hot), name);
  }
}

// Asks for a value of the query's field; false on Esc.
bool AskValue(FindWhat what, const char* title, int* number, char* name) {
  const QueryInfo& info = InfoOf(what);
  if (!QueryTakesName(what)) {
    const int v = AskNumber(-1, -1, info.min, info.max, std::clamp(*number, info.min, info.max));
    if (v == EscapedNumber) return false;
    *number = v;
    return true;
  }
  // The choosers show pictures: the level's arrays may go to disk meanwhile.
  RequireObjects(0);
  if (what == FindWhat::LineDefTexture)
    PickWallTexture(-1, -1, title, WallTextureCount, WallTextureNames, name);
  else
    PickFlat(-1, -1, title, FlatCount, FlatNames, name);
  return name[0] != '\0';
}

void DescribeValue(const FindQuery& q, char* out, size_t size) {
  if (QueryTakesName(q.what))
    std::snprintf(out, size, "%s %s", InfoOf(q.what).noun, q.name);
  else
    std::snprintf(out, size, "%s %d", InfoOf(q.what).noun, q.number);
}

}  // namespace

ObjectKind KindOfQuery(FindWhat what) {
  switch (what) {
    case FindWhat::ThingType: return KindThing;
    case FindWhat::LineDefType:
    case FindWhat::LineDefTag:
    case FindWhat::LineDefTexture: return KindLineDef;
    default: return KindSector;
  }
}

bool QueryTakesName(FindWhat what) {
  return what == FindWhat::LineDefTexture || what == FindWhat::SectorFloor || what == FindWhat::SectorCeiling;
}

std::vector<int> FindObjects(const FindQuery& q) {
  std::vector<int> found;
  const int kind = KindOfQuery(q.what);
  RequireFor(q.what);
  for (int n = 0; n < CountOf(kind); n++) {
    bool match = false;
    if (const int16_t* f = NumberField(q.what, n)) {
      match = *f == q.number;
    } else if (q.what == FindWhat::LineDefTexture) {
      match = SideHolds(LineDefTable[n].sidedef1, q.name) || SideHolds(LineDefTable[n].sidedef2, q.name);
    } else {
      match = NameMatches(FlatField(q.what, n), q.name);
    }
    if (match) found.push_back(n);
  }
  return found;
}

int ChangeObjects(const FindQuery& q, const std::vector<int>& objects, int newNumber, const char* newName) {
  const int kind = KindOfQuery(q.what);
  RequireFor(q.what);
  int changed = 0;
  // A sidedef shared by two of the linedefs is changed once.
  std::vector<bool> sideDone(q.what == FindWhat::LineDefTexture ? SideDefCount : 0);
  for (int n : objects) {
    if (n < 0 || n >= CountOf(kind)) continue;
    if (int16_t* f = NumberField(q.what, n)) {
      if (*f == q.number) {
        *f = static_cast<int16_t>(newNumber);
        changed++;
      }
    } else if (q.what == FindWhat::LineDefTexture) {
      for (int side : {LineDefTable[n].sidedef1, LineDefTable[n].sidedef2}) {
        if (side < 0 || side >= SideDefCount || sideDone[side]) continue;
        sideDone[side] = true;
        for (auto field : TextureFields) {
          if (NameMatches(SideDefTable[side].*field, q.name)) {
            StringToName(newName, SideDefTable[side].*field);
            changed++;
          }
        }
      }
    } else {
      char* field = FlatField(q.what, n);
      if (NameMatches(field, q.name)) {
        StringToName(newName, field);
        changed++;
      }
    }
  }
  if (changed > 0) LevelChanged = 1;
  return changed;
}

FindResult FindChangeDialog(ObjectKind activeKind, int hotObject) {
  const char* texts[QueryCount];
  for (int i = 0; i < QueryCount; i++) texts[i] = Queries[i].menuText;
  const int choice = PopupMenu(-1, -1, "Find/Change", QueryCount, nullptr, texts, nullptr);
  if (choice < 1 || choice > QueryCount) return {};
  FindQuery q;
  q.what = Queries[choice - 1].what;
  StartValue(q, activeKind, hotObject, &q.number, q.name);
  if (!AskValue(q.what, "Find which one?", &q.number, q.name)) return {};

  FindResult result;
  result.kind = KindOfQuery(q.what);
  result.objects = FindObjects(q);
  char value[40];
  DescribeValue(q, value, sizeof value);
  char line[80];
  if (result.objects.empty()) {
    std::snprintf(line, sizeof line, "No %s with %s", KindNoun(result.kind, 2), value);
    ShowNotice(-1, -1, line, nullptr);
    return {};
  }
  const size_t found = result.objects.size();
  std::snprintf(line, sizeof line, "%d %s with %s", static_cast<int>(found), KindNoun(result.kind, found), value);
  const int what = PopupMenuList(-1, -1, line, "Select them", "Change them all...", nullptr);
  if (what == 2) {
    int number = q.number;
    char name[9];
    std::strcpy(name, q.name);
    if (AskValue(q.what, "Change to which one?", &number, name)) {
      const int changed = ChangeObjects(q, result.objects, number, name);
      char done[80];
      std::snprintf(done, sizeof done, "Changed %d %s%s on %d %s", changed, InfoOf(q.what).noun,
                    changed == 1 ? "" : "s", static_cast<int>(found), KindNoun(result.kind, found));
      ShowNotice(-1, -1, done, nullptr);
    }
  } else if (what != 1) {
    return {};
  }
  WalkKind = result.kind;
  WalkObjects = result.objects;
  return result;
}

int NextFoundObject(ObjectKind kind, SelectionList selection, int current, bool forward) {
  if (kind != WalkKind || WalkObjects.empty()) return -1;
  size_t selected = 0;
  for (SelectionList n = selection; n; n = n->next, selected++)
    if (!std::binary_search(WalkObjects.begin(), WalkObjects.end(), n->number)) return -1;
  if (selected != WalkObjects.size()) return -1;
  if (forward) {
    auto it = std::upper_bound(WalkObjects.begin(), WalkObjects.end(), current);
    return it == WalkObjects.end() ? WalkObjects.front() : *it;
  }
  auto it = std::lower_bound(WalkObjects.begin(), WalkObjects.end(), current);
  return it == WalkObjects.begin() ? WalkObjects.back() : *(it - 1);
}

void ForgetFoundObjects() {
  WalkKind = 0;
  WalkObjects.clear();
}
