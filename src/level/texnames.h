// The sorted wall texture and flat name lists of one editing run.
#pragma once
#include <cstdint>

extern char** WallTextureNames;
extern int16_t WallTextureCount;
extern char** FlatNames;
extern int16_t FlatCount;

void LoadWallTextureNames();
void ForgetWallTextureNames();
void LoadFlatNames();
void ForgetFlatNames();
