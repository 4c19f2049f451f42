// The editor's menus in the real window as a new user meets them: a room
// inserted with F9 in empty space, a gravestone from the menu bar's Objects
// menu, a door made from a sector with F8, the Check menu going to a broken
// linedef, the menu bar worked with the mouse, and the editor left idle. Each session runs the real program at a terminal
// over a scratch copy of freedoom1.wad (support/editor_window.h); the saved
// patch WADs are read back with the loader and their nodes checked with the
// independent validity checker.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "level/level.h"
#include "objects/picking.h"
#include "support/bsp_check.h"
#include "support/editor_window.h"
#include "support/level_arrays.h"
#include "support/rawwad.h"
#include "support/testenv.h"
#include "support/wadwriter.h"
#include "wad/wadfile.h"

namespace {

// The object panel's title ("Selected LineDef (#12)") on its first line,
// where it stands with the info bar shown.
bool PanelTitleShows(const Picture& p, const std::string& title) { return TextRowAt(p, 5, title, 14) >= 0; }

std::string Name8(const char* field) { return std::string(field, strnlen(field, 8)); }

// The saved level exactly as written, split vertexes included, with its
// nodes, held against the validity checker.
std::vector<std::string> SavedNodesProblems(const std::string& path) {
  std::vector<EntryBytes> entries = EntriesOf(ReadWholeFile(path));
  auto data = [&](const char* name) {
    for (const EntryBytes& e : entries)
      if (e.name == name) return e.data;
    return std::vector<uint8_t>{};
  };
  auto records = [&]<typename T>(const char* name, std::vector<T>* out) {
    std::vector<uint8_t> bytes = data(name);
    out->resize(bytes.size() / sizeof(T));
    if (!out->empty()) std::memcpy(out->data(), bytes.data(), out->size() * sizeof(T));
  };
  std::vector<Thing> things;
  std::vector<LineDef> linedefs;
  std::vector<SideDef> sidedefs;
  std::vector<Vertex> vertexes;
  std::vector<Sector> sectors;
  records("THINGS", &things);
  records("LINEDEFS", &linedefs);
  records("SIDEDEFS", &sidedefs);
  records("VERTEXES", &vertexes);
  records("SECTORS", &sectors);
  SetLevelTables(things, linedefs, sidedefs, vertexes, sectors);
  ReferenceNodes nodes;
  nodes.segs = data("SEGS");
  nodes.ssectors = data("SSECTORS");
  nodes.nodes = data("NODES");
  std::vector<std::string> problems = CheckBsp(nodes);
  ClearArrayLevel();
  return problems;
}

// F9 in empty space left of the level: the outside menu, Rectangle, the size
// dialog accepted at 256 x 128. The editor selects the four new linedefs in
// LineDef mode; F2 saves them into E1M1.WAD, which reloads with one more
// sector and four more linedefs, sidedefs and vertexes at the rectangle's
// corners, its nodes valid.
TEST(EditorMenus, RectangleRoomInsertedWithF9IsSavedAndReloads) {
  if (!XvfbInstalled()) GTEST_SKIP() << "Xvfb is not installed";
  Session s;
  const FirstView first = LoadFirstView();
  s.view = first.view;
  const LevelRecords& original = first.level;

  // A point whose 256 x 128 rectangle lies well clear of the level's
  // bounding box, away from the menu bar, the panel and the screen edges.
  int px = -1, py = -1;
  ASSERT_TRUE(EmptySpot(s.view, first.minX, first.minY, first.maxX, first.maxY, &px, &py))
      << "no empty space on the first screen";
  const int mapX = s.view.ToMapX(px), mapY = s.view.ToMapY(py);

  ASSERT_TRUE(s.Start({"-w", "freedoom1.wad", "-v", "0", "+reminder1"}, "e 1 1"));
  ASSERT_TRUE(s.InfoBar("Editing Things on E1M1", false)) << s.zant->seen;
  ASSERT_TRUE(s.InsertRectangle(px, py));
  // LineDef mode with the last new linedef current.
  const std::string last = "Selected LineDef (#" + std::to_string(original.linedefs.size() + 3) + ")";
  ASSERT_TRUE(s.WaitUntil("the new linedefs in LineDef mode", [&](const Picture& p) {
    return Session::InfoBarShows(p, "Editing LineDefs & SideDefs on E1M1 #", true) && PanelTitleShows(p, last);
  }));
  ASSERT_TRUE(s.SaveAs("E1M1.WAD", "Editing LineDefs & SideDefs on E1M1"));
  ASSERT_TRUE(s.Quit()) << s.zant->seen;
  EXPECT_EQ(s.QuitProgram(), 0) << s.zant->seen;

  const LevelRecords saved = SavedLevel("E1M1.WAD", 1, 1);
  ASSERT_EQ(saved.linedefs.size(), original.linedefs.size() + 4);
  ASSERT_EQ(saved.sidedefs.size(), original.sidedefs.size() + 4);
  ASSERT_EQ(saved.vertexes.size(), original.vertexes.size() + 4);
  ASSERT_EQ(saved.sectors.size(), original.sectors.size() + 1);
  EXPECT_EQ(saved.things.size(), original.things.size());
  // The old objects are untouched.
  auto prefix = [](auto v, size_t n) { v.resize(n); return v; };
  EXPECT_TRUE(SameRecords(prefix(saved.linedefs, original.linedefs.size()), original.linedefs));
  EXPECT_TRUE(SameRecords(prefix(saved.sidedefs, original.sidedefs.size()), original.sidedefs));
  EXPECT_TRUE(SameRecords(prefix(saved.vertexes, original.vertexes.size()), original.vertexes));
  EXPECT_TRUE(SameRecords(prefix(saved.sectors, original.sectors.size()), original.sectors));
  // The corners, made in loop order and rounded down to multiples of 8.
  const int x0 = (mapX - 128) & ~7, y0 = (mapY - 64) & ~7, x1 = (mapX - 128 + 256) & ~7,
            y1 = (mapY - 64 + 128) & ~7;
  const int corners[4][2] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
  const int v = int(original.vertexes.size()), l = int(original.linedefs.size());
  const int sd = int(original.sidedefs.size()), sector = int(original.sectors.size());
  for (int k = 0; k < 4; k++) {
    EXPECT_EQ(saved.vertexes[size_t(v + k)].x, corners[k][0]) << k;
    EXPECT_EQ(saved.vertexes[size_t(v + k)].y, corners[k][1]) << k;
    // Outside: clockwise, V+k+1 -> V+k and V -> V+3, first sides inwards.
    const LineDef& ld = saved.linedefs[size_t(l + k)];
    EXPECT_EQ(ld.start, k < 3 ? v + k + 1 : v) << k;
    EXPECT_EQ(ld.end, k < 3 ? v + k : v + 3) << k;
    EXPECT_EQ(ld.sidedef1, sd + k) << k;
    EXPECT_EQ(ld.sidedef2, -1) << k;
    EXPECT_EQ(saved.sidedefs[size_t(sd + k)].sector, sector) << k;
  }
  const std::vector<std::string> problems = SavedNodesProblems(s.dir.File("E1M1.WAD"));
  EXPECT_TRUE(problems.empty()) << problems.front();
}

// The Objects menu from the bar (Alt+O with the pointer on the bar): the
// pointer goes to the screen centre first, so the object lands there, not
// under the bar; the menu has no title. A gravestone at the centre of E1M1,
// saved and reloaded: its 64 x 16 box in loop order round the centre, inside
// the sector there a solid pillar (anticlockwise, first sides facing that
// sector, no height changed), outside a new sector with floor 48.
TEST(EditorMenus, GravestoneFromTheObjectsMenuLandsAtTheCentre) {
  if (!XvfbInstalled()) GTEST_SKIP() << "Xvfb is not installed";
  Session s;
  const FirstView first = LoadFirstView();
  s.view = first.view;
  const LevelRecords& original = first.level;
  const int cx = s.view.ToMapX(319), cy = s.view.ToMapY(239);
  MountMainWadQuietly("freedoom1.wad");
  LoadLevel(1, 1);
  const int around = PickObject(KindSector, cx, cy, cx, cy);
  ForgetLevel();
  CloseAllWads();

  ASSERT_TRUE(s.Start({"-w", "freedoom1.wad", "-v", "0", "+reminder1"}, "e 1 1"));
  ASSERT_TRUE(s.InfoBar("Editing Things on E1M1", false)) << s.zant->seen;
  ASSERT_TRUE(s.PointTo(300, 8));
  s.Xdo("key alt+o");
  // Numbered items at (282, 19): labels at x + 10, texts at x + 26, the
  // first highlighted.
  ASSERT_TRUE(s.WaitUntil("the Objects menu", [&](const Picture& p) {
    return TextAt(p, 282 + 26, 27, "- Rectangle", 15) && TextAt(p, 282 + 26, 47, "- Gravestone", 0) &&
           TextAt(p, 282 + 26, 57, "- Hidden stairs", 0) == (around >= 0) &&
           !TextAnywhere(p, "Insert a pre-defined object", 14);
  }));
  s.Xdo("key 3");
  ASSERT_TRUE(s.InfoBar("Editing LineDefs & SideDefs on E1M1 #"));
  ASSERT_TRUE(s.SaveAs("E1M1.WAD", "Editing LineDefs & SideDefs on E1M1"));
  ASSERT_TRUE(s.Quit()) << s.zant->seen;
  EXPECT_EQ(s.QuitProgram(), 0) << s.zant->seen;

  const LevelRecords saved = SavedLevel("E1M1.WAD", 1, 1);
  const bool outside = around < 0;
  ASSERT_EQ(saved.vertexes.size(), original.vertexes.size() + 4);
  ASSERT_EQ(saved.linedefs.size(), original.linedefs.size() + 4);
  ASSERT_EQ(saved.sectors.size(), original.sectors.size() + (outside ? 1 : 0));
  const int x0 = (cx - 32) & ~7, y0 = (cy - 8) & ~7, x1 = (cx + 32) & ~7, y1 = (cy + 8) & ~7;
  const int corners[4][2] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
  const int v = int(original.vertexes.size()), l = int(original.linedefs.size());
  for (int k = 0; k < 4; k++) {
    EXPECT_EQ(saved.vertexes[size_t(v + k)].x, corners[k][0]) << k;
    EXPECT_EQ(saved.vertexes[size_t(v + k)].y, corners[k][1]) << k;
    const LineDef& ld = saved.linedefs[size_t(l + k)];
    const int a = v + k, b = k == 3 ? v : v + k + 1;
    EXPECT_EQ(ld.start, outside ? b : a) << k;
    EXPECT_EQ(ld.end, outside ? a : b) << k;
    EXPECT_EQ(saved.sidedefs[size_t(ld.sidedef1)].sector, outside ? int(original.sectors.size()) : around) << k;
  }
  if (outside) {
    EXPECT_EQ(saved.sectors.back().floorh, 48);
  } else {
    EXPECT_TRUE(SameRecords(saved.sectors, original.sectors)) << "a pillar changes no sector";
  }
  const std::vector<std::string> problems = SavedNodesProblems(s.dir.File("E1M1.WAD"));
  EXPECT_TRUE(problems.empty()) << problems.front();
}

// A sector that makes a door on the first view (support/editor_window.h).
SectorSpot FindDoorCandidate(const View& view) {
  MountMainWadQuietly("freedoom1.wad");
  LoadLevel(1, 1);
  const SectorSpot found = FindSectorSpot(view, -1, true);
  ForgetLevel();
  CloseAllWads();
  return found;
}

// Sectors mode, the pointer on a sector, M to mark it, F8, "Make door from
// Sector" (item 3), F2. The saved sector is closed (ceiling at its floor);
// its two-sided linedefs are doors with the sector on their second side,
// its walls impassible and lower-unpegged.
TEST(EditorMenus, DoorMadeWithF8IsSavedAndReloads) {
  if (!XvfbInstalled()) GTEST_SKIP() << "Xvfb is not installed";
  Session s;
  const FirstView first = LoadFirstView();
  s.view = first.view;
  const LevelRecords& original = first.level;
  const SectorSpot door = FindDoorCandidate(s.view);
  ASSERT_GE(door.sector, 0) << "no sector for a door on the first screen";

  ASSERT_TRUE(s.Start({"-w", "freedoom1.wad", "-v", "0", "+reminder1"}, "e 1 1"));
  ASSERT_TRUE(s.InfoBar("Editing Things on E1M1", false)) << s.zant->seen;
  s.Xdo("key s");
  ASSERT_TRUE(s.InfoBar("Editing Sectors on E1M1", false));
  ASSERT_TRUE(s.MarkSector(door.sector, door.sx, door.sy));
  ASSERT_TRUE(s.SectorOperation("3", "E1M1", "- Make door from Sector"));
  ASSERT_TRUE(s.SaveAs("E1M1.WAD", "Editing Sectors on E1M1"));
  ASSERT_TRUE(s.Quit()) << s.zant->seen;
  EXPECT_EQ(s.QuitProgram(), 0) << s.zant->seen;

  const LevelRecords saved = SavedLevel("E1M1.WAD", 1, 1);
  ASSERT_EQ(saved.sectors.size(), original.sectors.size());
  ASSERT_EQ(saved.linedefs.size(), original.linedefs.size());
  const Sector& d = saved.sectors[size_t(door.sector)];
  EXPECT_EQ(d.ceilh, d.floorh);
  EXPECT_EQ(d.floorh, original.sectors[size_t(door.sector)].floorh);
  auto sectorOf = [&](int sidedef) { return sidedef < 0 ? -1 : int(saved.sidedefs[size_t(sidedef)].sector); };
  int doors = 0, walls = 0;
  for (size_t i = 0; i < saved.linedefs.size(); i++) {
    const LineDef& ld = saved.linedefs[i];
    const int a = sectorOf(ld.sidedef1), b = sectorOf(ld.sidedef2);
    if (a != door.sector && b != door.sector) continue;
    if (ld.sidedef2 >= 0) {
      doors++;
      EXPECT_EQ(ld.type, 1) << "linedef " << i;
      EXPECT_EQ(ld.flags, 4) << "linedef " << i;
      EXPECT_EQ(b, door.sector) << "linedef " << i << ": the door on the second side";
      const SideDef &room = saved.sidedefs[size_t(ld.sidedef1)], &inside = saved.sidedefs[size_t(ld.sidedef2)];
      EXPECT_EQ(Name8(room.normal), "-") << "linedef " << i;
      EXPECT_NE(Name8(room.upper), "-") << "linedef " << i;
      EXPECT_EQ(Name8(inside.normal), "-") << "linedef " << i;
    } else {
      walls++;
      EXPECT_EQ(ld.flags, 17) << "linedef " << i;
      EXPECT_EQ(ld.type, original.linedefs[i].type) << "linedef " << i;
      const SideDef& side = saved.sidedefs[size_t(ld.sidedef1)];
      EXPECT_NE(Name8(side.normal), "-") << "linedef " << i;
      EXPECT_EQ(Name8(side.upper), "-") << "linedef " << i;
      EXPECT_EQ(Name8(side.lower), "-") << "linedef " << i;
    }
  }
  EXPECT_EQ(doors, 2);
  // Only the door's own linedefs changed.
  for (size_t i = 0; i < saved.linedefs.size(); i++) {
    const LineDef& ld = original.linedefs[i];
    const int a = ld.sidedef1 < 0 ? -1 : original.sidedefs[size_t(ld.sidedef1)].sector;
    const int b = ld.sidedef2 < 0 ? -1 : original.sidedefs[size_t(ld.sidedef2)].sector;
    if (a == door.sector || b == door.sector) continue;
    EXPECT_EQ(0, std::memcmp(&saved.linedefs[i], &ld, sizeof ld)) << "linedef " << i;
  }
  std::printf("door: sector %d, %d door linedefs, %d walls\n", door.sector, doors, walls);
  const std::vector<std::string> problems = SavedNodesProblems(s.dir.File("E1M1.WAD"));
  EXPECT_TRUE(problems.empty()) << problems.front();
}

// A patch WAD holding freedoom's E1M1 with linedef `broken` stripped of its
// first sidedef; everything else byte for byte as in the IWAD.
void WriteBrokenPatch(const std::string& path, int broken) {
  RawWad iwad(FreedoomWad);
  const RawWad::Entry* marker = iwad.Find("E1M1");
  ASSERT_NE(marker, nullptr);
  FixtureWad patch;
  for (size_t i = size_t(marker - iwad.dir.data()), n = 0; n < 11; i++, n++) {
    const RawWad::Entry& e = iwad.dir[i];
    std::vector<uint8_t> data(iwad.file.begin() + e.start, iwad.file.begin() + e.start + e.size);
    if (e.name == "LINEDEFS") {
      ASSERT_LT(size_t(broken) * 14 + 12, data.size());
      data[size_t(broken) * 14 + 10] = 0xFF;   // the first sidedef: -1
      data[size_t(broken) * 14 + 11] = 0xFF;
    }
    patch.Add(e.name, data);
  }
  patch.Write(path);
}

// F10, "Check all cross-references": the fatal report names the linedef
// without a first sidedef; a key goes to it, in LineDef mode with it current.
// The same from the menu bar's Check (Alt+C), where the menu has no title.
TEST(EditorMenus, CheckMenuFindsABrokenLineDefAndGoesToIt) {
  if (!XvfbInstalled()) GTEST_SKIP() << "Xvfb is not installed";
  Session s;
  const FirstView first = LoadFirstView();
  const int broken = int(first.level.linedefs.size()) / 2;
  WriteBrokenPatch(s.dir.File("BROKEN.WAD"), broken);
  const std::string report = "ERROR: LineDef #" + std::to_string(broken) + " has no first SideDef!";
  const std::string title = "Selected LineDef (#" + std::to_string(broken) + ")";

  ASSERT_TRUE(s.Start({"-w", "freedoom1.wad", "-pw", "broken.wad", "-v", "0", "+reminder1"}, "e 1 1"));
  ASSERT_TRUE(s.InfoBar("Editing Things on E1M1", false)) << s.zant->seen;
  struct Way {
    const char* keys;
    bool titled;
  };
  for (const Way& way : {Way{"F10", true}, Way{"alt+c", false}}) {
    SCOPED_TRACE(way.keys);
    s.Xdo("key t");
    ASSERT_TRUE(s.InfoBar("Editing Things on E1M1", false));
    s.Xdo(std::string("key ") + way.keys);
    ASSERT_TRUE(s.WaitUntil("the Check menu", [&](const Picture& p) {
      return TextAnywhere(p, "- Check all cross-references", 0) &&
             TextAnywhere(p, "Check level consistency", 14) == way.titled;
    }));
    s.Xdo("key 3");
    ASSERT_TRUE(s.WaitUntil("the report", [&](const Picture& p) {
      return TextAnywhere(p, "Verification failed:", 4) && TextAnywhere(p, report, 15) &&
             TextAnywhere(p, "Press any key to see the object", 14);
    }));
    s.Xdo("key space");
    ASSERT_TRUE(s.WaitUntil("the broken linedef current in LineDef mode", [&](const Picture& p) {
      return !TextAnywhere(p, "Verification failed:", 4) &&
             Session::InfoBarShows(p, "Editing LineDefs & SideDefs on E1M1", false) && PanelTitleShows(p, title);
    }));
    // The panel shows it without a first sidedef.
    EXPECT_TRUE(TextAnywhere(s.last, "1st SideDef: #-1", 0));
    EXPECT_TRUE(TextAnywhere(s.last, "(No first SideDef)", 8));
  }
  // Nothing was changed: Esc leaves without a question.
  s.Xdo("key Escape");
  EXPECT_TRUE(s.zant->WaitFor(PromptLine, 2)) << s.zant->seen;
  EXPECT_EQ(s.QuitProgram(), 0) << s.zant->seen;
}

// The menu bar with the mouse, the way its menus work: the left button
// pressed on "Modes" opens the menu at once (with the current mode
// checked), the row under the pointer follows it while the button is held,
// and releasing it on "Sectors" switches to that mode; released above the
// items, on the bar, it leaves the menu with nothing chosen. A click on the
// bar outside every menu opens nothing. Then Alt+F and "Q" in the File menu
// leave like the key Q (no changes: no file name is asked).
TEST(EditorMenus, MenuBarByMouseAndFileQuit) {
  if (!XvfbInstalled()) GTEST_SKIP() << "Xvfb is not installed";
  Session s;
  ASSERT_TRUE(s.Start({"-w", "freedoom1.wad", "-v", "0", "+reminder1"}, "e 1 1"));
  ASSERT_TRUE(s.InfoBar("Editing Things on E1M1", false)) << s.zant->seen;
  auto moveTo = [&](int fx, int fy) {
    s.Xdo("mousemove --window " + s.id + " " + std::to_string(fx * 2 + 1) + " " + std::to_string(fy * 2 + 1));
  };
  // Modes at (178, 19): items from y = 27, 10 apart, text from x = 188; the
  // highlighted row is all white, the others black with their hot letter
  // white. While the button is held on the bar no row is highlighted.
  const std::string mark(1, char(251));
  auto openModes = [&](const std::string& checkedRow, int checkedY) {
    moveTo(190, 8);
    s.Xdo("mousedown 1");
    return s.WaitUntil("the Modes menu with " + checkedRow + " checked", [&](const Picture& p) {
      return TextAt(p, 188, checkedY, mark, 0) && TextAt(p, 188 + 16, 57, "S", 15) &&
             TextAt(p, 188 + 24, 57, "ectors", 0) && TextAt(p, 188 + 16, 37, "L", 15);
    });
  };
  ASSERT_TRUE(openModes("Things", 27));
  moveTo(230, 57 + 3);
  ASSERT_TRUE(s.WaitUntil("Sectors highlighted", [](const Picture& p) {
    return TextAt(p, 188, 57, "  Sectors             S", 15);
  }));
  s.Xdo("mouseup 1");
  ASSERT_TRUE(s.InfoBar("Editing Sectors on E1M1", false));

  // Released on the bar: nothing chosen, the mode stays.
  ASSERT_TRUE(openModes("Sectors", 57));
  s.Xdo("mouseup 1");
  ASSERT_TRUE(s.WaitUntil("the menu gone", [](const Picture& p) {
    return !TextAt(p, 188 + 24, 57, "ectors", 0) && Session::InfoBarShows(p, "Editing Sectors on E1M1", false);
  }));

  // Held down over "Linedefs+Sidedefs" and released there.
  ASSERT_TRUE(openModes("Sectors", 57));
  moveTo(230, 37 + 3);
  ASSERT_TRUE(s.WaitUntil("Linedefs+Sidedefs highlighted", [](const Picture& p) {
    return TextAt(p, 188, 37, "  Linedefs+Sidedefs   L", 15);
  }));
  s.Xdo("mouseup 1");
  ASSERT_TRUE(s.InfoBar("Editing LineDefs & SideDefs on E1M1", false));

  // A click on the bar outside every menu opens nothing. Once the editor
  // waits with the pointer moved on after the click, it has taken the click
  // and drawn all that followed.
  Picture before = s.last;
  moveTo(450, 8);
  s.Xdo("click 1");
  const int turns = s.IdleTurns();
  moveTo(452, 8);
  ASSERT_TRUE(s.WaitForIdleAt(452, 8, turns));
  ASSERT_TRUE(s.WaitUntil("the map as it was", [&](const Picture& p) {
    return !AreaDiffers(p, before, 0, 17, 639, 460);
  }));

  s.Xdo("key alt+f");
  ASSERT_TRUE(s.WaitUntil("the File menu", [](const Picture& p) {
    return TextAt(p, 28, 27, "Save         F2", 15) && TextAt(p, 28, 57, "Q", 15) &&
           TextAt(p, 36, 57, "uit          Q", 0);
  }));
  ASSERT_TRUE(s.Quit()) << s.zant->seen;
  EXPECT_EQ(s.zant->seen.find("E1M1.WAD"), std::string::npos);
  EXPECT_EQ(s.QuitProgram(), 0) << s.zant->seen;
  EXPECT_FALSE(std::filesystem::exists(s.dir.File("E1M1.WAD")));
}

// Processor time (user + system) of a process so far, in clock ticks.
long CpuTicks(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(in, line);
  // The command name in parentheses may hold blanks: count from after it.
  size_t close = line.rfind(')');
  if (close == std::string::npos) return -1;
  std::istringstream fields(line.substr(close + 2));
  std::string field;
  long utime = 0, stime = 0;
  for (int n = 3; fields >> field; n++) {
    if (n == 14) utime = std::stol(field);
    if (n == 15) {
      stime = std::stol(field);
      break;
    }
  }
  return utime + stime;
}

// Time the process has run on a processor, in nanoseconds, as the scheduler
// counts it (exact, unlike the clock-tick samples of /proc/<pid>/stat);
// -1 when the kernel does not keep it.
long long RunNanoseconds(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/schedstat");
  long long ns = -1;
  return in >> ns ? ns : -1;
}

// The editor left alone in the real window polls without spinning: over
// 10 s with no input it uses under 2 % of one core.
TEST(EditorMenus, IdleEditorUsesLittleProcessorTime) {
  if (!XvfbInstalled()) GTEST_SKIP() << "Xvfb is not installed";
  Session s;
  s.view = LoadFirstView().view;
  ASSERT_TRUE(s.Start({"-w", "freedoom1.wad", "-v", "0", "+reminder1"}, "e 1 1"));
  ASSERT_TRUE(s.InfoBar("Editing Things on E1M1", false)) << s.zant->seen;
  const int turns = s.IdleTurns();
  ASSERT_TRUE(s.PointTo(300, 220));
  ASSERT_TRUE(s.WaitForIdleAt(300, 220, turns));   // the last redraw done
  const long ticksPerSecond = sysconf(_SC_CLK_TCK);
  const long ticksBefore = CpuTicks(s.zant->pid);
  const long long nsBefore = RunNanoseconds(s.zant->pid);
  const auto start = std::chrono::steady_clock::now();
  std::this_thread::sleep_for(std::chrono::seconds(10));
  const long ticksAfter = CpuTicks(s.zant->pid);
  const long long nsAfter = RunNanoseconds(s.zant->pid);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  ASSERT_GE(ticksBefore, 0);
  const double byTicks = 100.0 * double(ticksAfter - ticksBefore) / double(ticksPerSecond) / seconds;
  const double byRunTime = nsBefore >= 0 ? 100.0 * double(nsAfter - nsBefore) / 1e9 / seconds : byTicks;
  std::printf("idle editor over %.1f s: %.2f %% of a core (utime+stime: %ld ticks, %.2f %%)\n", seconds,
              byRunTime, ticksAfter - ticksBefore, byTicks);
  RecordProperty("idle_cpu_percent", std::to_string(byRunTime));
  EXPECT_LT(byRunTime, 2.0);
  ASSERT_TRUE(s.Quit()) << s.zant->seen;
  EXPECT_EQ(s.QuitProgram(), 0) << s.zant->seen;
}

}  // namespace
