// Single changes to the surfaces of the level, as the 3D view makes them on
// what it shows: a floor or ceiling moved, a light level changed, a
// texture offset moved, a texture or flat put on. Each keeps the value in
// the range the object dialogs allow and marks the level changed; false
// (and nothing changed) when the object does not exist or the value is at
// its limit already.
#pragma once
#include <cstdint>

enum class WallPart : uint8_t { Upper, Middle, Lower };

bool MoveSectorFloor(int sector, int by);     // within -16384..16383, below the ceiling
bool MoveSectorCeiling(int sector, int by);   // within -16384..16383, above the floor
bool ChangeSectorLight(int sector, int by);   // within 0..255
bool MoveSideDefOffsets(int sidedef, int dx, int dy);
bool SetSideDefTexture(int sidedef, WallPart part, const char* name);
bool SetSectorFlat(int sector, bool ceiling, const char* name);
// The name on a wall part or a flat, NUL-terminated in 9 bytes.
void SideDefTextureName(int sidedef, WallPart part, char name[9]);
void SectorFlatName(int sector, bool ceiling, char name[9]);
