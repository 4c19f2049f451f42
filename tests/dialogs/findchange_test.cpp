// Find/Change over a level in memory: what each kind of search finds, and
// that a change writes exactly the fields that held the value.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "dialogs/findchange.h"
#include "level/level.h"
#include "support/level_arrays.h"

namespace {

SideDef Side(const char* upper, const char* normal, const char* lower, int sector) {
  SideDef s{};
  std::strncpy(s.upper, upper, 8);
  std::strncpy(s.normal, normal, 8);
  std::strncpy(s.lower, lower, 8);
  s.sector = static_cast<int16_t>(sector);
  return s;
}

// Three linedefs; linedef 2 shares sidedef 1 with linedef 1 (a level may
// do that) and has BROWN96 on its second side only.
void LoadFixture() {
  std::vector<Thing> things = {{0, 0, 0, 3004, 7}, {10, 0, 0, 9, 7}, {20, 0, 0, 3004, 7}};
  std::vector<LineDef> lines = {
      {0, 1, 1, 0, 0, 0, -1}, {1, 2, 1, 11, 5, 1, -1}, {2, 0, 4, 11, 0, 1, 2}};
  std::vector<SideDef> sides = {Side("-", "STARTAN", "-", 0), Side("brown96", "BROWN96", "STEP1", 0),
                                Side("-", "-", "BROWN96", 1)};
  std::vector<Vertex> vertexes = {{0, 0}, {64, 0}, {64, 64}};
  Sector a = RoomSector(0, 128, 160, "FLOOR4_8", "CEIL3_5");
  Sector b = RoomSector(0, 128, 144, "NUKAGE1", "CEIL3_5");
  b.tag = 5;
  b.type = 7;
  SetLevelTables(things, lines, sides, vertexes, {a, b});
}

std::string Name(const char field[8]) { return std::string(field, strnlen(field, 8)); }

TEST(FindChange, EachSearchFindsTheObjectsHoldingTheValue) {
  LoadFixture();
  struct Case {
    FindWhat what;
    int number;
    const char* name;
    std::vector<int> found;
  };
  const Case cases[] = {
      {FindWhat::ThingType, 3004, "", {0, 2}},
      {FindWhat::ThingType, 1, "", {}},
      {FindWhat::LineDefType, 11, "", {1, 2}},
      {FindWhat::LineDefTag, 5, "", {1}},
      {FindWhat::LineDefTexture, 0, "BROWN96", {1, 2}},   // any field of either side
      {FindWhat::LineDefTexture, 0, "step1", {1, 2}},     // case does not matter
      {FindWhat::LineDefTexture, 0, "BROWN9", {}},        // nor does a prefix match
      {FindWhat::SectorType, 7, "", {1}},
      {FindWhat::SectorTag, 0, "", {0}},
      {FindWhat::SectorFloor, 0, "NUKAGE1", {1}},
      {FindWhat::SectorCeiling, 0, "CEIL3_5", {0, 1}},
      {FindWhat::SectorLight, 160, "", {0}},
  };
  for (const Case& c : cases) {
    FindQuery q;
    q.what = c.what;
    q.number = c.number;
    std::strcpy(q.name, c.name);
    EXPECT_EQ(FindObjects(q), c.found) << static_cast<int>(c.what) << " " << c.number << " " << c.name;
  }
}

TEST(FindChange, ATextureChangeWritesOnlyTheFieldsThatHeldIt) {
  LoadFixture();
  LevelChanged = 0;
  FindQuery q;
  q.what = FindWhat::LineDefTexture;
  std::strcpy(q.name, "BROWN96");
  const std::vector<int> found = FindObjects(q);
  // Sidedef 1 (shared) holds it twice, sidedef 2 once: three fields.
  EXPECT_EQ(ChangeObjects(q, found, 0, "GRAY1"), 3);
  EXPECT_EQ(LevelChanged, 1);
  EXPECT_EQ(Name(SideDefTable[1].upper), "GRAY1");
  EXPECT_EQ(Name(SideDefTable[1].normal), "GRAY1");
  EXPECT_EQ(Name(SideDefTable[1].lower), "STEP1");
  EXPECT_EQ(Name(SideDefTable[2].lower), "GRAY1");
  EXPECT_EQ(Name(SideDefTable[2].normal), "-");
  EXPECT_EQ(Name(SideDefTable[0].normal), "STARTAN");
  EXPECT_TRUE(FindObjects(q).empty());
}

TEST(FindChange, NumericAndFlatChangesTouchOnlyTheObjectsGiven) {
  LoadFixture();
  FindQuery q;
  q.what = FindWhat::ThingType;
  q.number = 3004;
  EXPECT_EQ(ChangeObjects(q, {2}, 9, ""), 1);   // the caller's list, not every match
  EXPECT_EQ(ThingTable[0].type, 3004);
  EXPECT_EQ(ThingTable[2].type, 9);
  q.what = FindWhat::SectorCeiling;
  std::strcpy(q.name, "CEIL3_5");
  EXPECT_EQ(ChangeObjects(q, FindObjects(q), 0, "F_SKY1"), 2);
  EXPECT_EQ(Name(SectorTable[1].ceilt), "F_SKY1");
  EXPECT_EQ(Name(SectorTable[1].floort), "NUKAGE1");
  LevelChanged = 0;
  q.what = FindWhat::SectorLight;
  q.number = 255;   // nothing holds it: nothing changes
  EXPECT_EQ(ChangeObjects(q, {0, 1}, 100, ""), 0);
  EXPECT_EQ(LevelChanged, 0);
}

}  // namespace
