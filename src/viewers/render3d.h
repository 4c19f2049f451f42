// The 3D view's software renderer: the level being edited drawn as the game
// draws it, from nodes built in memory for the view. A 90-degree wide view,
// walls with their upper, lower and middle textures pegged and offset as the
// game applies them, floors and ceilings with their flats, the sky, the
// sector light levels faded with distance through COLORMAP, and the things
// as the sprite frame the camera sees. Nothing here changes the level.
#pragma once
#include <cstdint>
#include <string>

struct Camera3D {
  double x = 0, y = 0;   // map units
  double z = 0;          // the eye, in map units (floor + 41 for a player)
  double angle = 0;      // radians, 0 east, counter-clockwise
};

// What a pixel shows: a part of a wall (the sidedef seen, and its
// linedef), a floor or ceiling of a sector, or a thing.
enum class Surface3D : uint8_t { None, Upper, Middle, Lower, Floor, Ceiling, Thing };
struct Pick3D {
  Surface3D surface = Surface3D::None;
  int linedef = -1, sidedef = -1, sector = -1, thing = -1;
  bool operator==(const Pick3D&) const = default;
};

// The player's eye above the floor.
constexpr double EyeHeight3D = 41.0;

// Builds the nodes of the level as it is now (the level is left exactly as
// it was: the split vertexes and the builder's output are dropped). False
// with a reason when the level cannot be drawn.
bool BuildScene3D(std::string* problem);
void ForgetScene3D();
bool Scene3DReady();
// True when the vertexes and linedefs are those the scene was built from
// (an edit or an undo may have changed them: then build again).
bool Scene3DMatchesLevel();
// The sector at a map point, through the nodes; -1 outside every sector.
int SectorAt3D(double x, double y);

struct Frame3D {
  uint8_t* pixels = nullptr;   // width * height palette indexes, row by row
  int width = 640, height = 480;
  int pickX = -1, pickY = -1;  // the pixel whose surface is reported in picked
  Pick3D highlight;            // drawn marked
  Pick3D picked;               // out
  std::string sky = "SKY1";    // the sky texture
  bool monsters = true;        // false: the monsters are left out
  // 1..5: only the things the game puts in a single player's level at
  // that skill (the other players' starts, the things of other skills and
  // of multiplayer games left out); 0: every thing.
  int skill = 0;
};
// Draws one frame. The level's tables are read, never written.
void RenderFrame3D(const Camera3D& camera, Frame3D* frame);

// The sky texture of a level marker name ("E2M4", "MAP14").
std::string SkyTextureOf(const char* levelName);
