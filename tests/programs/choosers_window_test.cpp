// The object dialogs' texture and flat choosers in the real window: E1M1 of
// freedoom and of the real Heretic IWAD opened in the 16-colour editor
// mode, the first sidedef of linedef 0 and sector 0 edited with keys sent
// to the window, the choosers' pictures read from screenshots and compared
// with a decoding of our own in the game's palette, and the saved level
// compared with the original.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "support/heretic_iwad.h"
#include "support/rawwad.h"
#include "support/screenshot.h"
#include "support/testenv.h"
#include "support/xsession.h"

namespace {

struct Shot {
  unsigned width = 0, height = 0;
  std::vector<uint8_t> rgb;
  const uint8_t* At(int x, int y) const { return &rgb[(size_t(y) * width + size_t(x)) * 3]; }
};

Shot ReadShot(const std::string& path) {
  Picture pic = ReadPng(path);
  return Shot{pic.width, pic.height, std::move(pic.rgb)};
}

// The program on its own X server; pictures are the snapshots it writes
// when it waits for a key.
struct PicturesRun {
  ScratchDir dir;
  XSession x{1600, 1200};
  std::unique_ptr<XProgram> program;
  std::unique_ptr<WaitSnaps> snaps;

  bool Start(const std::string& wadPath) {
    if (!x.Started()) return false;
    program = std::make_unique<XProgram>(
        x, std::vector<std::string>{ZANT_BINARY_DIR "/zantpictures", wadPath, dir.File("s.png"),
                                    dir.File("E1M1.WAD")},
        dir.File("out.txt"));
    snaps = std::make_unique<WaitSnaps>(*program, dir.File("s.png"));
    return Expect("ready");
  }
  bool Expect(const std::string& text) {
    bool found = snaps->Expect(text);
    EXPECT_TRUE(found) << "waiting for \"" << text << "\"\n" << program->Output();
    return found;
  }
  void Keys(const std::string& args) {
    int status = -1;
    x.Run("xdotool " + args, &status);
    EXPECT_EQ(status, 0) << "xdotool " << args;
  }
  // The picture the program waits on after the last keys.
  Shot Settle() {
    const int n = snaps->NextIdle();
    EXPECT_GE(n, 0) << "waiting for the program to wait\n" << program->Output();
    return ReadShot(snaps->File(n));
  }
  // Typed one character at a time, each answered by its picture: typed at
  // once, the program may wait between them, and the picture would show
  // that moment.
  Shot Type(const std::string& text) {
    Shot shot;
    for (char c : text) {
      Keys(std::string("type ") + c);
      shot = Settle();
    }
    return shot;
  }
};

// The game palette's colour of a palette index, 8 bits a component.
const uint8_t* PaletteColour(const RawWad& wad, int index) {
  return &wad.file[size_t(wad.Find("PLAYPAL")->start) + size_t(index) * 3];
}

// The colour registers hold 6 bits a component: a shown colour is within a
// few steps of the palette's 8-bit one.
bool Near(const uint8_t* shown, const uint8_t* want) {
  for (int k = 0; k < 3; k++)
    if (std::abs(int(shown[k]) - int(want[k])) > 4) return false;
  return true;
}

// Pixels of the shot in the rectangle whose colour is not the palette's
// for want(x, y) (-1: not checked); the first few reported.
int WrongPixels(const Shot& shot, const RawWad& wad, int x0, int y0, int w, int h,
                const std::function<int(int, int)>& want, const std::string& what) {
  int wrong = 0, checked = 0;
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      int index = want(x, y);
      if (index < 0) continue;
      checked++;
      if (!Near(shot.At(x0 + x, y0 + y), PaletteColour(wad, index)) && wrong++ < 3)
        ADD_FAILURE() << what << ": pixel (" << x0 + x << ", " << y0 + y << ") is not palette colour " << index;
    }
  EXPECT_GT(checked, 0) << what;
  return wrong;
}

// The level's entry called name (THINGS ... SECTORS) after the marker.
std::vector<uint8_t> LevelEntry(const RawWad& wad, const std::string& marker, const std::string& name) {
  size_t i = 0;
  while (i < wad.dir.size() && wad.dir[i].name != marker) i++;
  for (size_t k = i + 1; k < wad.dir.size() && k <= i + 10; k++)
    if (wad.dir[k].name == name)
      return std::vector<uint8_t>(wad.file.begin() + wad.dir[k].start,
                                  wad.file.begin() + wad.dir[k].start + wad.dir[k].size);
  return {};
}

}  // namespace

// E1M1 of the WAD: linedef 0's normal texture and sector 0's floor chosen
// by typing their names (in lower case) in the choosers, each preview
// compared with the picture, and the saved level compared with the WAD's.
void ChooseTexturesAndSave(const std::string& wadPath, const std::string& wallName, const std::string& flatName) {
  RawWad wad(wadPath.c_str());
  ASSERT_FALSE(wad.dir.empty());
  auto lower = [](std::string t) {
    for (char& c : t) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return t;
  };
  PicturesRun run;
  ASSERT_TRUE(run.Start(wadPath));
  run.Settle();   // the linedef menu

  // Enter on linedef 0: edit its 1st sidedef, change the normal texture.
  run.Keys("key 2");
  run.Settle();
  run.Keys("key 1");
  run.Settle();
  Shot wall = run.Type(lower(wallName));
  // The temporary 320 x 200 mode: the wall chooser at the left edge,
  // centred vertically (148 high), its preview 9 x 8 + 113 across (the
  // title is 21 characters, the longest names 8) and 11 down.
  ASSERT_EQ(wall.width, 320u);
  ASSERT_EQ(wall.height, 200u);
  const int wallY = (199 - 148) / 2, px = 185, py = wallY + 11;
  EXPECT_TRUE(Near(wall.At(0, wallY), wall.At(100, wallY)));      // the box's top edge from x = 0
  EXPECT_FALSE(Near(wall.At(0, wallY), wall.At(0, wallY - 1)));
  int w = 0, h = 0;
  std::vector<int> texture;
  ASSERT_TRUE(ComposeTexture(wad, wallName, 256, 128, &w, &h, &texture));
  const int shownW = std::min(w, 320 - px);   // the screen's right edge cuts the preview
  EXPECT_EQ(WrongPixels(wall, wad, px, py, shownW, h, [&](int x, int y) { return texture[size_t(y) * w + x]; },
                        wallName),
            0);
  run.Keys("key Return");
  ASSERT_TRUE(run.Expect("normal " + wallName + "\n"));
  run.Settle();   // back in the 16-colour mode, the sector menu

  // Sector 0: the floor flat.
  run.Keys("key 3");
  run.Settle();
  Shot flat = run.Type(lower(flatName));
  // The flat chooser centred both ways: 264 x 85, preview 10 x 8 + 113
  // across (the title is 22 characters).
  ASSERT_EQ(flat.width, 320u);
  const int fx = (319 - 264) / 2 + 193, fy = (199 - 85) / 2 + 11;
  const RawWad::Entry* floor = wad.Find(flatName);
  ASSERT_NE(floor, nullptr);
  EXPECT_EQ(WrongPixels(flat, wad, fx, fy, 64, 64,
                        [&](int x, int y) { return wad.file[size_t(floor->start) + size_t(y) * 64 + size_t(x)]; },
                        flatName),
            0);
  run.Keys("key Return");
  ASSERT_TRUE(run.Expect("floor " + flatName + "\n"));
  ASSERT_TRUE(run.Expect("saved 1\n"));
  EXPECT_EQ(run.program->Wait(), 0);

  // The saved level: the two names changed and nothing else.
  RawWad saved(run.dir.File("E1M1.WAD").c_str());
  ASSERT_FALSE(saved.dir.empty());
  std::vector<uint8_t> sidedefs = LevelEntry(wad, "E1M1", "SIDEDEFS");
  std::vector<uint8_t> sectors = LevelEntry(wad, "E1M1", "SECTORS");
  const std::vector<uint8_t> linedefs = LevelEntry(wad, "E1M1", "LINEDEFS");
  ASSERT_GE(linedefs.size(), 14u);
  const int sidedef = int16_t(linedefs[10] | linedefs[11] << 8);
  ASSERT_GE(sidedef, 0);
  std::memset(&sidedefs[size_t(sidedef) * 30 + 20], 0, 8);
  std::memcpy(&sidedefs[size_t(sidedef) * 30 + 20], wallName.data(), wallName.size());
  std::memset(&sectors[4], 0, 8);
  std::memcpy(&sectors[4], flatName.data(), flatName.size());
  EXPECT_TRUE(LevelEntry(saved, "E1M1", "SIDEDEFS") == sidedefs);
  EXPECT_TRUE(LevelEntry(saved, "E1M1", "SECTORS") == sectors);
  // The geometry did not change, so the derived entries are the old ones.
  for (const char* name : {"THINGS", "LINEDEFS", "VERTEXES", "SEGS", "SSECTORS", "NODES", "REJECT", "BLOCKMAP"})
    EXPECT_TRUE(LevelEntry(saved, "E1M1", name) == LevelEntry(wad, "E1M1", name)) << name;
}

TEST(ChoosersWindow, TexturesChosenWithTheirPicturesAreSavedAndNothingElseChanges) {
  if (!XvfbInstalled()) GTEST_SKIP() << "Xvfb is not installed";
  ChooseTexturesAndSave(FreedoomWad, "BIGDOOR2", "FLOOR0_7");
}

// The same on the game's own data: the real Heretic IWAD's door texture
// and a flat of its own.
TEST(ChoosersWindow, HereticIwadsTexturesChosenWithTheirPicturesAreSaved) {
  REQUIRE_HERETIC_IWAD();
  if (!XvfbInstalled()) GTEST_SKIP() << "Xvfb is not installed";
  ChooseTexturesAndSave(HereticIwadPath(), "DOORWOOD", "FLOOR04");
}
