// The sorted wall texture and flat name lists of one editing run, and the
// sizes of the wall textures.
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

// The size of the wall texture called name (TEXTURE1 first, then TEXTURE2;
// names compared ignoring case), or -1 and -1 when there is none.
void LookUpTextureSize(int16_t* width, int16_t* height, const char* name);
