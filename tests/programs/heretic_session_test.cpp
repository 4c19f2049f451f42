// The program on its own game's data, in the real window as a user works:
// the real Heretic IWAD's E1M1 opened, a room put beside the map with F9,
// split in three through the linedef misc menu, its middle made a door with
// F8, the player's start moved into the room facing the door, and the level
// saved. The saved file holds only textures and flats the IWAD has, passes
// the node check, and plays in dsda-doom as Heretic: the player walks to the
// door and opens it.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "support/editor_window.h"
#include "support/heretic_iwad.h"
#include "support/rawwad.h"
#include "wad/wadfile.h"

namespace {

std::string Upper(const uint8_t* field) {
  std::string name(reinterpret_cast<const char*>(field), strnlen(reinterpret_cast<const char*>(field), 8));
  for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return name;
}

}  // namespace

TEST(HereticSession, RoomAndDoorMadeInTheWindowUseTheIwadsNamesAndPlayAsHeretic) {
  REQUIRE_HERETIC_IWAD();
  if (!XvfbInstalled()) GTEST_SKIP() << "Xvfb is not installed";
  Session s;
  // The view the editor starts with: the level's box centred.
  MountHereticIwad();
  testing::internal::CaptureStdout();
  LoadLevel(1, 1);
  testing::internal::GetCapturedStdout();
  s.view.viewX = (BoundsMinX + BoundsMaxX) / 2;
  s.view.viewY = (BoundsMinY + BoundsMaxY) / 2;
  const int maxX = BoundsMaxX;
  ForgetLevel();
  CloseAllWads();

  ASSERT_TRUE(s.Start({"-w", HereticIwadPath(), "-v", "0", "+reminder1"}, "e 1 1"));
  ASSERT_TRUE(s.InfoBar("Editing Things on E1M1", false)) << s.zant->seen;
  // At scale 1/10 a room of 768 x 256 whose centre lies 640 beyond the
  // map's east edge fits on the screen east of the map.
  s.Xdo("key 0");
  s.view.zoom = 1.0f / 10;
  const int cx = s.view.ToScreenX(maxX + 640), cy = s.view.ToScreenY(s.view.viewY);
  ASSERT_LT(cx + 40, 639);
  const int x0 = s.view.ToMapX(cx) - 384, y0 = s.view.ToMapY(cy) - 128;   // the room's south-west corner
  ASSERT_TRUE(s.InsertRectangle(cx, cy, 768, 256));
  ASSERT_TRUE(s.InfoBar("Editing LineDefs & SideDefs on E1M1"));

  // Split at x0 + 384, then the east half at x0 + 576: the south and north
  // walls marked at a quarter of the room's width from its east end.
  for (int split = 0; split < 2; split++) {
    s.Xdo("key c");
    ASSERT_TRUE(s.PointTo(s.view.ToScreenX(x0 + 672), s.view.ToScreenY(y0)));
    s.Xdo("key m");
    ASSERT_TRUE(s.PointTo(s.view.ToScreenX(x0 + 672), s.view.ToScreenY(y0 + 256)));
    s.Xdo("key m");
    s.Xdo("key F8");
    ASSERT_TRUE(s.WaitUntil("the misc menu", [](const Picture& p) {
      return TextAnywhere(p, "Split LineDefs and Sector", 0);
    }));
    s.Xdo("key 4");
  }
  // The door: the middle part, from x0 + 384 to x0 + 576.
  s.Xdo("key s");
  ASSERT_TRUE(s.InfoBar("Editing Sectors on E1M1"));
  ASSERT_TRUE(s.PointTo(s.view.ToScreenX(x0 + 480), s.view.ToScreenY(y0 + 128)));
  s.Xdo("key F8");
  ASSERT_TRUE(s.WaitUntil("the sector misc menu", [](const Picture& p) {
    return TextAnywhere(p, "Make door from Sector", 0);
  }));
  s.Xdo("key 3");
  // The player's start (thing 0) into the east part, where it faces west,
  // through its dialog.
  s.Xdo("key t");
  ASSERT_TRUE(s.InfoBar("Editing Things on E1M1"));
  const int startX = x0 + 700, startY = y0 + 128;
  for (auto [item, value] : {std::pair{4, startX}, std::pair{5, startY}}) {
    s.Xdo("key j");
    ASSERT_TRUE(s.WaitUntil("the number dialog", [](const Picture& p) {
      return TextAnywhere(p, "Enter a Thing number between 0 and", 15);
    }));
    s.Xdo("type 0");
    s.Xdo("key Return");
    s.Xdo("key Return");
    ASSERT_TRUE(s.WaitUntil("the thing dialog", [](const Picture& p) { return TextAnywhere(p, "Edit Thing #0", 14); }));
    s.Xdo("key " + std::to_string(item));
    s.Xdo("type -- " + std::to_string(value));   // "--": the value may be negative
    s.Xdo("key Return");
  }
  ASSERT_TRUE(s.SaveAs("E1M1.WAD", "Editing Things on E1M1"));
  ASSERT_TRUE(s.Quit());
  EXPECT_EQ(s.QuitProgram(), 0);

  // What was saved.
  const RawWad saved(s.dir.File("E1M1.WAD").c_str());
  const RawWad::Entry *sides = saved.Find("SIDEDEFS"), *sectors = saved.Find("SECTORS"),
                      *lines = saved.Find("LINEDEFS"), *things = saved.Find("THINGS");
  ASSERT_TRUE(sides && sectors && lines && things);
  const HereticNames& iwad = HereticIwadNames();
  std::set<std::string> missing;
  for (int32_t at = sides->start; at + 30 <= sides->start + sides->size; at += 30)
    for (int field : {4, 12, 20}) {
      const std::string name = Upper(&saved.file[size_t(at + field)]);
      if (name != "-" && !iwad.textures.count(name)) missing.insert(name);
    }
  int doorSectors = 0;
  for (int32_t at = sectors->start; at + 26 <= sectors->start + sectors->size; at += 26) {
    for (int field : {4, 12})
      if (!iwad.flats.count(Upper(&saved.file[size_t(at + field)]))) missing.insert(Upper(&saved.file[size_t(at + field)]));
    doorSectors += saved.I16(size_t(at)) == saved.I16(size_t(at) + 2) && saved.I16(size_t(at)) == 0;
  }
  EXPECT_TRUE(missing.empty()) << *missing.begin();
  EXPECT_GE(doorSectors, 1);
  int doorLines = 0;
  for (int32_t at = lines->start; at + 14 <= lines->start + lines->size; at += 14) doorLines += saved.I16(size_t(at) + 6) == 1;
  EXPECT_GE(doorLines, 2);
  EXPECT_EQ(saved.I16(size_t(things->start)), startX);
  EXPECT_EQ(saved.I16(size_t(things->start) + 2), startY);
  EXPECT_EQ(Shell("'" ZANT_BINARY_DIR "/zantbsp' --check -q E1M1.WAD"), 0);

  // In the engine: 40 tics walking west to the door, then use.
  if (!std::filesystem::exists("/usr/games/dsda-doom")) GTEST_SKIP() << "dsda-doom is not installed";
  std::vector<unsigned char> demo = {2, 1, 1, 1, 0, 0, 0};
  for (int tic = 0; tic < 70; tic++) demo.insert(demo.end(), {static_cast<unsigned char>(tic < 20 ? 25 : 0), 0, 0,
                                                              static_cast<unsigned char>(tic == 30 ? 2 : 0), 0, 0});
  demo.push_back(0x80);
  std::ofstream(s.dir.File("door.lmp"), std::ios::binary).write(reinterpret_cast<const char*>(demo.data()), long(demo.size()));
  const int status = Shell("SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout -s KILL 120 /usr/games/dsda-doom -heretic -iwad '" +
                           HereticIwadPath() + "' -file E1M1.WAD -timedemo door.lmp -nosound >engine.log 2>&1");
  const std::string out = FileText(s.dir.File("engine.log"));
  EXPECT_EQ(status, 0) << out;
  EXPECT_NE(out.find("Playing: Heretic"), std::string::npos) << out;
  EXPECT_NE(out.find("Timed 70 gametics"), std::string::npos) << out;
}
