// The About box of the Help menu (Shift+F1): the program's version, the
// game the editor works for and why, the WADs in use, the level's object
// counts and where the manual is.
#pragma once
#include <string>
#include <vector>

// Where the user's manual is: the installed copy when there is one, else
// the copy in the current directory, else just its name.
std::string ManualLocation();

// The box's lines, as drawn (each cut to fit the box).
std::vector<std::string> AboutLines(const char* levelName);

// Draws the box and waits for a key.
void ShowAboutBox(const char* levelName);
