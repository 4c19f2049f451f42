/*
 * Checks the conversion of a Doom level to Heretic names and thing types, first rule by rule and
 * then on whole levels. The rule tests pass 8-byte name fields or type numbers to the conversion
 * functions and compare the answers with tables. The level tests put records into the global
 * object arrays, run the conversion there and compare the arrays with the records they kept. The
 * test on a real level takes its expected values from those same rule functions, so it relies on
 * the tables to pin the rules themselves. Since the arrays are global, the fixture empties them
 * before and after its tests.
 */
#include "dialogs/convert.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "level/level.h"
#include "platform/memory.h"
#include "support/level_arrays.h"
#include "support/screen.h"
#include "support/testenv.h"
#include "wad/memory.h"
#include "wad/swap.h"
#include "wad/wadfile.h"

namespace {

// A name field as its 8 stored bytes.
std::string Field(const char* field) { return std::string(field, 8); }
// A name as it is stored: NUL-padded to 8 bytes.
std::string Padded(const char* name) {
  // Comparing the results as std::string counts the NULs too: "A" becomes 'A' and seven NULs, so
  // leftover letters of an older, longer name would make the comparison fail.
  std::string s(name);
  s.resize(8, '\0');
  return s;
}
// Copies exactly 8 bytes. A full name such as "BIGDOOR2" therefore leaves no terminator in the
// field, and the field must not be read as a C string.
void Store(char* field, const char* name) { std::memcpy(field, Padded(name).data(), 8); }

// Loads a level without any records, which brings the counts down to zero. The closing call names
// no kinds, so no array stays required when a test begins.
void ClearLevelArrays() {
  RequireObjects(KindThing, KindLineDef, KindSideDef, KindVertex, KindSector);
  LevelRecords{}.Load();
  RequireObjects(0);
}

// The offsets are nonzero, and xoff depends on the sector (3 for sector 0, 4 for sector 1), so a
// conversion that cleared or mixed up these fields would be noticed.
SideDef MakeSideDef(const char* upper, const char* lower, const char* normal, int16_t sector) {
  SideDef sd{};
  sd.xoff = static_cast<int16_t>(3 + sector);
  sd.yoff = -5;
  Store(sd.upper, upper);
  Store(sd.lower, lower);
  Store(sd.normal, normal);
  sd.sector = sector;
  return sd;
}

// Heights, light, type and tag all get nonzero values, so that a stray write beside the two names
// shows when whole records are compared.
Sector MakeSector(const char* floor, const char* ceiling) {
  Sector s{};
  s.floorh = -16;
  s.ceilh = 120;
  Store(s.floort, floor);
  Store(s.ceilt, ceiling);
  s.light = 144;
  s.type = 9;
  s.tag = 4;
  return s;
}

using SmallLevel = LevelRecords;

// Puts a fresh copy of the records into the arrays. The argument stays as it was, so a test can go
// on using it as the state before the conversion.
void Install(const SmallLevel& level) {
  ClearLevelArrays();
  level.Load();
}

// One square room of Doom textures and things.
SmallLevel DoomRoom() {
  SmallLevel level;
  level.vertexes = {{0, 0}, {0, 64}, {64, 64}, {64, 0}};
  // Linedef i has sidedef i as its first side and -1, no second side, so the four sidedefs below
  // can be followed by the same index.
  level.linedefs = {{0, 1, 1, 0, 0, 0, -1}, {1, 2, 1, 0, 0, 1, -1},
                    {2, 3, 1, 0, 0, 2, -1}, {3, 0, 1, 0, 0, 3, -1}};
  // The names mix the cases the conversion must tell apart: long names that get a shorter one
  // ("STARTAN3" as a lower texture becomes "LAVA1"), and "-" and "A", which are kept.
  level.sidedefs = {
      MakeSideDef("BIGDOOR2", "STARTAN3", "BIGDOOR2", 0),
      MakeSideDef("-", "-", "-", 0),
      MakeSideDef("SW1BRN1", "CRACKLE2", "MIDBARS3", 1),
      MakeSideDef("STARTAN3", "A", "DOORTRAK", 1),
  };
  // Sector 0 has the sky on both planes, where only the ceiling keeps its name. Sector 1 has one
  // flat on both planes, and there both change alike.
  level.sectors = {MakeSector("F_SKY1", "F_SKY1"), MakeSector("NUKAGE1", "NUKAGE1")};
  // Type 9 is one that adds a second thing, of type 66. The third thing already has type 66, so
  // originals and added things can be told apart after the conversion.
  level.things = {{32, 16, 90, 1, 7}, {-8, 40, 270, 9, 12}, {5, 6, 45, 66, 4}};
  return level;
}

// Compares raw bytes, so a difference in any field counts, as would one in padding. The caller
// must make sure that both sides really hold that many bytes.
bool SameRecord(const void* a, const void* b, size_t bytes) { return std::memcmp(a, b, bytes) == 0; }

// Gives each level test empty arrays and puts the global expert setting back to 0 afterwards, so
// that one test's answer to the confirmation question cannot reach the next.
class ConvertLevel : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    ClearLevelArrays();
  }
  // Undoes the set-up in reverse: the level arrays go first, while the screen support underneath
  // is still in place.
  void TearDown() override {
    ClearLevelArrays();
    expert = 0;
    ScreenTest::TearDown();
  }
};

}  // namespace

// ---- The rules, one name or type at a time ----

TEST(ConvertRules, WallTextures) {
  struct Case { const char* name; WallPart part; const char* result; };   // null: kept
  // The same name can give three answers, one for each part of the wall: "BIGDOOR2" becomes
  // "DOORSTON" as upper, "LAVA1" as lower and "GRSTNPB" as middle texture.
  const Case cases[] = {
      // The rules shared by all three parts come first.
      {"CRATE1", WallPart::Upper, "METL2"},
      {"Crate", WallPart::Middle, "METL2"},
      {"SW1BRN1", WallPart::Lower, "SW1OFF"},
      {"WOODMET1", WallPart::Lower, "WOODWL"},
      {"WALL", WallPart::Middle, "GRSTNPB"},
      {"WODD", WallPart::Middle, "WOODWL"},
      {"EXITDOOR", WallPart::Upper, "DOOREXIT"},
      // Upper.
      {"BIGDOOR2", WallPart::Upper, "DOORSTON"},
      {"-", WallPart::Upper, nullptr},
      {"A", WallPart::Upper, nullptr},               // one character: nothing to convert
      {"STARTAN3", WallPart::Upper, "BRWNRCKS"},
      // Lower.
      {"STARTAN3", WallPart::Lower, "LAVA1"},
      {"-", WallPart::Lower, nullptr},
      {"BIGDOOR2", WallPart::Lower, "LAVA1"},
      // Middle, in table order.
      {"BIGDOOR2", WallPart::Middle, "GRSTNPB"},
      {"SKYBGRAY", WallPart::Middle, "GRSTNPB"},
      {"BRNBIGC", WallPart::Middle, "GATMETL5"},
      {"ZZZSZZL", WallPart::Middle, "WDGAT64"},
      {"MIDBARS3", WallPart::Middle, "GATMETL5"},
      {"SP_DUDE5", WallPart::Middle, "SAINT1"},
      {"SP_DUDE7", WallPart::Middle, "GRSTNPB"},
      {"MARBFACE", WallPart::Middle, "STNGLS2"},
      {"MARBFAC2", WallPart::Middle, "STNGLS3"},
      {"MARBFAC3", WallPart::Middle, "STNGLS1"},
      {"LITERED", WallPart::Middle, "MOSAIC1"},
      {"LITE5", WallPart::Middle, "MOSAIC1"},
      {"LITE", WallPart::Middle, "GRSTNPB"},         // c4 is zero
      {"FIREBLU1", WallPart::Middle, "REDWALL"},
      {"DOOR1", WallPart::Middle, "DOORWOOD"},
      {"DOOR3", WallPart::Middle, "DOORSTON"},
      {"DOORHI", WallPart::Middle, "DOORWOOD"},
      {"DOORSTOP", WallPart::Middle, "WOODWL"},
      {"DOORTRAK", WallPart::Middle, "WOODWL"},
      {"-", WallPart::Middle, nullptr},
      // Heretic names convert again.
      {"DOORSTON", WallPart::Upper, "BRWNRCKS"},
      {"GRSTNPB", WallPart::Middle, "GRSTNPB"},
      {"METL2", WallPart::Upper, "BRWNRCKS"},
  };
  for (const Case& c : cases) {
    const std::string name = Padded(c.name);
    // The argument is a stored field, but the result is compared as a C string. It must therefore
    // end in a NUL even when the name fills all 8 characters, as "DOORSTON" does.
    const char* result = ConvertedWallTexture(name.data(), c.part);
    if (c.result)
      EXPECT_STREQ(result, c.result) << c.name << " part " << int(c.part);
    else
      EXPECT_EQ(result, nullptr) << c.name << " part " << int(c.part);
  }
}

TEST(ConvertRules, Flats) {
  struct Case { const char* name; const char* ceiling; const char* floor; };   // null: kept
  // The two columns differ in two situations: a sky is kept as a ceiling but becomes "FLOOR04" as
  // a floor, and a name with no rule of its own, such as "FLAT9", becomes "FLOOR25" above and
  // "FLOOR04" below.
  const Case cases[] = {
      {"F_SKY1", nullptr, "FLOOR04"},
      {"NUKAGE1", "FLTSLUD1", "FLTSLUD1"},
      {"FWATER1", "FLTWAWA1", "FLTWAWA1"},
      {"BLOOD1", "FLTSLUD1", "FLTSLUD1"},
      {"LAVA1", "FLTLAVA1", "FLTLAVA1"},
      {"GATE1", "FLTTELE1", "FLTTELE1"},
      {"FLAT1_1", "FLOOR10", "FLOOR10"},
      {"FLOOR1_1", "FLOOR16", "FLOOR16"},
      {"ZZZ1Z1", "FLOOR24", "FLOOR24"},
      {"ZZZ1Z6", "FLOOR19", "FLOOR19"},
      {"FLAT22", "FLOOR16", "FLOOR16"},
      {"FLAT5", "FLOOR17", "FLOOR17"},
      {"CEIL5_1", "FLOOR12", "FLOOR12"},
      {"CEIL5_2", "FLOOR11", "FLOOR11"},
      {"FLAT14", "FLOOR16", "FLOOR16"},
      {"FLOOR4_8", "FLOOR28", "FLOOR28"},
      {"TLITE6_1", "FLOOR09", "FLOOR09"},
      {"FLOOR7_2", "FLOOR18", "FLOOR18"},
      {"CEIL1_3", "FLOOR08", "FLOOR08"},
      {"FLAT1", "FLOOR25", "FLOOR04"},
      {"FLAT5_4", "FLOOR17", "FLOOR17"},
      {"FLAT9", "FLOOR25", "FLOOR04"},
      {"X_S", nullptr, "FLOOR04"},                // any name with "_S" at c1 is sky
      {"FLOOR04", "FLOOR25", "FLOOR04"},          // Heretic names convert again
  };
  for (const Case& c : cases) {
    const std::string name = Padded(c.name);
    // Asks for both planes with the same name, so a rule that ignored the ceiling flag would fail
    // on the sky rows.
    for (bool ceiling : {true, false}) {
      const char* want = ceiling ? c.ceiling : c.floor;
      const char* result = ConvertedFlat(name.data(), ceiling);
      if (want)
        EXPECT_STREQ(result, want) << c.name << (ceiling ? " ceiling" : " floor");
      else
        EXPECT_EQ(result, nullptr) << c.name << (ceiling ? " ceiling" : " floor");
    }
  }
}

TEST(ConvertRules, Things) {
  // A value of 0 in added means that no second thing is made. Three rows have one: 9 gives 10 and
  // 66, 3004 gives 18 and 5, 2048 gives 12 and 55.
  struct Case { int16_t doom, type, added; };
  const Case cases[] = {
      {1, 1, 0},       {2005, 2005, 0},  {9, 10, 66},     {3004, 18, 5},   {2048, 12, 55},
      {3006, 66, 0},   {3001, 45, 0},    {58, 69, 0},     {16, 6, 0},      {2035, 2035, 0},
      {37, 44, 0},     {48, 47, 0},      {47, 37, 0},     {2028, 27, 0},   {63, 17, 0},
      {40, 79, 0},     {39, 80, 0},      {38, 73, 0},     {2014, 81, 0},   {2003, 2003, 0},
      {2004, 2002, 0}, {2006, 2004, 0},  {2047, 16, 0},   {17, 21, 0},     {2025, 83, 0},
      // Anything else, Heretic types included.
      {66, 81, 0},     {10, 81, 0},      {0, 81, 0},      {-1, 81, 0},     {32767, 81, 0},
  };
  for (const Case& c : cases) {
    ThingConversion got = ConvertedThing(c.doom);
    EXPECT_EQ(got.type, c.type) << "type " << c.doom;
    EXPECT_EQ(got.added, c.added) << "type " << c.doom;
  }
}

// ---- Whole levels ----

TEST_F(ConvertLevel, ChangesOnlyNamesAndTypesAndAddsCopies) {
  const SmallLevel before = DoomRoom();
  Install(before);
  ConvertDoomLevel();
  EXPECT_EQ(LevelChanged, 1);
  EXPECT_EQ(MapChanged, 0);   // the geometry is untouched

  // The counts are asserted before the comparison, because it reads four records from each array
  // whatever the count says.
  ASSERT_EQ(VertexCount, 4);
  ASSERT_EQ(LineDefCount, 4);
  EXPECT_TRUE(SameRecord(VertexTable, before.vertexes.data(), 4 * sizeof(Vertex)));
  EXPECT_TRUE(SameRecord(LineDefTable, before.linedefs.data(), 4 * sizeof(LineDef)));

  struct Names { const char *upper, *lower, *normal; };
  // One row per sidedef of the room. Sidedef 2, for example, had "SW1BRN1", "CRACKLE2" and
  // "MIDBARS3"; each part goes through the rules for its own place on the wall.
  const Names want[] = {
      {"DOORSTON", "LAVA1", "GRSTNPB"},
      {"-", "-", "-"},
      {"SW1OFF", "METL2", "GATMETL5"},
      {"BRWNRCKS", "A", "WOODWL"},
  };
  ASSERT_EQ(SideDefCount, 4);
  for (int i = 0; i < 4; i++) {
    const SideDef& sd = SideDefTable[i];
    // Shorter names overwrite longer ones completely.
    EXPECT_EQ(Field(sd.upper), Padded(want[i].upper)) << "sidedef " << i;
    EXPECT_EQ(Field(sd.lower), Padded(want[i].lower)) << "sidedef " << i;
    EXPECT_EQ(Field(sd.normal), Padded(want[i].normal)) << "sidedef " << i;
    EXPECT_EQ(sd.xoff, before.sidedefs[i].xoff);
    EXPECT_EQ(sd.yoff, before.sidedefs[i].yoff);
    EXPECT_EQ(sd.sector, before.sidedefs[i].sector);
  }

  ASSERT_EQ(SectorCount, 2);
  EXPECT_EQ(Field(SectorTable[0].ceilt), Padded("F_SKY1"));
  EXPECT_EQ(Field(SectorTable[0].floort), Padded("FLOOR04"));
  EXPECT_EQ(Field(SectorTable[1].ceilt), Padded("FLTSLUD1"));
  EXPECT_EQ(Field(SectorTable[1].floort), Padded("FLTSLUD1"));
  for (int i = 0; i < 2; i++) {
    // Starts from the old sector and takes over just the two new names, which were checked above.
    // The comparison then demands that heights, light, type and tag are unchanged.
    Sector expected = before.sectors[i];
    std::memcpy(expected.floort, SectorTable[i].floort, 8);
    std::memcpy(expected.ceilt, SectorTable[i].ceilt, 8);
    EXPECT_TRUE(SameRecord(&SectorTable[i], &expected, sizeof(Sector))) << "sector " << i;
  }

  // The Doom type 9 becomes 10 with a copy of type 66 appended at its place,
  // with its angle and flags; the Heretic 66 that was there is not a Doom
  // thing and becomes 81, while the appended 66 is left alone.
  const std::vector<Thing> want_things = {
      {32, 16, 90, 1, 7}, {-8, 40, 270, 10, 12}, {5, 6, 45, 81, 4}, {-8, 40, 270, 66, 12}};
  ASSERT_EQ(ThingCount, 4);
  for (int i = 0; i < 4; i++)
    EXPECT_TRUE(SameRecord(&ThingTable[i], &want_things[i], sizeof(Thing))) << "thing " << i;
}

TEST_F(ConvertLevel, AddedThingsFollowTheOriginalsInOrder) {
  SmallLevel level;
  // Each of the three things adds another, so the originals stay at 0 to 2 and the copies land at
  // 3 to 5 in the same order. Thing 4 is therefore the copy made for thing 1 and has its position,
  // angle and flags.
  level.things = {{1, 2, 0, 3004, 7}, {3, 4, 180, 2048, 1}, {5, 6, 90, 9, 2}};
  Install(level);
  ConvertDoomLevel();
  std::vector<int> types;
  for (int i = 0; i < ThingCount; i++) types.push_back(ThingTable[i].type);
  EXPECT_EQ(types, (std::vector<int>{18, 12, 10, 5, 55, 66}));
  EXPECT_EQ(ThingTable[4].x, 3);
  EXPECT_EQ(ThingTable[4].angle, 180);
  EXPECT_EQ(ThingTable[4].flags, 1);

  // A level without anything converts to itself, changed.
  ClearLevelArrays();
  ConvertDoomLevel();
  EXPECT_EQ(ThingCount, 0);
  EXPECT_EQ(LevelChanged, 1);
}

// A level can hold no more than 32767 things: one that already holds that
// many keeps its count, and its Doom things still get their new types.
TEST_F(ConvertLevel, FullThingArrayGetsNoAddedThings) {
  SmallLevel level;
  // 32767 is the largest value an int16_t count can hold. Thing 100 would normally add a thing of
  // type 66, which has no place here, while its own type must still become 10.
  level.things.assign(32767, Thing{0, 0, 0, 3001, 7});
  level.things[100] = {8, 8, 90, 9, 7};
  Install(level);
  ConvertDoomLevel();
  EXPECT_EQ(ThingCount, 32767);
  EXPECT_EQ(ThingTable[100].type, 10);
  EXPECT_EQ(ThingTable[0].type, 45);
  // The last element shows that the pass went on to the end after it had met a thing whose copy
  // did not fit.
  EXPECT_EQ(ThingTable[32766].type, 45);
}

TEST_F(ConvertLevel, AsksFirstUnlessExpert) {
  Enter(0);
  struct Case { int16_t expertSetting; std::vector<int> keys; bool converted; };
  const Case cases[] = {
      {0, {'n'}, false},
      {0, {keys::Esc}, false},
      {0, {'Y'}, true},
      {1, {}, true},   // no question: nothing is read
  };
  for (const Case& c : cases) {
    // Installed anew for each case, since a conversion in one case would change the thing count
    // the next one starts from.
    Install(DoomRoom());
    expert = c.expertSetting;
    HeadlessClearInput();
    for (int k : c.keys) HeadlessPushKey(k);
    EXPECT_EQ(AskAndConvertDoomLevel(), c.converted);
    // The answer has been taken from the queue, so it was the question that read it.
    EXPECT_EQ(HeadlessPendingKeys(), 0);
    // The room has three things, and its one thing of type 9 adds a fourth when the level is
    // converted.
    EXPECT_EQ(ThingCount, c.converted ? 4 : 3);
    EXPECT_EQ(LevelChanged, c.converted ? 1 : 0);
  }
  // The question in its box, centred: 46 characters wide.
  Install(DoomRoom());
  expert = 0;
  HeadlessPushKey('n');
  AskAndConvertDoomLevel();
  // The box is 46 * 8 + 22 = 390 pixels wide and 53 high. Its two lines of text stand 10 pixels
  // apart.
  const int x = (ScreenMaxX - 46 * 8 - 22) / 2, y = (ScreenMaxY - 53) / 2;
  EXPECT_TRUE(TextShown(x + 10, y + 8, "This will change all textures and things", 15));
  EXPECT_TRUE(TextShown(x + 10, y + 18, "Do you really want to do this?", 15));
}

// The things pass grows the array while it converts: wherever that moves the
// arrays or writes them out to disk, the result is the same.
TEST_F(ConvertLevel, SameResultWhereverTheArraysAreSwappedOut) {
  ScratchDir dir;
  // Copied into a string before setenv, which may invalidate the pointer that getenv returned. An
  // unset variable is remembered as an empty string.
  const std::string oldTmp = getenv("TMPDIR") ? getenv("TMPDIR") : "";
  setenv("TMPDIR", dir.path.c_str(), 1);   // the swap files
  SmallLevel level = DoomRoom();
  // Odd numbers give type 9 and even ones 3004, and both add a thing. With the room's own three
  // there are 303 things before the conversion and 303 + 301 = 604 after it, so the array must
  // grow a lot.
  for (int i = 0; i < 300; i++) level.things.push_back({int16_t(i), 0, 0, int16_t(i % 2 ? 9 : 3004), 7});
  for (int i = 0; i < 400; i++) level.sectors.push_back(MakeSector("FLAT14", "CEIL5_1"));
  for (int i = 0; i < 400; i++) level.sidedefs.push_back(MakeSideDef("STARTAN3", "-", "DOOR3", 1));

  // Requires the five kinds together before it reads the table pointers, because arrays that were
  // swapped out or moved cannot be read through older pointers.
  auto bytes = [] {
    RequireObjects(KindThing, KindLineDef, KindSideDef, KindVertex, KindSector);
    std::string out;
    out.append(reinterpret_cast<const char*>(ThingTable), ThingCount * sizeof(Thing));
    out.append(reinterpret_cast<const char*>(SideDefTable), SideDefCount * sizeof(SideDef));
    out.append(reinterpret_cast<const char*>(SectorTable), SectorCount * sizeof(Sector));
    return out;
  };
  Install(level);
  ConvertDoomLevel();
  const std::string expected = bytes();
  // Static, so that the hook's lambda can count without capturing anything. It keeps its value if
  // the test is run again in the same process, hence the reset.
  static size_t chunks;
  chunks = 0;
  SwapChunkHook = [](bool, size_t) { chunks++; };
  // Tries 17 budgets, from no spare byte up to 2048, so that memory runs short at different points
  // of the conversion.
  for (size_t slack = 0; slack <= 2048; slack += 128) {
    Install(level);
    // Nothing may stay required when the budget is set, or the arrays could not be swapped out to
    // make room. The level is installed before that, outside the limit.
    RequireObjects(0);
    PlatformSetAllocBudget(PlatformBytesInUse() + slack);
    const int exit = CatchExit(ConvertDoomLevel);
    // The limit is lifted before the results are gathered, as reading the arrays back needs memory
    // of its own.
    PlatformSetAllocBudget(0);
    ASSERT_EQ(exit, -1) << slack << " bytes to spare";
    ASSERT_EQ(bytes(), expected) << slack << " bytes to spare";
  }
  SwapChunkHook = nullptr;
  // Without this the loop could pass with no array ever written out, and would say nothing about
  // swapping.
  EXPECT_GT(chunks, 0u);
  ClearLevelArrays();
  setenv("TMPDIR", oldTmp.c_str(), 1);
  if (oldTmp.empty()) unsetenv("TMPDIR");
}

// A real Doom level: every name and type changes as its rule says, nothing
// else changes, and each added thing copies the thing it was made for.
TEST_F(ConvertLevel, FreedoomLevel) {
  ScratchDir dir;
  testing::internal::CaptureStdout();
  MountMainWad(FreedoomWad);
  LoadLevel(1, 1);
  testing::internal::GetCapturedStdout();
  RequireObjects(KindThing, KindLineDef, KindSideDef, KindVertex, KindSector);
  ASSERT_GT(SideDefCount, 1000);
  // The arrays are rewritten in place, so the old records are copied out first. Pointers into the
  // tables would show the new values.
  const auto things = RecordsOf(ThingTable, ThingCount);
  const auto linedefs = RecordsOf(LineDefTable, LineDefCount);
  const auto sidedefs = RecordsOf(SideDefTable, SideDefCount);
  const auto vertexes = RecordsOf(VertexTable, VertexCount);
  const auto sectors = RecordsOf(SectorTable, SectorCount);

  ConvertDoomLevel();
  // Adding things may have moved or swapped the arrays, so they are required again before the
  // tables are read.
  RequireObjects(KindThing, KindLineDef, KindSideDef, KindVertex, KindSector);

  ASSERT_EQ(LineDefCount, static_cast<int16_t>(linedefs.size()));
  ASSERT_EQ(VertexCount, static_cast<int16_t>(vertexes.size()));
  EXPECT_TRUE(SameRecord(LineDefTable, linedefs.data(), linedefs.size() * sizeof(LineDef)));
  EXPECT_TRUE(SameRecord(VertexTable, vertexes.data(), vertexes.size() * sizeof(Vertex)));

  // A null rule means that the name must still be the old one. Callers work the rule out from the
  // old record: Heretic names convert again, so asking about the new name could give another
  // answer.
  auto expectName = [](const char* now, const char* old, const char* rule, const std::string& what) {
    EXPECT_EQ(Field(now), rule ? Padded(rule) : Field(old)) << what;
  };
  ASSERT_EQ(SideDefCount, static_cast<int16_t>(sidedefs.size()));
  std::set<std::string> lowers;
  for (size_t i = 0; i < sidedefs.size(); i++) {
    const SideDef &now = SideDefTable[i], &old = sidedefs[i];
    const std::string what = "sidedef " + std::to_string(i);
    expectName(now.upper, old.upper, ConvertedWallTexture(old.upper, WallPart::Upper), what);
    expectName(now.lower, old.lower, ConvertedWallTexture(old.lower, WallPart::Lower), what);
    expectName(now.normal, old.normal, ConvertedWallTexture(old.normal, WallPart::Middle), what);
    EXPECT_EQ(now.xoff, old.xoff);
    EXPECT_EQ(now.yoff, old.yoff);
    EXPECT_EQ(now.sector, old.sector);
    lowers.insert(Field(now.lower));
  }
  // Lower textures end as "-", "LAVA1" or one of the shared rules' names.
  for (const std::string& name : lowers)
    EXPECT_TRUE((std::set<std::string>{Padded("-"), Padded("LAVA1"), Padded("METL2"), Padded("SW1OFF"),
                                       Padded("WOODWL"), Padded("DOOREXIT")})
                    .count(name))
        << name.c_str();

  ASSERT_EQ(SectorCount, static_cast<int16_t>(sectors.size()));
  // Counts the sky ceilings, to be sure that the level has names which the conversion keeps.
  int skies = 0;
  for (size_t i = 0; i < sectors.size(); i++) {
    const Sector &now = SectorTable[i], &old = sectors[i];
    const std::string what = "sector " + std::to_string(i);
    expectName(now.ceilt, old.ceilt, ConvertedFlat(old.ceilt, true), what);
    expectName(now.floort, old.floort, ConvertedFlat(old.floort, false), what);
    if (Field(now.ceilt) == Padded("F_SKY1")) skies++;
    EXPECT_EQ(now.floorh, old.floorh);
    EXPECT_EQ(now.light, old.light);
    EXPECT_EQ(now.tag, old.tag);
  }
  EXPECT_GT(skies, 0);

  // Things: the originals in place, then one copy per added thing, in order.
  size_t added = 0;
  for (size_t i = 0; i < things.size(); i++) {
    const Thing& now = ThingTable[i];
    const ThingConversion c = ConvertedThing(things[i].type);
    EXPECT_EQ(now.type, c.type) << "thing " << i;
    EXPECT_EQ(now.x, things[i].x);
    EXPECT_EQ(now.angle, things[i].angle);
    if (c.added == 0) continue;
    // Counts on only when a thing adds another, so n is the place where this thing's copy must be.
    // In a level of 100 things, the first copy is expected at 100 and the second at 101.
    const size_t n = things.size() + added++;
    ASSERT_LT(n, size_t(ThingCount));
    const Thing& copy = ThingTable[n];
    EXPECT_EQ(copy.type, c.added) << "thing " << n;
    EXPECT_EQ(copy.x, things[i].x);
    EXPECT_EQ(copy.y, things[i].y);
    EXPECT_EQ(copy.angle, things[i].angle);
    EXPECT_EQ(copy.flags, things[i].flags);
  }
  // Rules out further things behind the last expected copy, which the loop would not have looked
  // at.
  EXPECT_EQ(size_t(ThingCount), things.size() + added);
  ForgetLevel();
  CloseAllWads();
}
