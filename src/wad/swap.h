// The level's object arrays can live on disk: an allocation that fails
// writes them to temporary files, and an operation declares the kinds it is
// about to touch so that those are read back first.
#pragma once
#include <initializer_list>

struct SwapSlot {
  bool needed;
  char fileName[128];   // the temporary file holding the array, or "..."
};
extern SwapSlot SwapSlots[5];   // Thing, LineDef, SideDef, Vertex, Sector

void ResetSwapSlots();
// The list of object kinds ends at the first code that is 0 or negative.
void RequireObjectList(std::initializer_list<int> kinds);
// RequireObjects(KindLineDef, KindVertex), RequireObjects(0), ...
template <typename... Kinds> inline void RequireObjects(Kinds... kinds) {
  RequireObjectList({static_cast<int>(kinds)...});
}
void SwapInNeeded();
void SwapOutAll();
