// Find/Change, drawing sectors and the clipboard in the real window, driven
// as a user drives them, with what they saved read back (and played in the
// game engine where it is installed).
#include <cstdlib>
#include <map>
#include <string>
#include "support/editor_window.h"
#include "support/engine.h"
#include "wad/wadfile.h"

namespace {

namespace fs = std::filesystem;

// Every field of the level's sidedefs that holds the name.
int TextureFields(const LevelRecords& l, const std::string& name) {
  int n = 0;
  for (const SideDef& s : l.sidedefs)
    for (const char* f : {s.upper, s.normal, s.lower}) n += std::string(f, strnlen(f, 8)) == name;
  return n;
}

// Every sector's sides make closed outlines.
bool OutlinesClosed(const LevelRecords& l) {
  std::map<std::pair<int, int>, int> balance;
  for (const LineDef& ld : l.linedefs) {
    if (ld.sidedef1 >= 0) {
      balance[{l.sidedefs[ld.sidedef1].sector, ld.start}]++;
      balance[{l.sidedefs[ld.sidedef1].sector, ld.end}]--;
    }
    if (ld.sidedef2 >= 0) {
      balance[{l.sidedefs[ld.sidedef2].sector, ld.end}]++;
      balance[{l.sidedefs[ld.sidedef2].sector, ld.start}]--;
    }
  }
  for (auto [k, b] : balance)
    if (b != 0) return false;
  return true;
}

// Two seconds of walking in the engine: the level loads and plays.
::testing::AssertionResult Plays(const Session& s, const std::string& wad, int episode, int mission) {
  if (!fs::exists(EngineProgram)) return ::testing::AssertionSuccess();
  WriteWalkingDemo(s.dir.File("walk.lmp"), episode, mission, 70, true);
  std::string out;
  const int status = RunEngine(s.dir.path, "-iwad freedoom1.wad -file " + wad + " -timedemo walk.lmp -nosound", &out);
  if (status != 0 || out.find("Timed 70 gametics") == std::string::npos)
    return ::testing::AssertionFailure() << out;
  return ::testing::AssertionSuccess();
}

TEST(ToolsWindow, FindChangeReplacesATextureEverywhereAndUndoTakesItBack) {
  Session s;
  const FirstView first = LoadFirstView();
  const int brown = TextureFields(first.level, "BROWN96");
  ASSERT_GT(brown, 0);
  ASSERT_TRUE(s.Start({"-w", "freedoom1.wad", "-v", "0", "+reminder1"}, "e 1 1"));
  ASSERT_TRUE(s.InfoBar("Editing Things on E1M1", false));
  s.Xdo("key F4");
  ASSERT_TRUE(s.WaitUntil("the Find/Change menu", [](const Picture& p) { return TextAnywhere(p, "LineDefs by texture", 0); }));
  s.Xdo("key 4");
  s.Xdo("type BROWN96");
  s.Xdo("key Return");
  ASSERT_TRUE(s.WaitUntil("what was found", [](const Picture& p) {
    return TextAnywhere(p, "12 LineDefs with texture BROWN96", 14);
  }));
  s.Xdo("key 2");
  s.Xdo("type STARTAN3");
  s.Xdo("key Return");
  ASSERT_TRUE(s.WaitUntil("the notice of the change", [](const Picture& p) {
    return TextAnywhere(p, "Changed 12 textures on 12 LineDefs", 15);
  }));
  s.Xdo("key space");
  ASSERT_TRUE(s.InfoBar("Editing LineDefs & SideDefs on E1M1 "));
  // Undone: saved as it was; redone: every field changed.
  s.Xdo("key ctrl+z");
  ASSERT_TRUE(s.SaveAs("E1M1.WAD", "Editing LineDefs & SideDefs on E1M1"));
  LevelRecords undone = SavedLevel("E1M1.WAD", 1, 1);
  EXPECT_EQ(TextureFields(undone, "BROWN96"), brown);
  EXPECT_EQ(TextureFields(undone, "STARTAN3"), TextureFields(first.level, "STARTAN3"));
  s.Xdo("key ctrl+y");
  ASSERT_TRUE(s.InfoBar("Editing LineDefs & SideDefs on E1M1 "));
  ASSERT_TRUE(s.SaveAs("E1M1.WAD", "Editing LineDefs & SideDefs on E1M1"));
  LevelRecords redone = SavedLevel("E1M1.WAD", 1, 1);
  EXPECT_EQ(TextureFields(redone, "BROWN96"), 0);
  EXPECT_EQ(TextureFields(redone, "STARTAN3"), TextureFields(first.level, "STARTAN3") + brown);
  ASSERT_TRUE(s.Quit());
  EXPECT_EQ(s.QuitProgram(), 0);
}

// The view after "1" with the pointer at (fx, fy) of the first view: that
// map point stays under the pointer at scale 1.
View ViewAtScaleOne(const View& v, int fx, int fy) {
  View n;
  n.zoom = 1.0f;
  n.viewX = v.viewX + int((fx - 319) / v.zoom) - (fx - 319);
  n.viewY = v.viewY + int((239 - fy) / v.zoom) - (239 - fy);
  return n;
}

// A room drawn west of the start room's west wall (x = -192, void beyond),
// sharing a piece of that wall as its doorway, then split by a line; saved,
// checked and played.
TEST(ToolsWindow, DrawnRoomWithADoorwaySplitAndPlayed) {
  Session s;
  const FirstView first = LoadFirstView();
  ASSERT_TRUE(s.Start({"-w", "freedoom1.wad", "-v", "0", "+reminder1", "-floortexture", "FLOOR4_8", "-ceiltexture",
                       "CEIL3_5", "-walltexture", "STARTAN3", "-uppertexture", "STARTAN3", "-lowertexture",
                       "STARTAN3"},
                      "e 1 1"));
  ASSERT_TRUE(s.InfoBar("Editing Things on E1M1", false));
  s.view = first.view;
  const int fx = s.view.ToScreenX(-272), fy = s.view.ToScreenY(304);
  ASSERT_TRUE(s.PointTo(fx, fy));
  s.Xdo("key 1 g g g g");   // scale 1, grid 32
  s.view = ViewAtScaleOne(s.view, fx, fy);
  ASSERT_TRUE(s.WaitUntil("the grid of 32", [](const Picture& p) { return TextAnywhere(p, "Grid: 32", 0); }));
  s.Xdo("key a");
  for (auto [x, y] : std::vector<std::pair<int, int>>{{-192, 224}, {-352, 224}, {-352, 384}, {-192, 384}}) {
    ASSERT_TRUE(s.PointTo(s.view.ToScreenX(x), s.view.ToScreenY(y)));
    s.Xdo("click 1");
  }
  s.Xdo("key Return");
  ASSERT_TRUE(s.InfoBar("Editing Sectors on E1M1 #"));
  s.Xdo("key a");
  for (auto [x, y] : std::vector<std::pair<int, int>>{{-272, 224}, {-272, 384}}) {
    ASSERT_TRUE(s.PointTo(s.view.ToScreenX(x), s.view.ToScreenY(y)));
    s.Xdo("click 1");
  }
  ASSERT_TRUE(s.PointTo(s.view.ToScreenX(-232), s.view.ToScreenY(300)));
  ASSERT_TRUE(s.WaitUntil("the second new sector", [&](const Picture& p) {
    return TextAnywhere(p, "Selected Sector (#" + std::to_string(first.level.sectors.size() + 1) + ")", 14);
  }));
  ASSERT_TRUE(s.SaveAs("E1M1.WAD", "Editing Sectors on E1M1"));
  ASSERT_TRUE(s.Quit());
  EXPECT_EQ(s.QuitProgram(), 0);
  LevelRecords saved = SavedLevel("E1M1.WAD", 1, 1);
  EXPECT_EQ(saved.sectors.size(), first.level.sectors.size() + 2);
  EXPECT_TRUE(OutlinesClosed(saved));
  int twoSidedOnTheWall = 0;
  for (const LineDef& l : saved.linedefs) {
    const Vertex a = saved.vertexes[l.start], b = saved.vertexes[l.end];
    if (a.x == -192 && b.x == -192 && l.sidedef2 >= 0) twoSidedOnTheWall++;
  }
  EXPECT_EQ(twoSidedOnTheWall, 1);   // the doorway
  EXPECT_TRUE(Plays(s, "E1M1.WAD", 1, 1));
}

// The start room of E1M1 copied in one run, pasted into E1M2 in the next.
TEST(ToolsWindow, ARoomCopiedFromOneLevelIsPastedIntoAnotherInALaterRun) {
  Session s;
  s.view = LoadFirstView().view;
  const std::string cache = s.dir.File("cache");
  const char* old = std::getenv("XDG_CACHE_HOME");
  const std::string saved = old ? old : "";
  setenv("XDG_CACHE_HOME", cache.c_str(), 1);
  ASSERT_TRUE(s.Start({"-w", "freedoom1.wad", "-v", "0", "+reminder1"}, "e 1 1"));
  ASSERT_TRUE(s.InfoBar("Editing Things on E1M1", false));
  s.Xdo("key s");
  ASSERT_TRUE(s.InfoBar("Editing Sectors on E1M1", false));
  ASSERT_TRUE(s.PointTo(s.view.ToScreenX(-160), s.view.ToScreenY(304)));
  ASSERT_TRUE(s.WaitUntil("the start room", [](const Picture& p) { return TextAnywhere(p, "Selected Sector (#91)", 14); }));
  s.Xdo("key ctrl+c");
  for (int i = 0; i < 600 && !fs::exists(cache + "/zant/clipboard.wad"); i++)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  ASSERT_TRUE(fs::exists(cache + "/zant/clipboard.wad"));
  ASSERT_TRUE(s.Quit());
  EXPECT_EQ(s.QuitProgram(), 0);

  Session t;
  testing::internal::CaptureStdout();
  MountMainWad("freedoom1.wad");
  LoadLevel(1, 2);
  testing::internal::GetCapturedStdout();
  const LevelRecords before = CurrentLevelRecords();
  t.view.viewX = (BoundsMinX + BoundsMaxX) / 2;
  t.view.viewY = (BoundsMinY + BoundsMaxY) / 2;
  ForgetLevel();
  CloseAllWads();
  ASSERT_TRUE(t.Start({"-w", "freedoom1.wad", "-v", "0", "+reminder1"}, "e 1 2"));
  ASSERT_TRUE(t.InfoBar("Editing Things on E1M2", false));
  // An empty part of the map, far from every vertex.
  ASSERT_TRUE(t.PointTo(t.view.ToScreenX(512), t.view.ToScreenY(672)));
  t.Xdo("key ctrl+v");
  ASSERT_TRUE(t.InfoBar("Editing Sectors on E1M2 #"));
  ASSERT_TRUE(t.SaveAs("E1M2.WAD", "Editing Sectors on E1M2"));
  ASSERT_TRUE(t.Quit());
  EXPECT_EQ(t.QuitProgram(), 0);
  if (old)
    setenv("XDG_CACHE_HOME", saved.c_str(), 1);
  else
    unsetenv("XDG_CACHE_HOME");
  // SavedLevel reads from the current directory: the second session's.
  LevelRecords pasted = SavedLevel("E1M2.WAD", 1, 2);
  EXPECT_EQ(pasted.sectors.size(), before.sectors.size() + 1);
  EXPECT_GT(pasted.linedefs.size(), before.linedefs.size());
  EXPECT_GT(pasted.things.size(), before.things.size());
  EXPECT_TRUE(Plays(t, "E1M2.WAD", 1, 2));
}

}  // namespace
