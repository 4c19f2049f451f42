// Drawing the whole editor screen: grid, linedefs, vertices and things in
// the colours of the edit mode, the menu bar and the info bar.
#pragma once
#include "level/level.h"

// mode: the edit mode (KindThing, KindLineDef, KindVertex or KindSector);
// gridStep: 0 or a power of two from 8 to 256; the grid is drawn only when
// showGrid is 1 and the step is above 0. Draws no highlight.
void RenderMap(ObjectKind mode, int gridStep, int showGrid);

// The map alone, for a picture of the level: the linedefs in the colours
// of the linedef mode (their types and tags) and the things as the symbols
// of the things mode, over what is there; no grid, bars or highlight.
void DrawMapPicture();
