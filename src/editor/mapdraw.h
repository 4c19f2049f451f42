// Drawing the whole editor screen: grid, linedefs, vertices and things in
// the colours of the edit mode, the menu bar and the info bar.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "level/level.h"

// mode: the edit mode (KindThing, KindLineDef, KindVertex or KindSector);
// gridStep: 0 or a power of two from 8 to 256; the grid is drawn only when
// showGrid is 1 and the step is above 0. Draws no highlight.
void RenderMap(ObjectKind mode, int gridStep, int showGrid);

// The map point under the pointer.
int PointerMapX();
int PointerMapY();

// The scale one step of "+" gives.
float ZoomedIn(float factor);
// Centres the view on the map point (x, y) and puts the pointer in the
// middle of the screen (the mouse driver's pointer is not moved).
void CentreViewOn(int x, int y);
// Centres the view on an object and zooms in until it can be picked there.
void ZoomToObject(ObjectKind kind, int number);

// One text of the info bar at the bottom of the screen, at its place;
// colour -1 for the black the bar's box leaves.
struct InfoBarText {
  int x, y, colour;
  std::string text;
};
// The info bar's texts for the edit mode, the grid step and the free
// memory in bytes, placed so that none runs into another on the current
// screen.
std::vector<InfoBarText> InfoBarLayout(ObjectKind mode, int gridStep, uint64_t free);
// "Free mem: " and a figure that fits the bar: bytes below 1000000, else
// KB, MB or GB with at most five digits.
std::string FreeMemoryText(uint64_t free);
// The map alone, for a picture of the level: the linedefs in the colours
// of the linedef mode (their types and tags) and the things as the symbols
// of the things mode, over what is there; no grid, bars or highlight.
void DrawMapPicture();
