// Texture offsets along chains of linedefs, and values spread over sectors.
#include "objects/alignment.h"

#include <gtest/gtest.h>

#include "toolkit/keys.h"

#include <string>
#include <vector>

#include "geometry_fixture.h"
#include "operations_fixture.h"
#include "support/testenv.h"
#include "support/wadwriter.h"
#include "wad/wadfile.h"

namespace {

// A main WAD whose TEXTURE1 holds "WALL", 128 wide, and "ZERO", 0 wide.
std::vector<uint8_t> TextureLump() {
  std::vector<uint8_t> out;
  const std::pair<const char*, int> textures[] = {{"WALL", 128}, {"ZERO", 0}};
  constexpr int DefinitionBytes = 22;   // one patch each
  PutInt32(out, 2);
  for (int k = 0; k < 2; k++) PutInt32(out, 4 + 4 * 2 + k * DefinitionBytes);
  for (auto [name, width] : textures) {
    PutName8(out, name);
    PutInt32(out, 0);
    PutInt16(out, width);
    PutInt16(out, 128);
    PutInt32(out, 0);
    PutInt16(out, 1);
    for (int field : {0, 0, 0, 1, 0}) PutInt16(out, field);
  }
  return out;
}

struct AlignmentTest : ::testing::Test {
  HeadlessScreen screen;
  ScratchDir dir;
  void SetUp() override {
    FixtureWad wad;
    wad.type = "IWAD";
    wad.Add("TEXTURE1", TextureLump());
    wad.Write(dir.File("textures.wad"));
    MountMainWadQuietly(dir.File("textures.wad").c_str());
    WipeScreen();
  }
  void TearDown() override {
    CloseAllWads();
    ClearLevel();
  }
};

TEST_F(AlignmentTest, TopHeightHangsFromALowerCeilingBehind) {
  // Sidedef 0 faces sector 1 (e); the linedef's other side faces sector 0.
  struct Case { int eFloor, eCeil, fCeil, expected; } cases[] = {
      {0, 128, 100, 100}, {0, 128, 0, 128}, {0, 128, 128, 128},
      {0, 128, 200, 128}, {64, 128, 65, 65}, {64, 128, 64, 128},
  };
  for (const Case& c : cases) {
    FixtureLevel level;
    level.vertexes = {{0, 0}, {0, 64}};
    level.linedefs = {{0, 1, 0, 1, 4}};
    level.sidedefSectors = {1, 0, 1, -1};   // 2: held by no linedef; 3: no sector
    level.sectorTags = {0, 0};
    BuildLevel(level);
    SectorTable[1].floorh = static_cast<int16_t>(c.eFloor);
    SectorTable[1].ceilh = static_cast<int16_t>(c.eCeil);
    SectorTable[0].ceilh = static_cast<int16_t>(c.fCeil);
    EXPECT_EQ(SideDefTopHeight(0), c.expected) << c.eFloor << " " << c.eCeil << " " << c.fCeil;
    EXPECT_EQ(SideDefTopHeight(2), c.eCeil);
    EXPECT_EQ(SideDefTopHeight(3), 0);
  }
}

TEST_F(AlignmentTest, YOffsetsFromTheFirstSideDefsTop) {
  FixtureLevel level;
  level.vertexes = {{0, 0}, {0, 64}, {64, 64}, {64, 0}};
  level.linedefs = {{0, 1, 0}, {1, 2, 1}, {2, 3, 2}};
  level.sidedefSectors = {0, 1, 2};
  level.sectorTags = {0, 0, 0};
  BuildLevel(level);
  const int ceilings[] = {128, 64, 200};
  for (int s = 0; s < 3; s++) SectorTable[s].ceilh = static_cast<int16_t>(ceilings[s]);
  SelectionList list = MakeList({0, 1, 2});
  AlignOffsetsY(&list);
  EXPECT_EQ(list, nullptr);
  EXPECT_EQ(std::vector<int>({SideDefTable[0].yoff, SideDefTable[1].yoff, SideDefTable[2].yoff}),
            std::vector<int>({0, 64, -72}));
  EXPECT_EQ(LevelChanged, 1);
}

// Three linedefs in a row, 64, 100 and 40 long; linedef k holds sidedef 2k
// on its first side and 2k + 1 on its second. Every x offset starts at 99.
FixtureLevel Chain() {
  FixtureLevel level;
  level.vertexes = {{0, 0}, {64, 0}, {164, 0}, {204, 0}};
  level.linedefs = {{0, 1, 0, 1, 4}, {1, 2, 2, 3, 4}, {2, 3, 4, 5, 4}};
  level.sidedefSectors = {0, 0, 0, 0, 0, 0};
  level.sectorTags = {0};
  return level;
}

using keys::Enter;
using keys::Esc;

TEST_F(AlignmentTest, XOffsetsAlongAChain) {
  struct Case {
    const char* what;
    std::vector<int> keys, list;
    std::vector<int> xoffs;
    std::string notice = "";
    std::vector<int> left = {};
    const char* texture = "WALL";   // every sidedef's normal texture
    int otherTexture = -1;          // but this one's is another
  } cases[] = {
      {"side 1, both sides listed", {'1'}, {0, 1, 2, 3, 4, 5}, {0, 99, 64, 99, 36, 99}},
      {"initial offset", {'2', '1', '0', Enter}, {0, 2, 4}, {10, 99, 74, 99, 46, 99}},
      {"initial offset, escaped", {'4', '7', Esc}, {0, 2, 4}, {0, 99, 64, 99, 36, 99}},
      {"side 2", {'7'}, {1, 3, 5}, {99, 0, 99, 64, 99, 36}},
      {"side 2, first sides skipped", {'5'}, {0, 1, 2, 3, 4, 5}, {99, 0, 99, 64, 99, 36}},
      {"out of drawing order", {'1'}, {2, 0, 4}, {99, 99, 0, 99, 99, 99},
       "LineDef #0 is not contiguous with the previous LineDef, please reselect.", {0, 4}},
      {"another texture", {'1'}, {0, 2, 4}, {0, 99, 99, 99, 99, 99}, "No texture for SideDef #2.", {2, 4}, "WALL", 2},
      {"another texture, unchecked", {'3'}, {0, 2, 4}, {0, 99, 64, 99, 36, 99}, "", {}, "WALL", 2},
      {"first without texture", {'1'}, {0, 2, 4}, {99, 99, 99, 99, 99, 99}, "No texture for SideDef #0.", {0, 2, 4},
       "WALL", 0},
      {"unknown width", {'3'}, {0, 2, 4}, {0, 99, 0, 99, 0, 99}, "", {}, "NOPE"},
      {"zero width", {'3'}, {0, 2, 4}, {0, 99, 0, 99, 0, 99}, "", {}, "ZERO"},
      {"menu closed", {Esc}, {0, 2, 4}, {99, 99, 99, 99, 99, 99}, "", {0, 2, 4}},
  };
  for (const Case& c : cases) {
    BuildLevel(Chain());
    for (int sd = 0; sd < SideDefCount; sd++) {
      SideDefTable[sd].xoff = 99;
      SetName(SideDefTable[sd].normal, c.texture);
    }
    if (c.otherTexture >= 0) SetName(SideDefTable[c.otherTexture].normal, c.otherTexture == 0 ? "-" : "OTHER");
    WipeScreen();
    HeadlessClearInput();
    for (int k : c.keys) HeadlessPushKey(k);
    SelectionList list = MakeList(c.list);
    AlignOffsetsX(&list);
    std::vector<int> xoffs;
    for (int sd = 0; sd < SideDefCount; sd++) xoffs.push_back(SideDefTable[sd].xoff);
    EXPECT_EQ(xoffs, c.xoffs) << c.what;
    if (!c.notice.empty()) {
      EXPECT_TRUE(NoticeShown(c.notice)) << c.what;
    }
    EXPECT_EQ(ListNumbers(list), c.left) << c.what;
    EXPECT_EQ(HeadlessPendingKeys(), 0) << c.what;
    EXPECT_EQ(LevelChanged, xoffs != std::vector<int>(6, 99)) << c.what;
    ClearSelectionList(&list);
  }
}

TEST_F(AlignmentTest, SpreadingValuesOverSectors) {
  enum { Floor, Ceiling, Light };
  struct Case { int field; std::vector<int> values, expected; } cases[] = {
      {Floor, {0, 99, 99, 30}, {0, 10, 20, 30}},
      {Floor, {0, 5, 5, 10}, {0, 3, 6, 10}},
      {Light, {255, 0, 0, 0, 0, 0}, {255, 204, 153, 102, 51, 0}},
      {Ceiling, {100, 7, -5}, {100, 48, -5}},   // -105 / 2 truncates to -52
      {Floor, {40, 12}, {40, 12}},
      {Floor, {40}, {40}},
  };
  for (const Case& c : cases) {
    FixtureLevel level;
    level.sectorTags.assign(c.values.size() + 1, 0);   // one sector outside the list
    BuildLevel(level);
    // The list runs from sector 1 onwards, in reverse number order.
    std::vector<int> numbers;
    for (int k = 0; k < int(c.values.size()); k++) numbers.push_back(int(c.values.size()) - k);
    auto value = [&c](int s) -> int16_t& {
      Sector& sector = SectorTable[s];
      return c.field == Floor ? sector.floorh : c.field == Ceiling ? sector.ceilh : sector.light;
    };
    for (int k = 0; k < int(numbers.size()); k++) value(numbers[k]) = static_cast<int16_t>(c.values[k]);
    const Sector outside = SectorTable[0];
    SelectionList list = MakeList(numbers);
    (c.field == Floor ? SpreadFloorHeights : c.field == Ceiling ? SpreadCeilingHeights : SpreadLightLevels)(list);
    std::vector<int> got;
    for (int n : numbers) got.push_back(value(n));
    EXPECT_EQ(got, c.expected);
    EXPECT_EQ(std::memcmp(&SectorTable[0], &outside, sizeof outside), 0);
    ClearSelectionList(&list);
  }
}

}  // namespace
