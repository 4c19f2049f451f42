#include "viewers/view3d.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "level/level.h"
#include "level/undo.h"
#include "platform/keyboard.h"
#include "support/screen.h"
#include "support/testenv.h"
#include "support/wadwriter.h"
#include "viewers/render3d.h"
#include "viewers/textures3d.h"
#include "wad/swap.h"
#include "wad/wadfile.h"

namespace {

// ---- The fixture: one room, pictures whose pixels tell where they came from ----

// The wall texture's pixel at (column, row): row + 1 in its left half,
// row + 101 in its right half, so a pixel names the texel row and half.
constexpr int TextureSide = 64;
int WallTexel(int column, int row) { return row + (column < 32 ? 1 : 101); }
constexpr int FloorColour = 200, CeilingColour = 201, BarrelColour = 222;
constexpr int WarningMagenta = 250;   // the fixture palette's only coloured entry

std::vector<uint8_t> PictureLump(int width, int height, int (*pixel)(int, int), int left = 0, int top = 0) {
  std::vector<uint8_t> out;
  PutInt16(out, width);
  PutInt16(out, height);
  PutInt16(out, left);
  PutInt16(out, top);
  std::vector<uint8_t> data;
  for (int x = 0; x < width; x++) {
    PutInt32(out, 8 + 4 * width + static_cast<int32_t>(data.size()));
    data.push_back(0);
    data.push_back(static_cast<uint8_t>(height));
    data.push_back(0);
    for (int y = 0; y < height; y++) data.push_back(static_cast<uint8_t>(pixel(x, y)));
    data.push_back(0);
    data.push_back(255);
  }
  out.insert(out.end(), data.begin(), data.end());
  return out;
}

std::vector<uint8_t> TextureLump(const std::vector<std::string>& names) {
  std::vector<uint8_t> out;
  PutInt32(out, static_cast<int32_t>(names.size()));
  for (size_t i = 0; i < names.size(); i++) PutInt32(out, static_cast<int32_t>(4 + 4 * names.size() + 32 * i));
  for (const std::string& name : names) {
    PutName8(out, name);
    PutInt32(out, 0);
    PutInt16(out, TextureSide);
    PutInt16(out, TextureSide);
    PutInt32(out, 0);
    PutInt16(out, 1);
    PutInt16(out, 0);   // the patch at the texture's corner
    PutInt16(out, 0);
    PutInt16(out, 0);
    PutInt16(out, 1);
    PutInt16(out, 0);
  }
  return out;
}

// A grey ramp with one magenta entry, so the warning pattern's colours are
// known.
std::vector<uint8_t> PaletteLump() {
  std::vector<uint8_t> out;
  for (int i = 0; i < 256; i++) {
    bool magenta = i == WarningMagenta;
    out.push_back(static_cast<uint8_t>(magenta ? 255 : i));
    out.push_back(static_cast<uint8_t>(magenta ? 0 : i));
    out.push_back(static_cast<uint8_t>(magenta ? 255 : i));
  }
  return out;
}

// The room: 0..256 square, floor 0, ceiling 96; optionally a two-sided line
// at x = 192 with a raised, lowered-ceiling sector behind it.
struct RoomSetup {
  int flags = 0;          // of the east wall (or of the two-sided line)
  int xoff = 0, yoff = 0;
  std::string normal = "WALL";
  bool split = false;
  bool sameLook = false;   // the sector behind the split looks like the first
  std::string window = "-";   // the middle texture of the split line
  std::vector<std::vector<int>> things;
};

FixtureWad RoomWad(const RoomSetup& r) {
  FixtureWad wad;
  wad.Add("PLAYPAL", PaletteLump());
  std::vector<uint8_t> pnames;
  PutInt32(pnames, 1);
  PutName8(pnames, "WALLP");
  wad.Add("PNAMES", pnames);
  wad.Add("TEXTURE1", TextureLump({"WALL"}));
  wad.Add("WALLP", PictureLump(TextureSide, TextureSide, WallTexel));
  wad.Add("BAR1A0", PictureLump(8, 8, [](int, int) { return BarrelColour; }, 4, 8));
  wad.Add("FLOOR00", std::vector<uint8_t>(4096, FloorColour));
  wad.Add("FLOOR04", std::vector<uint8_t>(4096, CeilingColour));
  std::vector<std::pair<int, int>> v = {{0, 0}, {0, 256}, {256, 256}, {256, 0}};
  std::vector<std::vector<int>> lines;
  std::vector<FixtureSideDef> sides;
  std::vector<FixtureSector> sectors = {{0, 96, "FLOOR00", "FLOOR04", 160}};
  auto wall = [&](int a, int b, int flags, FixtureSideDef side) {
    lines.push_back({a, b, flags, 0, 0, static_cast<int>(sides.size()), -1});
    sides.push_back(side);
  };
  if (!r.split) {
    wall(0, 1, 0, {0, 0, "-", "-", "WALL", 0});
    wall(1, 2, 0, {0, 0, "-", "-", "WALL", 0});
    wall(2, 3, r.flags, {r.xoff, r.yoff, "-", "-", r.normal, 0});
    wall(3, 0, 0, {0, 0, "-", "-", "WALL", 0});
  } else {
    v.push_back({192, 256});
    v.push_back({192, 0});
    sectors.push_back({r.sameLook ? 0 : 16, r.sameLook ? 96 : 80, "FLOOR00", "FLOOR04", 160});
    wall(0, 1, 0, {0, 0, "-", "-", "WALL", 0});
    wall(1, 4, 0, {0, 0, "-", "-", "WALL", 0});
    wall(4, 2, 0, {0, 0, "-", "-", "WALL", 1});
    wall(2, 3, 0, {0, 0, "-", "-", "WALL", 1});
    wall(3, 5, 0, {0, 0, "-", "-", "WALL", 1});
    wall(5, 0, 0, {0, 0, "-", "-", "WALL", 0});
    // The window: from the first sector into the second.
    lines.push_back({4, 5, r.flags | 4, 0, 0, static_cast<int>(sides.size()), static_cast<int>(sides.size() + 1)});
    sides.push_back({r.xoff, r.yoff, "WALL", "WALL", r.window, 0});
    sides.push_back({0, 0, "WALL", "WALL", "-", 1});
  }
  std::vector<std::vector<int>> things = r.things;
  things.push_back({64, 128, 0, 1, 7});
  AddLevel(wad, "E1M1", ThingsLump(things), LineDefsLump(lines), SideDefsLump(sides), VertexesLump(v),
           SectorsLump(sectors));
  return wad;
}

class View3D : public ScreenTest {
 protected:
  ScratchDir scratch;
  std::deque<std::string> wadNames;
  std::vector<uint8_t> pixels = std::vector<uint8_t>(640 * 480);

  void TearDown() override {
    ForgetScene3D();
    ForgetPictures3D();
    ForgetView3DPlace();
    ForgetUndoHistory();
    ForgetLevel();
    CloseAllWads();
    ScreenTest::TearDown();
  }
  void Load(const RoomSetup& r) {
    FixtureWad wad = RoomWad(r);
    wad.type = "IWAD";
    wadNames.push_back(scratch.File("room" + std::to_string(wadNames.size()) + ".wad"));
    wad.Write(wadNames.back());
    ForgetScene3D();
    ForgetPictures3D();
    testing::internal::CaptureStdout();
    ForgetLevel();
    CloseAllWads();
    MountMainWad(wadNames.back().c_str());
    LoadLevel(1, 1);
    testing::internal::GetCapturedStdout();
    LevelChanged = MapChanged = 0;
  }
  // A frame from (x, y) at eye height z, looking east.
  Frame3D Render(double x, double y, double z, int pickX = -1, int pickY = -1) {
    std::string problem;
    if (!Scene3DReady()) {
      EXPECT_TRUE(BuildScene3D(&problem)) << problem;
    }
    Frame3D f;
    f.pixels = pixels.data();
    f.pickX = pickX;
    f.pickY = pickY;
    Camera3D c;
    c.x = x;
    c.y = y;
    c.z = z;
    RenderFrame3D(c, &f);
    return f;
  }
  int At(int x, int y) const { return pixels[static_cast<size_t>(y) * 640 + x]; }
};

}  // namespace

// The centre column meets the east wall 128 units ahead (3 pixels a unit
// vertically: 0.8 x 480 / 128), so row 240 is the eye's height, 64, and a
// row 3 pixels lower is one unit lower. The texel row there is where the
// pegging and the offsets put the texture.
TEST_F(View3D, OneSidedWallsArePeggedAndOffsetAsInTheGame) {
  struct Case {
    const char* what;
    int flags, xoff, yoff;
    int row, want;   // a screen row of the centre column and its pixel
  } cases[] = {
      {"top at the ceiling", 0, 0, 0, 240, WallTexel(0, 32)},
      {"lower unpegged: bottom on the floor", 0x10, 0, 0, 240, WallTexel(0, 0)},
      {"y offset moves it up", 0, 0, 5, 240, WallTexel(0, 37)},
      {"x offset moves it left", 0, 32, 0, 240, WallTexel(32, 32)},
      {"31 rows lower is 10 texels on", 0, 0, 0, 271, WallTexel(0, 42)},
      {"the first row below the ceiling", 0, 0, 0, 145, WallTexel(0, 0)},
      {"the last row above the floor, the texture repeated", 0, 0, 0, 431, WallTexel(0, 31)},
  };
  for (const Case& c : cases) {
    RoomSetup r;
    r.flags = c.flags;
    r.xoff = c.xoff;
    r.yoff = c.yoff;
    Load(r);
    Render(128, 128, 64);
    EXPECT_EQ(At(320, c.row), c.want) << c.what;
    ForgetScene3D();
  }
  // Above and below the wall: the ceiling and floor flats.
  EXPECT_EQ(At(320, 143), CeilingColour);
  EXPECT_EQ(At(320, 433), FloorColour);
}

// The two-sided line 128 units ahead: its upper part spans heights 80..96
// (rows 144..192), its lower part 0..16 (rows 384..432).
TEST_F(View3D, UpperAndLowerTexturesArePeggedAsInTheGame) {
  struct Case {
    const char* what;
    int flags, row, want;
  } cases[] = {
      {"upper: bottom on the lower ceiling", 0, 169, WallTexel(0, 56)},
      {"upper unpegged: top at the ceiling", 0x08, 169, WallTexel(0, 8)},
      {"lower: top at the raised floor", 0, 409, WallTexel(0, 8)},
      {"lower unpegged: from the ceiling down", 0x10, 409, WallTexel(0, 24)},
  };
  for (const Case& c : cases) {
    RoomSetup r;
    r.flags = c.flags;
    r.split = true;
    Load(r);
    Render(64, 128, 64);
    EXPECT_EQ(At(320, c.row), c.want) << c.what;
    ForgetScene3D();
  }
}

// Two sectors whose floors look the same are one area to the game's
// drawing; the pointer still finds the sector under it.
TEST_F(View3D, ThePointerFindsTheSectorOfAFloorThatLooksLikeItsNeighbour) {
  RoomSetup r;
  r.split = true;
  r.sameLook = true;
  Load(r);
  // 64 units above the floor, row 470 looks 107 units ahead, row 380 175;
  // 32 below the ceiling, row 170 looks 174 ahead, row 100 88.
  EXPECT_EQ(Render(64, 128, 64, 320, 470).picked, (Pick3D{Surface3D::Floor, -1, -1, 0, -1}));
  EXPECT_EQ(Render(64, 128, 64, 320, 380).picked, (Pick3D{Surface3D::Floor, -1, -1, 1, -1}));
  EXPECT_EQ(Render(64, 128, 64, 320, 170).picked, (Pick3D{Surface3D::Ceiling, -1, -1, 1, -1}));
  EXPECT_EQ(Render(64, 128, 64, 320, 100).picked, (Pick3D{Surface3D::Ceiling, -1, -1, 0, -1}));
}

// A middle texture on a two-sided line is drawn once (not repeated) from
// the lower ceiling down, over what lies behind it.
TEST_F(View3D, AMiddleTextureOnATwoSidedLineHangsFromTheLowerCeiling) {
  RoomSetup r;
  r.split = true;
  r.window = "WALL";
  Load(r);
  Render(64, 128, 64);
  // Its top at the lower ceiling, 80 (row 192), 3 rows a texel; the far
  // wall behind would show texel rows 57 and 26 at these rows.
  EXPECT_EQ(At(320, 194), WallTexel(0, 0));
  EXPECT_EQ(At(320, 260), WallTexel(0, 22));
  // Above it the upper texture, as without it.
  EXPECT_EQ(At(320, 169), WallTexel(0, 56));
}

TEST_F(View3D, AMissingTextureIsTheWarningPatternAndTheLevelIsLeftAsItWas) {
  RoomSetup r;
  r.normal = "NOSUCH";
  Load(r);
  RequireObjects(KindVertex);
  const int vertexes = VertexCount;
  Render(128, 128, 64);
  EXPECT_EQ(VertexCount, vertexes);
  EXPECT_EQ(LevelChanged, 0);
  EXPECT_EQ(MapChanged, 0);
  int magenta = 0, black = 0, other = 0;
  for (int y = 150; y < 420; y++) {
    int p = At(320, y);
    (p == WarningMagenta ? magenta : p == 0 ? black : other)++;
  }
  EXPECT_GT(magenta, 0);
  EXPECT_GT(black, 0);
  EXPECT_EQ(other, 0);
}

TEST_F(View3D, AThingIsDrawnAsItsSpriteAndPicked) {
  RoomSetup r;
  r.things = {{192, 128, 0, 2035, 7}};
  Load(r);
  // The barrel, 8 units tall, 64 ahead, seen from 4 units above the floor.
  Frame3D f = Render(128, 128, 4, 320, 240);
  EXPECT_EQ(At(320, 240), BarrelColour);
  EXPECT_EQ(f.picked.surface, Surface3D::Thing);
  EXPECT_EQ(f.picked.thing, 0);
  // Its top, 4 units above the eye, is 24 rows above the centre.
  EXPECT_NE(At(320, 214), BarrelColour);
  EXPECT_EQ(At(320, 217), BarrelColour);
}

// As played: only what a single player's game at the skill puts there.
TEST_F(View3D, AsPlayedLeavesOutTheThingsOfOtherSkillsAndOfMultiplayerGames) {
  struct Case {
    int flags, skill;
    bool shown;
  } cases[] = {
      {7, 0, true}, {7, 3, true}, {0x01, 0, true}, {0x01, 3, false}, {0x01, 1, true},
      {0x04, 5, true}, {0x17, 3, false},
  };
  for (const Case& c : cases) {
    RoomSetup r;
    r.things = {{192, 128, 0, 2035, c.flags}};
    Load(r);
    std::string problem;
    ASSERT_TRUE(BuildScene3D(&problem));
    Frame3D f;
    f.pixels = pixels.data();
    f.skill = c.skill;
    Camera3D cam;
    cam.x = 128;
    cam.y = 128;
    cam.z = 4;
    RenderFrame3D(cam, &f);
    EXPECT_EQ(At(320, 240) == BarrelColour, c.shown) << "flags " << c.flags << " skill " << c.skill;
    ForgetScene3D();
  }
}

TEST_F(View3D, ALevelWhoseNodesCannotBeBuiltIsRefused) {
  Load({});
  RequireObjects(KindLineDef);
  LineDefTable[0].sidedef1 = -1;
  std::string problem;
  EXPECT_FALSE(BuildScene3D(&problem));
  EXPECT_NE(problem.find("LineDef 0"), std::string::npos) << problem;
  // The view says so and returns to the map in the map's own mode.
  Enter(2);
  const int mode = ScreenMode;
  RunView3D(View3DHooks{}, false, 0, 0);
  EXPECT_EQ(ScreenMode, mode);
}

// ---- The view as the user drives it ----

// Keys on the headless backend: the pointer stays where it was put (no
// mouse), each key is handled after a frame has been drawn.
TEST_F(View3D, KeysChangeWhatThePointerShowsAndAreUndoneOneByOne) {
  Load({});
  Enter(2);
  StartUndoHistory();
  CursorX = 320;
  CursorY = 460;   // the floor ahead
  PushKeys({']'});
  HeadlessPushKey('}', SHIFT_LEFT);   // Shift: 16
  PushKeys({'l', keys::CtrlZ});
  RunView3D(View3DHooks{}, false, 0, 0);
  RequireObjects(KindSector);
  EXPECT_EQ(SectorTable[0].floorh, 24);
  EXPECT_EQ(SectorTable[0].light, 160);   // the light step was undone
  EXPECT_EQ(UndoStepCount(), 2);
  EXPECT_EQ(LevelChanged, 1);

  // The wall ahead: its texture offsets move with Ctrl and the arrows.
  CursorY = 240;
  HeadlessPushKey(0x7400);                 // Ctrl+Right: the texture right
  HeadlessPushKey(0x8D00, SHIFT_LEFT);     // Ctrl+Shift+Up: 8 up
  RunView3D(View3DHooks{}, false, 0, 0);
  RequireObjects(KindSideDef);
  EXPECT_EQ(SideDefTable[2].xoff, -1);
  EXPECT_EQ(SideDefTable[2].yoff, 8);
  EXPECT_EQ(UndoStepCount(), 4);
}

// The mouse points: each frame takes the next position queued.
TEST_F(View3D, ATextureIsCopiedFromOneWallAndPastedOnAnother) {
  RoomSetup r;
  r.normal = "NOSUCH";   // the east wall, ahead of the player start
  Load(r);
  Enter(2);
  StartUndoHistory();
  MousePresent = 1;
  HeadlessPushMouse(5, 240, 0);     // the north wall, on the left
  PushKeys({'c'});
  HeadlessPushMouse(320, 240, 0);   // the east wall
  PushKeys({'v'});
  RunView3D(View3DHooks{}, false, 0, 0);
  RequireObjects(KindSideDef);
  EXPECT_EQ(std::string(SideDefTable[2].normal, 4), "WALL");
  EXPECT_EQ(UndoStepCount(), 1);
  EXPECT_EQ(Beeps(), 0);
}

TEST_F(View3D, WalkingStopsAtWallsAndTheViewStartsWhereItWasLeft) {
  Load({});
  Enter(2);
  // From the player start (64, 128) east; G walks on the floor.
  PushKeys({'g'});
  for (int i = 0; i < 20; i++) HeadlessPushKey(keys::Up);
  RunView3D(View3DHooks{}, false, 0, 0);
  Camera3D c = View3DCamera();
  EXPECT_TRUE(View3DWalking());
  EXPECT_GT(c.x, 200);
  EXPECT_LT(c.x, 256);
  EXPECT_DOUBLE_EQ(c.z, 41);
  // Again: from where it was left; Shift+W's start at a map point keeps
  // the direction.
  HeadlessPushKey(keys::Left);
  RunView3D(View3DHooks{}, false, 0, 0);
  Camera3D turned = View3DCamera();
  EXPECT_DOUBLE_EQ(turned.x, c.x);
  EXPECT_NE(turned.angle, c.angle);
  RunView3D(View3DHooks{}, true, 100, 50);
  EXPECT_DOUBLE_EQ(View3DCamera().x, 100);
  EXPECT_DOUBLE_EQ(View3DCamera().y, 50);
  EXPECT_DOUBLE_EQ(View3DCamera().angle, turned.angle);
  // With the way the pointer moved: that way.
  const double north = M_PI / 2;
  RunView3D(View3DHooks{}, true, 120, 60, &north);
  EXPECT_DOUBLE_EQ(View3DCamera().x, 120);
  EXPECT_DOUBLE_EQ(View3DCamera().angle, north);
}
