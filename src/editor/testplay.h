// Playing the level being edited in a game engine, from the editor (F12).
#pragma once
#include <functional>
#include <string>
#include <vector>

// The engine's command line for the level: the `engine` Setting split into
// words (double quotes group words with blanks), with %w, %f, %e, %m and %%
// replaced inside each word. Empty when the Setting holds no words.
std::vector<std::string> EngineCommand(const char* setting, const char* mainWad, const char* pwad,
                                       int episode, int mission);

// Writes the level, rebuilt, into a temporary patch WAD (never one of the
// user's files; the level and its change flags are left as they were),
// runs the engine on it, waits for it, and removes the file. The engine's
// output goes to the log when there is one, else nowhere. Every problem is
// told in a notice, over the map as `redrawMap` draws it again (the build's
// and the engine's boxes gone); the editor redraws fully afterwards.
void TestPlayLevel(int episode, int mission, const std::function<void()>& redrawMap = {});
