// Find/Change: finding objects by one of their values (a thing's type, a
// linedef's special, tag or any of its sidedefs' textures, a sector's
// special, tag, flats or light level), and replacing that value in all the
// objects found at once. The searches and replacements are plain functions
// over the level; the dialog asks for the query and the new value with the
// editor's menus, number boxes and picture choosers.
#pragma once
#include <vector>

#include "level/level.h"
#include "objects/selection.h"

enum class FindWhat {
  ThingType,
  LineDefType,
  LineDefTag,
  LineDefTexture,   // the upper, normal or lower texture of either sidedef
  SectorType,
  SectorTag,
  SectorFloor,
  SectorCeiling,
  SectorLight,
};

struct FindQuery {
  FindWhat what = FindWhat::ThingType;
  int number = 0;        // the value sought, for the numeric fields
  char name[9] = "";     // the texture or flat sought (case does not matter)
};

ObjectKind KindOfQuery(FindWhat what);
bool QueryTakesName(FindWhat what);

// The numbers of the objects that hold the value, in increasing order.
std::vector<int> FindObjects(const FindQuery& query);

// Replaces the queried value by newNumber (numeric fields) or newName
// (textures and flats) in the objects given; only the fields that hold the
// sought value change (for a texture: each of the six fields of a linedef's
// sidedefs that holds it). Returns how many fields changed; LevelChanged is
// set when any did.
int ChangeObjects(const FindQuery& query, const std::vector<int>& objects, int newNumber,
                  const char* newName);

// What the dialog found: the kind and the objects, nothing when the user
// cancelled or nothing matched.
struct FindResult {
  int kind = 0;   // an ObjectKind, 0 for none
  std::vector<int> objects;
};

// The dialog (F4): the kind of search, the value sought (starting from the
// value of the current object when it has the kind searched), then whether
// to only select the objects found or to change them, and the new value.
// Tells in a notice what it found and how many values changed.
FindResult FindChangeDialog(ObjectKind activeKind, int hotObject);

// The objects found last stay the walk of N and P while the selection
// holds exactly them: the one after (or before) current among them, or -1
// when there is no such walk.
int NextFoundObject(ObjectKind kind, SelectionList selection, int current, bool forward);
// Forgets the walk (a new level).
void ForgetFoundObjects();
