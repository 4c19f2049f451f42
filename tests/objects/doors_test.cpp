// Making doors and lifts out of a sector between two rooms.
#include "objects/doors.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "geometry_fixture.h"
#include "operations_fixture.h"
#include "services/settings.h"

namespace {

struct DoorsTest : ::testing::Test {
  HeadlessScreen screen;
  void SetUp() override {
    WipeScreen();
    expert = 0;
  }
  void TearDown() override {
    ResetSettings();   // the texture Settings some tests write over
    ClearLevel();
  }
};

// Room A (sector 0, x 0..128), the middle sector M (1, x 128..144) and
// room B (2, x 144..272), all 128 high and drawn clockwise. The wall A|M
// (linedef 2) runs down, so M is on its second side; the wall M|B
// (linedef 6) runs down as well, which puts M on its first side. M's
// north and south walls are linedefs 4 and 5.
FixtureLevel ThreeInARow() {
  FixtureLevel level;
  level.vertexes = {{0, 0}, {0, 128}, {128, 128}, {128, 0}, {144, 128}, {144, 0}, {272, 128}, {272, 0}};
  level.linedefs = {
      {0, 1, 0}, {1, 2, 1}, {2, 3, 2, 3}, {3, 0, 4},   // A
      {2, 4, 5}, {5, 3, 6},                            // M's walls
      {4, 5, 7, 8},                                    // M|B
      {4, 6, 9}, {6, 7, 10}, {7, 5, 11},               // B
  };
  level.linedefs[2].flags = level.linedefs[6].flags = 4;
  level.sidedefSectors = {0, 0, 0, 1, 0, 1, 1, 1, 2, 2, 2, 2};
  level.sectorTags = {0, 0, 0};
  return level;
}

struct Sides { std::string upper, lower, normal; };
Sides SidesOf(int sd) {
  const SideDef& s = SideDefTable[sd];
  return {NameOf(s.upper), NameOf(s.lower), NameOf(s.normal)};
}
std::vector<std::string> Texts(int sd) {
  Sides s = SidesOf(sd);
  return {s.upper, s.lower, s.normal};
}
std::vector<int> LineFields(int i) {
  const LineDef& l = LineDefTable[i];
  return {l.start, l.end, l.flags, l.type, l.tag, l.sidedef1, l.sidedef2};
}

TEST_F(DoorsTest, ADoorBetweenTwoRooms) {
  BuildLevel(ThreeInARow());
  SetName(SideDefTable[2].normal, "-");   // A's side of A|M: no texture at all
  SetName(SideDefTable[6].normal, "-");   // M's south wall: no texture
  SetName(SideDefTable[5].upper, "KEEP");
  SetName(SideDefTable[5].lower, "KEEP");
  BuildDoor(1);
  // A|M keeps its direction; M|B is turned round so that M is on its
  // second side: B's side, which had only a normal texture, hangs it above.
  EXPECT_EQ(LineFields(2), std::vector<int>({2, 3, 4, 1, 0, 2, 3}));
  EXPECT_EQ(LineFields(6), std::vector<int>({5, 4, 4, 1, 0, 8, 7}));
  EXPECT_EQ(Texts(2), std::vector<std::string>({"DOORWOOD", "-", "-"}));
  EXPECT_EQ(Texts(8), std::vector<std::string>({"WALL", "-", "-"}));
  EXPECT_EQ(NameOf(SideDefTable[3].normal), "-");
  EXPECT_EQ(NameOf(SideDefTable[7].normal), "-");
  // The walls become impassable with their lower texture unpegged.
  EXPECT_EQ(LineFields(4)[2], 17);
  EXPECT_EQ(LineFields(5)[2], 17);
  EXPECT_EQ(Texts(5), std::vector<std::string>({"-", "-", "WALL"}));
  EXPECT_EQ(Texts(6), std::vector<std::string>({"-", "-", "METL2"}));
  EXPECT_EQ(SectorTable[1].ceilh, SectorTable[1].floorh);
  EXPECT_EQ(SectorTable[0].ceilh, 128);
  EXPECT_EQ(LevelChanged, 1);
  EXPECT_EQ(MapChanged, 1);
  EXPECT_EQ(BadReference(), "");
}

TEST_F(DoorsTest, DoorsWithTooFewOrTooManySides) {
  struct Case { const char* what; bool third, oneSided, isExpert; int key; bool built; std::string line1, line2; };
  const Case cases[] = {
      {"one neighbour", false, true, false, 0, false, "The door must be connected to two other Sectors.", ""},
      {"three, declined", true, false, false, keys::N, false, "The door will have more than two sides.",
       "Do you still want to create it?"},
      {"three, confirmed", true, false, false, keys::Y, true, "The door will have more than two sides.",
       "Do you still want to create it?"},
      {"three, expert", true, false, true, keys::Space, true, "", ""},
  };
  for (const Case& c : cases) {
    FixtureLevel level = ThreeInARow();
    if (c.oneSided) level.linedefs[6].sidedef2 = -1;
    if (c.third) {   // M's north wall opens onto room A as well
      level.linedefs[4].sidedef2 = 12;
      level.sidedefSectors.push_back(0);
    }
    BuildLevel(level);
    WipeScreen();
    HeadlessClearInput();
    if (c.key) HeadlessPushKey(c.key);
    expert = c.isExpert;
    const std::string before = LevelBytes();
    BuildDoor(1);
    if (!c.line1.empty()) {
      EXPECT_TRUE(c.line2.empty() ? NoticeShown(c.line1) : QuestionShown(c.line1, c.line2)) << c.what;
    }
    EXPECT_EQ(HeadlessPendingKeys(), c.isExpert ? 1 : 0) << c.what;
    EXPECT_EQ(LevelBytes() != before, c.built) << c.what;
    EXPECT_EQ(SectorTable[1].ceilh == SectorTable[1].floorh, c.built) << c.what;
  }
}

TEST_F(DoorsTest, ALiftBetweenALowAndAHighRoom) {
  BuildLevel(ThreeInARow());
  SectorTable[0].floorh = 0;
  SectorTable[1].floorh = 0;
  SectorTable[1].ceilh = 100;
  SectorTable[2].floorh = 64;
  SectorTable[2].ceilh = 110;   // below the lift's new ceiling
  LineDefTable[0].tag = 1;
  SectorTable[0].tag = 2;
  SetName(SideDefTable[3].lower, "LOW");   // the lift's side towards A
  SetName(SideDefTable[6].normal, "-");
  SetName(uppertexture, "UPPER");
  SetName(walltexture, "WALLSET");
  BuildLift(1);
  EXPECT_EQ(std::vector<int>({SectorTable[1].floorh, SectorTable[1].ceilh, SectorTable[1].tag}),
            std::vector<int>({64, 120, 3}));
  // Towards A (floor 0, the lowest): type 62; A's side takes its normal
  // texture down as the lower one, the lift's side loses its lower texture.
  EXPECT_EQ(LineFields(2), std::vector<int>({2, 3, 4, 62, 3, 2, 3}));
  EXPECT_EQ(Texts(2), std::vector<std::string>({"-", "WALL", "-"}));
  EXPECT_EQ(Texts(3), std::vector<std::string>({"-", "-", "-"}));
  // Towards B (floor 64, level with the lift's top): type 88, and turned
  // back after the first turn, so the lift is on its first side again.
  EXPECT_EQ(LineFields(6), std::vector<int>({4, 5, 4, 88, 3, 7, 8}));
  EXPECT_EQ(Texts(7), std::vector<std::string>({"UPPER", "WOODWL", "-"}));
  EXPECT_EQ(Texts(8), std::vector<std::string>({"-", "WALL", "-"}));
  EXPECT_EQ(LineFields(4)[2], 1);
  EXPECT_EQ(Texts(5), std::vector<std::string>({"-", "-", "WALL"}));
  EXPECT_EQ(Texts(6), std::vector<std::string>({"-", "-", "WALLSET"}));
  EXPECT_EQ(MapChanged, 1);
  EXPECT_EQ(BadReference(), "");
}

TEST_F(DoorsTest, ALiftBetweenRoomsOfOneHeightKeepsItsTexturesAndHeights) {
  BuildLevel(ThreeInARow());
  for (int s = 0; s < 3; s++) SectorTable[s].floorh = 16;
  SectorTable[1].ceilh = 100;   // above 16 + 56, below the rooms' ceilings
  SetName(SideDefTable[8].normal, "-");
  SetName(SideDefTable[8].lower, "BLOW");
  BuildLift(1);
  EXPECT_EQ(std::vector<int>({SectorTable[1].floorh, SectorTable[1].ceilh}), std::vector<int>({16, 100}));
  // Both neighbours are level with the lift: both linedefs get type 88 and
  // end up with the lift on their first side; no step shows on either.
  EXPECT_EQ(LineFields(2), std::vector<int>({3, 2, 4, 88, 1, 3, 2}));
  EXPECT_EQ(LineFields(6), std::vector<int>({4, 5, 4, 88, 1, 7, 8}));
  EXPECT_EQ(Texts(8), std::vector<std::string>({"-", "BLOW", "-"}));
  EXPECT_EQ(Texts(7), std::vector<std::string>({"-", "-", "-"}));
}

TEST_F(DoorsTest, ALiftNeedsANeighbour) {
  FixtureLevel level;
  level.vertexes = {{0, 0}, {0, 64}, {64, 64}, {64, 0}};
  level.linedefs = {{0, 1, 0}, {1, 2, 1}, {2, 3, 2}, {3, 0, 3}};
  level.sidedefSectors = {0, 0, 0, 0};
  level.sectorTags = {0};
  BuildLevel(level);
  const std::string before = LevelBytes();
  BuildLift(0);
  EXPECT_TRUE(NoticeShown("The lift must be connected to at least one other Sector."));
  EXPECT_EQ(LevelBytes(), before);
  EXPECT_EQ(MapChanged, 0);
}

}  // namespace

namespace {

// A name field holding exactly these 8 bytes.
void SetField(char* field, const char (&bytes)[9]) { std::memcpy(field, bytes, 8); }

}  // namespace

// "-" is no texture up to its terminator, whatever the field holds after it
// (as in the game); "--" or "-X" are names like any other.
TEST_F(DoorsTest, NoTextureIsTheNameUpToItsTerminator) {
  struct Case { const char bytes[9]; bool none; };
  const Case cases[] = {
      {"-\0\0\0\0\0\0\0", true},
      {"-\0JUNK\0\0", true},
      {"-\0ABCDEF", true},
      {"--\0\0\0\0\0\0", false},
      {"-X\0\0\0\0\0\0", false},
  };
  for (const Case& c : cases) {
    const std::string name = NameOf(c.bytes);
    // A door: the room's side of A|M, without a normal texture, gets an
    // upper texture only when it has none.
    BuildLevel(ThreeInARow());
    SetName(SideDefTable[2].normal, "-");
    SetField(SideDefTable[2].upper, c.bytes);
    BuildDoor(1);
    EXPECT_EQ(NameOf(SideDefTable[2].upper), c.none ? "DOORWOOD" : name) << name;
    // A lift: the same for the lower texture of the room's side.
    BuildLevel(ThreeInARow());
    SetName(SideDefTable[2].normal, "-");
    SetField(SideDefTable[2].lower, c.bytes);
    BuildLift(1);
    EXPECT_EQ(NameOf(SideDefTable[2].lower), c.none ? "WOODWL" : name) << name;
    // A wall of the door sector gets METL2 only where it has no texture.
    BuildLevel(ThreeInARow());
    SetField(SideDefTable[6].normal, c.bytes);
    BuildDoor(1);
    EXPECT_EQ(NameOf(SideDefTable[6].normal), c.none ? "METL2" : name) << name;
  }
}

TEST_F(DoorsTest, ALiftNeighbourBetweenTheLowestAndTheTopShowsAStepButStaysALowerLift) {
  // M's north wall (linedef 4) opens onto a fourth sector with floor 32,
  // between A's 0 and B's 64. M is on its first side, so it is turned.
  FixtureLevel level = ThreeInARow();
  level.linedefs[4].sidedef2 = 12;
  level.linedefs[4].flags = 4;
  level.sidedefSectors.push_back(3);
  level.sectorTags.push_back(0);
  BuildLevel(level);
  SectorTable[0].floorh = 0;
  SectorTable[1].floorh = 0;
  SectorTable[1].ceilh = 100;
  SectorTable[2].floorh = 64;
  SectorTable[3].floorh = 32;
  BuildLift(1);
  EXPECT_EQ(std::vector<int>({SectorTable[1].floorh, SectorTable[1].ceilh}), std::vector<int>({64, 120}));
  // Type 62 and not turned back: the lift's top is above this neighbour.
  EXPECT_EQ(LineFields(4), std::vector<int>({4, 2, 4, 62, 1, 12, 5}));
  // Lowered to 0, the lift shows a step of 32 towards it: the lift's side
  // gets a lower texture; the neighbour's side takes its wall texture down.
  EXPECT_EQ(Texts(5), std::vector<std::string>({"-", "WOODWL", "-"}));
  EXPECT_EQ(Texts(12), std::vector<std::string>({"-", "WALL", "-"}));
  // Towards A, the lowest, no step: no lower texture on the lift's side.
  EXPECT_EQ(LineFields(2)[3], 62);
  EXPECT_EQ(Texts(3), std::vector<std::string>({"-", "-", "-"}));
  EXPECT_EQ(LineFields(6)[3], 88);
  EXPECT_EQ(BadReference(), "");
}

TEST_F(DoorsTest, ALineDefWithTheDoorOnBothSidesCountsTwiceAndIsTurnedOnce) {
  // A two-sided linedef inside M, from vertex 2 to vertex 5, with M on both
  // of its sides (sidedefs 12 and 13).
  auto withInnerLine = [](bool openToB) {
    FixtureLevel level = ThreeInARow();
    if (!openToB) level.linedefs[6].sidedef2 = -1;
    level.linedefs.push_back({2, 5, 12, 13, 4});
    level.sidedefSectors.push_back(1);
    level.sidedefSectors.push_back(1);
    return level;
  };
  // With A as the only real neighbour, the inner linedef's two sides make
  // three: the question is asked (and declined: nothing changes).
  BuildLevel(withInnerLine(false));
  HeadlessPushKey(keys::N);
  const std::string before = LevelBytes();
  BuildDoor(1);
  EXPECT_TRUE(QuestionShown("The door will have more than two sides.", "Do you still want to create it?"));
  EXPECT_EQ(LevelBytes(), before);

  expert = 1;
  BuildLevel(withInnerLine(true));
  BuildDoor(1);
  // In both lists, but turned round only once.
  EXPECT_EQ(LineFields(10), std::vector<int>({5, 2, 4, 1, 0, 13, 12}));
  EXPECT_EQ(Texts(13), std::vector<std::string>({"WALL", "-", "-"}));
  EXPECT_EQ(Texts(12), std::vector<std::string>({"-", "-", "-"}));
  EXPECT_EQ(SectorTable[1].ceilh, SectorTable[1].floorh);
  EXPECT_EQ(BadReference(), "");
}
