// A level of any marker name ("E1M1", "MAP15") into the editor's tables, for
// the tools and benchmarks of the 3D view, whatever the game in use.
// Header-only, so that the benchmarks can use it too.
#pragma once
#include <string>

#include "level/level.h"

namespace maplevel {

// False when the WAD has no such level.
inline bool LoadLevelNamed(const std::string& marker) {
  if (!LevelExists(marker.c_str())) return false;
  ::LoadLevelNamed(marker.c_str());
  LevelChanged = MapChanged = 0;
  return true;
}

}  // namespace maplevel
