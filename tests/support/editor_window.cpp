#include "support/editor_window.h"

#include <algorithm>
#include <cmath>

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
  testing::internal::CaptureStdout();
  MountMainWad("freedoom1.wad");
  testing::internal::GetCapturedStdout();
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
