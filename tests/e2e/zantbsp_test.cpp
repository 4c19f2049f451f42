// The command-line node builder as a build script runs it: the built
// program over copies of freedoom1.wad and synthetic WADs, its output held
// against what the editor's own save writes for the same levels.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "level/level.h"
#include "level/nodes.h"
#include "level/save.h"
#include "platform/headless.h"
#include "shell/settings.h"
#include "support/rawwad.h"
#include "support/testenv.h"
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
  };
  for (const Case& c : cases) {
    BspRun run = RunBsp(c.arguments);
    EXPECT_EQ(run.status, c.status) << c.arguments << "\n" << run.errors;
    EXPECT_NE((c.arguments == "-h" ? run.output : run.errors).find(c.message), std::string::npos)
        << c.arguments << "\n" << run.errors;
    if (c.status == 2) {
      EXPECT_FALSE(std::filesystem::exists("A.WAD")) << c.arguments;
    }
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

// A level whose BLOCKMAP the format cannot address is reported and kept as
// it was; the other levels are still written.
TEST_F(ZantBspTest, ALevelTooLargeIsKeptAndTheOthersWritten) {
  FixtureWad wad;
  wad.type = "PWAD";
  auto room = [&](const std::string& marker, int size) {
    AddLevel(wad, marker, ThingsLump({{0, 0, 0, 1, 7}}),
             LineDefsLump({{0, 1, 1, 0, 0, 0, -1}, {1, 2, 1, 0, 0, 1, -1}, {2, 3, 1, 0, 0, 2, -1}, {3, 0, 1, 0, 0, 3, -1}}),
             SideDefsLump({{}, {}, {}, {}}), VertexesLump({{-size, -size}, {-size, size}, {size, size}, {size, -size}}),
             SectorsLump({{}}));
  };
  room("E1M1", 30000);   // 469 x 469 blocks: word offsets beyond 16 bits
  room("E1M2", 256);
  wad.Write("ROOMS.WAD");
  BspRun run = RunBsp("-o OUT.WAD ROOMS.WAD");
  EXPECT_EQ(run.status, 1) << run.errors;
  EXPECT_NE(run.errors.find("E1M1: not rebuilt: This level is too large for a BLOCKMAP."), std::string::npos)
      << run.errors;
  std::vector<Entry> in = EntriesOf(ReadWholeFile("ROOMS.WAD")), out = EntriesOf(ReadWholeFile("OUT.WAD"));
  EXPECT_TRUE(LevelOf(out, "E1M1") == LevelOf(in, "E1M1"));
  std::vector<Entry> second = LevelOf(out, "E1M2");
  ASSERT_EQ(second.size(), 11u);
  EXPECT_FALSE(second[5].data.empty());    // SEGS built
  EXPECT_FALSE(second[10].data.empty());   // BLOCKMAP built
}

// A rebuilt tree that fails the node check (a linedef of no length in
// E1M2) is written all the same, with the check's notice on standard error.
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
    EXPECT_EQ(run.status, 0) << run.errors;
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

}  // namespace
