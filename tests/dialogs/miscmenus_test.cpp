// The predefined objects, the misc operations menu and the Check menu,
// driven with queued keys on the headless screen.
#include "dialogs/miscmenus.h"

#include <gtest/gtest.h>

#include "toolkit/keys.h"

#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "level/level.h"
#include "objects/alignment.h"
#include "objects/edit.h"
#include "objects/operations_fixture.h"
#include "objects/selection.h"
#include "objects/vertices.h"
#include "services/settings.h"
#include "support/level_arrays.h"
#include "support/screen.h"
#include "wad/memory.h"
#include "wad/swap.h"

namespace {

// A level of the menus' tests: its bounds fixed wide enough for every
// operation's new objects.
struct Level : LevelRecords {
  void Load() const {
    RequireObjects(0);
    LevelRecords::Load();
    BoundsMinX = BoundsMinY = -4096;
    BoundsMaxX = BoundsMaxY = 4096;
  }
  static Level Current() { return {CurrentLevelRecords()}; }
};

Sector Room(int floor, int ceiling, int light = 160) { return RoomSector(floor, ceiling, light); }

// n rooms of 64 x 128 in a row, room i (sector i) from x = 64 i. Vertex 2i
// is (64 i, 0), vertex 2i+1 is (64 i, 128). Linedef 0 is room 0's west wall;
// then per room its north wall, its south wall and its east wall, the
// shared east walls running down with room i on their first side.
Level Rooms(int n) {
  Level l;
  for (int i = 0; i <= n; i++) {
    l.vertexes.push_back({int16_t(64 * i), 0});
    l.vertexes.push_back({int16_t(64 * i), 128});
  }
  auto line = [&](int start, int end, int s1, int s2) {
    const int16_t sd1 = int16_t(l.sidedefs.size());
    l.sidedefs.push_back(WallSide(s1));
    int16_t sd2 = -1;
    if (s2 >= 0) {
      sd2 = int16_t(l.sidedefs.size());
      l.sidedefs.push_back(WallSide(s2));
    }
    l.linedefs.push_back(LineDef{int16_t(start), int16_t(end), int16_t(s2 >= 0 ? 4 : 1), 0, 0, sd1, sd2});
  };
  line(0, 1, 0, -1);
  for (int i = 0; i < n; i++) {
    line(2 * i + 1, 2 * i + 3, i, -1);
    line(2 * i + 2, 2 * i, i, -1);
    line(2 * i + 3, 2 * i + 2, i, i + 1 < n ? i + 1 : -1);
    l.sectors.push_back(Room(8 * i, 128 + 8 * i, 100 + 10 * i));
  }
  return l;
}
// Linedef numbers in Rooms(n).
int NorthWall(int room) { return 1 + 3 * room; }
int SouthWall(int room) { return 2 + 3 * room; }
int EastWall(int room) { return 3 + 3 * room; }

// A list whose head is the first number given (the object selected last).
SelectionList List(std::initializer_list<int> numbers) {
  SelectionList list = nullptr;
  for (auto it = std::rbegin(numbers); it != std::rend(numbers); ++it) SelectObject(&list, *it);
  return list;
}


void Push(std::initializer_list<int> codes) {
  for (int c : codes) HeadlessPushKey(c);
}
void Type(const std::string& text) {
  for (char c : text) HeadlessPushKey(c);
}

class MenusTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    Enter(0);
    ResetSwapSlots();
    expert = 0;
  }
  void TearDown() override {
    ForgetLevel();
    ResetSettings();
    ScreenTest::TearDown();
  }
  static int Colour(int c) { return PaletteIndexOf(c); }
  // True when a numbered menu at (x, y) without title shows these items,
  // and no more.
  static bool MenuShows(int x, int y, const std::vector<std::string>& items) {
    for (size_t i = 0; i < items.size(); i++)
      if (!TextShown(x + 26, y + int(i) * 10 + 8, "- " + items[i], Colour(0))) return false;
    const int bottom = y + int(items.size()) * 10 + 12;
    return Pixel(x + 5, bottom) == Colour(8) && Pixel(x + 5, bottom + 1) != Colour(8);
  }
};

std::vector<Vertex> VertexesFrom(int first) {
  RequireObjects(KindVertex);
  return RecordsOf(VertexTable + first, VertexCount - first);
}
std::vector<int> LineDefEnds(int first) {
  RequireObjects(KindLineDef);
  std::vector<int> ends;
  for (int i = first; i < LineDefCount; i++) {
    ends.push_back(LineDefTable[i].start);
    ends.push_back(LineDefTable[i].end);
  }
  return ends;
}
std::vector<int> Numbers(SelectionList list) {
  std::vector<int> numbers;
  for (; list; list = list->next) numbers.push_back(list->number);
  return numbers;
}

}  // namespace

static bool operator==(const Vertex& a, const Vertex& b) { return a.x == b.x && a.y == b.y; }

// ---- Predefined objects ----

TEST_F(MenusTest, RectangleOutsideIsANewRoomWithItsCornersOnTheGrid) {
  Level().Load();
  Push({'1'});
  Type("100");
  Push({keys::Tab});
  Type("50");
  Push({keys::Enter});
  InsertPredefinedObject(-1, -1, 0, 0);
  EXPECT_EQ(HeadlessPendingKeys(), 0);
  EXPECT_EQ(VertexesFrom(0), (std::vector<Vertex>{{-56, -32}, {48, -32}, {48, 24}, {-56, 24}}));
  // Clockwise, so that the first sides face into the new sector.
  EXPECT_EQ(LineDefEnds(0), (std::vector<int>{1, 0, 2, 1, 3, 2, 0, 3}));
  ASSERT_EQ(SectorCount, 1);
  ASSERT_EQ(SideDefCount, 4);
  for (int k = 0; k < 4; k++) {
    EXPECT_EQ(LineDefTable[k].sidedef1, k);
    EXPECT_EQ(LineDefTable[k].sidedef2, -1);
    EXPECT_EQ(LineDefTable[k].flags, 1);
    EXPECT_EQ(SideDefTable[k].sector, 0);
  }
  EXPECT_EQ(SectorTable[0].floorh, floorheight);
  EXPECT_EQ(LevelChanged, 1);
  EXPECT_EQ(MapChanged, 1);
}

TEST_F(MenusTest, SmallSizesAreRaisedAndEscapeInsertsNothing) {
  struct Case { const char* what; int item; std::string first, second; int vertexes; std::vector<Vertex> corners; };
  const Case cases[] = {
      {"width and height 3 become 8", 1, "3", "3", 4, {{-8, -8}, {0, -8}, {0, 0}, {-8, 0}}},
      {"a polygon of 2 sides is a triangle", 2, "2", "100", 3, {{96, 0}, {-56, 80}, {-56, -88}}},
      // sin(6.2832 / 4) is a hair below 1: 7.99... truncates to 7, rounds down to 0.
      {"radius 0 becomes 8", 2, "4", "0", 4, {{8, 0}, {0, 0}, {-8, 0}, {0, -8}}},
  };
  for (const Case& c : cases) {
    Level().Load();
    HeadlessClearInput();
    Push({'0' + c.item});
    Type(c.first);
    Push({keys::Enter});
    Type(c.second);
    Push({keys::Enter});
    InsertPredefinedObject(-1, -1, 0, 0);
    EXPECT_EQ(VertexesFrom(0), c.corners) << c.what;
    EXPECT_EQ(LineDefCount, c.vertexes) << c.what;
    EXPECT_EQ(SideDefCount, c.vertexes) << c.what;
    // The last linedef closes the loop.
    EXPECT_EQ(LineDefEnds(c.vertexes - 1), (std::vector<int>{0, c.vertexes - 1})) << c.what;
  }
  for (int item : {1, 2}) {
    Level().Load();
    HeadlessClearInput();
    Push({'0' + item, keys::Esc});
    InsertPredefinedObject(-1, -1, 0, 0);
    EXPECT_EQ(VertexCount + LineDefCount + SideDefCount + SectorCount, 0) << item;
    EXPECT_EQ(LevelChanged, 0) << item;
  }
}

TEST_F(MenusTest, GravestoneRaisesItsOwnSlabButLeavesTheRoomAroundItAlone) {
  // Outside: a slab 64 x 16 with the floor at 48.
  Level().Load();
  Push({'3'});
  InsertPredefinedObject(-1, -1, 200, 100);
  EXPECT_EQ(VertexesFrom(0), (std::vector<Vertex>{{168, 88}, {232, 88}, {232, 104}, {168, 104}}));
  ASSERT_EQ(SectorCount, 1);
  EXPECT_EQ(SectorTable[0].floorh, 48);

  // Inside: a solid pillar in room 0 of 512 x 512, drawn anticlockwise with
  // its sides facing the room; no sector changes.
  Level big;
  big.vertexes = {{0, 0}, {0, 512}, {512, 512}, {512, 0}};
  for (int i = 0; i < 4; i++) {
    big.linedefs.push_back(LineDef{int16_t(i), int16_t((i + 1) % 4), 1, 0, 0, int16_t(i), -1});
    big.sidedefs.push_back(WallSide(0));
  }
  big.sectors = {Room(0, 128)};
  big.Load();
  HeadlessClearInput();
  Push({'3'});
  InsertPredefinedObject(-1, -1, 256, 256);
  EXPECT_EQ(VertexesFrom(4), (std::vector<Vertex>{{224, 248}, {288, 248}, {288, 264}, {224, 264}}));
  EXPECT_EQ(LineDefEnds(4), (std::vector<int>{4, 5, 5, 6, 6, 7, 7, 4}));
  ASSERT_EQ(SectorCount, 1);
  EXPECT_TRUE(SameRecords(RecordsOf(SectorTable, SectorCount), big.sectors));
  for (int sd = 4; sd < 8; sd++) EXPECT_EQ(SideDefTable[sd].sector, 0);
}

TEST_F(MenusTest, PredefinedMenusNameTheirItemsInsideAndOutside) {
  Rooms(1).Load();
  Push({keys::Esc});
  InsertPredefinedObject(282, 19, 500, 500);   // from the menu bar: no title
  EXPECT_TRUE(MenuShows(282, 19, {"Rectangle", "Polygon (N sides)", "Gravestone"}));

  WipeScreen();
  Push({'4'});   // "Hidden stairs" is not there yet
  InsertPredefinedObject(282, 19, 32, 64);
  EXPECT_TRUE(TextShown(150, 230, "This function is not implemented... Yet!", Colour(4)));
  EXPECT_EQ(Level::Current(), Rooms(1));

  WipeScreen();
  Push({keys::Esc});
  InsertPredefinedObject(282, 19, 32, 64);
  EXPECT_TRUE(MenuShows(282, 19, {"Rectangle", "Polygon (N sides)", "Gravestone", "Hidden stairs"}));

  // From F9: centred, with a title.
  WipeScreen();
  Push({keys::Esc});
  InsertPredefinedObject(-1, -1, 32, 64);
  const std::string title = "Insert a pre-defined object (inside a Sector)";
  const int w = int(title.size()) - 2, x = (ScreenMaxX - w * 8 - 53) / 2, y = (ScreenMaxY - (4 * 10 + 28)) / 2;
  EXPECT_TRUE(TextShown(x + 10, y + 8, title, Colour(14)));
}

TEST_F(MenusTest, ShapesThatDoNotFitAreRefusedBeforeAnythingIsCreated) {
  struct Case { const char* what; ObjectKind full; int count, x; std::string line1, line2; };
  const std::string nothing = "Nothing was changed.";
  const Case cases[] = {
      // Three short of the limit: the box's four do not fit.
      {"vertices", KindVertex, MaxObjectsOfKind - 3, 0, "The level holds the most Vertices it can (32767).", nothing},
      {"sidedefs", KindSideDef, MaxObjectsOfKind - 3, 0,
       "The level holds the most LineDefs & SideDefs it can (32767).", nothing},
      // A new room needs its sector too.
      {"sectors", KindSector, MaxObjectsOfKind, 0, "The level holds the most Sectors it can (32767).", nothing},
      {"past the map's edge", KindVertex, 0, 32000, "The object does not fit inside the map's limits",
       "(coordinates -32768 to 32767)."},
  };
  for (const Case& c : cases) {
    Level l;
    if (c.full == KindVertex) l.vertexes.assign(c.count, Vertex{0, 0});
    if (c.full == KindSideDef) l.sidedefs.assign(c.count, WallSide(-1));
    if (c.full == KindSector) l.sectors.assign(c.count, Room(0, 128));
    l.Load();
    WipeScreen();
    HeadlessClearInput();
    Push({'1'});
    Type("2000");
    Push({keys::Enter, keys::Enter});
    InsertPredefinedObject(-1, -1, c.x, 0);
    EXPECT_TRUE(NoticeShown(c.line1, c.line2)) << c.what;
    EXPECT_EQ(Level::Current(), l) << c.what;
    EXPECT_EQ(LevelChanged, 0) << c.what;
  }
}

// ---- Misc operations ----

TEST_F(MenusTest, MiscMenuItemsPerMode) {
  struct Case { ObjectKind kind; std::vector<std::string> items; };
  const Case cases[] = {
      {KindThing, {"Find first free tag number", "Rotate and scale Things"}},
      {KindLineDef,
       {"Find first free tag number", "Rotate and scale LineDefs & SideDefs", "Split LineDef (add new Vertex)",
        "Split LineDefs and Sector", "Delete LineDefs and join Sectors", "Flip LineDef", "Swap SideDefs",
        "Align textures (Y offset)", "Align textures (X offset)"}},
      {KindVertex,
       {"Find first free tag number", "Rotate and scale Vertices", "Delete Vertex and join LineDefs",
        "Merge several Vertices into one", "Add a LineDef and split Sector", "Slant 3D projection"}},
      {KindSector,
       {"Find first free tag number", "Rotate and scale Sectors", "Make door from Sector", "Make lift from Sector",
        "Distribute Sector floor heights", "Distribute Sector ceiling heights",
        "Distribute Sector light levels"}},
  };
  Rooms(1).Load();
  for (const Case& c : cases) {
    WipeScreen();
    HeadlessClearInput();
    Push({keys::Esc});
    SelectionList none = nullptr;
    RunMiscMenu(234, 19, c.kind, &none);
    EXPECT_TRUE(MenuShows(234, 19, c.items)) << c.items[1];
  }
  EXPECT_EQ(Level::Current(), Rooms(1));

  WipeScreen();
  Push({keys::Esc});
  SelectionList none = nullptr;
  RunMiscMenu(-1, -1, KindThing, &none);
  const int w = 26, x = (ScreenMaxX - w * 8 - 53) / 2, y = (ScreenMaxY - (2 * 10 + 28)) / 2;
  EXPECT_TRUE(TextShown(x + 10, y + 8, "Misc. Operations", Colour(14)));
}

TEST_F(MenusTest, MiscMenuRefusesSelectionsThatDoNotFit) {
  struct Case {
    const char* what;
    ObjectKind kind;
    int item;
    std::vector<int> selection;
    std::string line;
  };
  const Case cases[] = {
      {"nothing selected", KindVertex, 2, {}, "You must select at least one Vertex"},
      {"nothing to flip", KindLineDef, 6, {}, "You must select at least one LineDef"},
      {"even the preview", KindVertex, 6, {}, "You must select at least one Vertex"},
      {"rotate one thing", KindThing, 2, {0}, "You must select more than one Thing"},
      {"rotate one vertex", KindVertex, 2, {3}, "You must select more than one Vertex"},
      {"split with three", KindLineDef, 4, {NorthWall(0), SouthWall(0), EastWall(0)},
       "You must select exactly two LineDefs"},
      {"split with one", KindLineDef, 4, {NorthWall(0)}, "You must select exactly two LineDefs"},
      {"linedef from one vertex", KindVertex, 5, {0}, "You must select exactly two Vertices"},
      {"door from two", KindSector, 3, {0, 1}, "You must select exactly one Sector"},
      {"lift from two", KindSector, 4, {1, 2}, "You must select exactly one Sector"},
      {"floors over two", KindSector, 5, {0, 2}, "You must select three or more Sectors"},
      {"ceilings over two", KindSector, 6, {0, 2}, "You must select three or more Sectors"},
      {"light over two", KindSector, 7, {0, 2}, "You must select three or more Sectors"},
  };
  Level level = Rooms(3);
  level.things = {Thing{32, 32, 0, 1, 7}, Thing{96, 32, 0, 2, 7}};
  for (const Case& c : cases) {
    level.Load();
    WipeScreen();
    HeadlessClearInput();
    Push({'0' + c.item});
    SelectionList selection = nullptr;
    for (auto it = c.selection.rbegin(); it != c.selection.rend(); ++it) SelectObject(&selection, *it);
    RunMiscMenu(-1, -1, c.kind, &selection);
    EXPECT_TRUE(NoticeShown(c.line)) << c.what;
    EXPECT_EQ(Level::Current(), level) << c.what;
    EXPECT_EQ(LevelChanged, 0) << c.what;
    EXPECT_EQ(HeadlessPendingKeys(), 0) << c.what;
    ClearSelectionList(&selection);
  }
}

TEST_F(MenusTest, FreeTagNoticeNeedsNoSelection) {
  Level level = Rooms(2);
  level.linedefs[0].tag = 1;
  level.sectors[1].tag = 2;
  level.Load();
  Push({'1'});
  SelectionList none = nullptr;
  RunMiscMenu(-1, -1, KindThing, &none);
  EXPECT_TRUE(NoticeShown("First free tag number: 3"));
}

TEST_F(MenusTest, RotatingOneSectorTurnsAndScalesItsVertices) {
  // Angle 90, scale 50: the same as the operation given 90 degrees in
  // radians and the factor 0.5.
  Rooms(2).Load();
  SelectionList one = List({0});
  TurnAndScaleObjects(KindSector, one, 90 * 0.0174533, 0.5);
  const Level expected = Level::Current();
  ASSERT_FALSE(expected == Rooms(2));

  Rooms(2).Load();
  Push({'2'});
  Type("90");
  Push({keys::Tab});
  Type("50");
  Push({keys::Enter});
  RunMiscMenu(-1, -1, KindSector, &one);
  EXPECT_EQ(HeadlessPendingKeys(), 0);
  EXPECT_EQ(Level::Current(), expected);
  EXPECT_EQ(Numbers(one), std::vector<int>({0}));   // the selection stays

  // Escape in the dialog turns nothing.
  Rooms(2).Load();
  Push({'2', keys::Esc});
  RunMiscMenu(-1, -1, KindSector, &one);
  EXPECT_EQ(Level::Current(), Rooms(2));
  ClearSelectionList(&one);
}

TEST_F(MenusTest, EachItemRunsItsOperation) {
  struct Case {
    const char* what;
    ObjectKind kind;
    int item;
    std::vector<int> selection;
    std::vector<int> keys;              // after the item's number
    bool (*done)(const Level& before);  // the operation's mark on the level
    bool selectionForgotten;
    void (*prepare)() = nullptr;         // run on Rooms(3) before the menu
    bool asExpert = false;
  };
  const Case cases[] = {
      {"halve a wall", KindLineDef, 3, {NorthWall(0)}, {},
       [](const Level& b) { return LineDefCount == int(b.linedefs.size()) + 1; }, false},
      {"split between two walls", KindLineDef, 4, {NorthWall(1), SouthWall(1)}, {},
       [](const Level& b) { return SectorCount == int(b.sectors.size()) + 1; }, true},
      {"join two rooms", KindLineDef, 5, {EastWall(0)}, {},
       [](const Level& b) { return SectorCount == int(b.sectors.size()) - 1; }, true},
      {"flip keeps the sides", KindLineDef, 6, {EastWall(0)}, {},
       [](const Level& b) {
         const LineDef& was = b.linedefs[EastWall(0)];
         const LineDef& l = LineDefTable[EastWall(0)];
         return l.start == was.end && l.end == was.start && l.sidedef1 == was.sidedef2 &&
                l.sidedef2 == was.sidedef1;
       },
       false},
      {"swap the sides only", KindLineDef, 7, {EastWall(0)}, {keys::Y},
       [](const Level& b) {
         const LineDef& was = b.linedefs[EastWall(0)];
         const LineDef& l = LineDefTable[EastWall(0)];
         return l.start == was.start && l.end == was.end && l.sidedef1 == was.sidedef2;
       },
       false},
      {"swap declined", KindLineDef, 7, {EastWall(0)}, {keys::N},
       [](const Level& b) { return Level::Current() == b; }, false},
      {"an expert is not asked", KindLineDef, 7, {EastWall(0)}, {},
       [](const Level& b) { return LineDefTable[EastWall(0)].sidedef1 == b.linedefs[EastWall(0)].sidedef2; }, false,
       nullptr, true},
      // Vertex 8 halves room 2's north wall: one linedef ends and one starts there.
      {"delete a vertex between two linedefs", KindVertex, 3, {8}, {},
       [](const Level& b) { return LineDefCount == int(b.linedefs.size()) - 1 && VertexCount == 8; }, true,
       [] {
         SelectionList wall = List({NorthWall(2)});
         HalveLineDefs(wall);
         ClearSelectionList(&wall);
       }},
      {"merge two vertices", KindVertex, 4, {6, 7}, {},
       [](const Level& b) { return VertexCount == int(b.vertexes.size()) - 1; }, true},
      {"linedef across a room", KindVertex, 5, {0, 3}, {},
       [](const Level& b) { return SectorCount == int(b.sectors.size()) + 1; }, true},
      {"slant preview changes nothing", KindVertex, 6, {0}, {'q'},
       [](const Level& b) { return Level::Current() == b; }, false},
      {"door", KindSector, 3, {1}, {},
       [](const Level&) { return SectorTable[1].ceilh == SectorTable[1].floorh; }, false},
      {"lift", KindSector, 4, {1}, {},
       [](const Level&) { return LineDefTable[EastWall(0)].type == 62 || LineDefTable[EastWall(0)].type == 88; },
       false},
      // From the head's value to the last one's: 16 .. 8 puts 12 between.
      {"floors", KindSector, 5, {2, 0, 1}, {},
       [](const Level&) { return SectorTable[0].floorh == 12 && SectorTable[2].floorh == 16 && LevelChanged; },
       false},
      {"ceilings", KindSector, 6, {2, 0, 1}, {},
       [](const Level&) { return SectorTable[0].ceilh == 140 && SectorTable[0].floorh == 0; }, false},
      {"light", KindSector, 7, {2, 0, 1}, {},
       [](const Level&) { return SectorTable[0].light == 115; }, false},
  };
  for (const Case& c : cases) {
    Rooms(3).Load();
    if (c.prepare) c.prepare();
    const Level level = Level::Current();
    LevelChanged = MapChanged = 0;
    expert = c.asExpert;
    WipeScreen();
    HeadlessClearInput();
    HeadlessPushKey('0' + c.item);
    for (int k : c.keys) HeadlessPushKey(k);
    SelectionList selection = nullptr;
    for (auto it = c.selection.rbegin(); it != c.selection.rend(); ++it) SelectObject(&selection, *it);
    RunMiscMenu(-1, -1, c.kind, &selection);
    EXPECT_EQ(HeadlessPendingKeys(), 0) << c.what;
    RequireObjects(KindThing, KindLineDef, KindSideDef, KindVertex, KindSector);
    EXPECT_TRUE(c.done(level)) << c.what;
    if (c.selectionForgotten) {
      EXPECT_EQ(selection, nullptr) << c.what;
    }
    ClearSelectionList(&selection);
  }
}

TEST_F(MenusTest, AlignmentsTakeBothSidesOfEveryLineDefInSelectionOrder) {
  // Rooms of ceilings 128, 136 and 144: the Y alignment measures every
  // side from its top and changes Y offsets only.
  Level level = Rooms(3);
  for (SideDef& s : level.sidedefs) s.xoff = 5;
  level.Load();
  SelectionList walls = List({EastWall(1), EastWall(0)});   // east wall of room 0 selected first
  SelectionList sides = List({4, 3, 8, 7});   // its second side, its first, then room 1's
  AlignOffsetsY(&sides);
  const Level expected = Level::Current();
  ClearSelectionList(&sides);

  level.Load();
  Push({'8'});
  RunMiscMenu(-1, -1, KindLineDef, &walls);
  const Level after = Level::Current();
  EXPECT_EQ(after, expected);
  ASSERT_EQ(after.sidedefs.size(), level.sidedefs.size());
  int changed = 0;
  for (size_t sd = 0; sd < after.sidedefs.size(); sd++) {
    SideDef was = level.sidedefs[sd];
    changed += was.yoff != after.sidedefs[sd].yoff;
    was.yoff = after.sidedefs[sd].yoff;
    EXPECT_EQ(std::memcmp(&was, &after.sidedefs[sd], sizeof was), 0) << "sidedef " << sd;
  }
  EXPECT_GT(changed, 0);
  EXPECT_TRUE(SameRecords(after.linedefs, level.linedefs));

  // X, without texture checks, along the north walls of rooms 0 and 1 in
  // drawing order: their first sides start the chain at 0. No texture is
  // known, so the running offset wraps to 0 as well; nothing else changes.
  level.Load();
  SelectionList chain = List({NorthWall(1), NorthWall(0)});
  Push({'9', '3'});
  RunMiscMenu(-1, -1, KindLineDef, &chain);
  EXPECT_EQ(HeadlessPendingKeys(), 0);
  const int first = level.linedefs[NorthWall(0)].sidedef1, second = level.linedefs[NorthWall(1)].sidedef1;
  for (int sd = 0; sd < SideDefCount; sd++) {
    EXPECT_EQ(SideDefTable[sd].xoff, sd == first || sd == second ? 0 : 5) << "sidedef " << sd;
    EXPECT_EQ(SideDefTable[sd].yoff, level.sidedefs[sd].yoff) << "sidedef " << sd;
  }
  EXPECT_EQ(Numbers(chain), std::vector<int>({NorthWall(1), NorthWall(0)}));
  ClearSelectionList(&chain);
  ClearSelectionList(&walls);
}

// ---- The Check menu ----

TEST_F(MenusTest, CheckMenuRunsTheChosenCheckAndTellsWhereItStopped) {
  struct Case { const char* what; int key; void (*breakIt)(Level*); int kind, number; };
  const Case cases[] = {
      {"statistics", '1', nullptr, 0, -1},
      {"an open sector", '2', [](Level* l) { l->linedefs[SouthWall(1)].sidedef1 = -1; }, KindVertex, 2},
      {"a linedef without a first side", '3', [](Level* l) { l->linedefs[NorthWall(2)].sidedef1 = -1; },
       KindLineDef, NorthWall(2)},
      {"a sector without a ceiling", '4', [](Level* l) { SetName(l->sectors[1].ceilt, "-"); }, KindSector, 1},
      {"an unknown flat", '5', nullptr, KindSector, 0},   // no flat names are loaded at all
      {"left with Escape", keys::Esc, nullptr, 0, -1},
  };
  for (const Case& c : cases) {
    Level level = Rooms(3);
    if (c.breakIt) c.breakIt(&level);
    level.Load();
    WipeScreen();
    HeadlessClearInput();
    HeadlessPushKey(c.key);
    const CheckStop stop = LevelCheckMenu(-1, -1);
    EXPECT_EQ(stop.kind, c.kind) << c.what;
    EXPECT_EQ(stop.number, c.number) << c.what;
    if (c.key == '1') {
      EXPECT_TRUE(TextShown((ScreenMaxX - 270) / 2 + 10, (ScreenMaxY - 100) / 2 + 5, "Statistics", Colour(15)));
    }
  }

  WipeScreen();
  HeadlessClearInput();
  HeadlessPushKey(keys::Esc);
  LevelCheckMenu(354, 19);   // too wide there: it ends flush with the right edge
  EXPECT_TRUE(MenuShows(ScreenMaxX - 31 * 8 - 53, 19, {"Number of objects", "Check if all Sectors are closed",
                                  "Check all cross-references", "Check for missing textures",
                                  "Check texture names"}));
  WipeScreen();
  HeadlessPushKey(keys::Esc);
  LevelCheckMenu(-1, -1);
  const std::string title = "Check level consistency";
  const int w = 31, x = (ScreenMaxX - w * 8 - 53) / 2, y = (ScreenMaxY - (5 * 10 + 28)) / 2;
  EXPECT_TRUE(TextShown(x + 10, y + 8, title, Colour(14)));
}
