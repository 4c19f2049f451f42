// Draws one frame of the 3D view into a PNG, for the comparison with the
// game and for looking at the renderer by eye:
//   view3d_shot WAD LEVEL OUT.png|OUT.ppm [X Y ANGLE [EYE]] [--no-monsters | --as-played]
// WAD may be MAIN.WAD+PATCH.WAD. Without a position the frame is seen from the player 1 start; ANGLE is in
// degrees (0 east, counter-clockwise), EYE the eye's height above the floor
// (41 unless given). Prints the position used.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "toolkit/graphics.h"
#include "level/level.h"
#include "platform/bgi.h"
#include "platform/headless.h"
#include "../support/maplevel.h"
#include "viewers/render3d.h"
#include "wad/swap.h"
#include "wad/wadfile.h"

int main(int argc, char** argv) {
  bool monsters = true;
  int skill = 0;
  // --no-monsters anywhere leaves the monsters out, as the game's -nomonsters
  // does; --as-played shows only the things a single player's game at skill
  // 3 puts in the level.
  for (int i = 1; i < argc;) {
    bool noMonsters = std::strcmp(argv[i], "--no-monsters") == 0, asPlayed = std::strcmp(argv[i], "--as-played") == 0;
    if (!noMonsters && !asPlayed) {
      i++;
      continue;
    }
    monsters = false;
    if (asPlayed) skill = 3;
    for (int k = i; k + 1 < argc; k++) argv[k] = argv[k + 1];
    argc--;
  }
  if (argc != 4 && argc != 7 && argc != 8) {
    std::fprintf(stderr, "usage: view3d_shot WAD LEVEL OUT.png [X Y ANGLE [EYE]]\n");
    return 2;
  }
  UseHeadlessBackend();
  // MAIN.WAD+PATCH.WAD: the patch WAD's entries over the main WAD's.
  std::string wads = argv[1];
  size_t plus = wads.find('+');
  std::string mainWad = wads.substr(0, plus), patchWad = plus == std::string::npos ? "" : wads.substr(plus + 1);
  MountMainWad(mainWad.c_str());
  if (!patchWad.empty()) MountPatchWad(patchWad.c_str());
  if (!maplevel::LoadLevelNamed(argv[2])) {
    std::fprintf(stderr, "no level %s\n", argv[2]);
    return 1;
  }
  std::string problem;
  if (!BuildScene3D(&problem)) {
    std::fprintf(stderr, "%s\n", problem.c_str());
    return 1;
  }
  Camera3D cam;
  double eye = EyeHeight3D;
  if (argc >= 7) {
    cam.x = std::atof(argv[4]);
    cam.y = std::atof(argv[5]);
    cam.angle = std::atof(argv[6]) * M_PI / 180.0;
    if (argc == 8) eye = std::atof(argv[7]);
  } else {
    RequireObjects(KindThing);
    for (int i = 0; i < ThingCount; i++)
      if (ThingTable[i].type == 1) {
        cam.x = ThingTable[i].x;
        cam.y = ThingTable[i].y;
        cam.angle = ThingTable[i].angle * M_PI / 180.0;
        break;
      }
  }
  int sector = SectorAt3D(cam.x, cam.y);
  RequireObjects(KindSector);
  cam.z = (sector >= 0 ? SectorTable[sector].floorh : 0) + eye;
  int driver = installuserdriver("VESA", nullptr), mode = 2;
  initgraph(&driver, &mode, "");
  LoadPlaypal(0);
  Frame3D frame;
  std::vector<uint8_t> image(4 + 640 * 480);
  int16_t wm1 = 639, hm1 = 479;
  std::memcpy(image.data(), &wm1, 2);
  std::memcpy(image.data() + 2, &hm1, 2);
  frame.pixels = image.data() + 4;
  frame.sky = SkyTextureOf(argv[2]);
  frame.monsters = monsters;
  frame.skill = skill;
  RenderFrame3D(cam, &frame);
  putimage(0, 0, image.data(), COPY_PUT);
  std::string out = argv[3];
  if (out.size() > 4 && out.compare(out.size() - 4, 4, ".ppm") == 0) {
    // Plain RGB for scripts that have no PNG reader.
    FILE* f = std::fopen(out.c_str(), "wb");
    if (!f) return 1;
    std::fprintf(f, "P6\n640 480\n255\n");
    for (int i = 0; i < 640 * 480; i++) {
      uint8_t rgb[3];
      PaletteColour(frame.pixels[i], &rgb[0], &rgb[1], &rgb[2]);
      std::fwrite(rgb, 1, 3, f);
    }
    std::fclose(f);
  } else if (!SaveScreenPng(out)) {
    std::fprintf(stderr, "cannot write %s\n", argv[3]);
    return 1;
  }
  std::printf("%s %s x=%g y=%g angle=%g z=%g\n", argv[1], argv[2], cam.x, cam.y, cam.angle * 180 / M_PI, cam.z);
  return 0;
}
