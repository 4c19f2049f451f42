// Pictures of levels. The map is drawn into an off-screen canvas by the
// same code that draws the editor's screen, with the view state set for the
// picture and put back afterwards. The flats are not drawn into the canvas:
// each row of the file is made as it is written, the floors filled along the
// row from the linedefs it crosses, and the canvas's lines laid over them.
#include "editor/print.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <vector>

#include "editor/mapdraw.h"
#include "games/games.h"
#include "level/level.h"
#include "platform/bgi.h"
#include "platform/files.h"
#include "platform/png.h"
#include "services/settings.h"
#include "services/shell.h"
#include "toolkit/dialogs.h"
#include "toolkit/graphics.h"
#include "wad/names.h"
#include "wad/swap.h"
#include "wad/wadfile.h"

namespace {

constexpr int MarginPixels = 16;
constexpr int FlatSize = 64;
// Above this long side lines are drawn three pixels wide, or they would be
// hard to see in a picture shown scaled down.
constexpr int ThickLinesFrom = 3000;

// The view state of the editor's screen, set for the picture and put back.
struct SavedView {
  int16_t maxX = ScreenMaxX, maxY = ScreenMaxY, midX = MidScreenX, midY = MidScreenY;
  int16_t viewX = ViewX, viewY = ViewY, mode = ScreenMode;
  float zoom = ZoomFactor;
  void Restore() const {
    ScreenMaxX = maxX;
    ScreenMaxY = maxY;
    MidScreenX = midX;
    MidScreenY = midY;
    ViewX = viewX;
    ViewY = viewY;
    ScreenMode = mode;
    ZoomFactor = zoom;
  }
};

// What the rows of the file are made from.
struct Picture {
  int width = 0, height = 0;
  const uint8_t* lines = nullptr;       // the canvas: 0 where nothing is drawn
  bool flats = false;
  uint8_t palette[256][3] = {};         // the game's, for the flats
  std::vector<const uint8_t*> sectorFlat;   // each sector's 64 x 64 floor, or null
  std::map<std::string, std::vector<uint8_t>> flatData;
  struct Edge {
    int x1, y1, x2, y2;
    int frontSector, backSector;
  };
  std::vector<Edge> edges;
  double viewX = 0, viewY = 0, midX = 0, midY = 0, zoom = 1;
};

bool ReadEntry(const char* name, void* buffer, int32_t size) {
  MasterEntry* e = FindMasterEntry(MasterDirectory, name);
  if (e == nullptr || e->dir.size < size) return false;
  WadSeek(e->wadfile, e->dir.start);
  WadRead(e->wadfile, buffer, size);
  return true;
}

// The sectors' floors and the linedefs' sides, read once before the rows.
void GatherFlats(Picture* p) {
  uint8_t playpal[768];
  if (!ReadEntry("PLAYPAL", playpal, sizeof playpal)) {
    p->flats = false;
    return;
  }
  std::memcpy(p->palette, playpal, sizeof playpal);
  RequireObjects(KindSector);
  std::vector<std::string> names(SectorCount);
  for (int s = 0; s < SectorCount; s++) names[s] = std::string(SectorTable[s].floort, strnlen(SectorTable[s].floort, 8));
  p->sectorFlat.assign(names.size(), nullptr);
  for (size_t s = 0; s < names.size(); s++) {
    std::string key = names[s];
    for (char& c : key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    auto it = p->flatData.find(key);
    if (it == p->flatData.end()) {
      std::vector<uint8_t> data(FlatSize * FlatSize);
      char entry[9] = {};
      std::strncpy(entry, key.c_str(), 8);
      if (!ReadEntry(entry, data.data(), FlatSize * FlatSize)) data.clear();
      it = p->flatData.emplace(key, std::move(data)).first;
    }
    if (!it->second.empty()) p->sectorFlat[s] = it->second.data();
  }
  RequireObjects(KindLineDef, KindSideDef, KindVertex);
  for (int l = 0; l < LineDefCount; l++) {
    const LineDef& ld = LineDefTable[l];
    if (ld.start < 0 || ld.start >= VertexCount || ld.end < 0 || ld.end >= VertexCount) continue;
    auto sectorOf = [](int side) {
      return side >= 0 && side < SideDefCount ? SideDefTable[side].sector : -1;
    };
    const Vertex& a = VertexTable[ld.start];
    const Vertex& b = VertexTable[ld.end];
    if (a.y == b.y) continue;   // a row never crosses a level line
    p->edges.push_back({a.x, a.y, b.x, b.y, sectorOf(ld.sidedef1), sectorOf(ld.sidedef2)});
  }
}

// One row: the floors between the linedefs the row crosses, then the lines.
void MakeRow(int y, uint8_t* rgb, void* context) {
  const Picture& p = *static_cast<const Picture*>(context);
  std::memset(rgb, 0, size_t(p.width) * 3);
  if (p.flats) {
    const double my = p.viewY + (p.midY - y) / p.zoom;
    struct Crossing {
      double x;
      int sector;   // of the span to the right of the crossing
    };
    std::vector<Crossing> crossings;
    for (const Picture::Edge& e : p.edges) {
      if ((e.y1 <= my) == (e.y2 <= my)) continue;
      const double x = e.x1 + (my - e.y1) * (e.x2 - e.x1) / double(e.y2 - e.y1);
      // Walking up the map, the front side (the right) lies towards +x.
      crossings.push_back({x, e.y2 > e.y1 ? e.frontSector : e.backSector});
    }
    std::sort(crossings.begin(), crossings.end(), [](const Crossing& a, const Crossing& b) { return a.x < b.x; });
    const int fy = static_cast<int>(std::floor(-my)) & (FlatSize - 1);
    for (size_t i = 0; i + 1 < crossings.size(); i++) {
      const int s = crossings[i].sector;
      if (s < 0 || s >= static_cast<int>(p.sectorFlat.size()) || p.sectorFlat[s] == nullptr) continue;
      const uint8_t* flat = p.sectorFlat[s];
      const int x0 = std::max(0, static_cast<int>(std::ceil(p.midX + (crossings[i].x - p.viewX) * p.zoom)));
      const int x1 = std::min(p.width - 1, static_cast<int>(std::floor(p.midX + (crossings[i + 1].x - p.viewX) * p.zoom)));
      for (int x = x0; x <= x1; x++) {
        const double mx = p.viewX + (x - p.midX) / p.zoom;
        const int fx = static_cast<int>(std::floor(mx)) & (FlatSize - 1);
        const uint8_t* c = p.palette[flat[fy * FlatSize + fx]];
        std::memcpy(rgb + x * 3, c, 3);
      }
    }
  }
  const uint8_t* line = p.lines + size_t(y) * size_t(p.width);
  for (int x = 0; x < p.width; x++)
    if (line[x] != 0) StandardColourRgb(line[x], rgb + x * 3);
}

std::string LevelName() {
  char name[9] = "LEVEL";
  if (LevelEntry != nullptr) {
    std::memcpy(name, LevelEntry->dir.name, 8);
    name[8] = '\0';
  }
  return name;
}

}  // namespace

std::string LevelPictureName(bool wholeLevel) { return LevelName() + (wholeLevel ? ".PNG" : "VIEW.PNG"); }

bool WriteLevelPicture(const char* path, const PictureOptions& options, int* width, int* height) {
  if (VertexCount == 0 && ThingCount == 0) return false;
  const int longSide = std::clamp(options.longSide, SmallestPictureSide, LargestPictureSide);
  const SavedView saved;
  double zoom = 0, viewX = 0, viewY = 0;
  int w = 0, h = 0;
  if (options.wholeLevel) {
    const int dx = std::max(1, BoundsMaxX - BoundsMinX), dy = std::max(1, BoundsMaxY - BoundsMinY);
    zoom = double(longSide - 2 * MarginPixels) / std::max(dx, dy);
    w = std::max(1, static_cast<int>(std::lround(dx * zoom)) + 2 * MarginPixels);
    h = std::max(1, static_cast<int>(std::lround(dy * zoom)) + 2 * MarginPixels);
    viewX = (BoundsMinX + BoundsMaxX) / 2;
    viewY = (BoundsMinY + BoundsMaxY) / 2;
  } else {
    const int sw = saved.maxX + 1, sh = saved.maxY + 1;
    const double scale = double(longSide) / std::max(sw, sh);
    w = std::max(1, static_cast<int>(sw * scale));
    h = std::max(1, static_cast<int>(sh * scale));
    zoom = saved.zoom * scale;
    viewX = saved.viewX;
    viewY = saved.viewY;
  }
  if (!BeginCanvas(w, h)) return false;
  ScreenMaxX = static_cast<int16_t>(w - 1);
  ScreenMaxY = static_cast<int16_t>(h - 1);
  MidScreenX = static_cast<int16_t>(w / 2);
  MidScreenY = static_cast<int16_t>(h / 2);
  ViewX = static_cast<int16_t>(viewX);
  ViewY = static_cast<int16_t>(viewY);
  ZoomFactor = static_cast<float>(zoom);
  ScreenMode = VGAHI;   // standard colours are the canvas's own numbers
  if (longSide >= ThickLinesFrom) setlinestyle(SOLID_LINE, 0, THICK_WIDTH);
  DrawMapPicture();
  Picture p;
  p.width = w;
  p.height = h;
  p.lines = CanvasPixels();
  p.flats = options.flats;
  p.viewX = ViewX;
  p.viewY = ViewY;
  p.midX = MidScreenX;
  p.midY = MidScreenY;
  p.zoom = ZoomFactor;
  saved.Restore();
  if (p.flats) GatherFlats(&p);
  const bool written = WritePngRows(path, w, h, MakeRow, &p);
  EndCanvas();
  *width = w;
  *height = h;
  return written;
}

void PrintLevelDialog() {
  const int what = PopupMenuList(-1, -1, "Print a picture of the level", "The whole level",
                                 "The whole level with the floor flats", "The current view",
                                 "The current view with the floor flats", nullptr);
  if (what < 1 || what > 4) return;
  PictureOptions options;
  options.wholeLevel = what <= 2;
  options.flats = what == 2 || what == 4;
  const int size = AskNumber(-1, -1, SmallestPictureSide, LargestPictureSide,
                             std::clamp<int>(printsize, SmallestPictureSide, LargestPictureSide));
  if (size < SmallestPictureSide) return;
  options.longSide = size;
  const std::string name = LevelPictureName(options.wholeLevel);
  int w = 0, h = 0;
  char line1[80], line2[200];
  ShowMessageBox(-1, -1, "Drawing the picture of %s...", LevelName().c_str());
  const bool written = WriteLevelPicture(name.c_str(), options, &w, &h);
  const std::string where = FullPathOf(name.c_str());
  if (written) {
    WriteLog(": Wrote a picture of %s (%d x %d) to %s\n", LevelName().c_str(), w, h, where.c_str());
    std::snprintf(line1, sizeof line1, "Wrote a picture of %s, %d x %d pixels, to", LevelName().c_str(), w, h);
    std::snprintf(line2, sizeof line2, "%s", where.c_str());
    ShowNotice(-1, -1, line1, line2);
  } else {
    std::snprintf(line1, sizeof line1, "Could not write the picture of %s to", LevelName().c_str());
    std::snprintf(line2, sizeof line2, "%s", where.c_str());
    SoundBeep();
    ShowNotice(-1, -1, line1, line2);
  }
}

int PrintAllLevels() {
  int failed = 0, written = 0;
  // The levels in the order of the master directory; each is loaded, drawn
  // and forgotten before the next.
  std::vector<std::pair<int, int>> levels;
  for (MasterEntry* e = MasterDirectory; e; e = e->next) {
    char name[9] = {};
    std::memcpy(name, e->dir.name, 8);
    int ep = 0, mi = 0;   // a MAPxx level is episode 0
    if (LevelMarkerNumbers(e->dir.name, &ep, &mi)) levels.push_back({ep, mi});
  }
  PictureOptions options;
  options.flats = printflats != 0;
  options.longSide = std::clamp<int>(printsize, SmallestPictureSide, LargestPictureSide);
  for (auto [ep, mi] : levels) {
    LoadLevel(ep, mi);
    char level[LevelNameBytes];
    LevelMarkerName(ep, mi, level);
    const std::string name = LevelPictureName(true);
    int w = 0, h = 0;
    if (WriteLevelPicture(name.c_str(), options, &w, &h)) {
      std::printf("%s: %s, %d x %d\n", level, name.c_str(), w, h);
      written++;
    } else {
      std::printf("%s: could not write %s\n", level, name.c_str());
      failed++;
    }
    ForgetLevel();
  }
  std::printf("%d pictures written.\n", written);
  return failed;
}
