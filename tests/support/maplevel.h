// A level of any marker name ("E1M1", "MAP15") into the editor's tables, for
// the tools and benchmarks of the 3D view: the editor's own loader takes
// ExMy levels only, and a level of the other naming is read here as its
// entries stand. Header-only, so that the benchmarks can use it too.
#pragma once
#include <algorithm>
#include <cstring>
#include <string>

#include "level/level.h"
#include "wad/memory.h"
#include "wad/swap.h"
#include "wad/wadfile.h"

namespace maplevel {

template <typename T> void ReadTable(MasterEntry* marker, const char* name, T** table, int16_t* count) {
  MasterEntry* e = marker->next;
  for (int k = 0; e && k < 10 && std::strncmp(e->dir.name, name, 8) != 0; k++) e = e->next;
  *count = 0;
  *table = nullptr;
  if (!e || std::strncmp(e->dir.name, name, 8) != 0) return;
  int n = e->dir.size / static_cast<int>(sizeof(T));
  *table = static_cast<T*>(FarAlloc(static_cast<size_t>(n > 0 ? n : 1) * sizeof(T)));
  WadSeek(e->wadfile, e->dir.start);
  if (n > 0) WadRead(e->wadfile, *table, n * static_cast<int32_t>(sizeof(T)));
  *count = static_cast<int16_t>(n);
}

// False when the WAD has no such level.
inline bool LoadLevelNamed(const std::string& marker) {
  int episode = 0, mission = 0;
  char name[8] = {};
  std::memcpy(name, marker.c_str(), std::min<size_t>(marker.size(), 8));
  if (LevelMarkerNumbers(name, &episode, &mission) && marker[0] == 'E') {
    if (!FindMasterEntry(MasterDirectory, marker.c_str())) return false;
    LoadLevel(episode, mission);
    return true;
  }
  MasterEntry* m = FindMasterEntry(MasterDirectory, marker.c_str());
  if (!m) return false;
  ForgetLevel();
  RequireObjects(0);
  LevelEntry = m;
  ReadTable(m, "THINGS", &ThingTable, &ThingCount);
  ReadTable(m, "LINEDEFS", &LineDefTable, &LineDefCount);
  ReadTable(m, "SIDEDEFS", &SideDefTable, &SideDefCount);
  ReadTable(m, "VERTEXES", &VertexTable, &VertexCount);
  ReadTable(m, "SECTORS", &SectorTable, &SectorCount);
  BoundsMinX = BoundsMinY = 32767;
  BoundsMaxX = BoundsMaxY = -32767;
  for (int i = 0; i < VertexCount; i++) {
    const Vertex& v = VertexTable[i];
    if (v.x < BoundsMinX) BoundsMinX = v.x;
    if (v.x > BoundsMaxX) BoundsMaxX = v.x;
    if (v.y < BoundsMinY) BoundsMinY = v.y;
    if (v.y > BoundsMaxY) BoundsMaxY = v.y;
  }
  LevelChanged = MapChanged = 0;
  return true;
}

}  // namespace maplevel
