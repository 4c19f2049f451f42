#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "level/level.h"
#include "platform/memory.h"
#include "support/testenv.h"
#include "support/wadwriter.h"
#include "wad/memory.h"
#include "wad/swap.h"
#include "wad/wadfile.h"

namespace fs = std::filesystem;

namespace {

// ---- An independent reading of a level straight from the file bytes ----

int16_t Le16(const uint8_t* p) { return static_cast<int16_t>(p[0] | p[1] << 8); }
int32_t Le32(const uint8_t* p) {
  return static_cast<int32_t>(p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24);
}

struct RawEntry {
  std::string name;
  int32_t start, size;
};

struct RawWad {
  std::vector<uint8_t> bytes;
  std::vector<RawEntry> dir;
  explicit RawWad(const std::string& path) : bytes(ReadWholeFile(path)) {
    int32_t n = Le32(&bytes[4]), at = Le32(&bytes[8]);
    for (int32_t i = 0; i < n; i++) {
      const uint8_t* e = &bytes[at + 16 * i];
      dir.push_back({std::string(reinterpret_cast<const char*>(e + 8), strnlen(reinterpret_cast<const char*>(e + 8), 8)),
                     Le32(e), Le32(e + 4)});
    }
  }
  // The records of the first entry of that name at or after the marker.
  std::vector<const uint8_t*> Records(size_t marker, const std::string& name, int size) const {
    std::vector<const uint8_t*> out;
    for (size_t i = marker; i < dir.size(); i++)
      if (dir[i].name == name) {
        for (int32_t r = 0; r < dir[i].size / size; r++) out.push_back(&bytes[dir[i].start + r * size]);
        break;
      }
    return out;
  }
};

std::string Name8(const char* p) { return std::string(p, strnlen(p, 8)); }

// Compares the level in memory with the entries as they lie in the file,
// with the unused vertexes dropped and the rest renumbered in order.
void ExpectLevelMatchesFile(const RawWad& wad, const std::string& levelName) {
  size_t marker = 0;
  while (wad.dir[marker].name != levelName) marker++;
  auto things = wad.Records(marker, "THINGS", 10);
  auto linedefs = wad.Records(marker, "LINEDEFS", 14);
  auto sidedefs = wad.Records(marker, "SIDEDEFS", 30);
  auto vertexes = wad.Records(marker, "VERTEXES", 4);
  auto sectors = wad.Records(marker, "SECTORS", 26);

  RequireObjects(KindThing, KindLineDef, KindSideDef, KindVertex, KindSector);
  ASSERT_EQ(ThingCount, static_cast<int>(things.size()));
  for (size_t i = 0; i < things.size(); i++) {
    const Thing& t = ThingTable[i];
    const uint8_t* r = things[i];
    ASSERT_TRUE(t.x == Le16(r) && t.y == Le16(r + 2) && t.angle == Le16(r + 4) &&
                t.type == Le16(r + 6) && t.flags == Le16(r + 8))
        << "thing " << i;
  }

  std::vector<int> newNumber(vertexes.size(), -1);
  for (const uint8_t* r : linedefs) newNumber[Le16(r)] = newNumber[Le16(r + 2)] = 0;
  int next = 0;
  std::vector<std::pair<int16_t, int16_t>> kept;
  int16_t minX = 32767, minY = 32767, maxX = -32767, maxY = -32767;
  for (size_t i = 0; i < vertexes.size(); i++) {
    if (newNumber[i] < 0) continue;
    newNumber[i] = next++;
    int16_t x = Le16(vertexes[i]), y = Le16(vertexes[i] + 2);
    kept.emplace_back(x, y);
    minX = std::min(minX, x), maxX = std::max(maxX, x);
    minY = std::min(minY, y), maxY = std::max(maxY, y);
  }
  ASSERT_EQ(VertexCount, static_cast<int>(kept.size()));
  for (size_t i = 0; i < kept.size(); i++)
    ASSERT_TRUE(VertexTable[i].x == kept[i].first && VertexTable[i].y == kept[i].second) << "vertex " << i;
  EXPECT_EQ(BoundsMinX, minX);
  EXPECT_EQ(BoundsMinY, minY);
  EXPECT_EQ(BoundsMaxX, maxX);
  EXPECT_EQ(BoundsMaxY, maxY);

  ASSERT_EQ(LineDefCount, static_cast<int>(linedefs.size()));
  for (size_t i = 0; i < linedefs.size(); i++) {
    const LineDef& l = LineDefTable[i];
    const uint8_t* r = linedefs[i];
    ASSERT_TRUE(l.start == newNumber[Le16(r)] && l.end == newNumber[Le16(r + 2)] &&
                l.flags == Le16(r + 4) && l.type == Le16(r + 6) && l.tag == Le16(r + 8) &&
                l.sidedef1 == Le16(r + 10) && l.sidedef2 == Le16(r + 12))
        << "linedef " << i;
  }

  ASSERT_EQ(SideDefCount, static_cast<int>(sidedefs.size()));
  for (size_t i = 0; i < sidedefs.size(); i++) {
    const SideDef& s = SideDefTable[i];
    const uint8_t* r = sidedefs[i];
    ASSERT_TRUE(s.xoff == Le16(r) && s.yoff == Le16(r + 2) && std::memcmp(s.upper, r + 4, 8) == 0 &&
                std::memcmp(s.lower, r + 12, 8) == 0 && std::memcmp(s.normal, r + 20, 8) == 0 &&
                s.sector == Le16(r + 28))
        << "sidedef " << i;
  }

  ASSERT_EQ(SectorCount, static_cast<int>(sectors.size()));
  for (size_t i = 0; i < sectors.size(); i++) {
    const Sector& s = SectorTable[i];
    const uint8_t* r = sectors[i];
    ASSERT_TRUE(s.floorh == Le16(r) && s.ceilh == Le16(r + 2) && std::memcmp(s.floort, r + 4, 8) == 0 &&
                std::memcmp(s.ceilt, r + 12, 8) == 0 && s.light == Le16(r + 20) &&
                s.type == Le16(r + 22) && s.tag == Le16(r + 24))
        << "sector " << i;
  }
  RequireObjects(0);
}

void ExpectNoLevel() {
  EXPECT_EQ(ThingTable, nullptr);
  EXPECT_EQ(LineDefTable, nullptr);
  EXPECT_EQ(SideDefTable, nullptr);
  EXPECT_EQ(VertexTable, nullptr);
  EXPECT_EQ(SectorTable, nullptr);
  EXPECT_EQ(ThingCount + LineDefCount + SideDefCount + VertexCount + SectorCount, 0);
}

class LevelLoad : public testing::Test {
 protected:
  ScratchDir scratch;
  std::string wadPath;   // the WAD layer keeps a reference to the name
  std::string oldTmp;

  void SetUp() override {
    const char* tmp = std::getenv("TMPDIR");
    oldTmp = tmp ? tmp : "";
    setenv("TMPDIR", scratch.path.c_str(), 1);
    ResetSwapSlots();
    MapChanged = LevelChanged = 0;
  }
  void TearDown() override {
    PlatformSetAllocBudget(0);
    ForgetLevel();
    CloseAllWads();
    LevelEntry = nullptr;
    MapChanged = 0;
    if (oldTmp.empty())
      unsetenv("TMPDIR");
    else
      setenv("TMPDIR", oldTmp.c_str(), 1);
  }

  void Mount(const std::string& path) {
    wadPath = path;
    MountMainWadQuietly(wadPath.c_str());
  }
  void Mount(FixtureWad wad) {
    wad.type = "IWAD";
    wad.Write(scratch.File("levels.wad"));
    Mount(scratch.File("levels.wad"));
  }

  // Loads a level that must be refused; returns what the program printed.
  std::string LoadRefused(int episode, int mission) {
    testing::internal::CaptureStdout();
    int status = CatchExit([&] { LoadLevel(episode, mission); });
    std::fflush(stdout);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(status, 5);
    return out;
  }

  size_t SwapFileCount() const {
    size_t n = 0;
    for (const auto& e : fs::directory_iterator(scratch.path))
      if (e.path().filename().string().rfind("{ZANT}", 0) == 0) n++;
    return n;
  }
};

// A square room of four linedefs with one sidedef each, in one sector.
std::vector<std::vector<int>> Room(int a, int b, int c, int d) {
  return {{a, b, 1, 0, 0, 0, -1}, {b, c, 1, 0, 0, 1, -1}, {c, d, 1, 0, 0, 2, -1}, {d, a, 1, 0, 0, 3, -1}};
}
std::vector<uint8_t> FourSides(int sector = 0) {
  return SideDefsLump({{0, 0, "-", "-", "WALL1", sector}, {8, 0, "-", "-", "WALL2", sector},
                       {0, 0, "-", "-", "WALL3", sector}, {0, 0, "-", "-", "WALL45678", sector}});
}

TEST_F(LevelLoad, EveryFreedoomLevelAgreesWithTheFile) {
  Mount(FreedoomWad);
  RawWad raw(FreedoomWad);
  for (int episode = 1; episode <= 4; episode++)
    for (int mission = 1; mission <= 9; mission++) {
      char name[32];
      std::snprintf(name, sizeof name, "E%dM%d", episode, mission);
      SCOPED_TRACE(name);
      LoadLevel(episode, mission);
      ASSERT_NE(LevelEntry, nullptr);
      EXPECT_EQ(Name8(LevelEntry->dir.name), name);
      ExpectLevelMatchesFile(raw, name);
      EXPECT_EQ(LoadRenumberedVertexes, 0);   // its unused vertexes all come last
      EXPECT_EQ(MapChanged, 0);
      ForgetLevel();
      ExpectNoLevel();
    }
}

TEST_F(LevelLoad, LargestFreedoomLevelLoadsWhileMemoryIsShort) {
  Mount(FreedoomWad);
  RawWad raw(FreedoomWad);
  // Room for the usage table and the largest array (E1M5's 9831 sidedefs)
  // at once, but not for all five arrays: loading has to swap.
  PlatformSetAllocBudget(PlatformBytesInUse() + RoundAllocationSize(6350 * 2) +
                         RoundAllocationSize(9831 * sizeof(SideDef)) + 2 * 4096);
  LoadLevel(1, 5);
  EXPECT_GT(SwapFileCount(), 0u);
  PlatformSetAllocBudget(0);
  ExpectLevelMatchesFile(raw, "E1M5");
  ForgetLevel();
  ExpectNoLevel();
  EXPECT_EQ(SwapFileCount(), 0u);
}

TEST_F(LevelLoad, UnusedVertexesAtTheEndAreDroppedWithoutRenumbering) {
  std::vector<std::pair<int, int>> vertexes;
  for (int i = 0; i < 100; i++) vertexes.emplace_back(i < 80 ? i * 10 : 30000, i < 80 ? -i * 5 : -30000);
  std::vector<std::vector<int>> linedefs;
  for (int i = 0; i < 79; i++) linedefs.push_back({i, i + 1, 0, 0, 0, -1, -1});
  FixtureWad wad;
  AddLevel(wad, "E1M1", {}, LineDefsLump(linedefs), {}, VertexesLump(vertexes), {});
  // Nodes of some kind: a level without them needs a rebuild anyway.
  for (FixtureLump& lump : wad.lumps)
    if (lump.name == "SEGS" || lump.name == "NODES") lump.data.assign(lump.name == "SEGS" ? 12 : 28, 0);
  Mount(wad);
  LoadLevel(1, 1);
  ASSERT_EQ(VertexCount, 80);
  ASSERT_EQ(LineDefCount, 79);
  for (int i = 0; i < 79; i++) EXPECT_TRUE(LineDefTable[i].start == i && LineDefTable[i].end == i + 1);
  EXPECT_EQ(VertexTable[79].x, 790);
  EXPECT_EQ(BoundsMinX, 0);
  EXPECT_EQ(BoundsMaxX, 790);
  EXPECT_EQ(BoundsMinY, -395);
  EXPECT_EQ(BoundsMaxY, 0);
  EXPECT_EQ(LoadRenumberedVertexes, 0);
  EXPECT_EQ(MapChanged, 0);
}

// A level whose NODES or SEGS are empty while it has linedefs (a recovery
// file is written so) cannot be played as it is: the load marks it for a
// rebuild. One without linedefs has nothing to build.
TEST_F(LevelLoad, EmptyNodesOrSegsMarkTheMapChanged) {
  struct Case { bool linedefs; int segsBytes, nodesBytes; int16_t expected; };
  for (Case c : {Case{true, 0, 0, 1}, Case{true, 12, 0, 1}, Case{true, 0, 28, 1}, Case{true, 12, 28, 0},
                 Case{false, 0, 0, 0}}) {
    SCOPED_TRACE(testing::Message() << c.linedefs << " " << c.segsBytes << " " << c.nodesBytes);
    FixtureWad wad;
    std::vector<std::vector<int>> linedefs;
    if (c.linedefs) linedefs.push_back({0, 1, 0, 0, 0, -1, -1});
    AddLevel(wad, "E1M1", ThingsLump({{50, 50, 90, 1, 7}}), LineDefsLump(linedefs), {},
             VertexesLump({{0, 0}, {64, 0}}), {});
    for (FixtureLump& lump : wad.lumps) {
      if (lump.name == "SEGS") lump.data.assign(static_cast<size_t>(c.segsBytes), 0);
      if (lump.name == "NODES") lump.data.assign(static_cast<size_t>(c.nodesBytes), 0);
    }
    ForgetLevel();
    CloseAllWads();
    MapChanged = 0;
    Mount(wad);
    LoadLevel(1, 1);
    EXPECT_EQ(LoadRenumberedVertexes, c.expected);
    EXPECT_EQ(MapChanged, c.expected);
  }
}

TEST_F(LevelLoad, UnusedVertexInTheMiddleRenumbersAndCountsAsAMapChange) {
  // Vertexes 1 and 4 are used by no linedef; 1 lies far outside the room.
  auto vertexes = VertexesLump({{0, 0}, {30000, -30000}, {100, 0}, {100, 100}, {-20000, 5}, {0, 100}});
  FixtureWad wad;
  AddLevel(wad, "E1M1", ThingsLump({{50, 50, 90, 1, 7}}), LineDefsLump(Room(0, 2, 3, 5)), FourSides(),
           vertexes, SectorsLump({{}}));
  Mount(wad);
  LoadLevel(1, 1);
  ASSERT_EQ(VertexCount, 4);
  const int16_t want[4][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}};
  for (int i = 0; i < 4; i++) {
    EXPECT_EQ(LineDefTable[i].start, want[i][0]) << i;
    EXPECT_EQ(LineDefTable[i].end, want[i][1]) << i;
  }
  EXPECT_EQ(VertexTable[1].x, 100);
  EXPECT_EQ(VertexTable[3].y, 100);
  EXPECT_EQ(BoundsMinX, 0);
  EXPECT_EQ(BoundsMinY, 0);
  EXPECT_EQ(BoundsMaxX, 100);
  EXPECT_EQ(BoundsMaxY, 100);
  EXPECT_EQ(LoadRenumberedVertexes, 1);
  EXPECT_EQ(MapChanged, 1);
  EXPECT_EQ(ThingCount, 1);
  EXPECT_EQ(SectorCount, 1);
  EXPECT_EQ(Name8(SideDefTable[3].normal), "WALL4567");
  ForgetLevel();
  EXPECT_EQ(LoadRenumberedVertexes, 0);
}

TEST_F(LevelLoad, MissingEntriesAndEmptyMarkers) {
  auto vertexes = VertexesLump({{0, 0}, {64, 0}, {64, 64}, {0, 64}});
  FixtureWad wad;
  // E1M1 has no SECTORS of its own and takes E1M2's; E1M2 is the last
  // level with a SECTORS entry; E1M3 lacks one; E1M4 is a bare marker.
  wad.Add("E1M1").Add("THINGS", ThingsLump({{1, 2, 0, 1, 7}})).Add("LINEDEFS", LineDefsLump(Room(0, 1, 2, 3)))
      .Add("SIDEDEFS", FourSides(-1)).Add("VERTEXES", vertexes);
  AddLevel(wad, "E1M2", {}, {}, {}, {}, SectorsLump({{}, {}, {}}));
  wad.Add("E1M3").Add("THINGS", ThingsLump({{0, 0, 0, 1, 7}, {5, 5, 0, 1, 7}}));
  wad.Add("E1M4");
  Mount(wad);

  struct Case {
    int mission;
    int things, linedefs, sidedefs, vertexes, sectors;
  };
  const Case cases[] = {
      {1, 1, 4, 4, 4, 3},
      {2, 0, 0, 0, 0, 3},
      {3, 2, 0, 0, 0, 0},
      {4, 0, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mission);
    LoadLevel(1, c.mission);
    ASSERT_NE(LevelEntry, nullptr);
    EXPECT_EQ(Name8(LevelEntry->dir.name), "E1M" + std::to_string(c.mission));
    EXPECT_EQ(ThingCount, c.things);
    EXPECT_EQ(LineDefCount, c.linedefs);
    EXPECT_EQ(SideDefCount, c.sidedefs);
    EXPECT_EQ(VertexCount, c.vertexes);
    EXPECT_EQ(SectorCount, c.sectors);
    if (c.sectors == 0) {
      EXPECT_EQ(SectorTable, nullptr);
    }
    ForgetLevel();
  }

  std::string out = LoadRefused(2, 1);
  EXPECT_NE(out.find("level data not found"), std::string::npos) << out;
}

TEST_F(LevelLoad, EntriesShorterThanARecordHoldNone) {
  std::vector<uint8_t> things = ThingsLump({{1, 2, 3, 4, 5}});
  things.resize(17);   // one thing and 7 stray bytes
  std::vector<uint8_t> linedefs(13, 0);
  std::vector<uint8_t> vertexes = VertexesLump({{3, 4}});
  vertexes.resize(7);
  FixtureWad wad;
  AddLevel(wad, "E1M1", things, linedefs, std::vector<uint8_t>(29, 0), vertexes, std::vector<uint8_t>(25, 0));
  Mount(wad);
  LoadLevel(1, 1);
  EXPECT_EQ(ThingCount, 1);
  EXPECT_EQ(ThingTable[0].flags, 5);
  EXPECT_EQ(LineDefCount + SideDefCount + VertexCount + SectorCount, 0);
}

TEST_F(LevelLoad, BadReferencesRefuseTheLevelNamingTheObject) {
  auto vertexes = VertexesLump({{0, 0}, {64, 0}, {64, 64}, {0, 64}});
  struct Case {
    const char* what;
    std::vector<std::vector<int>> linedefs;
    std::vector<uint8_t> sidedefs, vertexes, sectors;
    const char* message;
  };
  auto room = Room(0, 1, 2, 3);
  auto withLine = [&](int i, std::vector<int> l) {
    auto r = room;
    r[i] = std::move(l);
    return r;
  };
  const Case cases[] = {
      {"vertex past the entry", withLine(2, {2, 4, 1, 0, 0, 2, -1}), FourSides(), vertexes, SectorsLump({{}}),
       "linedef 2 of level E1M1 refers to vertex 4, but the level has 4 vertexes"},
      // Numbers are read unsigned, as the limit-removing engines read them.
      {"vertex 0xFFFF", withLine(1, {-1, 2, 1, 0, 0, 1, -1}), FourSides(), vertexes, SectorsLump({{}}),
       "linedef 1 of level E1M1 refers to vertex 65535, but the level has 4 vertexes"},
      {"no vertexes at all", room, FourSides(), {}, SectorsLump({{}}),
       "linedef 0 of level E1M1 refers to vertex 0, but the level has 0 vertexes"},
      {"right sidedef past the array", withLine(3, {3, 0, 1, 0, 0, 4, -1}), FourSides(), vertexes,
       SectorsLump({{}}), "linedef 3 of level E1M1 refers to sidedef 4, but the level has 4 sidedefs"},
      {"left sidedef 0xFFFE", withLine(0, {0, 1, 1, 0, 0, 0, -2}), FourSides(), vertexes, SectorsLump({{}}),
       "linedef 0 of level E1M1 refers to sidedef 65534, but the level has 4 sidedefs"},
      {"sector past the array", room, FourSides(1), vertexes, SectorsLump({{}}),
       "sidedef 0 of level E1M1 refers to sector 1, but the level has 1 sectors"},
      {"sector without SECTORS", room, FourSides(0), vertexes, {},
       "sidedef 0 of level E1M1 refers to sector 0, but the level has 0 sectors"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FixtureWad wad;
    AddLevel(wad, "E1M1", ThingsLump({{0, 0, 0, 1, 7}}), LineDefsLump(c.linedefs), c.sidedefs, c.vertexes,
             c.sectors);
    Mount(wad);
    std::string out = LoadRefused(1, 1);
    EXPECT_NE(out.find(c.message), std::string::npos) << out;
    ExpectNoLevel();
    CloseAllWads();
  }
}

std::vector<uint8_t> Repeated(const std::vector<uint8_t>& record, int n) {
  std::vector<uint8_t> out;
  for (int i = 0; i < n; i++) out.insert(out.end(), record.begin(), record.end());
  return out;
}

TEST_F(LevelLoad, ObjectCountsUpTo32767) {
  auto thing = ThingsLump({{1, 2, 3, 4, 5}});
  FixtureWad wad;
  AddLevel(wad, "E1M1", Repeated(thing, 32767), {}, {}, {}, {});
  AddLevel(wad, "E1M2", Repeated(thing, 32768), {}, {}, {}, {});
  Mount(wad);
  LoadLevel(1, 1);
  EXPECT_EQ(ThingCount, 32767);
  EXPECT_EQ(ThingTable[32766].flags, 5);
  ForgetLevel();
  std::string out = LoadRefused(1, 2);
  EXPECT_NE(out.find("level E1M2 has 32768 things, more than the 32767 that can be numbered"), std::string::npos)
      << out;
  ExpectNoLevel();
}

// Linedefs, sidedefs and used vertexes past 32767: refused by the editor,
// whose object numbers are 16-bit signed, with its message as ever; read
// unsigned up to 65535 where the batch node builder allows them, with
// 0xFFFF still "no sidedef" and the vertexes renumbered past 32767.
TEST_F(LevelLoad, LinedefsSidedefsAndVertexesPast32767WhereTheBatchBuilderAllowsThem) {
  std::vector<std::pair<int, int>> vertexes(40000, {0, 0});
  vertexes[39999] = {64, 64};
  std::vector<std::vector<int>> lines;
  for (int i = 0; i < 32999; i++) lines.push_back({i, i + 1, 0, 0, 0, -1, -1});
  lines.push_back({39999, 0, 0, 0, 0, 32999, -1});   // sidedef 32999 (-32537 signed), vertex 39999 (-25537)
  FixtureWad wad;
  AddLevel(wad, "E1M1", {}, LineDefsLump(lines), SideDefsLump(std::vector<FixtureSideDef>(33000)),
           VertexesLump(vertexes), SectorsLump({{}}));
  Mount(wad);
  std::string out = LoadRefused(1, 1);
  EXPECT_NE(out.find("level E1M1 has 33000 linedefs, more than the 32767 that can be numbered"), std::string::npos)
      << out;
  ExpectNoLevel();
  CloseAllWads();
  Mount(wad);
  MaxLevelNumbers = 65535;
  LoadLevel(1, 1);
  MaxLevelNumbers = 32767;
  EXPECT_EQ(LineDefCount, 33000);
  EXPECT_EQ(SideDefCount, 33000);
  ASSERT_EQ(VertexCount, 33001);   // 0 to 32999 and 39999
  EXPECT_EQ(VertexTable[33000].x, 64);
  EXPECT_EQ(VertexNumber(LineDefTable[32999].start), 33000);
  EXPECT_EQ(VertexNumber(LineDefTable[32998].end), 32999);
  EXPECT_EQ(SideDefNumber(LineDefTable[32999].sidedef1), 32999);
  EXPECT_EQ(SideDefNumber(LineDefTable[32999].sidedef2), -1);
  EXPECT_EQ(SideDefNumber(LineDefTable[0].sidedef1), -1);
  ForgetLevel();
}

TEST_F(LevelLoad, VertexEntriesBeyondTheOldLimitLoad) {
  std::vector<std::pair<int, int>> many;
  for (int i = 0; i < 40000; i++) many.emplace_back(i % 30000, -(i % 20000));
  // Every vertex a linedef can name is used: one more than can be numbered.
  std::vector<std::vector<int>> all;
  for (int i = 0; i < 32768; i += 2) all.push_back({i, i + 1, 0, 0, 0, -1, -1});
  FixtureWad wad;
  AddLevel(wad, "E1M1", {}, LineDefsLump({{30719, 30720, 0, 0, 0, -1, -1}, {32767, 0, 0, 0, 0, -1, -1}}), {},
           VertexesLump(many), {});
  AddLevel(wad, "E1M2", {}, LineDefsLump(all), {}, VertexesLump(many), {});
  Mount(wad);

  LoadLevel(1, 1);
  ASSERT_EQ(VertexCount, 4);
  const int16_t wantX[4] = {0, 719, 720, 2767};
  for (int i = 0; i < 4; i++) EXPECT_EQ(VertexTable[i].x, wantX[i]) << i;
  EXPECT_EQ(VertexTable[3].y, -12767);
  EXPECT_TRUE(LineDefTable[0].start == 1 && LineDefTable[0].end == 2);
  EXPECT_TRUE(LineDefTable[1].start == 3 && LineDefTable[1].end == 0);
  EXPECT_EQ(LoadRenumberedVertexes, 1);
  ForgetLevel();

  std::string out = LoadRefused(1, 2);
  EXPECT_NE(out.find("level E1M2 uses 32768 vertexes, more than the 32767 that can be numbered"),
            std::string::npos)
      << out;
  ExpectNoLevel();
}

}  // namespace
