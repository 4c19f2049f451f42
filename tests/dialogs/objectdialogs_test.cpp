#include "dialogs/objectdialogs.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "level/level.h"
#include "level/texnames.h"
#include "objects/things.h"
#include "objects/typenames.h"
#include "platform/clock.h"
#include "platform/memory.h"
#include "services/settings.h"
#include "support/freedoom_names.h"
#include "support/level_arrays.h"
#include "support/screen.h"
#include "support/testenv.h"
#include "wad/memory.h"
#include "wad/names.h"
#include "wad/swap.h"
#include "wad/wadfile.h"

namespace {

// ---- The level the dialogs edit ----

// Vertexes 0..4; linedef 0 two-sided (sidedefs 0 and 1), 1 and 2 one-sided
// and impassible (sidedefs 2 and 3), 3 without sidedefs; sectors 0 and 1;
// things 0..3.
void MakeLevel() {
  SetArrayLevel({{0, 0}, {256, 0}, {256, 256}, {0, 256}, {128, 128}},
                {{0, 1, 0, 0}, {1, 2}, {2, 3}, {3, 0, -1, -1}}, 2);
  LineDefTable[0].flags = 0x0004;
  LineDefTable[1].flags = 0x0001;
  LineDefTable[2].flags = 0x0001;
  for (int i = 0; i < SideDefCount; i++) {
    SideDefTable[i].xoff = static_cast<int16_t>(i * 8);
    CopyNameField(SideDefTable[i].normal, ("WALL" + std::to_string(i)).c_str());
  }
  SectorTable[1] = Sector{16, 96, "FLAT2", "FLAT3", 200, 9, 3};
  const std::vector<Thing> things = {
      {0, 10, 0, 1, 0x0018}, {64, 20, 90, 3001, 0x0024}, {128, 30, 180, 66, 0x0007}, {200, 200, 45, 5, 0x0001}};
  FillTable(&ThingTable, &ThingCount, things);
  LevelChanged = 0;
  MapChanged = 0;
}

// Everything the dialogs may change, as values.
struct LevelState : LevelRecords {
  int levelChanged = 0, mapChanged = 0;
};

LevelState LevelSnapshot() { return {CurrentLevelRecords(), LevelChanged, MapChanged}; }

template <typename T> void ExpectRecords(const std::vector<T>& got, const std::vector<T>& want, const char* table,
                                         const std::string& what) {
  ASSERT_EQ(got.size(), want.size()) << what << ": number of " << table;
  for (size_t i = 0; i < got.size(); i++)
    EXPECT_EQ(std::memcmp(&got[i], &want[i], sizeof(T)), 0) << what << ": " << table << " #" << i << " differs";
}

void ExpectLevel(const LevelState& want, const std::string& what) {
  LevelState got = LevelSnapshot();
  ExpectRecords(got.things, want.things, "things", what);
  ExpectRecords(got.linedefs, want.linedefs, "linedefs", what);
  ExpectRecords(got.sidedefs, want.sidedefs, "sidedefs", what);
  ExpectRecords(got.vertexes, want.vertexes, "vertexes", what);
  ExpectRecords(got.sectors, want.sectors, "sectors", what);
  EXPECT_EQ(got.levelChanged != 0, want.levelChanged != 0) << what << ": LevelChanged";
  EXPECT_EQ(got.mapChanged != 0, want.mapChanged != 0) << what << ": MapChanged";
}

// Keys as typed: every character is its key, "\r" Enter and "\x1b" Esc.
void Type(const std::string& script) {
  for (unsigned char c : script) {
    if (c == '\r')
      HeadlessPushKey(keys::Enter);
    else if (c == '\x1b')
      HeadlessPushKey(keys::Esc);
    else
      HeadlessPushKey(c);
  }
}

std::string Name8(const char* field) { return std::string(field, strnlen(field, 8)); }
void SetName8(char* field, const std::string& name) { CopyNameField(field, name.c_str()); }

SelectionList Select(const std::vector<int>& numbers) {
  SelectionList list = nullptr;
  for (int n : numbers) SelectObject(&list, n);   // the last one is the head
  return list;
}

struct Case {
  const char* what;
  ObjectKind kind;
  std::vector<int> selected;   // in selection order: the last is the head
  std::string keys;
  std::function<void(LevelState&)> change;   // null: nothing changes
  bool levelChanged = true, mapChanged = false;
};

// The freedoom name lists, for the texture and flat choosers.
class ObjectDialogs : public ScreenTest {
 protected:
  static void SetUpTestSuite() { MountFreedoomNames(); }
  static void TearDownTestSuite() { ForgetFreedoomNames(); }
  void SetUp() override {
    ScreenTest::SetUp();
    Enter(0);
  }
  void TearDown() override {
    ClearArrayLevel();
    ScreenTest::TearDown();
  }

  // Every case twice: with the level in memory, and with its arrays
  // swapped out to disk as an allocation may leave them at any time.
  void Run(const std::vector<Case>& cases) {
    for (const Case& c : cases)
      for (bool onDisk : {false, true}) {
        const std::string what = std::string(c.what) + (onDisk ? " (arrays on disk)" : "");
        MakeLevel();
        LevelState want = LevelSnapshot();
        if (c.change) {
          c.change(want);
          want.levelChanged = c.levelChanged;
          want.mapChanged = c.mapChanged;
        }
        HeadlessClearInput();
        Type(c.keys);
        SelectionList selection = Select(c.selected);
        if (onDisk) {
          RequireObjects(0);
          SwapOutAll();
          ASSERT_EQ(ThingTable, nullptr);
          ASSERT_EQ(SideDefTable, nullptr);
        }
        EditSelectedObjects(0, 30, c.kind, selection);
        ClearSelectionList(&selection);
        EXPECT_EQ(HeadlessPendingKeys(), 0) << what << ": the keys did not go where the case meant";
        EXPECT_EQ(ScreenMode, 2) << what;
        ExpectLevel(want, what);
      }
  }
};

}  // namespace

// ---- Things ----

TEST_F(ObjectDialogs, ThingChangesReachEverySelectedThing) {
  std::vector<Case> cases = {
      // Things at x 0, 64 and 128, the head at 128: 200 moves them by 72.
      {"relative X move", KindThing, {0, 1, 2}, "4200\r", [](LevelState& s) {
         s.things[0].x = 72;
         s.things[1].x = 136;
         s.things[2].x = 200;
       }},
      {"relative Y move", KindThing, {0, 2}, "5100\r", [](LevelState& s) {
         s.things[0].y = 80;
         s.things[2].y = 100;
       }},
      // Easy only keeps bits 3 and 4 and clears everything above them.
      {"easy only", KindThing, {0, 1}, "31", [](LevelState& s) {
         s.things[0].flags = 0x0019;
         s.things[1].flags = 0x0001;
       }},
      {"medium and hard", KindThing, {3}, "36", [](LevelState& s) { s.things[3].flags = 0x0006; }},
      {"toggle deaf", KindThing, {0, 2}, "38", [](LevelState& s) {
         s.things[0].flags = 0x0010;
         s.things[2].flags = 0x000F;
       }},
      {"toggle multi-player", KindThing, {0, 1}, "39", [](LevelState& s) {
         s.things[0].flags = 0x0008;
         s.things[1].flags = 0x0034;
       }},
      {"flags as a number", KindThing, {0, 3}, "3A31\r", [](LevelState& s) {
         s.things[0].flags = 31;
         s.things[3].flags = 31;
       }},
      {"angle East", KindThing, {1, 2}, "23", [](LevelState& s) {
         s.things[1].angle = 0;
         s.things[2].angle = 0;
       }},
      {"angle NorthWest", KindThing, {0}, "28", [](LevelState& s) { s.things[0].angle = 135; }},
      {"first enemy", KindThing, {0, 1}, "121", [](LevelState& s) {
         s.things[0].type = 66;
         s.things[1].type = 66;
       }},
      {"last sound", KindThing, {3}, "19C", [](LevelState& s) { s.things[3].type = 1201; }},
      {"teleport landing at once", KindThing, {2, 3}, "1A", [](LevelState& s) {
         s.things[2].type = 14;
         s.things[3].type = 14;
       }},
      {"type as a number", KindThing, {1}, "1B9999\r", [](LevelState& s) { s.things[1].type = 9999; }},
  };
  Run(cases);
}

TEST_F(ObjectDialogs, MenusShowTheHeadsValues) {
  MakeLevel();
  PushKeys({keys::Esc});
  SelectionList selection = Select({0, 2});
  EditSelectedObjects(0, 30, KindThing, selection);
  ClearSelectionList(&selection);
  // Numbered items: the text after "- " at x + 26 + 16, one line per item.
  EXPECT_TRUE(TextShown(10, 38, "Edit Thing #2", 14));
  const std::string type = std::string("Change Type          (Current: ") + ThingTypeName(66) + ")";
  EXPECT_TRUE(TextShown(26 + 16, 30 + 16 + 8, type, 0));
  const std::string x = "Change X position    (Current: 128)";
  EXPECT_TRUE(TextShown(26 + 16, 30 + 16 + 3 * 10 + 8, x, 0));

  // The sidedef menu at (42, 84) shows the head of the sidedef list, which
  // is the sidedef of the selection's oldest linedef: linedef 1's first
  // (2), not linedef 0's second (1).
  WipeScreen();
  Type("3\x1b");
  selection = Select({1, 0});
  EditSelectedObjects(0, 30, KindLineDef, selection);
  ClearSelectionList(&selection);
  EXPECT_TRUE(TextShown(42 + 10, 84 + 8, "Edit SideDef #2", 14));
  EXPECT_TRUE(TextShown(42 + 26 + 16, 84 + 16 + 3 * 10 + 8, "Change Texture X offset (Current: 16)", 0));
  EXPECT_TRUE(TextShown(42 + 26 + 16, 84 + 16 + 8, "Change Normal Texture   (Current: WALL2)", 0));
}

// ---- Vertices ----

TEST_F(ObjectDialogs, VertexMovesAreRelativeAndRebuildTheMap) {
  std::vector<Case> cases = {
      {"x", KindVertex, {0, 1}, "1300\r", [](LevelState& s) {
         s.vertexes[0].x = 44;
         s.vertexes[1].x = 300;
       }, true, true},
      // The range reaches at least -10000..10000 whatever the level's size.
      {"y far down", KindVertex, {2}, "2-10000\r", [](LevelState& s) { s.vertexes[2].y = -10000; }, true, true},
      {"x beyond the range", KindVertex, {2}, "110001\r\x1b", nullptr},
  };
  Run(cases);
}

// A move that would carry a selected object past the 16-bit coordinates
// would wrap it to the other side of the map; it is refused as a whole.
TEST_F(ObjectDialogs, MoveThatWouldWrapACoordinateMovesNothing) {
  MakeLevel();
  VertexTable[4].x = 32000;
  ThingTable[3].x = 32000;
  BoundsMaxX = 32000;
  LevelState want = LevelSnapshot();
  struct Step {
    ObjectKind kind;
    std::vector<int> selected;
    const char* keys;
  };
  for (const Step& s : {Step{KindVertex, {4, 0}, "110000\r"}, Step{KindThing, {3, 0}, "41000\r"}}) {
    Type(s.keys);
    SelectionList selection = Select(s.selected);
    EditSelectedObjects(0, 30, s.kind, selection);
    ClearSelectionList(&selection);
    EXPECT_EQ(HeadlessPendingKeys(), 0);
    ExpectLevel(want, "wrapping move");
  }
}

// ---- LineDefs and SideDefs ----

TEST_F(ObjectDialogs, LineDefChangesReachEverySelectedLineDef) {
  std::vector<Case> cases = {
      // Linedef 0 is two-sided, 1 is not: the bit flips in each.
      {"toggle two-sided", KindLineDef, {0, 1}, "113", [](LevelState& s) {
         s.linedefs[0].flags = 0x0000;
         s.linedefs[1].flags = 0x0005;
       }},
      {"toggle already on the map", KindLineDef, {1}, "119", [](LevelState& s) { s.linedefs[1].flags = 0x0101; }},
      {"flags as a number", KindLineDef, {0, 2}, "11A511\r", [](LevelState& s) {
         s.linedefs[0].flags = 511;
         s.linedefs[2].flags = 511;
       }},
      {"normal type", KindLineDef, {1, 2}, "121", [](LevelState&) {}},
      {"second door type", KindLineDef, {1, 2}, "1222", [](LevelState& s) {
         s.linedefs[1].type = 26;
         s.linedefs[2].type = 26;
       }},
      {"last special type", KindLineDef, {0}, "127F", [](LevelState& s) { s.linedefs[0].type = 17; }},
      {"type as a number", KindLineDef, {3}, "128255\r", [](LevelState& s) { s.linedefs[3].type = 255; }},
      {"tag", KindLineDef, {0, 3}, "1342\r", [](LevelState& s) {
         s.linedefs[0].tag = 42;
         s.linedefs[3].tag = 42;
       }},
      {"start vertex", KindLineDef, {1, 2}, "144\r", [](LevelState& s) {
         s.linedefs[1].start = 4;
         s.linedefs[2].start = 4;
       }, true, true},
      {"end vertex", KindLineDef, {3}, "154\r", [](LevelState& s) { s.linedefs[3].end = 4; }, true, true},
      {"no first sidedef", KindLineDef, {1}, "16-1\r", [](LevelState& s) { s.linedefs[1].sidedef1 = -1; },
       true, true},
      {"second sidedef", KindLineDef, {2, 1}, "173\r", [](LevelState& s) {
         s.linedefs[1].sidedef2 = 3;
         s.linedefs[2].sidedef2 = 3;
       }, true, true},
  };
  Run(cases);
}

TEST_F(ObjectDialogs, NewSideDefs) {
  const std::string wall = walltexture;
  auto newSideDef = [&](const std::string& normal) {
    SideDef d{0, 0, "-", "-", "", 1};   // the last sector
    SetName8(d.normal, normal);
    return d;
  };
  std::vector<Case> cases = {
      // An impassible one-sided line becomes a plain two-sided one, with
      // no middle texture on either side; one without any sidedef gets its
      // first only.
      {"add a 2nd", KindLineDef, {3, 2}, "3", [&](LevelState& s) {
         s.sidedefs.push_back(newSideDef("-"));
         s.sidedefs.push_back(newSideDef(wall));
         SetName8(s.sidedefs[3].normal, "-");
         s.linedefs[2].sidedef2 = 4;
         s.linedefs[2].flags = 0x0004;
         s.linedefs[3].sidedef1 = 5;
       }, true, true},
      // Linedefs that already have a first sidedef are left alone.
      {"add a 1st", KindLineDef, {1, 3}, "2", [&](LevelState& s) {
         s.sidedefs.push_back(newSideDef(wall));
         s.linedefs[3].sidedef1 = 4;
       }, true, true},
  };
  Run(cases);
}

TEST_F(ObjectDialogs, SideDefChangesReachTheListedSideDefs) {
  std::vector<Case> cases = {
      // Linedef 0 has a second sidedef (1), linedef 1 only a first (2).
      {"2nd sidedefs of a mixed selection", KindLineDef, {1, 0}, "3420\r", [](LevelState& s) {
         s.sidedefs[1].xoff = 20;
         s.sidedefs[2].xoff = 20;
       }},
      {"1st sidedefs", KindLineDef, {0, 1}, "25-255\r", [](LevelState& s) {
         s.sidedefs[0].yoff = -255;
         s.sidedefs[2].yoff = -255;
       }},
      {"sector", KindLineDef, {0, 2}, "261\r", [](LevelState& s) {
         s.sidedefs[0].sector = 1;
         s.sidedefs[3].sector = 1;
       }},
      {"normal texture from the chooser", KindLineDef, {0, 1}, "21startan3\r", [](LevelState& s) {
         SetName8(s.sidedefs[0].normal, "STARTAN3");
         SetName8(s.sidedefs[2].normal, "STARTAN3");
       }},
      // An eight-character name fills the field without a terminator.
      {"upper texture", KindLineDef, {0}, "32bigdoor2\r", [](LevelState& s) {
         SetName8(s.sidedefs[1].upper, "BIGDOOR2");
       }},
      {"lower texture", KindLineDef, {2}, "23startan3\r", [](LevelState& s) {
         SetName8(s.sidedefs[3].lower, "STARTAN3");
       }},
  };
  Run(cases);
  // The names reach the fields whole.
  MakeLevel();
  Type("32bigdoor2\r");
  SelectionList selection = Select({0});
  EditSelectedObjects(0, 30, KindLineDef, selection);
  ClearSelectionList(&selection);
  EXPECT_EQ(std::memcmp(SideDefTable[1].upper, "BIGDOOR2", 8), 0);
  EXPECT_EQ(Name8(SideDefTable[1].normal), "WALL1");
}

// Memory so short that growing the sidedef array swaps the level out, at
// any point of the work: the result is the same.
TEST_F(ObjectDialogs, NewSideDefsWhileMemoryIsShort) {
  auto run = [] {
    Type("3");
    SelectionList selection = Select({3, 1, 2});
    EditSelectedObjects(0, 30, KindLineDef, selection);
    ClearSelectionList(&selection);
  };
  // Many things, which the linedef work does not need: swapping them out
  // makes the room.
  auto manyThings = [] {
    std::vector<Thing> things;
    for (int i = 0; i < 1500; i++) things.push_back(Thing{int16_t(i), 0, 0, 1, 7});
    FillTable(&ThingTable, &ThingCount, things);
  };
  MakeLevel();
  manyThings();
  run();
  const LevelState want = LevelSnapshot();
  ASSERT_EQ(want.sidedefs.size(), 7u);
  for (size_t slack = 0; slack <= 512; slack += 64) {
    MakeLevel();
    manyThings();
    RequireObjects(0);
    PlatformSetAllocBudget(PlatformBytesInUse() + slack);
    const int exit = CatchExit(run);
    PlatformSetAllocBudget(0);
    ASSERT_EQ(exit, -1) << slack;
    EXPECT_EQ(HeadlessPendingKeys(), 0) << slack;
    ExpectLevel(want, "short of memory by " + std::to_string(slack));
  }
}

// When the level cannot hold the new sidedefs, none is made.
TEST_F(ObjectDialogs, AddingSideDefsBeyondTheLimitMakesNone) {
  MakeLevel();
  std::vector<SideDef> many(32766, SideDef{0, 0, "-", "-", "X", 0});
  FillTable(&SideDefTable, &SideDefCount, many);
  LevelChanged = MapChanged = 0;
  LevelState want = LevelSnapshot();
  Type("3x");   // the notice takes the second key
  SelectionList selection = Select({3, 2});
  EditSelectedObjects(0, 30, KindLineDef, selection);
  ClearSelectionList(&selection);
  EXPECT_EQ(HeadlessPendingKeys(), 0);
  ExpectLevel(want, "no room");
}

// ---- Sectors ----

TEST_F(ObjectDialogs, SectorChangesReachEverySelectedSector) {
  std::vector<Case> cases = {
      {"floor height", KindSector, {0, 1}, "1-64\r", [](LevelState& s) {
         s.sectors[0].floorh = -64;
         s.sectors[1].floorh = -64;
       }},
      {"ceiling height", KindSector, {0}, "216383\r", [](LevelState& s) { s.sectors[0].ceilh = 16383; }},
      {"floor flat", KindSector, {0, 1}, "3floor0_7\r", [](LevelState& s) {
         SetName8(s.sectors[0].floort, "FLOOR0_7");
         SetName8(s.sectors[1].floort, "FLOOR0_7");
       }},
      {"ceiling flat", KindSector, {1}, "4ceil5_1\r", [](LevelState& s) { SetName8(s.sectors[1].ceilt, "CEIL5_1"); }},
      {"light", KindSector, {0, 1}, "50\r", [](LevelState& s) {
         s.sectors[0].light = 0;
         s.sectors[1].light = 0;
       }},
      {"tag", KindSector, {0}, "7999\r", [](LevelState& s) { s.sectors[0].tag = 999; }},
      {"type as a number", KindSector, {0, 1}, "6J255\r", [](LevelState& s) {
         s.sectors[0].type = 255;
         s.sectors[1].type = 255;
       }},
  };
  // The special menu: items 1 to 6 are types 0 to 5, 7 to 15 the types of
  // their number, 18 type 16.
  const std::pair<char, int> specials[] = {{'1', 0}, {'6', 5}, {'7', 7}, {'F', 15}, {'I', 16}};
  for (auto [item, type] : specials)
    cases.push_back({"special", KindSector, {0, 1}, std::string("6") + item, [type = type](LevelState& s) {
                       s.sectors[0].type = static_cast<int16_t>(type);
                       s.sectors[1].type = static_cast<int16_t>(type);
                     }});
  // Every wind and scroll type, in menu order.
  const int winds[] = {41, 42, 40, 44, 45, 43, 47, 48, 46, 50, 51, 49};
  const int scrolls[] = {23, 22, 21, 28, 27, 26, 33, 32, 31, 38, 37, 36};
  const char* labels = "123456789ABC";
  for (int i = 0; i < 12; i++)
    for (auto [menu, type] : {std::pair{'G', winds[i]}, std::pair{'H', scrolls[i]}})
      cases.push_back({"wind or scroll", KindSector, {1, 0}, std::string("6") + menu + labels[i],
                       [type = type](LevelState& s) {
                         s.sectors[0].type = static_cast<int16_t>(type);
                         s.sectors[1].type = static_cast<int16_t>(type);
                       }});
  Run(cases);
}

// ---- Escape and numbers out of range ----

TEST_F(ObjectDialogs, EscapeAndRefusedNumbersChangeNothing) {
  std::vector<Case> cases;
  auto none = [&](ObjectKind kind, std::vector<int> selected, std::vector<std::string> scripts) {
    for (const std::string& keys : scripts) cases.push_back({"unchanged", kind, selected, keys, nullptr});
  };
  // Escape at every level of every menu.
  none(KindThing, {0, 2},
       {"\x1b", "1\x1b", "12\x1b", "1B\x1b", "2\x1b", "3\x1b", "3A\x1b", "4\x1b", "5\x1b"});
  none(KindVertex, {0, 1}, {"\x1b", "1\x1b", "2\x1b"});
  none(KindLineDef, {1, 0},
       {"\x1b", "1\x1b", "11\x1b", "11A\x1b", "12\x1b", "122\x1b", "128\x1b", "13\x1b", "14\x1b", "16\x1b",
        "3\x1b", "31\x1b", "34\x1b", "36\x1b"});
  none(KindLineDef, {3}, {"\x1b"});
  none(KindSector, {0, 1},
       {"\x1b", "1\x1b", "3\x1b", "4\x1b", "6\x1b", "6G\x1b", "6H\x1b", "6J\x1b", "7\x1b"});
  // Numbers outside their range: Enter is refused until Escape.
  none(KindThing, {0}, {"4300\r\x1b", "3A0\r\x1b", "3A32\r\x1b", "1B10000\r\x1b"});
  none(KindVertex, {0}, {"2-10001\r\x1b"});
  none(KindLineDef, {0},
       {"13256\r\x1b", "11A512\r\x1b", "128256\r\x1b", "145\r\x1b", "15-1\r\x1b", "16-2\r\x1b", "174\r\x1b",
        "34256\r\x1b", "262\r\x1b"});
  none(KindSector, {0}, {"116384\r\x1b", "2-16385\r\x1b", "5256\r\x1b", "71000\r\x1b", "6J256\r\x1b"});
  // A name the chooser does not know cannot be chosen.
  none(KindSector, {0}, {"3nosuchfl\r\x1b"});
  Run(cases);
}

// Beeps last 100 ms of the virtual clock. Leaving the class menu with
// Escape beeps; leaving any other menu does not; a refused number beeps.
TEST_F(ObjectDialogs, EscapeBeepsOnlyInTheClassMenu) {
  quieter = 0;
  struct BeepCase {
    ObjectKind kind;
    std::string keys;
    uint32_t beeps;
  };
  const BeepCase cases[] = {
      {KindThing, "1\x1b", 1}, {KindThing, "12\x1b", 0}, {KindThing, "\x1b", 0}, {KindThing, "2\x1b", 0},
      {KindSector, "6\x1b", 0}, {KindLineDef, "12\x1b", 0}, {KindThing, "4300\r\x1b", 1},
  };
  for (const BeepCase& c : cases) {
    MakeLevel();
    HeadlessClearInput();
    Type(c.keys);
    SelectionList selection = Select({0});
    const uint32_t before = PlatformTicks();
    EditSelectedObjects(0, 30, c.kind, selection);
    ClearSelectionList(&selection);
    EXPECT_EQ((PlatformTicks() - before) / 100, c.beeps) << c.keys;
  }
  ResetSettings();
}

TEST_F(ObjectDialogs, OtherKindsAndEmptySelectionsDoNothing) {
  MakeLevel();
  LevelState want = LevelSnapshot();
  PushKeys({'1'});
  SelectionList selection = Select({0});
  EditSelectedObjects(0, 30, KindSideDef, selection);
  EditSelectedObjects(0, 30, KindThing, nullptr);
  ClearSelectionList(&selection);
  EXPECT_EQ(HeadlessPendingKeys(), 1);
  ExpectLevel(want, "nothing to edit");
}

// ---- Number dialogs ----

TEST_F(ObjectDialogs, ObjectNumberIsOneOfTheKindsNumbers) {
  MakeLevel();
  struct NumberCase {
    ObjectKind kind;
    std::string keys;
    int initial, result;   // result < 0: cancelled
  };
  const NumberCase cases[] = {
      {KindThing, "3\r", 0, 3}, {KindVertex, "\r", 2, 2}, {KindThing, "4\r\x1b", 0, -1},
      {KindSector, "-1\r\x1b", 0, -1}, {KindLineDef, "\x1b", 1, -1},
  };
  for (const NumberCase& c : cases) {
    HeadlessClearInput();
    Type(c.keys);
    int got = AskObjectNumber(-1, -1, c.kind, c.initial);
    EXPECT_EQ(HeadlessPendingKeys(), 0) << c.keys;
    if (c.result >= 0)
      EXPECT_EQ(got, c.result) << c.keys;
    else
      EXPECT_LT(got, 0) << c.keys;
  }
  // The prompt names the kind and its last number; the box is centred.
  PushKeys({keys::Esc});
  AskObjectNumber(-1, -1, KindVertex, 0);
  const std::string prompt = "Enter a Vertex number between 0 and 4:";
  const int width = 8 * int(prompt.size()) + 25;
  EXPECT_TRUE(TextShown((639 - width) / 2 + 10, (479 - 55) / 2 + 8, prompt, 15));
}

TEST_F(ObjectDialogs, ObjectReferenceWarnsAndAllowsMinusOneWhenAsked) {
  MakeLevel();
  struct RefCase {
    bool allowNone;
    std::string keys;
    int result;
    bool cancelled;
  };
  const RefCase cases[] = {
      {true, "-1\r", -1, false}, {false, "-1\r\x1b", 0, true}, {false, "1\r", 1, false},
      {true, "2\r\x1b", 0, true}, {true, "\x1b", 0, true},
  };
  for (const RefCase& c : cases) {
    HeadlessClearInput();
    Type(c.keys);
    int got = AskObjectReference(50, 60, KindSector, c.allowNone, 0);
    EXPECT_EQ(HeadlessPendingKeys(), 0) << c.keys;
    if (c.cancelled)
      EXPECT_LT(got, c.allowNone ? -1 : 0) << c.keys;
    else
      EXPECT_EQ(got, c.result) << c.keys;
  }
  const std::string warning1 = "Warning: modifying the cross-references";
  const std::string warning2 = "between some objects may crash the game.";
  const int red = 4;
  for (bool allowNone : {true, false}) {
    WipeScreen();
    PushKeys({keys::Esc});
    AskObjectReference(50, -1, KindSector, allowNone, 0);
    const int height = allowNone ? 85 : 75, y = (479 - height) / 2;
    const int warningY = y + (allowNone ? 60 : 50);
    EXPECT_TRUE(TextShown(60, y + 8, std::string("Enter a Sector number between 0 and 1") + (allowNone ? "," : ":"),
                          15));
    EXPECT_EQ(TextShown(60, y + 18, "or -1 for none:", 15), allowNone);
    EXPECT_TRUE(TextShown(60, warningY, warning1, red)) << allowNone;
    EXPECT_TRUE(TextShown(60, warningY + 10, warning2, red)) << allowNone;
    // The box is at least 40 characters wide (the prompt has 38).
    EXPECT_EQ(Pixel(50 + 8 * 40 + 20, y + 30), 7) << allowNone;
    EXPECT_EQ(Pixel(50 + 8 * 40 + 30, y + 30), 0) << allowNone;
  }
}

// ---- Menu helpers ----

TEST_F(ObjectDialogs, LineDefTypeNumbersStandInOneColumn) {
  // Types 1 and 26 have long texts of 37 and 47 characters: both numbers
  // start at character 48, right-aligned in three places.
  ASSERT_EQ(std::strlen(LineDefTypeText(1)), 37u);
  ASSERT_EQ(std::strlen(LineDefTypeText(26)), 47u);
  const int types[] = {1, 26, -1};
  PushKeys({keys::Esc});
  EXPECT_EQ(PickLineDefType(20, 40, types), -1);
  // Item i's text starts after its label and "- ": at x + 26 + 16.
  const int textX = 20 + 26 + 16;
  EXPECT_TRUE(TextShown(textX, 40 + 8, LineDefTypeText(1), 0));
  EXPECT_TRUE(TextShown(textX + 48 * 8, 40 + 8, "[  1]", 0));
  EXPECT_TRUE(TextShown(textX + 48 * 8, 40 + 18, "[ 26]", 0));
  EXPECT_EQ(PixelsNot(textX + 37 * 8, 40 + 8, textX + 48 * 8 - 1, 40 + 15, 7), 0);   // blanks

  const int doors[] = {1, 26, 27, -1};
  PushKeys({'3'});
  EXPECT_EQ(PickLineDefType(-1, -1, doors), 27);
  PushKeys({keys::Down, keys::Enter});
  EXPECT_EQ(PickLineDefType(-1, -1, doors), 26);
}

TEST_F(ObjectDialogs, ThingTypeMenuUsesTheCatalogueNames) {
  const int types[] = {1, 2, 66, -1, 5};
  PushKeys({'3'});
  EXPECT_EQ(PickThingType(30, 40, "Select", types), 66);
  PushKeys({'4', keys::Esc});   // the list ends at the negative number: 4 beeps
  EXPECT_EQ(PickThingType(30, 40, "Select", types), -1);
  EXPECT_EQ(HeadlessPendingKeys(), 0);
}

TEST_F(ObjectDialogs, FlagItemsMarkTheSetBits) {
  MakeLevel();
  LineDefTable[1].flags = 0x0105;
  const char* items[10];
  for (int n = 1; n <= 9; n++) items[n] = LineDefFlagMenuItem(1, n);
  for (int n = 1; n <= 9; n++) {
    const bool set = (0x0105 >> (n - 1)) & 1;
    EXPECT_EQ(std::string(items[n]), std::string(set ? "\x04 " : "  ") + LineDefFlagText(int16_t(1 << (n - 1))))
        << n;
  }
  EXPECT_STREQ(items[3], "\x04 Two-sided (may be transparent)");
}
