#include "dialogs/checks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "toolkit/keys.h"
#include "level/level.h"
#include "level/texnames.h"
#include "services/settings.h"
#include "services/shell.h"
#include "support/level_arrays.h"
#include "support/screen.h"
#include "support/testenv.h"
#include "wad/memory.h"
#include "wad/names.h"
#include "wad/swap.h"
#include "wad/wadfile.h"

namespace {

void Name(char* field, const char* name) { CopyNameField(field, name); }

Sector Room(int floor = 0, int ceiling = 128, const char* ceilt = "CEIL") {
  return RoomSector(floor, ceiling, 160, "FLAT", ceilt);
}

using Level = LevelRecords;

// A square room drawn clockwise (its inside on the right), sector 0, and
// the same room drawn the other way round when `inward` is false.
Level Square(bool inward = true) {
  Level l;
  l.vertexes = {{0, 0}, {0, 64}, {64, 64}, {64, 0}};
  for (int i = 0; i < 4; i++)
    l.linedefs.push_back(inward ? WallLine(i, (i + 1) % 4, i) : WallLine((i + 1) % 4, i, i));
  l.sidedefs.assign(4, WallSide(0));
  l.sectors = {Room()};
  return l;
}

std::vector<LineDef> LineDefs() { return {LineDefTable, LineDefTable + LineDefCount}; }

class ChecksTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    Enter(0);
    savedQuieter = quieter;
    savedExpert = expert;
    savedDebug = debug;
    quieter = 1;
    expert = 0;
    debug = 1;
    log = std::tmpfile();
    LogStream = log;
    ResetSwapSlots();
  }
  void TearDown() override {
    LogStream = nullptr;
    std::fclose(log);
    quieter = savedQuieter;
    expert = savedExpert;
    debug = savedDebug;
    ForgetLevel();
    ScreenTest::TearDown();
  }
  std::string Log() { return StreamText(log); }
  static int Colour(int c) { return PaletteIndexOf(c); }
  FILE* log = nullptr;
  int16_t savedQuieter = 0, savedExpert = 0, savedDebug = 0;
};

void ExpectStop(const CheckStop& stop, int kind, int number) {
  EXPECT_EQ(stop.kind, kind);
  EXPECT_EQ(stop.number, number);
}

// --- the boxes -----------------------------------------------------------

TEST_F(ChecksTest, ReportBoxShowsItsLinesAndTellsEscapeFromOtherKeys) {
  const int w = 27, width = 8 * w + 22, height = 73;
  const int x = (ScreenMaxX - width) / 2, y = (ScreenMaxY - height) / 2;
  HeadlessPushKey(keys::Esc);
  EXPECT_TRUE(ReportCheckFailure(-1, -1, "one", "two", false));
  EXPECT_TRUE(TextShown(x + 10, y + 8, "Verification failed:", Colour(4)));
  EXPECT_TRUE(TextShown(x + 10, y + 18, "one", Colour(15)));
  EXPECT_TRUE(TextShown(x + 10, y + 28, "two", Colour(15)));
  EXPECT_TRUE(TextShown(x + 10, y + 48, "Press Esc to see the object,", Colour(14)));
  EXPECT_TRUE(TextShown(x + 10, y + 58, "or any other key to continue", Colour(14)));

  HeadlessPushKey(keys::Space);
  EXPECT_FALSE(ReportCheckFailure(-1, -1, "one", "two", false));
  EXPECT_TRUE(TextShown(x + 4 * w - 94, y + 28, "Verifying other objects...", Colour(0)));
  EXPECT_FALSE(TextShown(x + 10, y + 18, "one", Colour(15)));
  EXPECT_EQ(Log(), "\tone\n\ttwo\n\tone\n\ttwo\n");
}

TEST_F(ChecksTest, FatalReportIsWiderAndWarnsOfTheCrash) {
  const int w = 44, width = 8 * w + 22, height = 63;
  const int x = (ScreenMaxX - width) / 2, y = (ScreenMaxY - height) / 2;
  HeadlessPushKey(keys::Esc);
  ReportCheckFailure(-1, -1, "only line", nullptr, true);
  EXPECT_TRUE(TextShown(x + 10, y + 18, "only line", Colour(15)));
  EXPECT_TRUE(TextShown(x + 10, y + 28, "HERETIC will crash if you play with this level.", Colour(15)));
  EXPECT_TRUE(TextShown(x + 10, y + 48, "Press any key to see the object", Colour(14)));
  EXPECT_EQ(Log(), "\tonly line\n\n");
}

TEST_F(ChecksTest, StatisticsRoundToTheNearestKilobyteAndGreySwappedArrays) {
  Level l;
  l.vertexes.assign(2, Vertex{0, 0});
  l.linedefs.assign(37, WallLine(0, 1, -1));   // 518 bytes
  l.sectors.assign(3, Room());
  l.Load();
  Sector* saved = SectorTable;
  SectorTable = nullptr;   // as if written out to disk
  const int x = (ScreenMaxX - 270) / 2, y = (ScreenMaxY - 100) / 2;
  ShowLevelStatistics();
  SectorTable = saved;
  EXPECT_TRUE(TextShown(x + 10, y + 5, "Statistics", Colour(15)));
  EXPECT_TRUE(TextShown(x + 10, y + 35, "Number of Vertices:    2 (0 K)", Colour(0)));
  EXPECT_TRUE(TextShown(x + 10, y + 45, "Number of LineDefs:   37 (1 K)", Colour(0)));
  EXPECT_TRUE(TextShown(x + 10, y + 65, "Number of Sectors:     3 (0 K)", Colour(8)));
  EXPECT_TRUE(TextShown(x + 10, y + 85, "Press any key to continue...", Colour(14)));

  l.linedefs.resize(36);   // 504 bytes
  l.Load();
  ShowLevelStatistics();
  EXPECT_TRUE(TextShown(x + 10, y + 45, "Number of LineDefs:   36 (0 K)", Colour(0)));
}

TEST_F(ChecksTest, NamesMatchOnEightCharactersWhateverTheCase) {
  char a[] = "FLOOR04", b[] = "LONGNAME", c[] = "-";
  char* list[] = {a, b, c};
  const char field[8] = {'l', 'o', 'n', 'g', 'n', 'a', 'm', 'e'};   // no terminator
  EXPECT_TRUE(IsNameInList("floor04", list, 3));
  EXPECT_TRUE(IsNameInList(field, list, 3));
  EXPECT_TRUE(IsNameInList("-", list, 3));
  EXPECT_FALSE(IsNameInList("FLOOR0", list, 3));
  EXPECT_FALSE(IsNameInList("FLOOR045", list, 3));
  EXPECT_FALSE(IsNameInList("-", list, 2));
  EXPECT_FALSE(IsNameInList("FLOOR04", nullptr, 0));
}

// --- closed sectors ----------------------------------------------------

TEST_F(ChecksTest, ClosedRoomPassesAndAnOpenOneNamesTheVertex) {
  Square().Load();
  ExpectStop(VerifySectorsClosed(), 0, -1);
  EXPECT_EQ(Log(), "\nVerifying Sectors...\n");

  Level open = Square();
  open.linedefs.pop_back();   // 3 -> 0 is gone
  open.Load();
  ExpectStop(VerifySectorsClosed(), KindVertex, 0);
  EXPECT_NE(Log().find("\tSector #0 is not closed!\n\tThere is no SideDef ending at Vertex #0\n"),
            std::string::npos);

  // Going on shows the other end, then the sides facing the void.
  HeadlessPushKey(keys::Space);
  ExpectStop(VerifySectorsClosed(), KindVertex, 3);
  EXPECT_NE(Log().find("There is no SideDef starting at Vertex #3"), std::string::npos);
}

TEST_F(ChecksTest, SidesFacingTheWrongSectorOrNothingAreReported) {
  Square(false).Load();   // every first side looks outwards
  ExpectStop(VerifySectorsClosed(), KindLineDef, 0);
  EXPECT_NE(Log().find("\tSector #0 is not closed!\n\tCheck LineDef #0 (first SideDef: #0)\n"),
            std::string::npos);

  // The same outward room inside a larger room of sector 1.
  Level nested = Square(false);
  nested.vertexes.insert(nested.vertexes.end(), {{-64, -64}, {-64, 128}, {128, 128}, {128, -64}});
  for (int i = 0; i < 4; i++) nested.linedefs.push_back(WallLine(4 + i, 4 + (i + 1) % 4, 4 + i));
  nested.sidedefs.insert(nested.sidedefs.end(), 4, WallSide(1));
  nested.sectors.push_back(Room());
  nested.Load();
  ExpectStop(VerifySectorsClosed(), KindLineDef, 0);
  EXPECT_NE(Log().find("\tSectors #0 and #1 are not closed!\n"
                       "\tCheck LineDef #0 (first SideDef: #0) and the one facing it\n"),
            std::string::npos);
}

// --- cross-references --------------------------------------------------

TEST_F(ChecksTest, BrokenLineDefsAreFatal) {
  struct Case {
    LineDef line;
    const char* message;
  } cases[] = {
      {WallLine(0, 1, -1), "ERROR: LineDef #4 has no first SideDef!"},
      {WallLine(0, 1, 2, 2), "ERROR: LineDef #4 uses the same SideDef twice (#2)"},
      {WallLine(1, 1, 0), "ERROR: LineDef #4 uses the same Vertex twice (#1)"},
  };
  for (const Case& c : cases) {
    Level l = Square();
    l.linedefs.push_back(c.line);
    l.Load();
    HeadlessPushKey(keys::Space);   // any key goes to the object
    ExpectStop(VerifyReferences(), KindLineDef, 4);
    EXPECT_NE(Log().find(std::string("\t") + c.message + "\n\n"), std::string::npos) << c.message;
    EXPECT_EQ(HeadlessPendingKeys(), 0);
    EXPECT_EQ(LevelChanged, 0);
  }
}

TEST_F(ChecksTest, CleanLevelAsksNothing) {
  Square().Load();
  const std::vector<LineDef> before = LineDefs();
  PushKeys({keys::Y, keys::Y, keys::Y, keys::Y, keys::Y, keys::Y, keys::Y});
  ExpectStop(VerifyReferences(), 0, -1);
  EXPECT_EQ(HeadlessPendingKeys(), 7);
  EXPECT_EQ(LevelChanged, 0);
  EXPECT_EQ(0, std::memcmp(before.data(), LineDefTable, before.size() * sizeof(LineDef)));
}

TEST_F(ChecksTest, RedundantLineDefsKeepTheLowestNumbered) {
  // Linedefs 4, 10 and 12 join vertexes 7 and 9 (12 the other way round);
  // every other linedef joins a pair of its own.
  Level l;
  for (int i = 0; i < 20; i++) l.vertexes.push_back(Vertex{int16_t(i * 8), int16_t(i % 3)});
  int next = 10;
  for (int i = 0; i < 13; i++) {
    if (i == 4 || i == 10) l.linedefs.push_back(WallLine(7, 9, i));
    else if (i == 12) l.linedefs.push_back(WallLine(9, 7, i));
    else {
      l.linedefs.push_back(WallLine(next % 20, (next + 1) % 20, i));
      next += 2;
    }
  }
  l.sidedefs.assign(13, WallSide(0));
  l.sectors = {Room()};
  // Vertexes 0..6 and 8 serve the other linedefs only if they are listed:
  // make sure every vertex is used so that only the redundant ones go.
  for (int v = 0; v < 20; v++) {
    bool used = false;
    for (const LineDef& d : l.linedefs) used = used || d.start == v || d.end == v;
    if (!used) {
      l.linedefs.push_back(WallLine(v, v == 19 ? 0 : v + 1, int(l.sidedefs.size())));
      l.sidedefs.push_back(WallSide(0));
    }
  }
  l.Load();
  const int count = LineDefCount;

  HeadlessPushKey(keys::N);
  VerifyReferences();
  EXPECT_EQ(LineDefCount, count);
  EXPECT_EQ(LevelChanged, 0);

  HeadlessPushKey(keys::Y);
  VerifyReferences();
  ASSERT_EQ(LineDefCount, count - 2);
  int between = 0;
  for (int i = 0; i < LineDefCount; i++)
    if ((LineDefTable[i].start == 7 && LineDefTable[i].end == 9) ||
        (LineDefTable[i].start == 9 && LineDefTable[i].end == 7))
    {
      between++;
      EXPECT_EQ(i, 4);
    }
  EXPECT_EQ(between, 1);
  EXPECT_EQ(LevelChanged, 1);
}

// One level with one fault of each later kind: one-sided without the Im
// bit (0), one-sided with the 2S bit (1), two-sided without it (2), an
// unused vertex, an unused sidedef, a sector no linedef reaches.
Level FaultyFlags() {
  Level l = Square();
  l.linedefs[0].flags = 0;
  l.linedefs[1].flags = 1 | 4;
  l.vertexes.push_back({32, 32});       // 4, on the diagonal
  l.vertexes.push_back({200, 200});     // 5, unused
  l.linedefs.push_back(WallLine(0, 4, 4, 5, 0));   // two-sided, no 2S bit
  l.linedefs.push_back(WallLine(4, 2, 6, 7, 4));
  l.sidedefs.insert(l.sidedefs.end(), 4, WallSide(0));
  l.sidedefs.push_back(WallSide(1));        // 8: unused, faces sector 1
  l.sectors.push_back(Room());          // 1: only the unused sidedef faces it
  return l;
}

TEST_F(ChecksTest, EachQuestionFixesOnlyItsOwnFault) {
  for (int yes = 0; yes < 7; yes++) {   // 6: every answer no
    SCOPED_TRACE(yes);
    FaultyFlags().Load();
    for (int q = 0; q < 6; q++) HeadlessPushKey(q == yes ? keys::Y : keys::N);
    ExpectStop(VerifyReferences(), 0, -1);
    EXPECT_EQ(HeadlessPendingKeys(), 0);
    EXPECT_EQ(LineDefTable[0].flags, yes == 0 ? 1 : 0);
    EXPECT_EQ(LineDefTable[1].flags, yes == 1 ? 1 : 5);
    EXPECT_EQ(LineDefTable[4].flags, yes == 2 ? 4 : 0);
    EXPECT_EQ(VertexCount, yes == 3 ? 5 : 6);
    // Deleting a sector deletes the sidedefs facing it as well.
    EXPECT_EQ(SideDefCount, yes == 4 || yes == 5 ? 8 : 9);
    EXPECT_EQ(SectorCount, yes == 5 ? 1 : 2);
    EXPECT_EQ(LevelChanged, yes < 6 ? 1 : 0);
    EXPECT_EQ(LineDefCount, 6);
  }
}

TEST_F(ChecksTest, ExpertGetsEveryFixWithoutQuestions) {
  expert = 1;
  FaultyFlags().Load();
  ExpectStop(VerifyReferences(), 0, -1);
  EXPECT_EQ(LineDefTable[0].flags, 1);
  EXPECT_EQ(LineDefTable[1].flags, 1);
  EXPECT_EQ(LineDefTable[4].flags, 4);
  EXPECT_EQ(VertexCount, 5);
  EXPECT_EQ(SideDefCount, 8);
  // The unused sidedef went first, and with it the last reference to
  // sector 1, which then goes too.
  EXPECT_EQ(SectorCount, 1);
}

// --- missing textures ----------------------------------------------------

TEST_F(ChecksTest, SectorsWithoutFlatsOrRoomAreFatal) {
  struct Case {
    Sector sector;
    const char* line1;   // null: passes
  };
  Sector noCeiling = Room(), noFloor = Room();
  Name(noCeiling.ceilt, "-");
  Name(noFloor.floort, "-");
  // "-" ends at its terminator, whatever follows it; "--" is a name.
  Sector junkAfterDash = Room(), twoDashes = Room();
  std::memcpy(junkAfterDash.ceilt, "-\0JUNK\0\0", 8);
  Name(twoDashes.ceilt, "--");
  const Case cases[] = {
      {noCeiling, "Error: Sector #1 has no ceiling texture"},
      {junkAfterDash, "Error: Sector #1 has no ceiling texture"},
      {twoDashes, nullptr},
      {noFloor, "Error: Sector #1 has no floor texture"},
      {Room(64, 32), "Error: Sector #1 has its ceiling lower than its floor"},
      {Room(0, 1024), "Error: Sector #1 has its ceiling too high"},
      {Room(-512, 512), "Error: Sector #1 has its ceiling too high"},
      {Room(0, 1023), nullptr},
      {Room(16, 16), nullptr},
  };
  for (const Case& c : cases) {
    Level l = Square();
    l.sectors.push_back(c.sector);
    l.Load();
    std::fseek(log, 0, SEEK_END);
    const long before = std::ftell(log);
    if (c.line1) {
      ExpectStop(VerifyMissingTextures(), KindSector, 1);
      EXPECT_NE(Log().substr(before).find(std::string("\t") + c.line1 + "\n"), std::string::npos)
          << c.line1;
    } else {
      ExpectStop(VerifyMissingTextures(), 0, -1);
    }
  }
}

TEST_F(ChecksTest, MissingWallTexturesAreOfferedTheDefaults) {
  // Two rooms through the wall x = 64 (linedef 4, first side in room 0).
  struct Case {
    Sector front, back;
    bool oneSided;
    const char* line1;   // null: passes
    int sidedef;
    size_t field;
    const char* replacement;
  };
  const size_t upper = offsetof(SideDef, upper), lower = offsetof(SideDef, lower),
               normal = offsetof(SideDef, normal);
  const Case cases[] = {
      {Room(), Room(), true, "Error in one-sided Linedef #4: SideDef #4 has no normal texture", 4,
       normal, walltexture},
      {Room(0, 128), Room(0, 96), false,
       "Error in first SideDef of Linedef #4: SideDef #4 has no upper texture", 4, upper, uppertexture},
      {Room(0, 128, "F_SKY1"), Room(0, 96, "F_SKY1"), false, nullptr, 0, 0, nullptr},
      {Room(0, 128, "F_SKY1"), Room(0, 96), false,
       "Error in first SideDef of Linedef #4: SideDef #4 has no upper texture", 4, upper, uppertexture},
      {Room(0, 128), Room(16, 128), false,
       "Error in first SideDef of Linedef #4: SideDef #4 has no lower texture", 4, lower, lowertexture},
      {Room(0, 96), Room(0, 128), false,
       "Error in second SideDef of Linedef #4: SideDef #5 has no upper texture", 5, upper, uppertexture},
      {Room(16, 128), Room(0, 128), false,
       "Error in second SideDef of Linedef #4: SideDef #5 has no lower texture", 5, lower, lowertexture},
      {Room(0, 128), Room(0, 128), false, nullptr, 0, 0, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line1 ? c.line1 : "passes");
    Level l = Square();
    l.sectors = {c.front, c.back};
    l.linedefs.push_back(c.oneSided ? WallLine(2, 3, 4) : WallLine(2, 3, 4, 5));
    l.sidedefs.push_back(WallSide(0, c.oneSided ? "-" : "-"));
    l.sidedefs.push_back(WallSide(1, "-"));
    l.Load();
    ExpectStop(VerifyMissingTextures(), c.line1 ? KindLineDef : 0, c.line1 ? 4 : -1);
    if (!c.line1) continue;
    EXPECT_NE(Log().find(std::string("\t") + c.line1 + "\n\tDo you want to set the texture to \"" +
                         c.replacement + "\" and continue?\n"),
              std::string::npos);
    EXPECT_EQ(LevelChanged, 0);
    const std::vector<SideDef> before(SideDefTable, SideDefTable + SideDefCount);

    HeadlessPushKey(keys::Space);
    VerifyMissingTextures();
    std::vector<SideDef> expected = before;
    CopyNameField(reinterpret_cast<char*>(&expected[c.sidedef]) + c.field, c.replacement);
    EXPECT_EQ(0, std::memcmp(expected.data(), SideDefTable, expected.size() * sizeof(SideDef)));
    EXPECT_EQ(LevelChanged, 1);
  }
}

// --- texture names -------------------------------------------------------

TEST_F(ChecksTest, UnknownNamesAreReportedInOrder) {
  char f1[] = "FLAT", f2[] = "CEIL", f3[] = "FLOOR04", w1[] = "WALL", w2[] = "-";
  char* flats[] = {f1, f2, f3};
  char* walls[] = {w1, w2};
  FlatNames = flats;
  FlatCount = 3;
  WallTextureNames = walls;
  WallTextureCount = 2;
  Level l = Square();
  Name(l.sectors[0].floort, "floor04");
  l.Load();
  ExpectStop(VerifyTextureNames(), 0, -1);
  EXPECT_EQ(Log(), "\nVerifying texture names...\n");

  Name(l.sectors[0].ceilt, "NOSUCHFL");
  Name(l.sidedefs[2].lower, "BADWALL");
  l.Load();
  ExpectStop(VerifyTextureNames(), KindSector, 0);
  EXPECT_NE(Log().find("\tInvalid ceiling texture in Sector #0\n"
                       "\tThe name \"NOSUCHFL\" is not a floor/ceiling texture\n"),
            std::string::npos);
  HeadlessPushKey(keys::Space);
  ExpectStop(VerifyTextureNames(), KindSideDef, 2);
  EXPECT_NE(Log().find("\tInvalid lower texture in SideDef #2\n"
                       "\tThe name \"BADWALL\" is not a wall texture\n"),
            std::string::npos);
  FlatNames = WallTextureNames = nullptr;
  FlatCount = WallTextureCount = 0;
}

// --- starting points -----------------------------------------------------

TEST_F(ChecksTest, StartingPointsDecideWhetherToSave) {
  struct Case {
    std::vector<int> types;
    bool expertOn;
    int key;          // 0: no question may be asked
    bool result;
    const char* line1;
  };
  const Case cases[] = {
      {{2, 3, 4, 11, 11, 11, 11}, false, keys::Y, true,
       "Warning: there is no player 1 starting point!  HERETIC will crash if"},
      {{2, 3}, true, keys::N, false, "Warning: there is no player 1 starting point!  HERETIC will crash if"},
      {{1}, true, 0, true, nullptr},
      {{1, 2, 4}, false, keys::Y, false,
       "Warning: there is no player 3 starting point.  You will not be able to"},
      {{1, 2, 3, 4}, false, keys::N, true,
       "Warning: there are no DeathMatch starting points.  You need at least four"},
      {{1, 2, 3, 4, 11}, false, keys::Y, false,
       "Warning: there is only one DeathMatch starting point.  You need at least four"},
      {{1, 2, 3, 4, 11, 11, 11}, false, keys::N, true,
       "Warning: there are only 3 DeathMatch starting points.  You need at least four"},
      {{4, 3, 2, 1, 11, 11, 11, 11}, false, 0, true, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line1 ? c.line1 : "no question");
    Level l;
    for (int type : c.types) l.things.push_back(Thing{0, 0, 0, int16_t(type), 7});
    l.Load();
    expert = c.expertOn;
    HeadlessClearInput();
    HeadlessPushKey(c.key ? c.key : keys::Y);
    EXPECT_EQ(ConfirmStartingPoints(), c.result);
    EXPECT_EQ(HeadlessPendingKeys(), c.key ? 0 : 1);
    if (c.line1) {
      // The second lines of the multi-player warnings are the longer ones.
      const char* line2 = c.types.size() > 0 && c.types[0] == 1
                              ? "starting points to play DeathMatch games.  Press Y to return to the editor."
                              : "";
      if (std::strstr(c.line1, "player 3"))
        line2 = "use this level for multi-player games.  Press Y to return to the editor.";
      if (std::strstr(c.line1, "player 1")) line2 = "";
      const int w = static_cast<int>(std::max(std::strlen(c.line1), std::strlen(line2))), h = 53;
      const int x = (ScreenMaxX - w * 8 - 22) / 2, y = (ScreenMaxY - h) / 2;
      EXPECT_TRUE(TextShown(x + 10, y + 8, c.line1, Colour(15)));
    }
  }
}

// --- level data from anywhere --------------------------------------------

TEST_F(ChecksTest, ReferencesOutOfRangeAreNeverFollowed) {
  Level l = Square();
  l.linedefs.push_back(WallLine(0, 900, 500, 700));
  l.linedefs.push_back(WallLine(-3, 2, 1, -9));
  l.sidedefs[1].sector = 77;
  l.sidedefs[2].sector = -5;
  l.Load();
  auto keys = [] {
    HeadlessClearInput();
    for (int i = 0; i < 40; i++) HeadlessPushKey(keys::Space);
  };
  const std::string before = LevelBytes();
  // Space answers every report with "continue" and every offer of a fix
  // with "no": each check runs to its end and changes nothing.
  CheckStop (*const checks[])() = {VerifySectorsClosed, VerifyMissingTextures, VerifyTextureNames,
                                   VerifyReferences};
  for (auto check : checks) {
    expert = check == VerifyReferences;
    keys();
    CheckStop stop = check();
    EXPECT_EQ(stop.kind, 0);
    EXPECT_EQ(stop.number, -1);
    RequireObjects(KindThing, KindLineDef, KindSideDef, KindVertex, KindSector);
    EXPECT_EQ(LevelBytes(), before);
  }
  HeadlessClearInput();
}

TEST_F(ChecksTest, FreedoomLevelRunsThroughEveryCheck) {
  MountMainWadQuietly(FreedoomWad);
  LoadLevel(1, 1);
  LoadWallTextureNames();
  LoadFlatNames();
  const std::vector<LineDef> before = LineDefs();
  auto keys = [] {
    HeadlessClearInput();
    for (int i = 0; i < 300; i++) HeadlessPushKey(keys::Space);
  };
  keys();
  ExpectStop(VerifySectorsClosed(), 0, -1);
  keys();
  ExpectStop(VerifyTextureNames(), 0, -1);
  keys();
  VerifyMissingTextures();
  HeadlessClearInput();
  for (int i = 0; i < 6; i++) HeadlessPushKey(keys::N);
  ExpectStop(VerifyReferences(), 0, -1);
  ASSERT_EQ(LineDefCount, static_cast<int>(before.size()));
  EXPECT_EQ(0, std::memcmp(before.data(), LineDefTable, before.size() * sizeof(LineDef)));
  HeadlessClearInput();
  ForgetWallTextureNames();
  ForgetFlatNames();
  ForgetLevel();
  CloseAllWads();
}

}  // namespace
