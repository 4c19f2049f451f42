// PROVISIONAL: the arrays never leave memory until swapping lands.
#include "wad/swap.h"

SwapSlot SwapSlots[5];
void ResetSwapSlots() {}
void RequireObjectList(std::initializer_list<int>) {}
void SwapInNeeded() {}
void SwapOutAll() {}
