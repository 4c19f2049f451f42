#include "support/editor_window.h"

#include <algorithm>
#include <cmath>

#include "objects/picking.h"
#include "support/wadwriter.h"
#include "wad/wadfile.h"

// Screen distance from (px, py) to the linedef's segment.
double DistanceToLineDef(const View& v, const LevelRecords& l, const LineDef& ld, int px, int py) {
  double x1 = v.ToScreenX(l.vertexes[ld.start].x), y1 = v.ToScreenY(l.vertexes[ld.start].y);
  double x2 = v.ToScreenX(l.vertexes[ld.end].x), y2 = v.ToScreenY(l.vertexes[ld.end].y);
  double dx = x2 - x1, dy = y2 - y1, len2 = dx * dx + dy * dy;
  double t = len2 > 0 ? std::clamp(((px - x1) * dx + (py - y1) * dy) / len2, 0.0, 1.0) : 0.0;
  return std::hypot(px - (x1 + t * dx), py - (y1 + t * dy));
}

FirstView LoadFirstView() {
  FirstView f;
  MountMainWadQuietly("freedoom1.wad");
  LoadLevel(1, 1);
  f.level = CurrentLevelRecords();
  f.view.viewX = (BoundsMinX + BoundsMaxX) / 2;
  f.view.viewY = (BoundsMinY + BoundsMaxY) / 2;
  f.minX = BoundsMinX;
  f.minY = BoundsMinY;
  f.maxX = BoundsMaxX;
  f.maxY = BoundsMaxY;
  ForgetLevel();
  CloseAllWads();
  return f;
}

LevelRecords SavedLevel(const char* patch, int episode, int mission) {
  testing::internal::CaptureStdout();
  MountMainWad("freedoom1.wad");
  MountPatchWad(patch);
  testing::internal::GetCapturedStdout();
  LoadLevel(episode, mission);
  LevelRecords level = CurrentLevelRecords();
  ForgetLevel();
  CloseAllWads();
  return level;
}

bool EmptySpot(const View& view, int minX, int minY, int maxX, int maxY, int* px, int* py) {
  for (int sy = 60; sy <= 340; sy += 10)
    for (int sx = 24; sx <= 616; sx += 4) {
      const int mx = view.ToMapX(sx), my = view.ToMapY(sy);
      if (mx + 192 < minX || mx - 192 > maxX || my + 128 < minY || my - 128 > maxY) {
        *px = sx;
        *py = sy;
        return true;
      }
    }
  return false;
}

SectorSpot FindSectorSpot(const View& view, int exceptSector, bool door) {
  SectorSpot found;
  auto sectorOf = [](int sidedef) { return sidedef < 0 ? -1 : int(SideDefTable[sidedef].sector); };
  for (int sy = 60; sy <= 330 && found.sector < 0; sy += 6)
    for (int sx = 60; sx <= 580 && found.sector < 0; sx += 6) {
      // The pick the loop makes: a box of 4 pixels round the pointer.
      const int sector = PickObject(KindSector, view.ToMapX(sx - 4), view.ToMapY(sy - 4), view.ToMapX(sx + 4),
                                    view.ToMapY(sy + 4));
      if (sector < 0 || sector == exceptSector || SectorTable[sector].ceilh <= SectorTable[sector].floorh) continue;
      // The same sector all round the point, so that the pointer picks it.
      bool steady = true;
      for (int d : {-3, 3})
        steady &= PickObject(KindSector, view.ToMapX(sx + d - 4), view.ToMapY(sy + d - 4), view.ToMapX(sx + d + 4),
                             view.ToMapY(sy + d + 4)) == sector;
      if (!steady) continue;
      int twoSided = 0;
      std::vector<int> neighbours;
      for (int i = 0; i < LineDefCount; i++) {
        const LineDef& ld = LineDefTable[i];
        const int a = sectorOf(ld.sidedef1), b = sectorOf(ld.sidedef2);
        if (ld.sidedef2 < 0 || (a != sector && b != sector)) continue;
        twoSided += (a == sector) + (b == sector);
        const int other = a == sector ? b : a;
        if (other != sector && other != exceptSector &&
            std::find(neighbours.begin(), neighbours.end(), other) == neighbours.end())
          neighbours.push_back(other);
      }
      const bool fits = door ? twoSided == 2 && neighbours.size() == 2 : twoSided >= 2 && !neighbours.empty();
      if (fits) found = {sector, sx, sy};
    }
  return found;
}
