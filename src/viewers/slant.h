// The slanted 3D preview: the level as a wire model in an oblique parallel
// projection, floors and ceilings of the sectors beside every linedef with
// vertical bars where the heights change. It reads the level and changes
// nothing.
#pragma once
#include <cstdint>

// The preview's own state; a new one is made for every run.
struct SlantView {
  float scale;       // map units to pixels
  int16_t shiftX;    // added to every horizontal coordinate
  int16_t shiftD;    // added to every depth coordinate
  int16_t step;      // pixels moved by one arrow key (80 or 20)
  int16_t grid;      // grid spacing in map units, 0 when off
  int16_t angle;     // camera angle, 1 or 2 (the level turned by 180 degrees)
  bool floors, ceilings, bars, things;
  bool operator==(const SlantView&) const = default;
};

// The state a run starts with: the level's left and far edges at the left
// and top of the screen at scale 1.
SlantView StartSlantView();
// Draws one whole frame: grid, linedefs, things and the help box.
void DrawSlantFrame(const SlantView& view);
// Applies one key code; false when the key leaves the preview (Q).
bool HandleSlantKey(SlantView* view, int key);

// The projection's primitives, in the current colour: screen x = x + z,
// screen y = 480 - y - z whatever the mode. A thing is a cross of three
// lines and a circle of its map radius times factor, in its map colour, and
// is left out when its centre is not strictly inside 640 x 480. Both return -1.
int DrawSlantedLine(int x1, int y1, int z1, int x2, int y2, int z2);
int DrawSlantedThing(int x, int y, int z, int type, float factor);

// The screen of its own: frames and keys until Q. The caller redraws its
// own screen afterwards.
void SlantPreview();
