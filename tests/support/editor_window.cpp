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

// The level entries of a PWAD: marker and the ten after it, by name.
std::vector<EntryData> LevelEntriesOf(const std::string& path) {
  std::vector<uint8_t> wad = ReadWholeFile(path);
  auto int32 = [&](size_t at) {
    return int32_t(wad.at(at) | wad.at(at + 1) << 8 | wad.at(at + 2) << 16 | uint32_t(wad.at(at + 3)) << 24);
  };
  std::vector<EntryData> entries;
  int32_t count = int32(4), offset = int32(8);
  for (int32_t i = 0; i < count; i++) {
    size_t at = size_t(offset) + 16 * size_t(i);
    int32_t start = int32(at), size = int32(at + 4);
    EntryData e;
    e.name.assign(reinterpret_cast<const char*>(&wad[at + 8]), strnlen(reinterpret_cast<const char*>(&wad[at + 8]), 8));
    e.data.assign(wad.begin() + start, wad.begin() + start + size);
    entries.push_back(e);
  }
  return entries;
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
