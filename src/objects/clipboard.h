// The clipboard between levels: marked objects with what they need (their
// vertexes, sidedefs and sectors, and in the sectors mode the things
// standing in the sectors), numbered among themselves, kept in a small patch
// WAD file in the user's cache directory, so that a level opened later in
// the same run, or in another run, can have them pasted in.
#pragma once
#include <string>
#include <vector>

#include "level/level.h"
#include "objects/selection.h"

struct Clipboard {
  int kind = 0;          // the edit mode they were copied in
  int refX = 0, refY = 0;   // the middle of what was copied: it lands at the pointer
  std::vector<Thing> things;
  std::vector<LineDef> linedefs;   // vertex and sidedef numbers into the lists here
  std::vector<SideDef> sidedefs;   // sector numbers into the list here
  std::vector<Vertex> vertexes;
  std::vector<Sector> sectors;
};

// The objects of the selection of that kind with what they need.
// Sidedefs that face sectors left out are left out too; a linedef left with
// one side becomes a wall.
Clipboard CopyToClipboard(ObjectKind kind, SelectionList selection);

// Where the clipboard lives: <cache directory>/clipboard.wad; "" when there
// is no cache directory.
std::string ClipboardFileName();
// False when it cannot be written (nothing half-written stays).
bool WriteClipboard(const Clipboard& clip, const std::string& fileName);
// False when there is no clipboard file or it is not one.
bool ReadClipboard(const std::string& fileName, Clipboard* clip);

struct PasteResult {
  bool done = false;
  int kind = 0;               // the mode of the pasted objects
  std::vector<int> objects;   // their new numbers, of that kind
  std::string problem;
};

// Adds the clipboard's objects to the level, their middle at (x, y)
// (moved by whole grid steps when gridStep > 0, so that what lay on the
// grid stays on it), their references renumbered.
PasteResult PasteClipboard(const Clipboard& clip, int x, int y, int gridStep);
