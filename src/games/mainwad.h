// Finding the main WAD and telling its game: the places a main WAD named
// without a directory is looked for, the IWADs found there, and the game a
// WAD's directory belongs to.
#pragma once
#include <string>
#include <vector>

#include "games/games.h"
#include "wad/wadfile.h"

// The current directory, then DOOMWADDIR, each directory of DOOMWADPATH
// (colon-separated), /usr/local/share/games/doom, /usr/share/games/doom and
// ~/.local/share/games/doom; each directory once.
std::vector<std::string> WadSearchDirectories();

// The file to open for a main WAD of that name: the name itself when it
// exists (in any case), has a directory part or search is false; else the
// first file of that name (in any case) in the search directories. Empty
// when it is nowhere.
std::string LocateMainWad(const char* name, bool search);

struct FoundIwad {
  std::string path;
  bool known;       // its content tells its game
  GameId game;
};
// Every IWAD in the search directories, in their order.
std::vector<FoundIwad> FindIwads();

// The game of the WAD file's entries; false when it cannot be read or tells
// none.
bool GameOfWadFile(const char* path, GameId* game);

// The game whose IWAD a directory of entry names belongs to; false when it
// tells none.
bool GameOfEntries(const WadDirEntry* entries, int count, GameId* game);
