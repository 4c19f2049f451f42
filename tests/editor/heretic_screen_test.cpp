// The editor's 256-colour screens with the real Heretic IWAD's palette, the
// one the colour table was made for: the table stands as made, and a map
// with a dialog over it shows only the table's sixteen colours. The picture
// is written as heretic-map.png (into ZANT_FAILED_SHOTS when that names a
// directory) for looking at.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <set>
#include <string>

#include "toolkit/dialogs.h"
#include "editor/mapdraw.h"
#include "level/level.h"
#include "support/heretic_iwad.h"
#include "support/screen.h"
#include "support/testenv.h"
#include "wad/swap.h"
#include "wad/wadfile.h"

namespace {

// The table, and what the game's palette shows at each of its entries.
constexpr int Table[16] = {0, 196, 220, 50, 160, 70, 80, 51, 60, 205, 224, 202, 156, 174, 144, 35};

class HereticScreen : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    REQUIRE_HERETIC_IWAD();
    ResetSwapSlots();
    MountHereticIwad();
  }
  void TearDown() override {
    ForgetLevel();
    CloseAllWads();
    ResetSettings();
    ScreenTest::TearDown();
  }
};

}  // namespace

TEST_F(HereticScreen, TheColourTableStandsAsMadeInEveryMode) {
  for (int mode : {2, 3, 4}) {
    SCOPED_TRACE(mode);
    ResetGraphicsState();
    Enter(mode);
    for (int c = 0; c < 16; c++) EXPECT_EQ(PaletteIndexOf(c), Table[c]) << "colour " << c;
    LeaveGraphics();
  }
  // The pictures' mode too.
  ResetGraphicsState();
  Enter(0);
  ASSERT_EQ(Enter256ColourMode(), 1);
  for (int c = 0; c < 16; c++) EXPECT_EQ(PaletteIndexOf(c), Table[c]) << "colour " << c;
}

TEST_F(HereticScreen, MapAndDialogShowOnlyTheTablesColours) {
  ScratchDir dir;
  Enter(2);   // 640 x 480 in 256 colours
  testing::internal::CaptureStdout();
  LoadLevel(1, 1);
  testing::internal::GetCapturedStdout();
  // The whole level in view, as the editor starts.
  ViewX = static_cast<int16_t>((BoundsMinX + BoundsMaxX) / 2);
  ViewY = static_cast<int16_t>((BoundsMinY + BoundsMaxY) / 2);
  ZoomFactor = std::min(600.0f / float(BoundsMaxX - BoundsMinX), 420.0f / float(BoundsMaxY - BoundsMinY));
  RenderMap(KindThing, 0, 0);
  HeadlessPushKey('n');
  EXPECT_FALSE(AskYesNo(-1, -1, "Do you really want to quit?", nullptr));
  const std::string shot = dir.File("heretic-map.png");
  ASSERT_TRUE(SaveScreenPng(shot));
  if (const char* keep = std::getenv("ZANT_FAILED_SHOTS")) SaveScreenPng(std::string(keep) + "/heretic-map.png");

  std::map<int, int> used;
  for (int y = 0; y < FramebufferHeight(); y++)
    for (int x = 0; x < FramebufferWidth(); x++) used[Pixel(x, y)]++;
  const std::set<int> table(std::begin(Table), std::end(Table));
  for (const auto& [index, count] : used) EXPECT_TRUE(table.count(index)) << "index " << index << ", " << count << " pixels";
  // The map's lines (white), things of several kinds and the dialog's grey
  // face and dark shadow all show.
  EXPECT_GT(used.size(), 5u);
  EXPECT_GT(used[35], 1000);   // white
  EXPECT_GT(used[51], 2000);   // light grey: the dialog's face
  // The dialog's face in the colour the game's palette gives that entry.
  uint8_t r, g, b;
  PaletteColour(51, &r, &g, &b);
  EXPECT_EQ((r >> 2) * 4, 184);
  EXPECT_EQ((g >> 2) * 4, 196);
  EXPECT_EQ((b >> 2) * 4, 184);
}
