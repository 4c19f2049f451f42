// Saving freedoom levels as one-level patch WADs: what is copied, what is
// rebuilt, the file's layout, and the state the save leaves behind.
#include <gtest/gtest.h>
#include <grp.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>

#include "level/bspcheck.h"
#include "level/level.h"
#include "level/nodes.h"
#include "level/save.h"
#include "platform/headless.h"
#include "platform/memory.h"
#include "services/settings.h"
#include "support/level_arrays.h"
#include "support/rawwad.h"
#include "support/notices.h"
#include "support/reference_nodes.h"
#include "support/screen.h"
#include "support/testenv.h"
#include "support/tiling.h"
#include "support/wadwriter.h"
#include "wad/memory.h"
#include "wad/swap.h"
#include "wad/wadfile.h"

namespace {

using Entry = EntryBytes;

// The marker and the ten entries that follow it.
std::vector<Entry> LevelEntries(const std::vector<uint8_t>& wad, const std::string& marker) {
  return LevelOf(EntriesOf(wad), marker);
}

enum { Marker, Things, LineDefs, SideDefs, Vertexes, Segs, SSectors, Nodes, Sectors, Reject, Blockmap };

// The file name must outlive the save: the master directory keeps it.
const char* Keep(const std::string& name) {
  char* copy = static_cast<char*>(MemAlloc(name.size() + 1));
  std::memcpy(copy, name.c_str(), name.size() + 1);
  return copy;
}

// The names in a directory, sorted.
std::vector<std::string> FilesIn(const std::string& path) {
  std::vector<std::string> names;
  for (const auto& f : std::filesystem::directory_iterator(path)) names.push_back(f.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

struct SaveTest : ::testing::Test {
  ScratchDir dir;
  std::vector<uint8_t> iwad = ReadWholeFile(FreedoomWad);
  void SetUp() override {
    UseHeadlessBackend();
    HeadlessClearInput();
    expert = 0;
    MountMainWad(FreedoomWad);
  }
  void TearDown() override {
    HeadlessClearInput();
    ReleaseNodeBuilderOutput();
    ForgetLevel();
    CloseAllWads();
    expert = 0;
  }
  void Load(int e, int m) {
    LoadLevel(e, m);
    MapChanged = 0;
    LevelChanged = 0;
  }
};

TEST_F(SaveTest, AnUnchangedMapIsCopiedWithoutAQuestion) {
  Load(1, 1);
  ThingTable[0].x += 8;
  LevelChanged = 1;
  RecordedNotices notices;
  SaveLevel(Keep("E1M1.WAD"));
  EXPECT_EQ(notices.questions, std::vector<std::string>{});
  EXPECT_EQ(LevelChanged, 0);

  std::vector<uint8_t> file = ReadWholeFile(dir.File("E1M1.WAD"));
  ASSERT_GE(file.size(), 12u);
  EXPECT_EQ(std::string(file.begin(), file.begin() + 4), "PWAD");
  EXPECT_EQ(WadInt32(file, 4), 11);
  std::vector<Entry> saved = EntriesOf(file), original = LevelEntries(iwad, "E1M1");
  ASSERT_EQ(saved.size(), 11u);
  // The layout: back to back from 12, the directory right after the data.
  EXPECT_EQ(saved[Marker].start, 12);
  EXPECT_EQ(saved[Marker].size, 0);
  for (int i = 1; i <= 10; i++) {
    EXPECT_EQ(saved[i].name, original[i].name);
    EXPECT_EQ(saved[i].start, i == 1 ? 12 : saved[i - 1].start + saved[i - 1].size);
  }
  EXPECT_EQ(WadInt32(file, 8), saved[Blockmap].start + saved[Blockmap].size);
  for (int i : {Vertexes, Segs, SSectors, Nodes, Reject, Blockmap}) EXPECT_EQ(saved[i].data, original[i].data) << saved[i].name;
  EXPECT_NE(saved[Things].data, original[Things].data);
  EXPECT_EQ(saved[Things].size, ThingCount * 10);
  // The level now comes from the new file.
  MasterEntry* marker = FindMasterEntry(MasterDirectory, "E1M1");
  for (int i = 0; i < 11; i++, marker = marker->next) EXPECT_STREQ(marker->wadfile->fileName, "E1M1.WAD");
}

// Declining the rebuild after a map change would copy SEGS that name the
// split vertexes, which the loader dropped and the save does not write: the
// save rebuilds them after all, says why, and the file refers to nothing
// that is not in it. The objects are saved as the user left them.
TEST_F(SaveTest, DecliningTheRebuildRebuildsWhenTheCopiedNodesWouldDangle) {
  Load(1, 1);
  VertexTable[0].x += 16;
  const int16_t moved = VertexTable[0].x, vertexes = VertexCount;
  MapChanged = LevelChanged = 1;
  RecordedNotices notices({false});
  SaveLevel(Keep("MOVED.WAD"));
  EXPECT_EQ(notices.questions, std::vector<std::string>{
                                   "Do you want to rebuild the NODES, SEGS, SSECTORS, REJECT and BLOCKMAP? "
                                   "WARNING: You won't be able to use your level if you don't do this..."});
  ASSERT_EQ(notices.notices.size(), 1u);
  EXPECT_EQ(notices.notices[0].rfind("The old NODES no longer fit the level (seg ", 0), 0u) << notices.notices[0];
  EXPECT_NE(notices.notices[0].find(" of " + std::to_string(vertexes) + "): they are rebuilt. "
                                    "Your objects are saved as they are."),
            std::string::npos)
      << notices.notices[0];
  EXPECT_EQ(MapChanged, 0);
  EXPECT_EQ(LevelChanged, 0);
  std::vector<Entry> saved = EntriesOf(ReadWholeFile(dir.File("MOVED.WAD"))), original = LevelEntries(iwad, "E1M1");
  ASSERT_EQ(saved.size(), 11u);
  EXPECT_EQ(int16_t(WadInt32(saved[Vertexes].data, 0) & 0xffff), moved);
  EXPECT_NE(saved[Segs].data, original[Segs].data);
  MasterEntry* sources[10];
  MasterEntry* e = FindMasterEntry(MasterDirectory, "E1M1")->next;
  for (int i = 0; i < 10; i++, e = e->next) sources[i] = e;
  EXPECT_EQ(CopiedNodesDangle(sources, saved[Vertexes].size / 4, saved[LineDefs].size / 14), "");
  // The file loads as the level, with its new nodes.
  ForgetLevel();
  LoadLevel(1, 1);
  EXPECT_EQ(LoadRenumberedVertexes, 0);
  EXPECT_EQ(VertexTable[0].x, moved);
}

// What counts as a reference into nothing, entry by entry, on a small
// patch WAD of SEGS, SSECTORS and NODES: 3 segs, 2 subsectors, 1 node.
TEST_F(SaveTest, CopiedNodesDangleWherePastTheirTables) {
  auto seg = [](int v1, int v2, int linedef) {
    std::vector<uint8_t> b;
    for (int v : {v1, v2, 0, linedef, 0, 0}) PutInt16(b, v);
    return b;
  };
  auto join = [](std::initializer_list<std::vector<uint8_t>> parts) {
    std::vector<uint8_t> b;
    for (const auto& p : parts) b.insert(b.end(), p.begin(), p.end());
    return b;
  };
  auto node = [](int right, int left) {
    std::vector<uint8_t> b;
    for (int i = 0; i < 12; i++) PutInt16(b, 0);
    PutInt16(b, right);
    PutInt16(b, left);
    return b;
  };
  auto ssectors = [](int count1, int first1, int count2, int first2) {
    std::vector<uint8_t> b;
    for (int v : {count1, first1, count2, first2}) PutInt16(b, v);
    return b;
  };
  struct Case {
    std::vector<uint8_t> segs, ssectors, nodes;
    std::string found;
  };
  const std::vector<uint8_t> segs = join({seg(0, 1, 0), seg(1, 2, 1), seg(2, 0, 2)});
  const Case cases[] = {
      {segs, ssectors(2, 0, 1, 2), node(0x8000, 0x8001), ""},
      {join({seg(0, 1, 0), seg(1, 3, 1), seg(2, 0, 2)}), ssectors(2, 0, 1, 2), node(0x8000, 0x8001),
       "seg 1 refers to vertex 3 of 3"},
      {join({seg(0, 1, 0), seg(1, 2, 1), seg(2, 0, 5)}), ssectors(2, 0, 1, 2), node(0x8000, 0x8001),
       "seg 2 refers to linedef 5 of 3"},
      {join({seg(0, 1, 0), seg(1, 2, 1), seg(2, 0xffff, 2)}), ssectors(2, 0, 1, 2), node(0x8000, 0x8001),
       "seg 2 refers to vertex 65535 of 3"},
      {segs, ssectors(2, 0, 2, 2), node(0x8000, 0x8001), "subsector 1 refers to segs past the 3"},
      {segs, ssectors(2, 0, 1, 2), node(0x8000, 0x8002), "node 0 refers to subsector 2 of 2"},
      {segs, ssectors(2, 0, 1, 2), node(0x8000, 1), "node 0 refers to node 1 of 1"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.found);
    FixtureWad patch;
    AddLevel(patch, "E1M1", {}, {}, {}, {}, {});
    patch.lumps[5].data = c.segs;
    patch.lumps[6].data = c.ssectors;
    patch.lumps[7].data = c.nodes;
    const std::string name = "NODES" + std::to_string(n++) + ".WAD";
    patch.Write(name);
    testing::internal::CaptureStdout();
    MountPatchWad(Keep(name));
    testing::internal::GetCapturedStdout();
    MasterEntry* sources[10];
    MasterEntry* e = FindMasterEntry(MasterDirectory, "E1M1")->next;
    for (int i = 0; i < 10; i++, e = e->next) sources[i] = e;
    EXPECT_EQ(CopiedNodesDangle(sources, 3, 3), c.found);
  }
}

TEST_F(SaveTest, AnExpertRebuildsWithoutAskingAndTheSplitVertexesStayInTheFile) {
  Load(1, 2);
  const int16_t vertexes = VertexCount;
  expert = 1;
  MapChanged = LevelChanged = 1;
  RecordedNotices notices({false});   // would decline, if it were asked
  // What the builders give for this level, for comparison.
  std::vector<Vertex> before = SnapshotVertexes();
  ReferenceNodes expected = BuildRealNodes();
  const int16_t withSplits = VertexCount;
  RestoreVertexes(before);
  SaveLevel(Keep("E1M2.WAD"));
  EXPECT_EQ(notices.questions, std::vector<std::string>{});
  EXPECT_EQ(MapChanged, 0);
  EXPECT_EQ(VertexCount, vertexes);   // the split vertexes are gone again
  std::vector<Entry> saved = EntriesOf(ReadWholeFile(dir.File("E1M2.WAD")));
  ASSERT_EQ(saved.size(), 11u);
  EXPECT_EQ(saved[Vertexes].size, withSplits * 4);
  EXPECT_GT(withSplits, vertexes);
  EXPECT_EQ(saved[Segs].data, expected.segs);
  EXPECT_EQ(saved[SSectors].data, expected.ssectors);
  EXPECT_EQ(saved[Nodes].data, expected.nodes);
  EXPECT_EQ(saved[Reject].size, (SectorCount * SectorCount + 7) / 8);
  SetBoundsFromVertexes();
  EXPECT_EQ(saved[Blockmap].data, BuildReferenceBlockmap());
  EXPECT_EQ(WadInt32(ReadWholeFile(dir.File("E1M2.WAD")), 8), saved[Blockmap].start + saved[Blockmap].size);
}

TEST_F(SaveTest, ASecondSaveCopiesFromTheFirst) {
  Load(2, 8);
  expert = 1;
  MapChanged = 1;
  SaveLevel(Keep("FIRST.WAD"));
  SaveLevel(Keep("SECOND.WAD"));   // nothing changed since
  std::vector<Entry> first = EntriesOf(ReadWholeFile(dir.File("FIRST.WAD")));
  std::vector<Entry> second = EntriesOf(ReadWholeFile(dir.File("SECOND.WAD")));
  std::vector<Entry> original = LevelEntries(iwad, "E2M8");
  EXPECT_NE(first[Segs].data, original[Segs].data);
  for (int i = 1; i <= 10; i++) EXPECT_EQ(second[i].data, first[i].data) << first[i].name;
  // Saving again under the same name reads from the file it replaces.
  SaveLevel(Keep("SECOND.WAD"));
  EXPECT_EQ(ReadWholeFile(dir.File("SECOND.WAD")), ReadWholeFile(dir.File("FIRST.WAD")));
}

// A save made while every array lies in its swap file writes the same bytes
// as one made with the arrays in memory, whether it copies or rebuilds.
TEST_F(SaveTest, ArraysSwappedOutAreSavedAsTheyWere) {
  const char* oldTmp = std::getenv("TMPDIR");
  const std::string savedTmp = oldTmp ? oldTmp : "";
  setenv("TMPDIR", dir.path.c_str(), 1);
  struct Case { int level; bool rebuild; };
  const Case cases[] = {{3, false}, {4, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    expert = 1;
    const std::string number = std::to_string(c.level);
    const std::string resident = std::string("R").append(number).append(".WAD");
    const std::string swapped = std::string("S").append(number).append(".WAD");
    for (const std::string& name : {resident, swapped}) {
      Load(1, c.level);   // the second time from the first file
      LevelChanged = 1;
      MapChanged = c.rebuild;
      if (name == swapped) {
        RequireObjects(0);
        PlatformFailNextAllocations(1);
        FarFree(FarAlloc(64));   // refused once: every array goes to disk
        ASSERT_EQ(VertexTable, nullptr);
        ASSERT_EQ(ThingTable, nullptr);
      }
      SaveLevel(Keep(name));
    }
    EXPECT_EQ(ReadWholeFile(dir.File(swapped)), ReadWholeFile(dir.File(resident)));
  }
  if (savedTmp.empty())
    unsetenv("TMPDIR");
  else
    setenv("TMPDIR", savedTmp.c_str(), 1);
}

TEST_F(SaveTest, AFailedSaveLeavesTheOldFileAndNoTemporaryFile) {
  Load(1, 3);
  expert = 1;
  MapChanged = 1;
  SaveLevel(Keep("SOURCE.WAD"));
  FixtureWad().Write(dir.File("TARGET.WAD"));
  const std::vector<uint8_t> target = ReadWholeFile(dir.File("TARGET.WAD"));
  // The entries to copy now lie beyond the end of their file.
  std::filesystem::resize_file(dir.File("SOURCE.WAD"), 64);
  LevelChanged = 1;
  testing::internal::CaptureStderr();
  EXPECT_EQ(CatchExit([] { EXPECT_FALSE(SaveLevel(Keep("TARGET.WAD"))); }), -1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Could not save \"TARGET.WAD\": The data to copy from \"SOURCE.WAD\" ends early. Nothing was saved.\n");
  EXPECT_EQ(LevelChanged, 1);
  EXPECT_EQ(ReadWholeFile(dir.File("TARGET.WAD")), target);
  EXPECT_EQ(FilesIn(dir.path), (std::vector<std::string>{"SOURCE.WAD", "TARGET.WAD"}));
}

TEST_F(SaveTest, AMarkerWithoutItsEntriesIsRebuiltNotCopiedFromAnotherLevel) {
  // A patch WAD adds a level marker alone at the end of the master
  // directory: there is nothing to copy, so the save rebuilds, and a level
  // without linedefs gets empty SEGS, SSECTORS and NODES.
  FixtureWad patch;
  patch.Add("E5M1");
  patch.Write(dir.File("ALONE.WAD"));
  MountPatchWad(Keep("ALONE.WAD"));
  Load(5, 1);
  SaveLevel(Keep("E5M1.WAD"));
  std::vector<Entry> saved = EntriesOf(ReadWholeFile(dir.File("E5M1.WAD")));
  ASSERT_EQ(saved.size(), 11u);
  EXPECT_EQ(saved[Marker].name, "E5M1");
  for (int i : {Things, LineDefs, SideDefs, Vertexes, Segs, SSectors, Nodes, Sectors, Reject}) EXPECT_EQ(saved[i].size, 0) << saved[i].name;
  // The grid of the point 0, 0: 2 x 2 empty blocks.
  EXPECT_EQ(saved[Blockmap].size, 8 + 2 * 4 + 2 * 2 * 4);
  // The merge could not place the file's entries: the level stays where it was.
  EXPECT_STREQ(FindMasterEntry(MasterDirectory, "E5M1")->wadfile->fileName, "ALONE.WAD");
}

// Only the BLOCKMAP is left out of a level too large for one (the
// limit-removing engines make their own from an empty entry): the nodes are
// rebuilt and saved, and the notice says what is missing.
TEST_F(SaveTest, ALevelTooLargeForABlockmapIsSavedWithItsNodesAndAnEmptyBlockmap) {
  Load(1, 1);
  ClearArrayLevel();
  SetLevelTooLargeForABlockmap();
  MapChanged = LevelChanged = 1;
  expert = 1;
  // In text mode the notice goes to standard error, for a batch caller.
  testing::internal::CaptureStderr();
  EXPECT_TRUE(SaveLevel(Keep("HUGE.WAD")));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "The BLOCKMAP could not be made: the level is too large for one.\n");
  std::vector<Entry> saved = LevelEntries(ReadWholeFile(dir.File("HUGE.WAD")), "E1M1");
  ASSERT_EQ(saved.size(), 11u);
  EXPECT_EQ(saved[Blockmap].size, 0);
  EXPECT_GT(saved[Nodes].size, 0);
  EXPECT_GT(saved[Segs].size, 0);
  EXPECT_EQ(MapChanged, 0);
  EXPECT_EQ(LevelChanged, 0);
  EXPECT_EQ(VertexCount, 800);
}

// A level whose segs the classic SEGS and SSECTORS cannot number (64 copies
// of a freedoom level side by side) is saved with its tree in NODES in the
// extended form: SEGS and SSECTORS empty, VERTEXES only the level's own
// vertexes (the split vertexes are in the tree), and one notice.
TEST_F(SaveTest, ALevelPastTheClassicSegNumbersIsSavedWithExtendedNodes) {
  std::string why;
  ASSERT_FALSE(WriteTiledLevelWad(dir.File("TILED.WAD"), FreedoomWad, "E2M8", 8, 8, &why).empty()) << why;
  MountPatchWad(Keep("TILED.WAD"));
  Load(1, 1);
  const int16_t own = VertexCount;
  MapChanged = LevelChanged = 1;
  expert = 1;
  testing::internal::CaptureStderr();
  EXPECT_TRUE(SaveLevel(Keep("BIG.WAD")));
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "This level has too many segs or vertexes for the classic nodes: it now needs a limit-removing engine (extended "
            "nodes).\nThe BLOCKMAP could not be made: the level is too large for one.\n");
  std::vector<Entry> saved = LevelEntries(ReadWholeFile(dir.File("BIG.WAD")), "E1M1");
  ASSERT_EQ(saved.size(), 11u);
  EXPECT_EQ(saved[Segs].size, 0);
  EXPECT_EQ(saved[SSectors].size, 0);
  ASSERT_GE(saved[Nodes].data.size(), 8u);
  EXPECT_EQ(std::string(saved[Nodes].data.begin(), saved[Nodes].data.begin() + 4), "XNOD");
  EXPECT_EQ(WadInt32(saved[Nodes].data, 4), own);   // the tree uses VERTEXES whole
  EXPECT_EQ(saved[Vertexes].size, 4 * own);
  EXPECT_EQ(CheckWrittenBspEntries(saved[Vertexes].data, saved[LineDefs].data, saved[Segs].data,
                                   saved[SSectors].data, saved[Nodes].data),
            std::vector<std::string>());
  EXPECT_EQ(VertexCount, own);
}

// Permissions do not stop the super-user, who may write anything: a test
// of them run as root gives the scratch directory to "nobody" and becomes
// "nobody" in the child process that saves.
void BecomeUnprivileged(const std::string& dir) {
  if (geteuid() != 0) return;
  constexpr uid_t Nobody = 65534;
  for (const auto& f : std::filesystem::recursive_directory_iterator(dir))
    if (lchown(f.path().c_str(), Nobody, Nobody) != 0) _exit(100);
  if (chown(dir.c_str(), Nobody, Nobody) != 0 || setgroups(0, nullptr) != 0 || setgid(Nobody) != 0 ||
      setuid(Nobody) != 0)
    _exit(100);
}

struct ChildSave {
  int status = -1;      // 0: SaveLevel returned false and the level is as it was
  std::string errors;   // what it wrote to standard error
};

// Saves in a child process, so that a file-size limit or a dropped
// privilege stays there.
template <typename F> ChildSave SaveInChild(const char* name, F prepare) {
  int errors[2];
  if (pipe(errors) != 0) return {};
  pid_t pid = fork();
  if (pid == 0) {
    close(errors[0]);
    dup2(errors[1], STDERR_FILENO);
    prepare();
    const std::vector<Vertex> vertexes = SnapshotVertexes();
    const int16_t level = LevelChanged, map = MapChanged;
    const int16_t bounds[4] = {BoundsMinX, BoundsMinY, BoundsMaxX, BoundsMaxY};
    bool saved = SaveLevel(Keep(name));
    const int16_t after[4] = {BoundsMinX, BoundsMinY, BoundsMaxX, BoundsMaxY};
    const std::vector<Vertex> vertexesAfter = SnapshotVertexes();
    bool kept = vertexesAfter.size() == vertexes.size() &&
                std::memcmp(vertexesAfter.data(), vertexes.data(), vertexes.size() * sizeof(Vertex)) == 0 &&
                LevelChanged == level && MapChanged == map &&
                std::equal(bounds, bounds + 4, after);
    _exit(saved ? 1 : kept ? 0 : 2);
  }
  close(errors[1]);
  ChildSave result;
  char buffer[512];
  ssize_t n;
  while ((n = read(errors[0], buffer, sizeof buffer)) > 0) result.errors.append(buffer, static_cast<size_t>(n));
  close(errors[0]);
  int wstatus = 0;
  waitpid(pid, &wstatus, 0);
  if (WIFEXITED(wstatus)) result.status = WEXITSTATUS(wstatus);
  return result;
}

std::filesystem::file_type TypeOf(const std::string& path) { return std::filesystem::symlink_status(path).type(); }

// Every target a save must not replace, and every way writing it can fail:
// the save returns false, the level is as it was, the target keeps what it
// was and held, no temporary file is left, and standard error says why.
TEST_F(SaveTest, TargetsThatCannotBeWrittenAreLeftAsTheyWere) {
  struct Case {
    const char* what;
    const char* name;
    bool (*make)();           // false: cannot be made here
    bool unprivileged;
    rlim_t fileSizeLimit;     // 0: none
    const char* reason;
  };
  auto regular = [] { FixtureWad().Add("OLD", {1, 2, 3}).Write("TARGET.WAD"); return true; };
  const Case cases[] = {
      {"device", "TARGET.WAD", [] { return mknod("TARGET.WAD", S_IFCHR | 0666, makedev(1, 3)) == 0; }, false, 0,
       "It is not a regular file"},
      {"FIFO", "TARGET.WAD", [] { return mkfifo("TARGET.WAD", 0666) == 0; }, false, 0, "It is not a regular file"},
      {"directory", "TARGET.WAD", [] { return mkdir("TARGET.WAD", 0777) == 0; }, false, 0, "It is not a regular file"},
      {"read-only file", "TARGET.WAD", [] { FixtureWad().Add("OLD", {1}).Write("TARGET.WAD"); return chmod("TARGET.WAD", 0444) == 0; },
       true, 0, "You may not write to it"},
      {"read-only directory", "RO/TARGET.WAD",
       [] { return mkdir("RO", 0777) == 0 && (FixtureWad().Add("OLD", {1}).Write("RO/TARGET.WAD"), chmod("RO", 0555) == 0); },
       true, 0, "Permission denied"},
      {"file-size limit", "TARGET.WAD", +regular, false, 4096, "File too large"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir scratch;
    if (!c.make()) {
      std::printf("(%s: cannot be made here, not tested)\n", c.what);
      continue;
    }
    const std::vector<std::string> files = FilesIn(".");
    const std::filesystem::file_type type = TypeOf(c.name);
    const std::vector<uint8_t> bytes = type == std::filesystem::file_type::regular ? ReadWholeFile(c.name) : std::vector<uint8_t>{};
    Load(1, 1);
    ThingTable[0].x += 8;
    LevelChanged = 1;
    if (c.fileSizeLimit) {
      // A rebuild, so that split vertexes exist when the write fails.
      expert = 1;
      MapChanged = 1;
    }
    ChildSave run = SaveInChild(c.name, [&] {
      if (c.unprivileged) BecomeUnprivileged(scratch.path);
      if (c.fileSizeLimit) {
        rlimit limit{c.fileSizeLimit, c.fileSizeLimit};
        setrlimit(RLIMIT_FSIZE, &limit);
      }
    });
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.errors, "Could not save \"" + std::string(c.name) + "\": " + c.reason + ". Nothing was saved.\n");
    chmod("RO", 0755);
    EXPECT_EQ(FilesIn("."), files);
    if (TypeOf("RO") == std::filesystem::file_type::directory) {
      EXPECT_EQ(FilesIn("RO"), std::vector<std::string>{"TARGET.WAD"});
    }
    EXPECT_EQ(TypeOf(c.name), type);
    if (type == std::filesystem::file_type::regular) {
      EXPECT_EQ(ReadWholeFile(c.name), bytes);
    }
    ForgetLevel();
  }
}

// A link is written through, to the file it names, which keeps its
// permission bits; a name of the longest length a file may have is saved
// (the temporary name beside it is short).
TEST_F(SaveTest, WritesThroughLinksKeepsPermissionsAndTakesTheLongestNames) {
  namespace fs = std::filesystem;
  Load(1, 1);
  fs::create_directory("real");
  FixtureWad().Add("OLD", {1}).Write("real/LEVEL.WAD");
  fs::permissions("real/LEVEL.WAD", fs::perms(0640));
  fs::create_symlink("real/LEVEL.WAD", "LINK.WAD");
  EXPECT_TRUE(SaveLevel(Keep("LINK.WAD")));
  EXPECT_TRUE(fs::is_symlink("LINK.WAD"));
  EXPECT_EQ(fs::status("real/LEVEL.WAD").permissions(), fs::perms(0640));
  std::vector<Entry> saved = EntriesOf(ReadWholeFile("real/LEVEL.WAD"));
  ASSERT_EQ(saved.size(), 11u);
  EXPECT_EQ(saved[Marker].name, "E1M1");
  EXPECT_EQ(FilesIn("."), (std::vector<std::string>{"LINK.WAD", "real"}));
  EXPECT_EQ(FilesIn("real"), std::vector<std::string>{"LEVEL.WAD"});

  const std::string longest = std::string(251, 'L') + ".WAD";
  EXPECT_TRUE(SaveLevel(Keep(longest)));
  EXPECT_EQ(EntriesOf(ReadWholeFile(longest)).size(), 11u);
  EXPECT_EQ(FilesIn(".").size(), 3u);
}

// A file with a second name (a hard link) is written through: both names
// show the saved level, and nothing else is left beside them. A second
// name of an open WAD is replaced instead, so that the master directory
// keeps the bytes it reads.
TEST_F(SaveTest, AFileWithSeveralNamesShowsTheSavedLevelUnderAll) {
  namespace fs = std::filesystem;
  Load(1, 1);
  FixtureWad().Add("OLD", {1}).Write("LEVEL.WAD");
  fs::create_hard_link("LEVEL.WAD", "OTHER.WAD");
  EXPECT_TRUE(SaveLevel(Keep("LEVEL.WAD")));
  EXPECT_EQ(fs::hard_link_count("LEVEL.WAD"), 2u);
  EXPECT_EQ(ReadWholeFile("OTHER.WAD"), ReadWholeFile("LEVEL.WAD"));
  EXPECT_EQ(EntriesOf(ReadWholeFile("OTHER.WAD")).size(), 11u);
  EXPECT_EQ(FilesIn("."), (std::vector<std::string>{"LEVEL.WAD", "OTHER.WAD"}));

  // LEVEL.WAD is open now (the save mounted it); OTHER.WAD is that file.
  const std::vector<uint8_t> open = ReadWholeFile("LEVEL.WAD");
  ThingTable[0].x += 8;
  LevelChanged = 1;
  EXPECT_TRUE(SaveLevel(Keep("OTHER.WAD")));
  EXPECT_EQ(ReadWholeFile("LEVEL.WAD"), open);
  EXPECT_NE(ReadWholeFile("OTHER.WAD"), open);
}

// The reason is a notice naming the file (on the editor's screen while it
// runs), and nothing goes to standard error then.
TEST_F(SaveTest, AFailureIsANoticeNamingTheFile) {
  Load(1, 1);
  ASSERT_EQ(mkfifo("PIPE.WAD", 0666), 0);
  RecordedNotices notices;
  testing::internal::CaptureStderr();
  EXPECT_FALSE(SaveLevel(Keep("PIPE.WAD")));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(notices.notices,
            std::vector<std::string>{"Could not save \"PIPE.WAD\": It is not a regular file. Nothing was saved."});
  EXPECT_TRUE(std::filesystem::is_fifo("PIPE.WAD"));
}

// Levels past the 16-bit numbers of the classic nodes: a closed
// saw-toothed chain of 32767 linedefs (every vertex number is taken, and
// the teeth's lines cut the long closing wall, so the split vertexes pass
// 32767) is saved with extended nodes; 150 x 150 crossing two-sided lines
// (each crossing cuts four segs, some 90,000 vertexes) pass even the
// extended form's 65535 vertexes, and the save is refused like any level
// too large for the format, with the level and its flags as they were.
TEST_F(SaveTest, PastTheClassicNumbersExtendedNodesAndPastThoseNothingIsWritten) {
  struct Case {
    const char* name;
    std::vector<Vertex> vertexes;
    std::vector<ArrayLine> lines;
  };
  Case chain{"chain", {}, {}}, grid{"grid", {}, {}};
  const int n = 32767;
  // Teeth 1 unit apart and 20 high, within one row of BLOCKMAP blocks, so
  // that the BLOCKMAP still fits.
  for (int i = 0; i < n - 1; i++) chain.vertexes.push_back({static_cast<int16_t>(-16000 + i), static_cast<int16_t>(i % 2 * 20)});
  chain.vertexes.push_back({-16000, -40});
  for (int i = 0; i < n; i++) chain.lines.push_back({i, (i + 1) % n});
  for (int i = 0; i < 150; i++) {
    const int16_t at = static_cast<int16_t>(-3576 + 48 * i);
    for (Vertex v : {Vertex{at, -3600}, Vertex{at, 3600}, Vertex{-3600, at}, Vertex{3600, at}}) grid.vertexes.push_back(v);
    int first = 4 * i;
    grid.lines.push_back({first, first + 1, 0, 0});
    grid.lines.push_back({first + 2, first + 3, 0, 0});
  }
  {
    Load(1, 1);
    ClearArrayLevel();
    SetArrayLevel(chain.vertexes, chain.lines);
    MapChanged = LevelChanged = 1;
    expert = 1;
    testing::internal::CaptureStderr();
    EXPECT_TRUE(SaveLevel(Keep("CHAIN.WAD")));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "This level has too many segs or vertexes for the classic nodes: it now needs a limit-removing engine "
              "(extended nodes).\n");
    std::vector<Entry> saved = LevelEntries(ReadWholeFile(dir.File("CHAIN.WAD")), "E1M1");
    ASSERT_EQ(saved.size(), 11u);
    ASSERT_GE(saved[Nodes].data.size(), 12u);
    EXPECT_EQ(std::string(saved[Nodes].data.begin(), saved[Nodes].data.begin() + 4), "XNOD");
    EXPECT_EQ(WadInt32(saved[Nodes].data, 4), n);
    EXPECT_GT(n + WadInt32(saved[Nodes].data, 8), 32767);   // the split vertexes pass the classic numbers
    EXPECT_EQ(saved[Vertexes].size, 4 * n);
    EXPECT_EQ(CheckWrittenBspEntries(saved[Vertexes].data, saved[LineDefs].data, saved[Segs].data,
                                     saved[SSectors].data, saved[Nodes].data),
              std::vector<std::string>());
    EXPECT_EQ(VertexCount, n);
    ForgetLevel();
    std::filesystem::remove(dir.File("CHAIN.WAD"));
  }
  for (const Case& c : {grid}) {
    SCOPED_TRACE(c.name);
    Load(1, 1);
    ClearArrayLevel();
    SetArrayLevel(c.vertexes, c.lines);
    MapChanged = LevelChanged = 1;
    expert = 1;
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();   // where a fatal error would print
    bool saved = true;
    EXPECT_EQ(CatchExit([&] { saved = SaveLevel(Keep("LIMITS.WAD")); }), -1);
    std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_FALSE(saved);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "This level needs more than 65535 vertexes. Nothing was saved.\n");
    EXPECT_EQ(printed.find("BUG"), std::string::npos) << printed;
    EXPECT_TRUE(std::filesystem::is_empty(dir.path));
    EXPECT_EQ(MapChanged, 1);
    EXPECT_EQ(LevelChanged, 1);
    EXPECT_EQ(SnapshotVertexes().size(), c.vertexes.size());
    EXPECT_EQ(0, std::memcmp(SnapshotVertexes().data(), c.vertexes.data(), c.vertexes.size() * sizeof(Vertex)));
    ForgetLevel();
  }
}

}  // namespace
