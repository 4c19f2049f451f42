// The game's pictures on the screen: sprites and wall patches in the game's
// column format, wall textures composed from their patches, flats, the two
// texture choosers with live previews, and the sprite viewer.
#pragma once
#include <cstdint>

// Draws the picture entry called name with its top left corner at (x0, y0),
// only inside x0..x1, y0..y1. A missing or malformed entry shows as a dark
// grey cross over the rectangle. Returns at once when a key is waiting.
// Always returns 0 (it doubles as a chooser preview).
int DrawPicture(int x0, int y0, int x1, int y1, const char* name);
// The wall texture chooser's preview: the texture composed from its patches
// and its size under the chooser's name field. Returns a waiting key or 0.
int PreviewWallTexture(int x0, int y0, int x1, int y1, const char* name);
// The flat chooser's preview: the 64 x 64 flat, or a cross when none.
int PreviewFlat(int x0, int y0, int x1, int y1, const char* name);

// Choosers over a sorted name list; name is an in/out buffer of at least 9
// bytes (the starting name; the chosen one, empty when cancelled).
void PickWallTexture(int x, int y, const char* title, int count, char** names, char* name);
void PickFlat(int x, int y, const char* title, int count, char** names, char* name);
// The sprite viewer over the entries between S_START and S_END; startName
// may be null.
void BrowseSprites(int x, int y, const char* title, const char* startName);

