// The 3D view as a user has it, in the real window: W from the map, a walk
// with a held key, back to the map and in again at the pointer (looking
// the way the pointer moved), a wall's
// texture chosen and a floor raised where they are seen, the raise undone,
// the level saved, and the saved file holding the texture change alone.
#include <gtest/gtest.h>

#include <algorithm>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "level/level.h"
#include "support/editor_window.h"
#include "support/screenshot.h"

namespace {

constexpr int White = 15;

bool StatusStartsWith(const Picture& p, const std::string& text) { return TextAt(p, 2, 2, text, White); }

// The same screen above the info bar, whose free memory figure follows the
// machine's.
bool SameAboveInfoBar(const Picture& a, const Picture& b) {
  constexpr unsigned InfoBarRows = 14;
  if (a.width != b.width || a.height != b.height || a.height < InfoBarRows) return false;
  const size_t bytes = size_t(a.width) * (a.height - InfoBarRows) * 3;
  return std::equal(a.rgb.begin(), a.rgb.begin() + static_cast<long>(bytes), b.rgb.begin());
}

TEST(View3DWindow, WalkChangeATextureAndAFloorUndoOneAndSave) {
  if (!XvfbInstalled()) GTEST_SKIP() << "Xvfb is not installed";
  Session s;
  const FirstView first = LoadFirstView();
  s.view = first.view;
  // 16 colours on the map: the view switches to the palette mode and back.
  ASSERT_TRUE(s.Start({"-w", "freedoom1.wad", "-v", "0", "+reminder1"}, "e 1 1"));
  ASSERT_TRUE(s.InfoBar("Editing Things on E1M1", false)) << s.zant->seen;
  const Picture map = s.last;

  // The first time: at the player 1 start, looking east.
  s.Xdo("key w");
  ASSERT_TRUE(s.WaitUntil("the view at the start", [](const Picture& p) {
    return StatusStartsWith(p, "X -160 Y 304  Z 41 (+41)  Angle 0  Sector 91");
  }));
  // A held key walks on for as long as it is held.
  s.Xdo("keydown Up");
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  s.Xdo("keyup Up");
  ASSERT_TRUE(s.WaitUntil("the view moved on", [](const Picture& p) {
    return !StatusStartsWith(p, "X -160 ") && StatusStartsWith(p, "X ");
  }));
  // Esc: the map as it was.
  s.Xdo("key Escape");
  ASSERT_TRUE(s.WaitUntil("the map again", [&](const Picture& p) { return SameAboveInfoBar(p, map); }));

  // Shift+W at the player start's map point, the pointer last moved east:
  // the view of the start, looking east.
  const int fx = s.view.ToScreenX(-160), fy = s.view.ToScreenY(304);
  ASSERT_TRUE(s.PointTo(fx - 12, fy));
  ASSERT_TRUE(s.PointTo(fx, fy));
  s.Xdo("key shift+w");
  const std::string at = "X " + std::to_string(s.view.ToMapX(fx)) + " Y " + std::to_string(s.view.ToMapY(fy)) +
                         "  Z 41 (+41)  Angle 0 ";
  ASSERT_TRUE(s.WaitUntil("the view at the pointer", [&](const Picture& p) { return StatusStartsWith(p, at); }));

  // The wall on the left: its texture chosen by name.
  s.Xdo("mousemove --window " + s.id + " 201 481");
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  Picture before = s.Shot();
  s.Xdo("key t");
  ASSERT_TRUE(s.WaitUntil("the texture chooser",
                          [](const Picture& p) { return TextAnywhere(p, "Choose a wall texture", White); }));
  s.Xdo("type AQMETL13");
  s.Xdo("key Return");
  ASSERT_TRUE(s.WaitUntil("the wall changed", [&](const Picture& p) {
    return !TextAnywhere(p, "Choose a wall texture", White) && !(p == before);
  }));

  // The floor ahead raised by 8, and the raise undone: the same picture.
  s.Xdo("mousemove --window " + s.id + " 641 921");
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  before = s.Shot();
  s.Xdo("key bracketright");
  ASSERT_TRUE(s.WaitUntil("the floor raised", [&](const Picture& p) { return !(p == before); }));
  s.Xdo("key ctrl+z");
  ASSERT_TRUE(s.WaitUntil("the raise undone", [&](const Picture& p) { return p == before; }));

  s.Xdo("key Escape");
  ASSERT_TRUE(s.InfoBar("Editing Things on E1M1 *"));
  ASSERT_TRUE(s.SaveAs("E1M1.WAD", "Editing Things on E1M1"));
  ASSERT_TRUE(s.Quit());
  EXPECT_EQ(s.QuitProgram(), 0);

  // The saved level: one sidedef's middle texture changed, nothing else.
  LevelRecords saved = SavedLevel("E1M1.WAD", 1, 1);
  const LevelRecords& original = first.level;
  ASSERT_EQ(saved.sidedefs.size(), original.sidedefs.size());
  int changed = 0;
  for (size_t n = 0; n < saved.sidedefs.size(); n++) {
    SideDef a = original.sidedefs[n], b = saved.sidedefs[n];
    if (std::memcmp(&a, &b, sizeof a) == 0) continue;
    changed++;
    EXPECT_EQ(std::string(b.normal, strnlen(b.normal, 8)), "AQMETL13") << "sidedef " << n;
    std::memcpy(b.normal, a.normal, 8);
    EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0) << "sidedef " << n;
  }
  EXPECT_EQ(changed, 1);
  EXPECT_TRUE(SameRecords(saved.sectors, original.sectors));
  EXPECT_TRUE(SameRecords(saved.things, original.things));
  EXPECT_TRUE(SameRecords(saved.linedefs, original.linedefs));
}

}  // namespace
