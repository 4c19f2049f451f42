// The 3D view: the level being edited seen as the game shows it, walked
// through with the keyboard and the mouse, and edited where it is seen.
// It is entered from the map editor and left with Esc; every change it
// makes is one step of the editor's undo history.
#pragma once
#include <cstdint>

#include "viewers/render3d.h"
#include "wad/objectkind.h"

// What the view needs from the editor above it: the object dialog of one
// object (the same as the map's Enter opens).
struct View3DHooks {
  void (*editObject)(ObjectKind kind, int number) = nullptr;
};

// Runs the view until Esc. The first run starts at the player 1 start,
// later ones where the previous one was left; with atPointer the camera
// starts at the map point (mapX, mapY) instead, looking towards angle
// (radians, 0 east, counter-clockwise) or, without one, the way it looked
// last. The caller redraws its screen afterwards.
void RunView3D(const View3DHooks& hooks, bool atPointer, int mapX, int mapY, const double* angle = nullptr);

// Forgets where the view was left (a new level is edited).
void ForgetView3DPlace();

// The camera the next run would start with, and the one the last run
// ended with (for tests).
Camera3D View3DCamera();
bool View3DWalking();
