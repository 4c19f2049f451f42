// Doom and Doom II in the real window: on freedoom1's E1M1 a door and a
// lift made with F8 and a room inserted with F9 get only textures and flats
// the IWAD has, and the saved level plays in a real engine; on freedoom2,
// "e 1" opens MAP01, and an edit saved with a rebuild plays as well.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "games/games.h"
#include "level/level.h"
#include "support/editor_window.h"
#include "support/engine.h"
#include "support/rawwad.h"
#include "support/testenv.h"
#include "wad/wadfile.h"

namespace {

constexpr const char* Freedoom2Wad = "/usr/share/games/doom/freedoom2.wad";

std::string Name8(const char* field) { return std::string(field, strnlen(field, 8)); }

// The texture names TEXTURE1 defines and the flats between F_START and
// F_END of an IWAD.
struct IwadNames {
  std::set<std::string> textures, flats;
};
IwadNames NamesOf(const std::string& path) {
  IwadNames names;
  bool flats = false;
  for (const EntryBytes& e : EntriesOf(ReadWholeFile(path))) {
    if (e.name == "F_START") flats = true;
    if (e.name == "F_END") flats = false;
    if (flats && !e.data.empty()) names.flats.insert(e.name);
    if (e.name != "TEXTURE1" || e.data.size() < 4) continue;
    int32_t count;
    std::memcpy(&count, e.data.data(), 4);
    for (int32_t i = 0; i < count; i++) {
      int32_t at;
      std::memcpy(&at, e.data.data() + 4 + 4 * i, 4);
      names.textures.insert(Name8(reinterpret_cast<const char*>(e.data.data() + at)));
    }
  }
  return names;
}

// Marks the sector of the spot in Sectors mode (none marked before it) and
// runs item `item` of the F8 menu on it.
void SectorOperation(Session& s, const SectorSpot& c, const char* item, const std::string& level) {
  s.Xdo("key c");
  ASSERT_TRUE(s.MarkSector(c.sector, c.sx, c.sy));
  ASSERT_TRUE(s.SectorOperation(item, level));
}

// F9 in empty space (px, py): a 256 x 128 rectangle room.
void InsertRoom(Session& s, int px, int py, const std::string& level) {
  ASSERT_TRUE(s.InsertRectangle(px, py));
  ASSERT_TRUE(s.WaitUntil("the new room", [&](const Picture& p) {
    return Session::InfoBarShows(p, "Editing LineDefs & SideDefs on " + level + " #", true);
  }));
}

// Two seconds of the player walking in the level, drawn every tic, in the
// engine's oldest demo format; true when the engine got to the end.
bool PlaysInEngine(const std::string& dir, const std::string& iwad, const std::string& pwad, int episode,
                   int mission, std::string* log) {
  WriteWalkingDemo(dir + "/walk.lmp", episode, mission, 70, false);
  const int status = RunEngine(dir, "-iwad " + iwad + " -file " + pwad + " -timedemo walk.lmp -nosound", log);
  return status == 0 && log->find("Timed 70 gametics") != std::string::npos;
}

TEST(GamesWindow, DoomDoorLiftAndRoomUseTheIwadsNamesAndPlay) {
  if (!XvfbInstalled()) GTEST_SKIP() << "Xvfb is not installed";
  Session s;
  const FirstView first = LoadFirstView();
  s.view = first.view;
  const LevelRecords& original = first.level;
  MountMainWadQuietly("freedoom1.wad");
  LoadLevel(1, 1);
  const SectorSpot door = FindSectorSpot(s.view, -1, true);
  const SectorSpot lift = FindSectorSpot(s.view, door.sector, false);
  ForgetLevel();
  CloseAllWads();
  ASSERT_GE(door.sector, 0);
  ASSERT_GE(lift.sector, 0);
  int px = 0, py = 0;
  ASSERT_TRUE(EmptySpot(s.view, first.minX, first.minY, first.maxX, first.maxY, &px, &py));

  ASSERT_TRUE(s.Start({"-w", "freedoom1.wad", "-v", "0", "+reminder1", "-e"}, "e 1 1"));
  ASSERT_TRUE(s.InfoBar("Editing Things on E1M1", false)) << s.zant->seen;
  s.Xdo("key s");
  ASSERT_TRUE(s.InfoBar("Editing Sectors on E1M1", false));
  SectorOperation(s, door, "3", "E1M1");
  SectorOperation(s, lift, "4", "E1M1");
  s.Xdo("key l");
  InsertRoom(s, px, py, "E1M1");
  ASSERT_TRUE(s.SaveAs("E1M1.WAD", "Editing LineDefs & SideDefs on E1M1"));
  ASSERT_TRUE(s.Quit()) << s.zant->seen;
  EXPECT_EQ(s.QuitProgram(), 0) << s.zant->seen;

  const LevelRecords saved = SavedLevel("E1M1.WAD", 1, 1);
  const IwadNames iwad = NamesOf(FreedoomWad);
  int changed = 0;
  for (size_t i = 0; i < saved.sidedefs.size(); i++) {
    const SideDef& sd = saved.sidedefs[i];
    if (i < original.sidedefs.size() && std::memcmp(&sd, &original.sidedefs[i], sizeof sd) == 0) continue;
    changed++;
    // The names the operations put there (a name the sidedef had before
    // may come from TEXTURE2).
    const bool added = i >= original.sidedefs.size();
    const SideDef* old = added ? nullptr : &original.sidedefs[i];
    const struct { const char* now; const char* before; } fields[] = {
        {sd.upper, old ? old->upper : nullptr}, {sd.lower, old ? old->lower : nullptr},
        {sd.normal, old ? old->normal : nullptr}};
    for (const auto& f : fields) {
      const std::string name = Name8(f.now);
      if (f.before && name == Name8(f.before)) continue;
      EXPECT_TRUE(name == "-" || iwad.textures.count(name)) << "sidedef " << i << ": " << name;
    }
  }
  EXPECT_GE(changed, 8);   // the door's, the lift's and the room's
  ASSERT_EQ(saved.sectors.size(), original.sectors.size() + 1);
  const Sector& room = saved.sectors.back();
  EXPECT_TRUE(iwad.flats.count(Name8(room.floort))) << Name8(room.floort);
  EXPECT_TRUE(iwad.flats.count(Name8(room.ceilt))) << Name8(room.ceilt);
  EXPECT_EQ(saved.sectors[size_t(door.sector)].ceilh, saved.sectors[size_t(door.sector)].floorh);
  EXPECT_GT(saved.sectors[size_t(lift.sector)].tag, 0);

  if (!std::filesystem::exists(EngineProgram)) GTEST_SKIP() << "dsda-doom is not installed";
  std::string log;
  EXPECT_TRUE(PlaysInEngine(s.dir.path, FreedoomWad, "E1M1.WAD", 1, 1, &log)) << log;
}

TEST(GamesWindow, DoomIIOpensMap01AndItsSavedEditPlays) {
  if (!XvfbInstalled()) GTEST_SKIP() << "Xvfb is not installed";
  if (!std::filesystem::exists(Freedoom2Wad)) GTEST_SKIP() << "freedoom2 is not installed";
  Session s;
  std::filesystem::copy_file(Freedoom2Wad, s.dir.File("freedoom2.wad"));
  MountMainWadQuietly("freedoom2.wad");
  LoadLevelNamed("MAP01");
  s.view.viewX = (BoundsMinX + BoundsMaxX) / 2;
  s.view.viewY = (BoundsMinY + BoundsMaxY) / 2;
  const int minX = BoundsMinX, minY = BoundsMinY, maxX = BoundsMaxX, maxY = BoundsMaxY;
  const size_t sectors = static_cast<size_t>(SectorCount);
  ForgetLevel();
  CloseAllWads();
  int px = 0, py = 0;
  ASSERT_TRUE(EmptySpot(s.view, minX, minY, maxX, maxY, &px, &py));

  ASSERT_TRUE(s.Start({"-w", "freedoom2.wad", "-v", "0", "+reminder1", "-e"}, "e 1"));
  ASSERT_TRUE(s.InfoBar("Editing Things on MAP01", false)) << s.zant->seen;
  s.Xdo("key l");
  InsertRoom(s, px, py, "MAP01");
  // Saved from Things mode: in LineDefs mode the long mode name and the
  // level's name reach the free memory text, and the info bar is not read
  // as clear there.
  s.Xdo("key t");
  ASSERT_TRUE(s.InfoBar("Editing Things on MAP01 #"));
  ASSERT_TRUE(s.SaveAs("MAP01.WAD", "Editing Things on MAP01"));
  ASSERT_TRUE(s.Quit()) << s.zant->seen;
  EXPECT_EQ(s.QuitProgram(), 0) << s.zant->seen;

  // The saved file holds MAP01, one sector more, and its rebuilt nodes.
  std::vector<EntryBytes> entries = EntriesOf(ReadWholeFile(s.dir.File("MAP01.WAD")));
  ASSERT_EQ(entries.size(), 11u);
  EXPECT_EQ(entries[0].name, "MAP01");
  for (const EntryBytes& e : entries) {
    if (e.name == "SECTORS") {
      EXPECT_EQ(e.data.size(), (sectors + 1) * sizeof(Sector));
    }
  }
  if (!std::filesystem::exists(EngineProgram)) GTEST_SKIP() << "dsda-doom is not installed";
  std::string log;
  EXPECT_TRUE(PlaysInEngine(s.dir.path, Freedoom2Wad, "MAP01.WAD", 1, 1, &log)) << log;
}

}  // namespace
