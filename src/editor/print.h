// Pictures of levels as PNG files: the map as the editor draws it (the
// linedefs in their colours, the things as symbols), optionally over the
// floor flats, drawn at any size up to 8192 pixels on the long side into an
// off-screen canvas through the editor's own map drawing.
#pragma once
#include <string>

constexpr int LargestPictureSide = 8192;
constexpr int SmallestPictureSide = 64;

struct PictureOptions {
  bool wholeLevel = true;   // the level's bounds; else what the screen shows now
  bool flats = false;       // the floors filled with their flats
  int longSide = 2048;      // pixels on the long side
};

// The file a picture of the loaded level goes to: "E1M1.PNG", or
// "E1M1VIEW.PNG" for a picture of the view.
std::string LevelPictureName(bool wholeLevel);

// Draws the loaded level and writes it to path. False when the picture
// cannot be made (no level, no memory) or written; *width and *height get
// its size.
bool WriteLevelPicture(const char* path, const PictureOptions& options, int* width, int* height);

// Ctrl+P and "Print" in the File menu: asks what to draw and how large,
// writes the picture beside the current directory's files and tells where.
void PrintLevelDialog();

// The command line's -print: a picture of every level of the master
// directory (whole levels, printsize pixels, with flats unless printflats is
// off), one line per level on the standard output. Returns the number of
// pictures that could not be written.
int PrintAllLevels();
