// Texture offsets that continue across linedefs, and values spread evenly
// over several sectors.
#pragma once
#include <cstdint>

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

// The size of a wall texture of TEXTURE1 or TEXTURE2 comes from the picture
// module, which is not part of the program yet: until it sets this hook to
// its LookUpTextureSize, every texture counts as unknown (width and height
// -1). The hook sets both sizes, or both to -1 when there is no such
// texture.
extern void (*LookUpTextureSizeHook)(int16_t* width, int16_t* height, const char* name);
