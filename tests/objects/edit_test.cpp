// Creating, deleting, copying, dragging, turning objects.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "geometry_fixture.h"
#include "objects/edit.h"
#include "services/settings.h"

namespace {

struct EditTest : ::testing::Test {
  void TearDown() override { ClearLevel(); }
};

std::string Name8(const char* field) { return std::string(field, strnlen(field, 8)); }

std::pair<int, int> At(int vertex) { return {VertexTable[vertex].x, VertexTable[vertex].y}; }

// A linedef by what it joins, so that renumbering can be checked.
std::string LineText(int i) {
  const LineDef& l = LineDefTable[i];
  auto side = [](int sd) {
    return sd < 0 ? std::string("-") : std::to_string(SideDefTable[sd].xoff) + "@" + std::to_string(SideDefTable[sd].sector);
  };
  auto [sx, sy] = At(l.start);
  auto [ex, ey] = At(l.end);
  return std::to_string(sx) + "," + std::to_string(sy) + ">" + std::to_string(ex) + "," + std::to_string(ey) +
         " " + side(l.sidedef1) + " " + side(l.sidedef2);
}

std::vector<std::string> AllLines() {
  std::vector<std::string> out;
  for (int i = 0; i < LineDefCount; i++) out.push_back(LineText(i));
  return out;
}

TEST_F(EditTest, CreatedVertexesAreRoundedUnlessExact) {
  BuildLevel(TwoRooms());
  CreateObject(KindVertex, -1, 13, -13);
  EXPECT_EQ(At(VertexCount - 1), std::make_pair(8, -16));
  EXPECT_EQ(BoundsMinY, -16);
  EXPECT_EQ(MapChanged, 1);
  EXPECT_EQ(LevelChanged, 1);

  MapChanged = 0;
  CreateObject(KindVertex, -2, 13, -13);
  EXPECT_EQ(At(VertexCount - 1), std::make_pair(13, -13));
  EXPECT_EQ(BoundsMinY, -16);   // split points do not widen the map
  EXPECT_EQ(MapChanged, 0);

  CreateObject(KindVertex, 3, 300, 7);   // a source is ignored for vertexes
  EXPECT_EQ(At(VertexCount - 1), std::make_pair(296, 0));
  EXPECT_EQ(BoundsMaxX, 296);
  EXPECT_EQ(VertexCount, 9);
}

TEST_F(EditTest, DefaultsAndCopies) {
  FixtureLevel level = TwoRooms();
  level.things = {{5, 6, 90, 2001, 12}};
  level.linedefs[2].tag = 9;
  level.linedefs[2].type = 1;
  BuildLevel(level);

  CreateObject(KindThing, -1, 40, -8);
  const Thing& t = ThingTable[1];
  EXPECT_EQ(std::vector<int>({t.x, t.y, t.type, t.angle, t.flags}), std::vector<int>({40, -8, 66, 0, 7}));
  CreateObject(KindThing, 0, 1, 2);
  const Thing& c = ThingTable[2];
  EXPECT_EQ(std::vector<int>({c.x, c.y, c.type, c.angle, c.flags}), std::vector<int>({1, 2, 2001, 90, 12}));

  CreateObject(KindLineDef, -1);
  const LineDef& l = LineDefTable[7];
  EXPECT_EQ(std::vector<int>({l.start, l.end, l.flags, l.type, l.tag, l.sidedef1, l.sidedef2}),
            std::vector<int>({0, 5, 1, 0, 0, -1, -1}));
  CreateObject(KindLineDef, 2);
  const LineDef& lc = LineDefTable[8];
  EXPECT_EQ(std::vector<int>({lc.start, lc.end, lc.flags, lc.type, lc.tag, lc.sidedef1, lc.sidedef2}),
            std::vector<int>({2, 1, 4, 1, 9, -1, -1}));
  EXPECT_EQ(MapChanged, 0);   // no vertex or sidedef yet

  CreateObject(KindSideDef, -1);
  const SideDef& d = SideDefTable[8];
  EXPECT_EQ(Name8(d.upper), "-");
  EXPECT_EQ(Name8(d.lower), "-");
  EXPECT_EQ(Name8(d.normal), walltexture);
  EXPECT_EQ(d.normal[strlen(walltexture)], '\0');
  EXPECT_EQ(d.sector, 1);   // the newest sector
  EXPECT_EQ(MapChanged, 1);
  CreateObject(KindSideDef, 3);
  EXPECT_EQ(SideDefTable[9].xoff, 3);
  EXPECT_EQ(Name8(SideDefTable[9].normal), "WALL");
  EXPECT_EQ(SideDefTable[9].sector, 1);

  CreateObject(KindSector, -1);
  const Sector& s = SectorTable[2];
  EXPECT_EQ(std::vector<int>({s.floorh, s.ceilh, s.light, s.type, s.tag}),
            std::vector<int>({floorheight, ceilheight, 255, 0, 0}));
  EXPECT_EQ(Name8(s.floort), floortexture);
  EXPECT_EQ(Name8(s.ceilt), ceiltexture);
  CreateObject(KindSector, 1);
  EXPECT_EQ(SectorTable[3].floorh, 8);
  EXPECT_EQ(Name8(SectorTable[3].floort), "FLAT");

  const int before[] = {ThingCount, LineDefCount, SideDefCount, VertexCount, SectorCount};
  CreateObject(KindSeg, -1);
  const int after[] = {ThingCount, LineDefCount, SideDefCount, VertexCount, SectorCount};
  EXPECT_TRUE(std::equal(std::begin(before), std::end(before), after));
}

// A chain of eleven vertexes along y = 0; linedef k runs from vertex k + 2
// to k + 3, so vertex 5 starts linedef 3 and ends linedef 2.
FixtureLevel Chain() {
  FixtureLevel level;
  for (int i = 0; i < 11; i++) level.vertexes.push_back({16 * i, 0});
  for (int k = 0; k < 8; k++) {
    level.linedefs.push_back({k + 2, k + 3, 2 * k, 2 * k + 1});
    level.sidedefSectors.push_back(0);
    level.sidedefSectors.push_back(0);
  }
  level.sectorTags = {0};
  return level;
}

TEST_F(EditTest, RemovingVertexesCascadesAndRenumbers) {
  BuildLevel(Chain());
  std::vector<std::string> lines = AllLines();
  // Linedefs 2 and 3 touch vertex 5, 6 and 7 touch vertex 9.
  std::vector<std::string> expected = {lines[0], lines[1], lines[4], lines[5]};
  SelectionList list = MakeList({5, 9});
  RemoveObjects(KindVertex, &list);
  EXPECT_EQ(list, nullptr);
  EXPECT_EQ(VertexCount, 9);
  EXPECT_EQ(AllLines(), expected);
  EXPECT_EQ(SideDefCount, 8);
  EXPECT_EQ(BadReference(), "");
  EXPECT_EQ(MapChanged, 1);
}

TEST_F(EditTest, RemovingALineDefWithoutSidedefsOrAnUnusedVertexMarksTheMapChanged) {
  FixtureLevel level = TwoRooms();
  level.vertexes.push_back({500, 500});
  level.linedefs.insert(level.linedefs.begin(), {0, 6});
  level.vertexes.push_back({600, 600});
  BuildLevel(level);
  RemoveObject(KindLineDef, 0);   // the others move down
  EXPECT_EQ(MapChanged, 1);
  MapChanged = 0;
  RemoveObject(KindVertex, 7);
  EXPECT_EQ(MapChanged, 1);
  EXPECT_EQ(SideDefCount, 8);
  EXPECT_EQ(BadReference(), "");
}

// A sector that no sidedef faces takes nothing with it, but the sectors after
// it move down, and a copied REJECT would still have the old rows.
TEST_F(EditTest, RemovingASectorThatNothingFacesMarksTheMapChanged) {
  FixtureLevel level = TwoRooms();
  level.sectorTags.insert(level.sectorTags.begin(), 0);
  for (int& sector : level.sidedefSectors) sector++;
  BuildLevel(level);
  MapChanged = 0;
  RemoveObject(KindSector, 0);
  EXPECT_EQ(SectorCount, 2);
  EXPECT_EQ(SideDefCount, 8);
  EXPECT_EQ(MapChanged, 1);
  EXPECT_EQ(BadReference(), "");
}

TEST_F(EditTest, RemovingASectorBetweenTwoRooms) {
  BuildLevel(TwoRooms());
  RemoveObject(KindSector, 0);
  EXPECT_EQ(SectorCount, 1);
  EXPECT_EQ(SideDefCount, 4);
  EXPECT_EQ(LineDefCount, 7);   // linedefs stay, even without sidedefs
  for (int i : {0, 1, 3}) {
    EXPECT_EQ(LineDefTable[i].sidedef1, -1);
    EXPECT_EQ(LineDefTable[i].sidedef2, -1);
  }
  EXPECT_EQ(LineDefTable[2].sidedef1, -1);
  EXPECT_EQ(LineText(2), "64,64>64,0 - 3@0");
  EXPECT_EQ(LineText(4), "64,64>128,64 5@0 -");
  EXPECT_EQ(BadReference(), "");
  EXPECT_EQ(MapChanged, 1);
}

TEST_F(EditTest, RemovingTheLastThingReleasesTheArray) {
  FixtureLevel level;
  level.things = {{1, 2, 0, 5, 7}, {3, 4, 0, 6, 7}};
  BuildLevel(level);
  SelectionList list = MakeList({0, 1});
  RemoveObjects(KindThing, &list);
  EXPECT_EQ(ThingCount, 0);
  EXPECT_EQ(ThingTable, nullptr);
  EXPECT_EQ(MapChanged, 0);
  CreateObject(KindThing, -1, 10, 20);
  ASSERT_EQ(ThingCount, 1);
  EXPECT_EQ(ThingTable[0].x, 10);
}

TEST_F(EditTest, RemovingKeepsTheListNamingTheSameObjects) {
  BuildLevel(Chain());
  std::vector<std::string> lines = AllLines();
  // Listed in an order where earlier removals renumber later entries.
  SelectionList list = MakeList({1, 6, 2, 7});
  RemoveObjects(KindLineDef, &list);
  EXPECT_EQ(AllLines(), std::vector<std::string>({lines[0], lines[3], lines[4], lines[5]}));
  EXPECT_EQ(SideDefCount, 8);
  EXPECT_EQ(BadReference(), "");
}

TEST_F(EditTest, BrokenNumbersAreNotRemoved) {
  FixtureLevel level = TwoRooms();
  level.linedefs[0].sidedef1 = 50;
  BuildLevel(level);
  SelectionList list = MakeList({40, 0});
  RemoveObjects(KindLineDef, &list);
  EXPECT_EQ(list, nullptr);
  EXPECT_EQ(LineDefCount, 6);
  EXPECT_EQ(SideDefCount, 8);   // the missing sidedef 50 removed nothing
}

TEST_F(EditTest, DuplicatingLineDefsCopiesSharedVertexesOnce) {
  BuildLevel(TwoRooms());
  SelectionList list = MakeList({1, 2});   // share vertex 2
  DuplicateObjects(KindLineDef, list);
  EXPECT_EQ(ListNumbers(list), std::vector<int>({7, 8}));
  EXPECT_EQ(VertexCount, 9);
  EXPECT_EQ(LineDefTable[7].end, LineDefTable[8].start);
  EXPECT_EQ(LineText(7), "0,64>64,64 - -");
  EXPECT_EQ(LineText(8), "64,64>64,0 - -");
  // The vertexes are collected newest first (1, 2, 3) and copied in that
  // order: 1 becomes 6, 2 becomes 7, 3 becomes 8.
  EXPECT_EQ(std::vector<int>({LineDefTable[7].start, LineDefTable[7].end, LineDefTable[8].start, LineDefTable[8].end}),
            std::vector<int>({8, 7, 7, 6}));
  EXPECT_EQ(BadReference(), "");
  ClearSelectionList(&list);
}

TEST_F(EditTest, DuplicatingASectorCopiesItsBoundary) {
  BuildLevel(TwoRooms());
  SelectionList list = MakeList({1});
  DuplicateObjects(KindSector, list);
  ASSERT_EQ(ListNumbers(list), std::vector<int>({2}));
  EXPECT_EQ(SectorTable[2].floorh, 8);
  EXPECT_EQ(LineDefCount, 11);
  EXPECT_EQ(SideDefCount, 13);
  // The copy of the shared wall keeps facing room 0 on its first side and
  // faces the new sector on its second.
  std::vector<std::string> copies;
  for (int i = 7; i < 11; i++) copies.push_back(LineText(i));
  EXPECT_EQ(copies, std::vector<std::string>({"128,0>64,0 7@2 -", "128,64>128,0 6@2 -",
                                              "64,64>128,64 5@2 -", "64,64>64,0 2@0 3@2"}));
  EXPECT_EQ(VertexCount, 10);
  // The boundary is collected newest first (linedefs 6, 5, 4, 2) and copied
  // in that order, with its vertexes (2, 5, 1, 4 become 6 to 9) and then
  // each copy's sidedefs, first side before second.
  std::vector<int> fields;
  for (int i = 7; i < 11; i++)
    for (int f : {LineDefTable[i].start, LineDefTable[i].end, LineDefTable[i].sidedef1, LineDefTable[i].sidedef2})
      fields.push_back(f);
  EXPECT_EQ(fields, std::vector<int>({9, 8, 8, -1, 7, 9, 9, -1, 6, 7, 10, -1, 6, 8, 11, 12}));
  EXPECT_EQ(BadReference(), "");
  ClearSelectionList(&list);
}

TEST_F(EditTest, DuplicatingThingsAndVertexes) {
  FixtureLevel level = TwoRooms();
  level.vertexes.push_back({13, -13});
  level.things = {{3, 5, 45, 9, 4}};
  BuildLevel(level);
  SelectionList vertexes = MakeList({6, 1});
  DuplicateObjects(KindVertex, vertexes);
  EXPECT_EQ(ListNumbers(vertexes), std::vector<int>({7, 8}));
  EXPECT_EQ(At(7), std::make_pair(8, -16));
  EXPECT_EQ(At(8), std::make_pair(64, 0));
  SelectionList things = MakeList({0});
  DuplicateObjects(KindThing, things);
  ASSERT_EQ(ThingCount, 2);
  EXPECT_EQ(std::vector<int>({ThingTable[1].x, ThingTable[1].y, ThingTable[1].angle, ThingTable[1].type}),
            std::vector<int>({3, 5, 45, 9}));
  ClearSelectionList(&vertexes);
  ClearSelectionList(&things);
}

TEST_F(EditTest, DraggingOnAGrid) {
  BuildLevel(TwoRooms());
  SelectionList list = MakeList({1, 2});   // linedefs 1 and 2 share vertex 2
  DragPoint ref;
  EXPECT_TRUE(DragObjects(KindLineDef, nullptr, 13, 3, 8, &ref));
  EXPECT_EQ(ref.x, 16);
  EXPECT_EQ(ref.y, 0);
  EXPECT_FALSE(DragObjects(KindLineDef, list, 14, 2, 8, &ref));
  EXPECT_EQ(LevelChanged, 0);
  EXPECT_TRUE(DragObjects(KindLineDef, list, 21, -5, 8, &ref));   // to (24, -8)
  EXPECT_EQ(At(3), std::make_pair(8, 56));
  EXPECT_EQ(At(2), std::make_pair(72, 56));   // moved once, not twice
  EXPECT_EQ(At(1), std::make_pair(72, -8));
  EXPECT_EQ(At(0), std::make_pair(0, 0));
  EXPECT_EQ(MapChanged, 1);
  EXPECT_EQ(ref.x, 24);
  EXPECT_EQ(ref.y, -8);
  ClearSelectionList(&list);

  // Without a grid the objects follow the pointer exactly.
  list = MakeList({0});
  EXPECT_TRUE(DragObjects(KindSector, nullptr, 5, 5, 0, &ref));
  EXPECT_TRUE(DragObjects(KindSector, list, 6, 3, 0, &ref));
  EXPECT_EQ(At(0), std::make_pair(1, -2));
  EXPECT_EQ(At(4), std::make_pair(128, 0));   // room 1 only
  ClearSelectionList(&list);
}

TEST_F(EditTest, ObjectPositions) {
  FixtureLevel level = TwoRooms();
  level.vertexes.push_back({-7, 3});
  level.linedefs.push_back({6, 0});
  level.sidedefSectors.push_back(0);   // sidedef 8: no linedef holds it
  level.sectorTags.push_back(0);       // sector 2: no linedef bounds it
  level.things = {{-5, 9, 0, 1, 7}};
  BuildLevel(level);
  struct Case { ObjectKind kind; int n, x, y; } cases[] = {
      {KindThing, 0, -5, 9},
      {KindVertex, 6, -7, 3},
      {KindLineDef, 7, -3, 1},     // midpoint truncated towards zero
      {KindSideDef, 3, 64, 32},    // the shared wall's
      {KindSideDef, 8, 60, 32},    // the map centre
      {KindSector, 0, 32, 32},     // linedef 7 has no sides: not counted
      {KindSector, 1, 96, 32},
      {KindSector, 2, 60, 32},
  };
  for (const Case& c : cases) {
    int16_t x = 1000, y = 1000;
    ObjectPosition(c.kind, c.n, &x, &y);
    EXPECT_EQ(std::make_pair(int(x), int(y)), std::make_pair(c.x, c.y)) << c.kind << " " << c.n;
  }
  int16_t x = 1000, y = 1000;
  ObjectPosition(KindSeg, 0, &x, &y);
  EXPECT_EQ(x, 1000);
}

TEST_F(EditTest, TurningASquareOfVertexesGivesTheSameSquare) {
  FixtureLevel level;
  level.vertexes = {{0, 0}, {64, 0}, {64, 64}, {0, 64}};
  BuildLevel(level);
  SelectionList list = MakeList({0, 1, 2, 3});
  TurnAndScaleObjects(KindVertex, list, M_PI / 2, 1.0);
  // Each corner moves to the next one anticlockwise.
  EXPECT_EQ(At(0), std::make_pair(64, 0));
  EXPECT_EQ(At(1), std::make_pair(64, 64));
  EXPECT_EQ(At(2), std::make_pair(0, 64));
  EXPECT_EQ(At(3), std::make_pair(0, 0));
  EXPECT_EQ(MapChanged, 1);
  ClearSelectionList(&list);
}

TEST_F(EditTest, TurningAndScalingThings) {
  FixtureLevel level;
  level.things = {{0, 0, 0, 1, 7}, {100, 0, 0, 1, 7}, {7, 7, 0, 1, 7}};
  BuildLevel(level);
  SelectionList list = MakeList({0, 1});
  TurnAndScaleObjects(KindThing, list, M_PI / 2, 1.0);
  // About (50, 0); the half added before truncating does not round
  // negative offsets, and things are not put on a grid.
  EXPECT_EQ(std::make_pair(int(ThingTable[0].x), int(ThingTable[0].y)), std::make_pair(50, -49));
  EXPECT_EQ(std::make_pair(int(ThingTable[1].x), int(ThingTable[1].y)), std::make_pair(50, 50));
  TurnAndScaleObjects(KindThing, list, 0, 2.0);
  EXPECT_EQ(std::make_pair(int(ThingTable[1].x), int(ThingTable[1].y)), std::make_pair(50, 99));   // about (50, 1)
  EXPECT_EQ(ThingTable[2].x, 7);
  EXPECT_EQ(MapChanged, 0);
  ClearSelectionList(&list);
}

}  // namespace
