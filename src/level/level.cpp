// PROVISIONAL: the level state without loading.
#include "level/level.h"

MasterEntry* LevelEntry = nullptr;
Thing* ThingTable = nullptr;
LineDef* LineDefTable = nullptr;
SideDef* SideDefTable = nullptr;
Vertex* VertexTable = nullptr;
Sector* SectorTable = nullptr;
int16_t ThingCount = 0, LineDefCount = 0, SideDefCount = 0, VertexCount = 0, SectorCount = 0;
int16_t BoundsMinX = 32767, BoundsMinY = 32767, BoundsMaxX = -32767, BoundsMaxY = -32767;
int16_t LevelChanged = 0, MapChanged = 0;

void LoadLevel(int, int) {}
void ForgetLevel() {}
