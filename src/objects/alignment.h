// Texture offsets that continue across linedefs, and values spread evenly
// over several sectors.
#pragma once
#include "objects/selection.h"

// The height from which a sidedef's textures are measured.
int SideDefTopHeight(int sidedef);
// Both consume the list of sidedefs (the first is the reference, or the
// start of the chain); AlignOffsetsX asks which side and how first.
void AlignOffsetsY(SelectionList* list);
void AlignOffsetsX(SelectionList* list);
// From the first listed sector's value to the last one's, in list order.
void SpreadFloorHeights(SelectionList list);
void SpreadCeilingHeights(SelectionList list);
void SpreadLightLevels(SelectionList list);

