// Which sprite frame shows a thing in the 3D view: the thing types of the
// two games the editor meets (Heretic's own and Doom's, whose levels it
// converts) with their sprite names, and the rotation the camera sees.
#pragma once
#include <cstdint>

struct Picture3D;

struct SpriteChoice {
  const Picture3D* picture = nullptr;   // null: the type shows no sprite
  bool flipped = false;                 // the frame is drawn mirrored
  int hangs = 0;                        // > 0: hangs this far below the ceiling
};

// The frame of a thing of this type seen from an angle: the direction from
// the camera to the thing minus the way the thing faces (radians).
SpriteChoice SpriteFor(int16_t type, double seenAngle);
// Whether a type is a monster of the loaded game (the things the game
// leaves out when told to play without monsters).
bool IsMonsterType(int16_t type);
// The four-letter sprite name of a type in the loaded game; null for none.
const char* SpriteNameOf(int16_t type);
