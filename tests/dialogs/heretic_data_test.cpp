// What the editor puts into a level by itself, held against the names the
// real Heretic IWAD has: the predefined shapes, the doors and lifts made
// from the misc menu, and the Doom conversion's targets. A name that the
// game does not have shows as a missing texture in the game.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <set>
#include <string>

#include "dialogs/checks.h"
#include "dialogs/convert.h"
#include "dialogs/miscmenus.h"
#include "level/level.h"
#include "level/nodes.h"
#include "level/texnames.h"
#include "objects/picking.h"
#include "objects/selection.h"
#include "objects/things.h"
#include "support/heretic_iwad.h"
#include "support/level_screen.h"
#include "support/screen.h"
#include "support/testenv.h"
#include "wad/swap.h"
#include "wad/wadfile.h"

namespace {

std::string FieldName(const char field[8]) {
  std::string name(field, strnlen(field, 8));
  for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return name;
}

struct LevelNames {
  std::set<std::string> walls, flats;
};

// Every wall texture (but "-") and flat the level in memory uses.
LevelNames NamesInLevel() {
  LevelNames names;
  RequireObjects(KindSideDef, KindSector);
  for (int i = 0; i < SideDefCount; i++)
    for (const char* field : {SideDefTable[i].upper, SideDefTable[i].lower, SideDefTable[i].normal})
      if (FieldName(field) != "-") names.walls.insert(FieldName(field));
  for (int i = 0; i < SectorCount; i++) {
    names.flats.insert(FieldName(SectorTable[i].floort));
    names.flats.insert(FieldName(SectorTable[i].ceilt));
  }
  return names;
}

// The names of `now` that are neither in the IWAD nor in `before` (what the
// level held already is the level author's business).
std::set<std::string> Missing(const std::set<std::string>& now, const std::set<std::string>& before,
                              const std::set<std::string>& iwad) {
  std::set<std::string> missing;
  for (const std::string& n : now)
    if (!iwad.count(n) && !before.count(n)) missing.insert(n);
  return missing;
}

std::string Listed(const std::set<std::string>& names) {
  std::string text;
  for (const std::string& n : names) text += (text.empty() ? "" : " ") + n;
  return text;
}

// The linedef between the vertexes at (x0, y0) and (x1, y1), either way
// round; -1 when there is none.
int LineBetween(int x0, int y0, int x1, int y1) {
  RequireObjects(KindLineDef, KindVertex);
  for (int i = 0; i < LineDefCount; i++) {
    const Vertex& a = VertexTable[LineDefTable[i].start];
    const Vertex& b = VertexTable[LineDefTable[i].end];
    if ((a.x == x0 && a.y == y0 && b.x == x1 && b.y == y1) || (a.x == x1 && a.y == y1 && b.x == x0 && b.y == y0))
      return i;
  }
  return -1;
}

class HereticData : public LevelScreenTest {
 protected:
  void SetUp() override {
    LevelScreenTest::SetUp();
    REQUIRE_HERETIC_IWAD();
  }
  // Halves the walls at y0 and y1 between x0 and x1 and splits the sector
  // there, through the linedef misc menu as the user does.
  void SplitBetween(int x0, int x1, int y0, int y1) {
    SelectionList walls = nullptr;
    const int south = LineBetween(x0, y0, x1, y0), north = LineBetween(x0, y1, x1, y1);
    ASSERT_GE(south, 0);
    ASSERT_GE(north, 0);
    SelectObject(&walls, north);
    SelectObject(&walls, south);
    HeadlessPushKey('4');
    RunMiscMenu(-1, -1, KindLineDef, &walls);
    ClearSelectionList(&walls);
  }
  void OnSector(int sector, char item) {
    SelectionList one = nullptr;
    SelectObject(&one, sector);
    HeadlessPushKey(item);
    RunMiscMenu(-1, -1, KindSector, &one);
    ClearSelectionList(&one);
  }
};

void TypeNumber(int n) {
  PushText(std::to_string(n));
  HeadlessPushKey(keys::Enter);
}

}  // namespace

// On every level, beside the map: a room of three parts with the middle one
// made a door and the east one a lift, a pillar and a gravestone inside,
// and a free-standing polygon and gravestone; all with the default names.
TEST_F(HereticData, ShapesDoorsAndLiftsUseOnlyTheIwadsTexturesAndFlats) {
  MountHereticIwad();
  const HereticNames& iwad = HereticIwadNames();
  ASSERT_GT(iwad.textures.size(), 100u);
  ASSERT_GT(iwad.flats.size(), 50u);
  for (auto [e, m] : HereticLevels()) {
    SCOPED_TRACE(LevelName(e, m));
    testing::internal::CaptureStdout();
    LoadLevel(e, m);
    testing::internal::GetCapturedStdout();
    const LevelNames before = NamesInLevel();
    const int sectors = SectorCount;
    // The room: 768 x 256 with its south-west corner at (x0, y0).
    const int x0 = (BoundsMaxX + 1024) & ~7, y0 = ((BoundsMinY + BoundsMaxY) / 2) & ~7;
    ASSERT_LT(x0 + 2000, 32767);
    HeadlessPushKey('1');
    TypeNumber(768);
    TypeNumber(256);
    InsertPredefinedObject(-1, -1, x0 + 384, y0 + 128);
    ASSERT_EQ(SectorCount, sectors + 1);
    SplitBetween(x0, x0 + 768, y0, y0 + 256);            // at x0 + 384
    SplitBetween(x0, x0 + 384, y0, y0 + 256);            // at x0 + 192
    ASSERT_EQ(SectorCount, sectors + 3);
    const int door = PickObject(KindSector, x0 + 288, y0 + 128, x0 + 288, y0 + 128);
    const int lift = PickObject(KindSector, x0 + 576, y0 + 128, x0 + 576, y0 + 128);
    ASSERT_GE(door, sectors);
    ASSERT_GE(lift, sectors);
    ASSERT_NE(door, lift);
    OnSector(door, '3');
    OnSector(lift, '4');
    RequireObjects(KindSector);
    EXPECT_EQ(SectorTable[door].ceilh, SectorTable[door].floorh) << "no door was made";
    EXPECT_GT(SectorTable[lift].tag, 0) << "no lift was made";
    // A polygon pillar and a gravestone inside the west part, and both
    // shapes on their own further east.
    HeadlessPushKey('2');
    TypeNumber(6);
    TypeNumber(32);
    InsertPredefinedObject(-1, -1, x0 + 96, y0 + 64);
    HeadlessPushKey('3');
    InsertPredefinedObject(-1, -1, x0 + 96, y0 + 192);
    HeadlessPushKey('2');
    TypeNumber(8);
    TypeNumber(64);
    InsertPredefinedObject(-1, -1, x0 + 1100, y0 + 128);
    HeadlessPushKey('3');
    InsertPredefinedObject(-1, -1, x0 + 1400, y0 + 128);
    EXPECT_EQ(SectorCount, sectors + 5);
    EXPECT_EQ(HeadlessPendingKeys(), 0);

    const LevelNames after = NamesInLevel();
    EXPECT_EQ(Listed(Missing(after.walls, before.walls, iwad.textures)), "") << "wall textures the IWAD lacks";
    EXPECT_EQ(Listed(Missing(after.flats, before.flats, iwad.flats)), "") << "flats the IWAD lacks";
    ForgetLevel();
  }
}

// Doom levels converted for Heretic: freedoom's 36, each converted whole,
// hold only names the Heretic IWAD has and things the catalogue knows. What
// the conversion leaves as it was ("-" and the names it keeps) is checked
// as well: a kept Doom name is as missing in the game as a wrong target.
TEST_F(HereticData, ConvertedDoomLevelsUseOnlyTheIwadsNamesAndCataloguedThings) {
  const HereticNames& iwad = HereticIwadNames();
  MountMainWadQuietly(FreedoomWad);
  std::set<std::string> walls, flats, things;
  for (int e = 1; e <= 4; e++)
    for (int m = 1; m <= 9; m++) {
      testing::internal::CaptureStdout();
      LoadLevel(e, m);
      testing::internal::GetCapturedStdout();
      ConvertDoomLevel();
      const LevelNames names = NamesInLevel();
      walls.insert(names.walls.begin(), names.walls.end());
      flats.insert(names.flats.begin(), names.flats.end());
      RequireObjects(KindThing);
      for (int i = 0; i < ThingCount; i++)
        if (std::strncmp(ThingTypeName(ThingTable[i].type), "<UNKNOWN", 8) == 0)
          things.insert(std::to_string(ThingTable[i].type));
      ForgetLevel();
    }
  EXPECT_GT(walls.size(), 10u);
  EXPECT_EQ(Listed(Missing(walls, {}, iwad.textures)), "") << "wall textures the IWAD lacks";
  EXPECT_EQ(Listed(Missing(flats, {}, iwad.flats)), "") << "flats the IWAD lacks";
  EXPECT_EQ(Listed(things), "") << "thing types the catalogue lacks";
}

// The level check of texture names on every level, against the IWAD's own
// lists read independently: it reports every field naming a texture or flat
// the IWAD lacks (one in Blasphemer: E2M8 names a wall texture "WLCRAT02"
// that its TEXTURE1 and TEXTURE2 do not define), and nothing else.
TEST_F(HereticData, TextureNameCheckReportsExactlyWhatTheIwadLacks) {
  MountHereticIwad();
  testing::internal::CaptureStdout();
  LoadWallTextureNames();
  LoadFlatNames();
  testing::internal::GetCapturedStdout();
  const HereticNames& iwad = HereticIwadNames();
  std::set<std::string> found;
  for (auto [e, m] : HereticLevels()) {
    SCOPED_TRACE(LevelName(e, m));
    testing::internal::CaptureStdout();
    LoadLevel(e, m);
    testing::internal::GetCapturedStdout();
    int missing = 0;
    RequireObjects(KindSideDef, KindSector);
    for (int i = 0; i < SideDefCount; i++)
      for (const char* field : {SideDefTable[i].upper, SideDefTable[i].lower, SideDefTable[i].normal})
        if (FieldName(field) != "-" && !iwad.textures.count(FieldName(field))) {
          missing++;
          found.insert(LevelName(e, m) + " " + FieldName(field));
        }
    for (int i = 0; i < SectorCount; i++)
      for (const char* field : {SectorTable[i].floort, SectorTable[i].ceilt})
        if (!iwad.flats.count(FieldName(field))) {
          missing++;
          found.insert(LevelName(e, m) + " " + FieldName(field));
        }
    // Space goes on past each report to the end.
    for (int k = 0; k < missing + 1; k++) HeadlessPushKey(keys::Space);
    HeadlessTakeTones();
    const CheckStop stop = VerifyTextureNames();
    EXPECT_EQ(stop.kind, 0);
    EXPECT_EQ(Beeps(), missing);
    HeadlessClearInput();
    ForgetLevel();
  }
  EXPECT_EQ(Listed(found), "E2M8 WLCRAT02");
  ForgetWallTextureNames();
  ForgetFlatNames();
}
