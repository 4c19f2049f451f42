// Every file operation of a save made to fail in turn: the save reports
// it and changes nothing, on disk or in the level.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "level/level.h"
#include "level/nodes.h"
#include "level/save.h"
#include "platform/headless.h"
#include "platform/files.h"
#include "services/settings.h"
#include "services/shell.h"
#include "support/level_arrays.h"
#include "support/testenv.h"
#include "support/wadwriter.h"
#include "wad/memory.h"
#include "wad/swap.h"
#include "wad/wadfile.h"

namespace {

// The level as the user sees it: every array and the flags and bounds.
std::string LevelState() {
  RequireObjects(KindThing, KindLineDef, KindSideDef, KindVertex, KindSector);
  std::string state;
  auto add = [&](const void* p, size_t n) { state.append(static_cast<const char*>(p), n); };
  add(ThingTable, ThingCount * sizeof(Thing));
  add(LineDefTable, LineDefCount * sizeof(LineDef));
  add(SideDefTable, SideDefCount * sizeof(SideDef));
  add(VertexTable, VertexCount * sizeof(Vertex));
  add(SectorTable, SectorCount * sizeof(Sector));
  for (int16_t v : {LevelChanged, MapChanged, BoundsMinX, BoundsMinY, BoundsMaxX, BoundsMaxY}) add(&v, sizeof v);
  RequireObjects(0);
  return state;
}

bool TemporaryLeft() {
  for (const auto& f : std::filesystem::directory_iterator("."))
    if (f.path().filename().string().rfind("{ZANT}", 0) == 0) return true;
  return false;
}

struct SaveFaultTest : ::testing::Test {
  ScratchDir dir;
  void SetUp() override {
    UseHeadlessBackend();
    expert = 1;
    MountMainWad(FreedoomWad);
    LoadLevel(1, 1);
    MapChanged = LevelChanged = 0;
  }
  void TearDown() override {
    SetOutputFault(0);
    ReleaseNodeBuilderOutput();
    ForgetLevel();
    CloseAllWads();
    expert = 0;
  }
};

// Two kinds of save: one that rebuilds everything, and one that copies the
// derived entries from the very file it replaces.
TEST_F(SaveFaultTest, EveryFailingOperationLeavesTheOldFileAndTheLevel) {
  static const char* const Target = "OUT.WAD";   // the master directory keeps the name
  testing::internal::CaptureStderr();
  ASSERT_TRUE(SaveLevel(Target));
  struct Case {
    const char* what;
    void (*change)();
  };
  const Case cases[] = {
      {"a moved vertex, rebuilt",
       [] {
         RequireObjects(KindVertex);
         VertexTable[3].y += 8;
         MapChanged = LevelChanged = 1;
       }},
      {"a changed thing, the rest copied from the target",
       [] {
         RequireObjects(KindThing);
         ThingTable[1].angle = static_cast<int16_t>((ThingTable[1].angle + 90) % 360);
         LevelChanged = 1;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.change();
    const std::vector<uint8_t> old = ReadWholeFile(Target);
    const std::string level = LevelState();
    // The n-th operation fails, for n = 1, 2, ... until a save needs fewer
    // than n: that save is the one without a fault, and must succeed.
    int n = 1;
    for (;; n++) {
      SCOPED_TRACE(n);
      SetOutputFault(n);
      if (SaveLevel(Target)) break;
      ASSERT_GE(OutputOperationCount(), n);
      ASSERT_EQ(ReadWholeFile(Target), old);
      ASSERT_FALSE(TemporaryLeft());
      ASSERT_TRUE(LevelState() == level);   // (not printed: it is the whole level)
    }
    EXPECT_EQ(OutputOperationCount(), n - 1);
    EXPECT_GT(n, 10);
    EXPECT_NE(ReadWholeFile(Target), old);
    EXPECT_FALSE(TemporaryLeft());
    EXPECT_EQ(LevelChanged, 0);
    EXPECT_EQ(MapChanged, 0);
  }
  std::string errors = testing::internal::GetCapturedStderr();
  EXPECT_NE(errors.find("Could not save \"OUT.WAD\": No space left on device. Nothing was saved."), std::string::npos);
}

// A rebuild whose tree fails the check (a linedef of no length gets a seg
// of no length, which the game cannot draw): the save writes the level all
// the same and says which level and where, on the screen (standard error
// in text mode) and in the log.
TEST_F(SaveFaultTest, ARebuildThatFailsTheCheckIsSavedWithANotice) {
  // A square room with a linedef of no length in it, as merging the two
  // vertexes of a line leaves it.
  SetArrayLevel({{0, 0}, {0, 256}, {256, 256}, {256, 0}, {128, 128}},
                {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 4}});
  MapChanged = LevelChanged = 1;
  FILE* log = std::tmpfile();
  LogStream = log;
  debug = 1;
  testing::internal::CaptureStderr();
  EXPECT_TRUE(SaveLevel("CHECKED.WAD"));
  std::string errors = testing::internal::GetCapturedStderr();
  debug = 0;
  LogStream = nullptr;
  const std::string logged = StreamText(log);
  std::fclose(log);
  EXPECT_EQ(errors, "The nodes of E1M1 fail a check at linedef 4 side 0: the level may not play correctly.\n");
  EXPECT_NE(logged.find("\tThe nodes of E1M1 fail a check: linedef 4 side 0"), std::string::npos) << logged;
  std::vector<uint8_t> file = ReadWholeFile("CHECKED.WAD");
  ASSERT_GE(file.size(), 12u);
  EXPECT_EQ(file[4], 11);
  EXPECT_EQ(LevelChanged, 0);
  EXPECT_EQ(MapChanged, 0);
}

// A rebuild that passes says nothing.
TEST_F(SaveFaultTest, ARebuildThatPassesTheCheckShowsNoNotice) {
  RequireObjects(KindVertex);
  VertexTable[0].x += 8;
  MapChanged = LevelChanged = 1;
  testing::internal::CaptureStderr();
  EXPECT_TRUE(SaveLevel("E1M1.WAD"));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

}  // namespace
