// The emergency save: a fatal error or a stop signal with unsaved changes
// leaves a recovery file that loads like any patch WAD and holds the work.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "level/level.h"
#include "level/nodes.h"
#include "level/recovery.h"
#include "level/save.h"
#include "platform/headless.h"
#include "platform/keyboard.h"
#include "platform/memory.h"
#include "platform/signals.h"
#include "services/settings.h"
#include "support/rawwad.h"
#include "support/testenv.h"
#include "support/wadwriter.h"
#include "wad/bytes.h"
#include "wad/memory.h"
#include "wad/swap.h"
#include "wad/wadfile.h"

namespace {

namespace fs = std::filesystem;

// The directory of a WAD file, checked for being whole: every entry lies
// inside the file and the directory ends it.
std::vector<EntryBytes> ReadWad(const std::string& name) {
  std::vector<uint8_t> b = ReadWholeFile(name);
  EXPECT_GE(b.size(), 12u) << name;
  if (b.size() < 12) return {};
  EXPECT_EQ(static_cast<size_t>(WadInt32(b, 8)) + 16u * static_cast<size_t>(WadInt32(b, 4)), b.size()) << name;
  std::vector<EntryBytes> entries = EntriesOf(b);
  for (const EntryBytes& e : entries)
    EXPECT_LE(static_cast<size_t>(e.start) + static_cast<size_t>(e.size), b.size()) << name << " " << e.name;
  return entries;
}

std::vector<std::string> Temporaries() {
  std::vector<std::string> names;
  for (const auto& f : fs::directory_iterator("."))
    if (f.path().filename().string().rfind("{ZANT}", 0) == 0) names.push_back(f.path().string());
  return names;
}

const char* Keep(const std::string& name) {
  char* copy = static_cast<char*>(MemAlloc(name.size() + 1));
  std::memcpy(copy, name.c_str(), name.size() + 1);
  return copy;
}

struct RecoveryTest : ::testing::Test {
  ScratchDir dir;
  FILE* messages = nullptr;
  void SetUp() override {
    UseHeadlessBackend();
    HeadlessClearInput();
    expert = 1;
    messages = std::tmpfile();
    SetFatalErrorStream(messages);
    InstallEmergencySave();
    MountMainWad(FreedoomWad);
    LoadLevel(1, 1);
    MapChanged = LevelChanged = 0;
  }
  void TearDown() override {
    SwapChunkHook = nullptr;
    PlatformSetAllocBudget(0);
    PlatformFailNextAllocations(0);
    ReleaseStopSignals();
    SetFatalExitSave(nullptr);
    SetFatalErrorStream(nullptr);
    std::fclose(messages);
    ReleaseNodeBuilderOutput();
    ForgetLevel();
    CloseAllWads();
    expert = 0;
  }
  std::string Messages() { return StreamText(messages); }
  // The first vertex moved: a change of the map, so nodes must be rebuilt.
  int16_t MoveFirstVertex() {
    RequireObjects(KindVertex);
    VertexTable[0].x += 24;
    MapChanged = LevelChanged = 1;
    return VertexTable[0].x;
  }
  // Loads the recovery file as the user would: a patch WAD over the IWAD.
  void LoadRecovered(const char* name) {
    ForgetLevel();
    CloseAllWads();
    MountMainWad(FreedoomWad);
    MountPatchWad(Keep(name));
    MapChanged = LevelChanged = 0;   // as the editor entry starts
    LoadLevel(1, 1);
  }
};

TEST_F(RecoveryTest, AFatalErrorWritesTheLevelWithRebuiltNodesNeverOverAnEarlierFile) {
  std::ofstream("E1M1.R00") << "an earlier recovery";
  int16_t moved = MoveFirstVertex();
  EXPECT_EQ(CatchExit([] { FatalError("error reading \"%s\"", "SOMEPIC"); }), 5);
  EXPECT_EQ(LastRecoveryFileName(), "E1M1.R01");
  std::string text = Messages();
  EXPECT_NE(text.find("Program Error: *** error reading \"SOMEPIC\" ***\n"), std::string::npos) << text;
  EXPECT_NE(text.find("The unsaved changes of level E1M1 were saved to \"E1M1.R01\".\n"
                      "To go on with it, start the program with -pw E1M1.R01 and edit level E1M1.\n"),
            std::string::npos)
      << text;
  std::vector<uint8_t> earlier = ReadWholeFile("E1M1.R00");
  EXPECT_EQ(std::string(earlier.begin(), earlier.end()), "an earlier recovery");
  EXPECT_EQ(Temporaries(), std::vector<std::string>{});

  std::vector<EntryBytes> wad = ReadWad("E1M1.R01");
  ASSERT_EQ(wad.size(), 11u);
  EXPECT_EQ(wad[0].name, "E1M1");
  for (int i : {5, 6, 7, 9, 10}) EXPECT_FALSE(wad[i].data.empty()) << wad[i].name;
  LoadRecovered("E1M1.R01");
  EXPECT_EQ(VertexTable[0].x, moved);
  EXPECT_EQ(MapChanged, 0);   // the nodes match the level
  EXPECT_EQ(LoadRenumberedVertexes, 0);

  // Nothing unsaved: no file at all.
  EXPECT_EQ(CatchExit([] { FatalError("again"); }), 5);
  EXPECT_FALSE(fs::exists("E1M1.R02"));
}

// Memory runs out: the arrays are on disk by then (the allocator swapped
// them out before it gave up) and are written from their swap files,
// without nodes; loading that marks the map changed and the next save
// rebuilds it.
TEST_F(RecoveryTest, OutOfMemoryWritesTheObjectsOnlyAndTheNextSaveRebuilds) {
  int16_t moved = MoveFirstVertex();
  const int16_t things = ThingCount, sectors = SectorCount, vertexes = VertexCount;
  RequireObjects(0);
  PlatformSetAllocBudget(PlatformBytesInUse() + 1024);
  EXPECT_EQ(CatchExit([] { FarAlloc(1 << 20); }), 5);
  PlatformSetAllocBudget(0);
  EXPECT_EQ(LastRecoveryFileName(), "E1M1.R00");
  EXPECT_NE(Messages().find("saved to \"E1M1.R00\", without its nodes (memory ran out): the next save rebuilds them."),
            std::string::npos)
      << Messages();

  std::vector<EntryBytes> wad = ReadWad("E1M1.R00");
  ASSERT_EQ(wad.size(), 11u);
  EXPECT_EQ(wad[1].data.size(), things * 10u);
  EXPECT_EQ(wad[4].data.size(), vertexes * 4u);
  EXPECT_EQ(wad[8].data.size(), sectors * 26u);
  for (int i : {5, 6, 7, 9, 10}) EXPECT_TRUE(wad[i].data.empty()) << wad[i].name;

  LoadRecovered("E1M1.R00");
  EXPECT_EQ(VertexTable[0].x, moved);
  EXPECT_EQ(MapChanged, 1);
  EXPECT_EQ(LoadRenumberedVertexes, 1);   // the editor loop keeps MapChanged set
  LevelChanged = 1;
  ASSERT_TRUE(SaveLevel(Keep("FIXED.WAD")));
  std::vector<EntryBytes> fixed = ReadWad("FIXED.WAD");
  ASSERT_EQ(fixed.size(), 11u);
  for (int i : {5, 6, 7, 9, 10}) EXPECT_FALSE(fixed[i].data.empty()) << fixed[i].name;
}

// Memory that runs out in the middle of a save's rebuild, after the node
// builder appended its split vertexes: the recovery holds the level's own
// vertexes only, and no file of the save is left.
TEST_F(RecoveryTest, AFatalErrorDuringASaveWritesTheLevelAsTheUserHadIt) {
  int16_t moved = MoveFirstVertex();
  static int16_t own;
  own = VertexCount;
  RequireObjects(0);
  SwapOutAll();
  // The sectors are read back only after the nodes are built; from then on
  // every allocation fails.
  SwapChunkHook = [](bool writing, size_t) {
    if (!writing && VertexCount > own) PlatformFailNextAllocations(1000);
  };
  EXPECT_EQ(CatchExit([] { SaveLevel(Keep("OUT.WAD")); }), 5);
  SwapChunkHook = nullptr;
  PlatformFailNextAllocations(0);
  EXPECT_FALSE(fs::exists("OUT.WAD"));
  EXPECT_EQ(Temporaries(), std::vector<std::string>{});
  std::vector<EntryBytes> wad = ReadWad("E1M1.R00");
  ASSERT_EQ(wad.size(), 11u);
  EXPECT_EQ(wad[4].data.size(), own * 4u);
  EXPECT_EQ(CatchExit([this] { LoadRecovered("E1M1.R00"); }), -1) << Messages();
  EXPECT_EQ(VertexTable[0].x, moved);
  EXPECT_EQ(MapChanged, 1);
}

// A stop signal only marks itself; the next input poll ends the program
// through FatalError, after the emergency save.
TEST_F(RecoveryTest, AStopSignalEndsAtTheNextPollWithTheLevelSaved) {
  for (int signal : {SIGTERM, SIGHUP, SIGINT}) {
    SCOPED_TRACE(signal);
    InstallEmergencySave();
    CloseAllWads();   // the fatal exit before closed them and forgot the level
    MountMainWad(FreedoomWad);
    LoadLevel(1, 1);
    RequireObjects(KindThing);
    ThingTable[0].angle = 45;
    LevelChanged = 1;
    raise(signal);
    EXPECT_EQ(PendingStopSignal(), signal);
    EXPECT_EQ(CatchExit([] { bioskey(KEYBOARD_READY); }), 5);
    EXPECT_EQ(PendingStopSignal(), 0);
    EXPECT_NE(Messages().find(std::string("Program Error: *** stopped by ") + DescribeStopSignal(signal)),
              std::string::npos);
    EXPECT_EQ(LevelChanged, 0);
  }
  EXPECT_TRUE(fs::exists("E1M1.R00") && fs::exists("E1M1.R01") && fs::exists("E1M1.R02"));
}

// A current directory that cannot take the file (here: removed from under
// the program; full or read-only alike): the file goes to the user's state
// directory, then the temporary directory, and the message says where and
// why. A kill meanwhile would leave nothing, named or not.
TEST_F(RecoveryTest, ACurrentDirectoryThatCannotTakeTheFileSendsItElsewhere) {
  const std::string state = dir.File("state");
  const std::string tmp = dir.File("tmp");
  fs::create_directory(tmp);
  const char* oldState = std::getenv("XDG_STATE_HOME");
  const char* oldTmp = std::getenv("TMPDIR");
  std::string savedState = oldState ? oldState : "", savedTmp = oldTmp ? oldTmp : "";
  setenv("XDG_STATE_HOME", state.c_str(), 1);
  setenv("TMPDIR", tmp.c_str(), 1);
  fs::create_directory("gone");
  fs::current_path("gone");
  fs::remove(dir.File("gone"));
  struct Case { bool stateUsable; std::string where; };
  for (const Case& c : {Case{true, state + "/zant/E1M1.R00"}, Case{false, tmp + "/E1M1.R00"}}) {
    SCOPED_TRACE(c.where);
    if (!c.stateUsable) {
      fs::remove_all(state);
      std::ofstream(state) << "a file where the directory would be";
    }
    InstallEmergencySave();
    CloseAllWads();
    MountMainWad(FreedoomWad);
    LoadLevel(1, 1);
    MoveFirstVertex();
    raise(SIGTERM);
    EXPECT_EQ(CatchExit([] { bioskey(KEYBOARD_READY); }), 5);
    EXPECT_EQ(LastRecoveryFileName(), c.where);
    EXPECT_NE(Messages().find("were saved to \"" + c.where + "\".\n"
                              "The current directory could not take it (No such file or directory).\n"
                              "To go on with it, start the program with -pw " + c.where),
              std::string::npos)
        << Messages();
    EXPECT_FALSE(ReadWad(c.where).empty());
  }
  fs::current_path(dir.path);
  if (oldState) setenv("XDG_STATE_HOME", savedState.c_str(), 1); else unsetenv("XDG_STATE_HOME");
  if (oldTmp) setenv("TMPDIR", savedTmp.c_str(), 1); else unsetenv("TMPDIR");
  size_t inTmp = 0;
  for (const auto& f : fs::directory_iterator(tmp)) inTmp += f.path().filename() == "E1M1.R00" ? 1 : 100;
  EXPECT_EQ(inTmp, 1u);
}

// A signal that comes while the level is being saved waits for the save:
// the target is the complete new file, and nothing needs recovering.
TEST_F(RecoveryTest, ASignalDuringASaveWaitsForTheSaveToFinish) {
  MoveFirstVertex();
  RequireObjects(0);
  SwapOutAll();
  // Once: a second signal while the first waits takes the default action.
  SwapChunkHook = [](bool, size_t) {
    if (PendingStopSignal() == 0) raise(SIGTERM);
  };
  ASSERT_TRUE(SaveLevel(Keep("OUT.WAD")));
  SwapChunkHook = nullptr;
  EXPECT_EQ(PendingStopSignal(), SIGTERM);
  EXPECT_EQ(ReadWad("OUT.WAD").size(), 11u);
  EXPECT_EQ(Temporaries(), std::vector<std::string>{});
  EXPECT_EQ(CatchExit([] { bioskey(KEYBOARD_READY); }), 5);
  EXPECT_FALSE(fs::exists("E1M1.R00"));
}

// A disk too full for the recovery file: the message says so, and no
// temporary file or partial recovery file is left. (In a child process,
// which keeps the file-size limit to itself.)
TEST_F(RecoveryTest, AFullDiskIsReportedAndLeavesNothing) {
  MoveFirstVertex();
  pid_t pid = fork();
  if (pid == 0) {
    std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit = {4096, 4096};
    setrlimit(RLIMIT_FSIZE, &limit);
    int status = CatchExit([] { FatalError("error"); });
    bool reported = Messages().find("The unsaved changes of level E1M1 could not be saved to a recovery file "
                                    "(File too large).") != std::string::npos;
    _exit(status == 5 && reported && Temporaries().empty() && !fs::exists("E1M1.R00") ? 0 : 1);
  }
  int wstatus = 0;
  ASSERT_EQ(waitpid(pid, &wstatus, 0), pid);
  EXPECT_TRUE(WIFEXITED(wstatus) && WEXITSTATUS(wstatus) == 0);
  EXPECT_EQ(Temporaries(), std::vector<std::string>{});
}

}  // namespace
