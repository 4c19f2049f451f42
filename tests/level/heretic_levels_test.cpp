// The 48 levels of the real Heretic IWAD as a user of the game meets them:
// every one loads whole, every thing on them is one the catalogue knows,
// and every one rebuilt by the editor's save passes the node check.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "level/level.h"
#include "level/nodes.h"
#include "level/save.h"
#include "objects/things.h"
#include "services/settings.h"
#include "support/heretic_iwad.h"
#include "support/rawwad.h"
#include "support/testenv.h"
#include "wad/swap.h"
#include "wad/wadfile.h"

namespace {

struct HereticLevelsTest : ::testing::Test {
  void SetUp() override {
    REQUIRE_HERETIC_IWAD();
    ResetSwapSlots();
    MountHereticIwad();
  }
  void TearDown() override {
    ReleaseNodeBuilderOutput();
    ForgetLevel();
    CloseAllWads();
    ResetSettings();
  }
};

// The size of the level's entry of that name, read straight from the file.
int32_t EntrySize(const RawWad& wad, const std::string& level, const char* entry) {
  for (size_t i = 0; i < wad.dir.size(); i++)
    if (wad.dir[i].name == level)
      for (size_t j = i + 1; j < wad.dir.size() && j <= i + 10; j++)
        if (wad.dir[j].name == entry) return wad.dir[j].size;
  return -1;
}

}  // namespace

TEST_F(HereticLevelsTest, EveryLevelLoadsWholeAndHoldsOnlyCataloguedThings) {
  const RawWad raw(HereticIwadPath().c_str());
  ASSERT_EQ(HereticLevels().size(), 48u);
  // A type the catalogue lacks is the program's fault to report, so every
  // one is listed with where it stands, not just counted.
  std::map<int, std::string> unknown;
  for (auto [e, m] : HereticLevels()) {
    const std::string name = LevelName(e, m);
    SCOPED_TRACE(name);
    testing::internal::CaptureStdout();
    const int exit = CatchExit([&] { LoadLevel(e, m); });
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(exit, -1) << "the level did not load";
    EXPECT_EQ(ThingCount * 10, EntrySize(raw, name, "THINGS"));
    EXPECT_EQ(LineDefCount * 14, EntrySize(raw, name, "LINEDEFS"));
    EXPECT_EQ(SideDefCount * 30, EntrySize(raw, name, "SIDEDEFS"));
    EXPECT_EQ(SectorCount * 26, EntrySize(raw, name, "SECTORS"));
    RequireObjects(KindThing);
    for (int i = 0; i < ThingCount; i++) {
      const int16_t type = ThingTable[i].type;
      if (std::strncmp(ThingTypeName(type), "<UNKNOWN", 8) == 0 && !unknown.count(type))
        unknown[type] = name + " thing " + std::to_string(i);
    }
    ForgetLevel();
  }
  for (const auto& [type, where] : unknown) ADD_FAILURE() << "thing type " << type << " (" << where << ") is not catalogued";
}

// Every level loaded, marked changed and saved, as F2 does after an edit:
// the save rebuilds the nodes, and the file it writes passes the command-line
// node check.
TEST_F(HereticLevelsTest, EveryLevelRebuiltByTheSavePassesTheNodeCheck) {
  ScratchDir dir;
  expert = 1;   // the save rebuilds without asking
  quiet = 1;
  static std::vector<std::string> files;   // the master directory keeps the names
  for (auto [e, m] : HereticLevels()) {
    const std::string name = LevelName(e, m);
    SCOPED_TRACE(name);
    files.push_back(dir.File(name + ".WAD"));
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    LoadLevel(e, m);
    MapChanged = 1;
    const bool saved = SaveLevel(files.back().c_str());
    ForgetLevel();
    testing::internal::GetCapturedStderr();
    testing::internal::GetCapturedStdout();
    ASSERT_TRUE(saved);
    const std::string command =
        std::string("'" ZANT_BINARY_DIR "/zantbsp' --check -q '") + files.back() + "' 2>check.err";
    const int status = std::system(command.c_str());
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    EXPECT_EQ(code, 0) << FileText("check.err");
  }
}
