// The 3D view's light: which of COLORMAP's 32 tables a wall column, a
// floor or ceiling row or a sprite is drawn through, from its sector's light
// level and its distance, in the steps of the original 320-wide screen so
// that the fade does not depend on the window's size. Kept apart from the
// drawing so that walls, floors and things fade by the same rules.
#pragma once
#include <algorithm>

#include "viewers/textures3d.h"

namespace render3d {

// A sector's light level (0..255) as one of 16 steps, moved by contrast.
inline int LightNumber(int level, int contrast) {
  return std::clamp((level >> 4) + contrast, 0, 15);
}

// The step of a wall's light: the game's fake contrast makes walls along
// the x axis darker and walls along the y axis lighter.
inline int WallLightNumber(int level, double ax, double ay, double bx, double by) {
  int contrast = ay == by ? -1 : (ax == bx ? 1 : 0);
  return LightNumber(level, contrast);
}

// The light table for a wall column or a sprite at a view depth.
inline int ScaleLight(int lightNum, double depth) {
  int startMap = (15 - lightNum) * 4;
  int j = depth > 0 ? static_cast<int>(2560.0 / depth) : 47;
  j = std::min(j, 47);
  return std::clamp(startMap - j / 2, 0, LightTableCount - 1);
}

// The light table for a floor or ceiling row at a view depth.
inline int DepthLight(int lightNum, double depth) {
  int startMap = (15 - lightNum) * 4;
  int j = std::min(127, std::max(0, static_cast<int>(depth) >> 4));
  int scale = 160 / (j + 1);
  return std::clamp(startMap - scale / 2, 0, LightTableCount - 1);
}

}  // namespace render3d
