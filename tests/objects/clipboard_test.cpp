// The clipboard: what a copy takes along in each mode, the file it is kept
// in, and the paste into another level with its references renumbered.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <string>

#include "level/level.h"
#include "objects/clipboard.h"
#include "objects/picking.h"
#include "support/level_arrays.h"
#include "support/testenv.h"

namespace {

SideDef Side(int sector, const char* normal = "STARTAN3") {
  SideDef s{};
  std::strcpy(s.upper, "-");
  std::strcpy(s.lower, "-");
  std::strncpy(s.normal, normal, 8);
  s.sector = static_cast<int16_t>(sector);
  return s;
}

// Two rooms side by side sharing linedef 2 (two-sided), a thing in each;
// sector 1 has a tag.
void TwoRoomLevel() {
  std::vector<Vertex> v = {{0, 0}, {0, 128}, {128, 128}, {128, 0}, {256, 128}, {256, 0}};
  std::vector<LineDef> l = {{0, 1, 1, 0, 0, 0, -1}, {1, 2, 1, 0, 0, 1, -1}, {2, 3, 4, 0, 0, 2, 3},
                            {3, 0, 1, 0, 0, 4, -1}, {2, 4, 1, 0, 0, 5, -1}, {4, 5, 1, 0, 0, 6, -1},
                            {5, 3, 1, 0, 0, 7, -1}};
  std::vector<SideDef> s = {Side(0), Side(0), Side(0, "-"), Side(1, "-"), Side(0), Side(1), Side(1), Side(1)};
  std::vector<Sector> sec = {RoomSector(0, 128), RoomSector(16, 96)};
  sec[1].tag = 4;
  std::vector<Thing> t = {{64, 64, 90, 1, 7}, {192, 64, 0, 2001, 7}};
  SetLevelTables(t, l, s, v, sec);
}

// Every sector's sides make closed outlines.
bool OutlinesClosed() {
  std::map<std::pair<int, int>, int> balance;
  for (int l = 0; l < LineDefCount; l++) {
    const LineDef& ld = LineDefTable[l];
    if (ld.sidedef1 >= 0) {
      balance[{SideDefTable[ld.sidedef1].sector, ld.start}]++;
      balance[{SideDefTable[ld.sidedef1].sector, ld.end}]--;
    }
    if (ld.sidedef2 >= 0) {
      balance[{SideDefTable[ld.sidedef2].sector, ld.end}]++;
      balance[{SideDefTable[ld.sidedef2].sector, ld.start}]--;
    }
  }
  for (auto [k, b] : balance)
    if (b != 0) return false;
  return true;
}

TEST(Clipboard, ASectorTakesItsWallsThingsAndOnlyItsOwnSides) {
  TwoRoomLevel();
  SelectionList sel = nullptr;
  SelectObject(&sel, 1);
  const Clipboard clip = CopyToClipboard(KindSector, sel);
  ClearSelectionList(&sel);
  EXPECT_EQ(clip.kind, KindSector);
  EXPECT_EQ(clip.linedefs.size(), 4u);
  EXPECT_EQ(clip.vertexes.size(), 4u);
  EXPECT_EQ(clip.sectors.size(), 1u);
  EXPECT_EQ(clip.sectors[0].tag, 4);
  EXPECT_EQ(clip.sidedefs.size(), 4u);   // the shared line keeps only the side facing sector 1
  ASSERT_EQ(clip.things.size(), 1u);
  EXPECT_EQ(clip.things[0].type, 2001);
  EXPECT_EQ(clip.refX, 192);
  EXPECT_EQ(clip.refY, 64);
  for (const LineDef& l : clip.linedefs) {
    EXPECT_GE(l.sidedef1, 0);
    EXPECT_EQ(l.sidedef2, -1);
    EXPECT_EQ(l.flags & 5, 1);   // walls, impassable
    EXPECT_STRNE(clip.sidedefs[l.sidedef1].normal, "-");
  }
}

TEST(Clipboard, LineDefsTakeTheirSidesAndSectorsVertexesTheLinesBetweenThem) {
  TwoRoomLevel();
  SelectionList sel = nullptr;
  SelectObject(&sel, 2);   // the shared line
  Clipboard clip = CopyToClipboard(KindLineDef, sel);
  ClearSelectionList(&sel);
  EXPECT_EQ(clip.linedefs.size(), 1u);
  EXPECT_EQ(clip.sidedefs.size(), 2u);
  EXPECT_EQ(clip.sectors.size(), 2u);
  EXPECT_EQ(clip.vertexes.size(), 2u);
  for (int v : {0, 1, 2, 3}) SelectObject(&sel, v);
  clip = CopyToClipboard(KindVertex, sel);
  ClearSelectionList(&sel);
  EXPECT_EQ(clip.vertexes.size(), 4u);
  EXPECT_EQ(clip.linedefs.size(), 4u);   // the west room's four
}

TEST(Clipboard, KeptInAFileAndPastedIntoAnotherLevel) {
  ScratchDir dir;
  TwoRoomLevel();
  SelectionList sel = nullptr;
  SelectObject(&sel, 0);
  const Clipboard clip = CopyToClipboard(KindSector, sel);
  ClearSelectionList(&sel);
  ASSERT_TRUE(WriteClipboard(clip, dir.File("clip.wad")));
  Clipboard back;
  ASSERT_TRUE(ReadClipboard(dir.File("clip.wad"), &back));
  EXPECT_EQ(back.refX, clip.refX);
  EXPECT_TRUE(SameRecords(back.linedefs, clip.linedefs));
  EXPECT_TRUE(SameRecords(back.sidedefs, clip.sidedefs));
  EXPECT_TRUE(SameRecords(back.things, clip.things));

  // Another level: the two rooms again, the paste far away from them.
  TwoRoomLevel();
  LevelChanged = MapChanged = 0;
  const PasteResult r = PasteClipboard(back, 1003, 2005, 8);
  ASSERT_TRUE(r.done) << r.problem;
  EXPECT_EQ(r.kind, KindSector);
  EXPECT_EQ(r.objects, std::vector<int>{2});
  EXPECT_EQ(SectorCount, 3);
  EXPECT_EQ(LineDefCount, 11);
  EXPECT_EQ(ThingCount, 3);
  // Moved by whole grid steps: the room's middle (64, 64) near (1003, 2005).
  EXPECT_EQ(ThingTable[2].x, 64 + 936);
  EXPECT_EQ(ThingTable[2].y, 64 + 1944);
  EXPECT_EQ(PickObject(KindSector, 1000, 2008, 1000, 2008), 2);
  EXPECT_TRUE(OutlinesClosed());
  EXPECT_EQ(LevelChanged, 1);
  EXPECT_EQ(MapChanged, 1);
  EXPECT_GE(BoundsMaxY, 2008 + 64);
}

TEST(Clipboard, BrokenFilesAndTheCacheDirectory) {
  ScratchDir dir;
  Clipboard clip;
  EXPECT_FALSE(ReadClipboard(dir.File("none.wad"), &clip));
  std::ofstream(dir.File("bad.wad")) << "PWAD not really";
  EXPECT_FALSE(ReadClipboard(dir.File("bad.wad"), &clip));
  // A linedef naming a vertex that is not there is refused.
  Clipboard wrong;
  wrong.kind = KindLineDef;
  wrong.linedefs.push_back({0, 5, 1, 0, 0, -1, -1});
  ASSERT_TRUE(WriteClipboard(wrong, dir.File("wrong.wad")));
  EXPECT_FALSE(ReadClipboard(dir.File("wrong.wad"), &clip));

  const char* old = std::getenv("XDG_CACHE_HOME");
  const std::string saved = old ? old : "";
  setenv("XDG_CACHE_HOME", dir.path.c_str(), 1);
  EXPECT_EQ(ClipboardFileName(), dir.path + "/zant/clipboard.wad");
  if (old)
    setenv("XDG_CACHE_HOME", saved.c_str(), 1);
  else
    unsetenv("XDG_CACHE_HOME");
}

}  // namespace
