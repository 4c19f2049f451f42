// The command-line node builder as a build script runs it: the built
// program over copies of freedoom1.wad and synthetic WADs, its output held
// against what the editor's own save writes for the same levels.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "level/level.h"
#include "level/nodes.h"
#include "level/save.h"
#include "platform/headless.h"
#include "services/settings.h"
#include "support/rawwad.h"
#include "support/testenv.h"
#include "support/tiling.h"
#include "support/wadwriter.h"
#include "wad/memory.h"
#include "wad/wadfile.h"

namespace {

using Entry = EntryBytes;

struct BspRun {
  int status;
  std::string errors;   // standard error
  std::string output;   // standard output
};

BspRun RunBsp(const std::string& arguments) {
  std::string command = std::string("'" ZANT_BINARY_DIR "/zantbsp' ") + arguments + " >bsp.out 2>bsp.err";
  int status = std::system(command.c_str());
  BspRun run{WIFEXITED(status) ? WEXITSTATUS(status) : -1, FileText("bsp.err"), FileText("bsp.out")};
  std::filesystem::remove("bsp.out");
  std::filesystem::remove("bsp.err");
  return run;
}

const char* Keep(const std::string& name) {
  char* copy = static_cast<char*>(MemAlloc(name.size() + 1));
  std::memcpy(copy, name.c_str(), name.size() + 1);
  return copy;
}

// What the editor writes for a level of freedoom1.wad saved with a rebuild.
std::vector<Entry> EditorSave(int episode, int mission) {
  UseHeadlessBackend();
  expert = 1;
  MountMainWad(FreedoomWad);
  LoadLevel(episode, mission);
  MapChanged = 1;
  std::string name = "E" + std::to_string(episode) + "M" + std::to_string(mission) + "SAVE.WAD";
  EXPECT_TRUE(SaveLevel(Keep(name)));
  ForgetLevel();
  CloseAllWads();
  expert = 0;
  return EntriesOf(ReadWholeFile(name));
}

struct ZantBspTest : testing::Test {
  ScratchDir dir;
  void SetUp() override { std::filesystem::copy_file(FreedoomWad, dir.File("FREEDOOM.WAD")); }
};

// Every level the default run compares; ZANT_ALL_LEVELS=1 compares all 36.
std::vector<std::pair<int, int>> ComparedLevels() {
  std::vector<std::pair<int, int>> levels;
  if (std::getenv("ZANT_ALL_LEVELS")) {
    for (int e = 1; e <= 4; e++)
      for (int m = 1; m <= 9; m++) levels.push_back({e, m});
  } else {
    levels = {{1, 1}, {1, 5}, {2, 3}, {4, 9}};
  }
  return levels;
}

TEST_F(ZantBspTest, EveryLevelIsWhatTheEditorsSaveWritesAndNothingElseChanges) {
  BspRun run = RunBsp("-o OUT.WAD FREEDOOM.WAD");
  ASSERT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(run.output, "");
  EXPECT_NE(run.errors.find("E1M1: 812 linedefs, "), std::string::npos) << run.errors;
  EXPECT_NE(run.errors.find("36 levels rebuilt, 0 not"), std::string::npos) << run.errors;

  std::vector<uint8_t> outBytes = ReadWholeFile("OUT.WAD");
  ASSERT_GE(outBytes.size(), 12u);
  EXPECT_EQ(std::string(outBytes.begin(), outBytes.begin() + 4), "IWAD");
  std::vector<Entry> out = EntriesOf(outBytes);
  std::vector<Entry> in = EntriesOf(ReadWholeFile(FreedoomWad));
  ASSERT_EQ(out.size(), in.size());
  // Names and order are the input's; outside the levels' rebuilt entries the
  // bytes are too.
  for (size_t i = 0; i < in.size(); i++) {
    EXPECT_EQ(out[i].name, in[i].name) << i;
    bool levelData = false;
    for (size_t k = i > 10 ? i - 10 : 0; k < i; k++)
      levelData = levelData || (in[k].name.size() == 4 && in[k].name[0] == 'E' && in[k].name[2] == 'M');
    if (!levelData) {
      EXPECT_TRUE(out[i].data == in[i].data) << in[i].name;
    }
  }
  for (auto [e, m] : ComparedLevels()) {
    std::string marker = "E" + std::to_string(e) + "M" + std::to_string(m);
    std::vector<Entry> saved = EditorSave(e, m);
    std::vector<Entry> rebuilt = LevelOf(out, marker);
    ASSERT_EQ(saved.size(), 11u);
    ASSERT_EQ(rebuilt.size(), 11u);
    for (size_t k = 1; k < 11; k++) EXPECT_TRUE(saved[k] == rebuilt[k]) << marker << " " << saved[k].name;
  }
}

TEST_F(ZantBspTest, ChosenLevelsOnlyAndTheInputReplacedInPlace) {
  std::vector<uint8_t> before = ReadWholeFile("FREEDOOM.WAD");
  BspRun run = RunBsp("-q -l e1m1,E2M2 FREEDOOM.WAD");
  ASSERT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(run.errors, "");   // -q: nothing but errors
  std::vector<Entry> in = EntriesOf(before), out = EntriesOf(ReadWholeFile("FREEDOOM.WAD"));
  ASSERT_EQ(out.size(), in.size());
  EXPECT_FALSE(LevelOf(out, "E1M1") == LevelOf(in, "E1M1"));   // rebuilt by our builder
  EXPECT_FALSE(LevelOf(out, "E2M2") == LevelOf(in, "E2M2"));
  EXPECT_TRUE(LevelOf(out, "E1M2") == LevelOf(in, "E1M2"));    // not chosen: as it was
  // The replacement went through a temporary file beside it, now gone.
  int files = 0;
  for (auto& f : std::filesystem::directory_iterator(dir.path)) files += f.is_regular_file();
  EXPECT_EQ(files, 1);
}

TEST_F(ZantBspTest, ExitStatusesAndMessages) {
  struct Case {
    std::string arguments;
    int status;
    std::string message;   // part of standard error (or output for -h)
  };
  FixtureWad damaged;
  damaged.type = "PWAD";
  damaged.Add("E1M1");
  std::vector<uint8_t> bytes = damaged.Bytes();
  bytes[4] = 0x7F;   // an entry count far beyond the file
  { std::ofstream("DAMAGED.WAD", std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size())); }
  std::ofstream("SHORT.WAD") << "PWAD";
  FixtureWad noLevels;   // a level's entries, but under a marker no game knows
  noLevels.type = "PWAD";
  noLevels.Add("LEVEL1");
  noLevels.Add("THINGS").Add("LINEDEFS").Add("SIDEDEFS").Add("VERTEXES");
  noLevels.Write("NOLEVELS.WAD");
  const Case cases[] = {
      {"-h", 0, "Usage: zantbsp"},
      {"", 2, "no input WAD given"},
      {"-x FREEDOOM.WAD", 2, "unknown option -x"},
      {"-l E1X1 FREEDOOM.WAD", 2, "not a level name"},
      {"-f eight FREEDOOM.WAD", 2, "-f needs a split factor"},
      {"-t 0 FREEDOOM.WAD", 2, "-t needs a thread count"},
      {"-o A.WAD FREEDOOM.WAD OTHER.WAD", 2, "more than one input file"},
      {"-o A.WAD MISSING.WAD", 2, "\"MISSING.WAD\" does not exist"},
      {"-o A.WAD DAMAGED.WAD", 2, "is not a valid WAD file"},
      {"-o A.WAD SHORT.WAD", 2, "error reading from"},
      {"-o A.WAD -l E1M1,E9M9 FREEDOOM.WAD", 1, "E9M9: no such level"},
      {"-f -3 FREEDOOM.WAD", 2, "-f needs a split factor of 0 or more, not -3"},
      {"-l MAP1 FREEDOOM.WAD", 2, "not a level name (ExMy or MAPxx): MAP1"},
      {"-o A.WAD -l MAP01 FREEDOOM.WAD", 1, "MAP01: no such level"},
      {"-o A.WAD NOLEVELS.WAD", 1, "\"NOLEVELS.WAD\" holds no level to rebuild (levels are named ExMy or MAPxx)"},
      {"--check NOLEVELS.WAD", 1, "\"NOLEVELS.WAD\" holds no level to check"},
  };
  for (const Case& c : cases) {
    BspRun run = RunBsp(c.arguments);
    EXPECT_EQ(run.status, c.status) << c.arguments << "\n" << run.errors;
    EXPECT_NE((c.arguments == "-h" ? run.output : run.errors).find(c.message), std::string::npos)
        << c.arguments << "\n" << run.errors;
    if (c.status == 2 || c.message.find("holds no level") != std::string::npos) {
      EXPECT_FALSE(std::filesystem::exists("A.WAD")) << c.arguments;
    }
    std::filesystem::remove("A.WAD");
  }
}

// A write that fails midway (past a file-size limit, as on a full disk):
// the message names the file and the system's reason, the rebuild stops
// there, and neither the target nor anything beside it is left.
TEST_F(ZantBspTest, AFailedWriteNamesTheFileAndTheReason) {
  // In blocks of 512 bytes: 8 MB, a third of the output.
  const std::string command = "ulimit -f 16384; '" ZANT_BINARY_DIR "/zantbsp' -q -o OUT.WAD FREEDOOM.WAD 2>bsp.err";
  const int status = std::system(command.c_str());
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << status;
  EXPECT_EQ(FileText("bsp.err"), "zantbsp: could not write \"OUT.WAD\": File too large\n");
  std::filesystem::remove("bsp.err");
  std::vector<std::string> files;
  for (const auto& f : std::filesystem::directory_iterator(".")) files.push_back(f.path().filename().string());
  EXPECT_EQ(files, std::vector<std::string>{"FREEDOOM.WAD"});
}

// A level whose BLOCKMAP the format cannot address in any layout is still
// rebuilt and written, with an empty BLOCKMAP and a notice saying only
// that; one that fits only with its lists shared gets them shared; and
// --check accepts both.
TEST_F(ZantBspTest, LevelsTooLargeForAPlainBlockmapAreWrittenWithTheirNodes) {
  FixtureWad wad;
  wad.type = "PWAD";
  auto rooms = [&](const std::string& marker, std::vector<std::pair<int, int>> corners, int size) {
    std::vector<std::vector<int>> lines;
    std::vector<std::pair<int, int>> vertexes;
    std::vector<FixtureSideDef> sides;
    for (auto [x, y] : corners) {
      const int v = static_cast<int>(vertexes.size());
      for (std::pair<int, int> p : {std::pair{x, y}, {x, y + size}, {x + size, y + size}, {x + size, y}})
        vertexes.push_back(p);
      for (int k = 0; k < 4; k++) {
        lines.push_back({v + k, v + (k + 1) % 4, 1, 0, 0, static_cast<int>(sides.size()), -1});
        sides.push_back({});
      }
    }
    AddLevel(wad, marker, ThingsLump({{corners[0].first + 32, corners[0].second + 32, 0, 1, 7}}), LineDefsLump(lines),
             SideDefsLump(sides), VertexesLump(vertexes), SectorsLump({{}}));
  };
  rooms("E1M1", {{-30000, -30000}}, 60000);                   // 469 x 469 blocks: no layout fits
  rooms("E1M2", {{-256, -256}}, 512);
  rooms("E1M3", {{-12800, -12800}, {12544, 12544}}, 256);     // 202 x 202 blocks, nearly all empty
  wad.Write("ROOMS.WAD");
  for (const char* threads : {"-t 1", "-t 2"}) {
    SCOPED_TRACE(threads);
    BspRun run = RunBsp(std::string("-q ") + threads + " -o OUT.WAD ROOMS.WAD");
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(run.errors, "E1M1: The BLOCKMAP could not be made: the level is too large for one.\n");
    std::vector<Entry> out = EntriesOf(ReadWholeFile("OUT.WAD"));
    for (const char* level : {"E1M1", "E1M2", "E1M3"}) {
      std::vector<Entry> entries = LevelOf(out, level);
      ASSERT_EQ(entries.size(), 11u) << level;
      EXPECT_FALSE(entries[5].data.empty()) << level;   // SEGS built
      EXPECT_EQ(entries[10].data.empty(), std::string(level) == "E1M1") << level;
    }
    // E1M3: the empty blocks share one list, so the entry is hardly larger
    // than its offset table.
    const std::vector<uint8_t> shared = LevelOf(out, "E1M3")[10].data;
    EXPECT_LT(shared.size(), 8u + 2 * 202 * 202 + 200);
  }
  BspRun check = RunBsp("--check OUT.WAD");
  EXPECT_EQ(check.status, 0) << check.errors;
  EXPECT_NE(check.errors.find("E1M1: valid (the level is too large for a BLOCKMAP"), std::string::npos) << check.errors;
  EXPECT_NE(check.errors.find("E1M3: valid\n"), std::string::npos) << check.errors;
}

// The levels of a WAD are built side by side, one process each, as many as
// the threads allow: the file written is the one a one-thread run writes,
// byte for byte, and a level that ends the program ends it as it would
// there, with nothing written.
TEST_F(ZantBspTest, LevelsBuiltSideBySideWriteWhatOneThreadWrites) {
  ASSERT_EQ(RunBsp("-q -t 1 -o ONE.WAD FREEDOOM.WAD").status, 0);
  for (const char* threads : {"-t 3", "-t 8"}) {
    BspRun run = RunBsp(std::string("-q ") + threads + " -o MANY.WAD FREEDOOM.WAD");
    ASSERT_EQ(run.status, 0) << threads << "\n" << run.errors;
    EXPECT_TRUE(ReadWholeFile("MANY.WAD") == ReadWholeFile("ONE.WAD")) << threads;
  }
  FixtureWad wad;
  wad.type = "PWAD";
  for (const char* marker : {"E1M1", "E1M2", "E1M3"}) {
    // E1M2's last linedef names a vertex it does not have.
    const int end = std::string(marker) == "E1M2" ? 9 : 0;
    AddLevel(wad, marker, ThingsLump({{64, 64, 0, 1, 7}}),
             LineDefsLump({{0, 1, 1, 0, 0, 0, -1}, {1, 2, 1, 0, 0, 1, -1}, {2, 3, 1, 0, 0, 2, -1}, {3, end, 1, 0, 0, 3, -1}}),
             SideDefsLump({{}, {}, {}, {}}), VertexesLump({{0, 0}, {0, 256}, {256, 256}, {256, 0}}), SectorsLump({{}}));
  }
  wad.Write("BROKEN.WAD");
  for (const char* threads : {"-t 1", "-t 3"}) {
    BspRun run = RunBsp(std::string(threads) + " -o OUT.WAD BROKEN.WAD");
    EXPECT_EQ(run.status, 2) << threads << "\n" << run.errors;
    EXPECT_NE(run.errors.find("E1M2"), std::string::npos) << threads << "\n" << run.errors;
    EXPECT_NE(run.errors.find("zantbsp: nothing was written"), std::string::npos) << threads << "\n" << run.errors;
    EXPECT_FALSE(std::filesystem::exists("OUT.WAD")) << threads;
  }
}

// A rebuilt tree that fails the node check (a linedef of no length in
// E1M2) is written all the same, with the check's notice on standard error,
// and the run ends with status 1.
// A level whose nodes fail the check between two that pass: its notice
// comes right before its own line, each level written in its place, on one
// thread (checked in turn) and on two (checked beside the next level's
// rebuild).
TEST_F(ZantBspTest, ALevelWhoseNodesFailTheCheckIsWrittenWithANotice) {
  FixtureWad wad;
  wad.type = "PWAD";
  auto room = [&](const char* marker, bool zeroLengthWall) {
    std::vector<std::vector<int>> lines = {{0, 1, 1, 0, 0, 0, -1}, {1, 2, 1, 0, 0, 1, -1}, {2, 3, 1, 0, 0, 2, -1},
                                           {3, 0, 1, 0, 0, 3, -1}};
    if (zeroLengthWall) lines.push_back({4, 4, 1, 0, 0, 4, -1});
    AddLevel(wad, marker, ThingsLump({{0, 0, 0, 1, 7}}), LineDefsLump(lines), SideDefsLump({{}, {}, {}, {}, {}}),
             VertexesLump({{0, 0}, {0, 256}, {256, 256}, {256, 0}, {128, 128}}), SectorsLump({{}}));
  };
  room("E1M1", false);
  room("E1M2", true);
  room("E1M3", false);
  wad.Write("ROOMS.WAD");
  for (const char* threads : {"-t 1", "-t 2"}) {
    SCOPED_TRACE(threads);
    BspRun run = RunBsp(std::string(threads) + " -o OUT.WAD ROOMS.WAD");
    EXPECT_EQ(run.status, 1) << run.errors;   // written, but a build script must hear of it
    EXPECT_NE(run.errors.find("3 levels rebuilt, 1 failing the node check, 0 not"), std::string::npos) << run.errors;
    const size_t first = run.errors.find("E1M1: 4 linedefs");
    const size_t notice = run.errors.find(
        "E1M2: The nodes of E1M2 fail a check at linedef 4 side 0: the level may not play correctly.\n"
        "E1M2: 5 linedefs");
    const size_t third = run.errors.find("E1M3: 4 linedefs");
    EXPECT_TRUE(first != std::string::npos && notice != std::string::npos && third != std::string::npos &&
                first < notice && notice < third)
        << run.errors;
    EXPECT_EQ(run.errors.find("fail a check"), run.errors.rfind("fail a check")) << run.errors;   // E1M2's only
    std::vector<Entry> all = EntriesOf(ReadWholeFile("OUT.WAD"));
    ASSERT_EQ(all.size(), 33u);
    for (int level = 0; level < 3; level++) {
      EXPECT_EQ(all[11 * level].name, "E1M" + std::to_string(level + 1));
      EXPECT_FALSE(all[11 * level + 5].data.empty());   // SEGS written
    }
  }
}

// Levels named MAPxx are rebuilt like any other: the same room under
// either marker gets the same entries.
TEST_F(ZantBspTest, LevelsNamedMapxxAreRebuiltLikeAnyOther) {
  FixtureWad wad;
  wad.type = "PWAD";
  auto room = [&](const std::string& marker) {
    AddLevel(wad, marker, ThingsLump({{64, 64, 0, 1, 7}}),
             LineDefsLump({{0, 1, 1, 0, 0, 0, -1}, {1, 2, 1, 0, 0, 1, -1}, {2, 3, 1, 0, 0, 2, -1}, {3, 0, 1, 0, 0, 3, -1},
                           {4, 5, 1, 0, 0, 4, -1}}),
             SideDefsLump({{}, {}, {}, {}, {}}), VertexesLump({{0, 0}, {0, 256}, {256, 256}, {256, 0}, {64, 200}, {200, 40}}),
             SectorsLump({{}}));
  };
  room("MAP07");
  room("E1M1");
  wad.Write("MAPS.WAD");
  BspRun run = RunBsp("-o OUT.WAD MAPS.WAD");
  ASSERT_EQ(run.status, 0) << run.errors;
  EXPECT_NE(run.errors.find("MAP07: 5 linedefs"), std::string::npos) << run.errors;
  std::vector<Entry> out = EntriesOf(ReadWholeFile("OUT.WAD"));
  std::vector<Entry> map = LevelOf(out, "MAP07"), episode = LevelOf(out, "E1M1");
  ASSERT_EQ(map.size(), 11u);
  ASSERT_EQ(episode.size(), 11u);
  EXPECT_FALSE(map[5].data.empty());   // SEGS built
  for (size_t k = 1; k < 11; k++) EXPECT_TRUE(map[k] == episode[k]) << map[k].name;
  EXPECT_EQ(RunBsp("-q -l map07 -o ONE.WAD MAPS.WAD").status, 0);
  EXPECT_EQ(RunBsp("--check -l MAP07 OUT.WAD").status, 0);
}

// Trees that once failed the builder's own check: a cut refused by the
// 7-unit rule left a seg's end more than 10 units across the line (the
// crossing lay 7.35 units from it, truncated to 7). Every one now passes.
TEST_F(ZantBspTest, TreesThatOnceFailedTheirCheckPassIt) {
  struct Case {
    const char* wad;
    std::string arguments;
  };
  const char* heretic = std::getenv("ZANT_HERETIC_IWAD");
  std::vector<Case> cases = {{FreedoomWad, "-f 2 -l E4M3"}, {FreedoomWad, "-f 16 -l E4M6"},
                             {"/usr/share/games/doom/freedoom2.wad", "-l MAP14"}};
  if (heretic) cases.push_back({heretic, "-l E1M3,E2M1"});
  else std::printf("ZANT_HERETIC_IWAD is not set: the Heretic levels are skipped\n");
  for (const Case& c : cases) {
    if (!std::filesystem::exists(c.wad)) continue;
    BspRun run = RunBsp(c.arguments + " -o OUT.WAD '" + c.wad + "'");
    EXPECT_EQ(run.status, 0) << c.wad << " " << c.arguments << "\n" << run.errors;
    EXPECT_EQ(run.errors.find("fail a check"), std::string::npos) << c.wad << " " << c.arguments << "\n" << run.errors;
  }
}

}  // namespace

namespace {

// E1M1 of freedoom1.wad as a one-level patch WAD, its entries changed by
// `damage` first.
void WriteDamagedE1M1(const std::string& path, void (*damage)(std::vector<Entry>& level)) {
  std::vector<Entry> level = LevelOf(EntriesOf(ReadWholeFile(FreedoomWad)), "E1M1");
  damage(level);
  FixtureWad wad;
  for (const Entry& e : level) wad.Add(e.name, e.data);
  wad.Write(path);
}

TEST_F(ZantBspTest, CheckReportsValidNodesAndTheFirstFaultOfBrokenOnes) {
  BspRun shipped = RunBsp("--check FREEDOOM.WAD");   // another builder's nodes
  EXPECT_EQ(shipped.status, 0) << shipped.errors;
  EXPECT_NE(shipped.errors.find("36 levels valid, 0 not"), std::string::npos) << shipped.errors;
  ASSERT_EQ(RunBsp("-q -l E1M1,E3M3 -o OURS.WAD FREEDOOM.WAD").status, 0);
  BspRun ours = RunBsp("--check -l E1M1,E3M3 OURS.WAD");
  EXPECT_EQ(ours.status, 0) << ours.errors;
  EXPECT_NE(ours.errors.find("E3M3: valid"), std::string::npos) << ours.errors;

  struct Case {
    const char* what;
    void (*damage)(std::vector<Entry>& level);
    const char* fault;
  };
  const Case cases[] = {
      {"a node child past the last node",
       [](std::vector<Entry>& l) {
         std::vector<uint8_t>& nodes = l[7].data;
         size_t last = nodes.size() - 28;
         nodes[last + 24] = 0xFF;   // right child: node 32767
         nodes[last + 25] = 0x7F;
       },
       "E1M1: node"},
      {"no BLOCKMAP", [](std::vector<Entry>& l) { l.pop_back(); }, "E1M1: there is no BLOCKMAP"},
      {"a block list without its linedef",
       [](std::vector<Entry>& l) {
         std::vector<uint8_t>& b = l[10].data;
         // Every list entry naming linedef 0 becomes linedef 1.
         int columns = b[4] | b[5] << 8, rows = b[6] | b[7] << 8;
         for (size_t i = 2 * (4 + size_t(columns) * rows); i + 1 < b.size(); i += 2) {
           bool start = b[i] == 0 && b[i + 1] == 0 && (i == 2 * (4 + size_t(columns) * rows) || (b[i - 2] == 0xFF && b[i - 1] == 0xFF));
           if (!start && b[i] == 0 && b[i + 1] == 0) b[i] = 1;
         }
       },
       "E1M1: the BLOCKMAP's block"},
      {"a seg naming a missing vertex",
       [](std::vector<Entry>& l) {
         l[5].data[0] = 0xFF;
         l[5].data[1] = 0x7F;
       },
       "E1M1: seg refers to a missing vertex or linedef"},
  };
  for (const Case& c : cases) {
    WriteDamagedE1M1(dir.File("DAMAGED.WAD"), c.damage);
    BspRun run = RunBsp("--check DAMAGED.WAD");
    EXPECT_EQ(run.status, 1) << c.what << "\n" << run.errors;
    EXPECT_NE(run.errors.find(c.fault), std::string::npos) << c.what << "\n" << run.errors;
  }
  BspRun missing = RunBsp("--check -l E2M9 DAMAGED.WAD");
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.errors.find("E2M9: no such level"), std::string::npos) << missing.errors;
}

// --check tells what would break play (a failure, status 1) from a
// departure the game tolerates (a warning; the level counts as valid):
// another builder's subsectors that are not quite convex are a warning, a
// node box too small for its segs a failure. Each is named by its kind.
TEST_F(ZantBspTest, CheckTellsFaultsFromQuirksTheGameTolerates) {
  if (std::system("command -v zdbsp >/dev/null 2>&1") != 0) GTEST_SKIP() << "zdbsp is not installed";
  ASSERT_EQ(std::system("zdbsp -o OTHER.WAD FREEDOOM.WAD >/dev/null 2>&1"), 0);
  BspRun other = RunBsp("--check -l E1M2,E1M3 OTHER.WAD");
  EXPECT_EQ(other.status, 0) << other.errors;
  EXPECT_NE(other.errors.find("E1M2: valid, with a warning: subsector "), std::string::npos) << other.errors;
  EXPECT_NE(other.errors.find("[non-convex-subsector]"), std::string::npos) << other.errors;
  EXPECT_NE(other.errors.find("2 levels valid, 0 not (1 with warnings)"), std::string::npos) << other.errors;

  WriteDamagedE1M1(dir.File("DAMAGED.WAD"), [](std::vector<Entry>& l) {
    std::vector<uint8_t>& nodes = l[7].data;
    size_t root = nodes.size() - 28;
    for (int k = 8; k < 16; k++) nodes[root + k] = 0;   // the root's right box: a point at the origin
  });
  BspRun damaged = RunBsp("--check DAMAGED.WAD");
  EXPECT_EQ(damaged.status, 1) << damaged.errors;
  EXPECT_NE(damaged.errors.find("[seg-outside-box]"), std::string::npos) << damaged.errors;
}

}  // namespace

namespace {

// Levels past the classic limits, made of copies of freedoom levels side by
// side: past 32,767 segs (extended nodes), past 32,767 sidedefs (MAP28 four
// times), past 32,767 vertexes with the split ones (five times) and of its
// own (six times, with 62,400 sidedefs and 66,561 segs), and too large for
// any BLOCKMAP. Each is rebuilt with its notices and passes --check.
TEST_F(ZantBspTest, TiledLevelsPastTheClassicLimitsAreRebuiltAndPassTheCheck) {
  struct Case {
    const char* wad;
    const char* level;
    int columns, rows;
    bool blockmap;       // whether a BLOCKMAP can be stored
    bool vertexesPast;   // whether the vertexes, split ones included, pass 32,767
    bool extended = true;
  };
  const Case cases[] = {{FreedoomWad, "E2M8", 6, 6, true, false, false},   // shared BLOCKMAP lists, classic nodes
                        {FreedoomWad, "E2M8", 8, 8, false, false},
                        {"/usr/share/games/doom/freedoom2.wad", "MAP28", 3, 1, true, false},
                        {"/usr/share/games/doom/freedoom2.wad", "MAP28", 4, 1, false, false},
                        {"/usr/share/games/doom/freedoom2.wad", "MAP28", 5, 1, false, true},
                        {"/usr/share/games/doom/freedoom2.wad", "MAP28", 3, 2, false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.level) + " " + std::to_string(c.columns) + "x" + std::to_string(c.rows));
    if (!std::filesystem::exists(c.wad)) {
      std::printf("skipped: %s is not installed\n", c.wad);
      continue;
    }
    std::string why;
    const std::vector<uint8_t> tiled = WriteTiledLevelWad("TILED.WAD", c.wad, c.level, c.columns, c.rows, &why);
    ASSERT_FALSE(tiled.empty()) << why;
    const std::vector<Entry> in = LevelOf(EntriesOf(tiled), "E1M1");
    const std::vector<Entry> source = LevelOf(EntriesOf(ReadWholeFile(c.wad)), c.level);
    ASSERT_EQ(in[2].data.size(), source[2].data.size() * c.columns * c.rows);   // every copy's linedefs

    BspRun run = RunBsp("-q -o OUT.WAD TILED.WAD");
    EXPECT_EQ(run.status, 0) << run.errors;
    std::string notices;
    if (c.extended)
      notices += "E1M1: This level has too many segs or vertexes for the classic nodes: it now needs a limit-removing "
                 "engine (extended nodes).\n";
    if (!c.blockmap) notices += "E1M1: The BLOCKMAP could not be made: the level is too large for one.\n";
    EXPECT_EQ(run.errors, notices);
    const std::vector<Entry> out = LevelOf(EntriesOf(ReadWholeFile("OUT.WAD")), "E1M1");
    ASSERT_EQ(out.size(), 11u);
    EXPECT_EQ(out[5].data.empty() && out[6].data.empty(), c.extended);   // SEGS, SSECTORS
    ASSERT_GE(out[7].data.size(), 12u);
    EXPECT_EQ(std::string(out[7].data.begin(), out[7].data.begin() + 4) == "XNOD", c.extended);
    if (c.extended) {
      EXPECT_EQ(WadInt32(out[7].data, 4) + WadInt32(out[7].data, 8) > 32767, c.vertexesPast);
    }
    EXPECT_EQ(out[3].data, in[3].data);   // the sidedefs as they were, past 32,767 too
    EXPECT_EQ(out[10].data.empty(), !c.blockmap);
    if (c.blockmap) {
      // One list per block reaches past the 16-bit offsets in every one of
      // these levels: the lists are shared, fewer of them than blocks.
      const std::vector<uint8_t>& b = out[10].data;
      const int blocks = (b[4] | b[5] << 8) * (b[6] | b[7] << 8);
      std::set<int> offsets;
      for (int k = 0; k < blocks; k++) offsets.insert(b[8 + 2 * k] | b[9 + 2 * k] << 8);
      EXPECT_LT(static_cast<int>(offsets.size()), blocks);
    }

    BspRun check = RunBsp("--check OUT.WAD");
    EXPECT_EQ(check.status, 0) << check.errors;
    EXPECT_NE(check.errors.find("E1M1: valid"), std::string::npos) << check.errors;
  }
}

}  // namespace
