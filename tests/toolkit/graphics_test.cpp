#include "toolkit/graphics.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/mousedriver.h"
#include "support/screen.h"
#include "support/testenv.h"
#include "support/wadwriter.h"
#include "wad/wadfile.h"

// ---- View transform ----

TEST(Geometry, ViewTransform) {
  ScreenMaxX = 639, ScreenMaxY = 479, MidScreenX = 319, MidScreenY = 239;
  ViewX = 1000, ViewY = -500;
  ZoomFactor = 0.5f;
  EXPECT_EQ(MapToScreenX(1000), 319);
  EXPECT_EQ(MapToScreenX(1101), 369);   // 50.5 truncates
  EXPECT_EQ(MapToScreenX(899), 269);    // -50.5 truncates towards zero
  EXPECT_EQ(MapToScreenY(-400), 189);   // y grows upwards on the map
  EXPECT_EQ(ScreenToMapX(369), 1100);
  EXPECT_EQ(ScreenToMapY(189), -400);
  EXPECT_EQ(ScreenToMapY(240), -502);
  // Inexact negative quotients truncate towards zero, not downwards.
  ZoomFactor = 2.0f;
  EXPECT_EQ(ScreenToMapX(316), 999);    // 1000 + trunc(-1.5)
  EXPECT_EQ(ScreenToMapX(322), 1001);   // 1000 + trunc(1.5)
  EXPECT_EQ(ScreenToMapY(242), -501);   // -500 + trunc(-1.5)
  ZoomFactor = 0.3f;
  EXPECT_EQ(ScreenToMapX(318), 997);    // 1000 + trunc(-3.33)
  // The difference is a 16-bit one: from -32768 the point 32767 lies one
  // unit to the left.
  ViewX = -32768;
  ZoomFactor = 1.0f;
  EXPECT_EQ(MapToScreenX(32767), 318);
}

// ---- Modes ----

class Modes : public ScreenTest {};

TEST_F(Modes, DriverAndModeChoice) {
  struct Case { int video; const char* driver; int screenMode, maxX, maxY; };
  const Case cases[] = {
      {0, "VESA", 2, 639, 479},   {2, "VESA", -2, 639, 479},    {1, "VESA", -1, 639, 399},
      {3, "VESA", -3, 799, 599},  {4, "VESA", -4, 1023, 767},   {5, "VESA", -5, 1279, 1023},
      {9, "VESA", 2, 639, 479},   {2, "SVGA256", 2, 639, 479},  {-3, "VESA", 2, 639, 479},
  };
  for (const Case& c : cases) {
    ResetGraphicsState();
    Enter(c.video, c.driver);
    EXPECT_EQ(ScreenMode, c.screenMode) << c.video << " " << c.driver;
    EXPECT_EQ(ScreenMaxX, c.maxX) << c.video << " " << c.driver;
    EXPECT_EQ(ScreenMaxY, c.maxY) << c.video << " " << c.driver;
    EXPECT_EQ(MidScreenX, c.maxX / 2);
    EXPECT_EQ(MidScreenY, c.maxY / 2);
    EXPECT_EQ(FramebufferWidth(), c.maxX + 1);
  }
}

TEST_F(Modes, AnnouncesTheSwitch) {
  video = 0;
  testing::internal::CaptureStdout();
  EnterGraphics();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Switching to graphics mode...\n");
}

TEST_F(Modes, FirstChoiceHoldsForTheRun) {
  Enter(3);
  LeaveGraphics();
  EXPECT_EQ(ScreenMode, 0);
  EXPECT_FALSE(GraphicsActive());
  Enter(0);   // the Setting changed, the choice made before stays
  EXPECT_EQ(ScreenMode, -3);
  EXPECT_EQ(ScreenMaxX, 799);

  ResetGraphicsState();
  Enter(2, "NOSUCH");
  LeaveGraphics();
  Enter(2, "VESA");   // a failed user driver is not tried again
  EXPECT_EQ(ScreenMode, 2);
}

TEST_F(Modes, LeaveGraphicsInTextModeIsHarmless) {
  LeaveGraphics();
  LeaveGraphics();
  EXPECT_EQ(ScreenMode, 0);
}

TEST_F(Modes, ColoursPassUnchangedInSixteenColours) {
  Enter(0);
  for (int c = 0; c < 16; c++) EXPECT_EQ(PaletteIndexOf(c), c);
  UseColour(4);
  EXPECT_EQ(getcolor(), 4);
}

TEST_F(Modes, ColoursTranslatedInUserDriverModes) {
  Enter(2);
  const int table[16] = {0, 196, 220, 50, 160, 70, 80, 51, 60, 205, 224, 202, 156, 174, 144, 35};
  for (int c = 0; c < 16; c++) EXPECT_EQ(PaletteIndexOf(c), table[c]) << c;
  EXPECT_EQ(PaletteIndexOf(16), 16);
  EXPECT_EQ(PaletteIndexOf(-1), -1);
  UseColour(4);
  EXPECT_EQ(getcolor(), 160);
  EXPECT_EQ(Enter256ColourMode(), 0);   // already 256 colours
  EXPECT_EQ(Leave256ColourMode(), 0);
  EXPECT_EQ(ScreenMode, -2);
}

TEST_F(Modes, PictureModeAndBack) {
  Enter(0);
  EXPECT_EQ(Leave256ColourMode(), 0);
  ASSERT_EQ(Enter256ColourMode(), 1);
  EXPECT_EQ(ScreenMode, -1);
  EXPECT_EQ(ScreenMaxX, 319);
  EXPECT_EQ(ScreenMaxY, 199);
  EXPECT_EQ(MidScreenX, 159);
  EXPECT_EQ(PaletteIndexOf(1), 196);
  EXPECT_EQ(Enter256ColourMode(), 0);
  ASSERT_EQ(Leave256ColourMode(), 1);
  EXPECT_EQ(ScreenMode, 2);
  EXPECT_EQ(ScreenMaxX, 639);
  EXPECT_EQ(ScreenMaxY, 479);
  EXPECT_EQ(FramebufferWidth(), 640);
}

// The picture mode hides the pointer around the switch and shows it once
// again, both ways, whether the 256-colour driver comes up or not.
TEST_F(Modes, PointerShownOnceAcrossThePictureMode) {
  Enter(0);
  DetectMouse();
  MouseShow();
  ASSERT_EQ(Enter256ColourMode(), 1);
  EXPECT_TRUE(MouseDriverPointerVisible());
  ASSERT_EQ(Leave256ColourMode(), 1);
  EXPECT_TRUE(MouseDriverPointerVisible());
  MouseHide();
  EXPECT_FALSE(MouseDriverPointerVisible());   // no show left over
  MouseShow();
}

TEST_F(Modes, PictureDriverThatFailsIsNeverTriedAgain) {
  Enter(0);
  DetectMouse();
  MouseShow();
  HeadlessRefuseMode(320, 200);
  EXPECT_EQ(Enter256ColourMode(), 0);
  HeadlessRefuseMode(0, 0);
  // The VGA mode is back, with its size, and the pointer shown once.
  EXPECT_EQ(ScreenMode, 2);
  EXPECT_EQ(ScreenMaxX, 639);
  EXPECT_EQ(ScreenMaxY, 479);
  EXPECT_EQ(MidScreenX, 319);
  EXPECT_EQ(FramebufferWidth(), 640);
  EXPECT_TRUE(MouseDriverPointerVisible());
  MouseHide();
  EXPECT_FALSE(MouseDriverPointerVisible());
  // It would come up now, but it is marked unavailable.
  EXPECT_EQ(Enter256ColourMode(), 0);
  EXPECT_EQ(ScreenMode, 2);
  EXPECT_EQ(FramebufferWidth(), 640);
}

TEST_F(Modes, UserDriverModeOneTakenForThePictureMode) {
  // Mode 1 of the user driver gives the same state number as the picture
  // driver, so leaving the picture mode lands in 16-colour VGA.
  Enter(1);
  EXPECT_EQ(ScreenMode, -1);
  EXPECT_EQ(Enter256ColourMode(), 0);
  EXPECT_EQ(Leave256ColourMode(), 1);
  EXPECT_EQ(ScreenMode, 2);
  EXPECT_EQ(ScreenMaxY, 479);
}

TEST_F(Modes, NoPictureModeInTextMode) {
  EXPECT_EQ(Enter256ColourMode(), 0);
  EXPECT_EQ(ScreenMode, 0);
}

// ---- Palette ----

class Palette : public ScreenTest {
 protected:
  void TearDown() override {
    CloseAllWads();
    ScreenTest::TearDown();
  }
};

// A main WAD of its own whose PLAYPAL holds the palettes given.
void MountPalette(const ScratchDir& dir, const std::vector<uint8_t>& playpal) {
  CloseAllWads();
  FixtureWad wad;
  wad.type = "IWAD";
  wad.Add("PLAYPAL", playpal);
  wad.Write(dir.File("PAL.WAD"));
  MountMainWadQuietly(dir.File("PAL.WAD").c_str());
}

TEST_F(Palette, LoadsTheChosenPaletteQuartered) {
  ScratchDir dir;
  std::vector<uint8_t> playpal(3 * 768);
  for (size_t i = 0; i < playpal.size(); i++) playpal[i] = static_cast<uint8_t>(i * 7 + i / 768 * 50);
  MountPalette(dir, playpal);

  Enter(2);   // loads palette 0
  auto check = [&](int n) {
    for (int index : {0, 1, 100, 255}) {
      uint8_t r, g, b;
      PaletteColour(index, &r, &g, &b);
      const uint8_t* p = &playpal[n * 768 + index * 3];
      EXPECT_EQ(r >> 2, p[0] / 4) << "palette " << n << " index " << index;
      EXPECT_EQ(g >> 2, p[1] / 4) << "palette " << n << " index " << index;
      EXPECT_EQ(b >> 2, p[2] / 4) << "palette " << n << " index " << index;
    }
  };
  check(0);
  LoadPlaypal(2);
  check(2);
  LoadPlaypal(14);   // not a palette number: nothing changes
  LoadPlaypal(-1);
  check(2);
}

// The colour table is made for the game's own palette; a loaded palette
// that shows a table entry in a colour far from its standard colour gets
// that standard colour from its nearest entry instead.
const int StandardTable[16] = {0, 196, 220, 50, 160, 70, 80, 51, 60, 205, 224, 202, 156, 174, 144, 35};
const uint8_t StandardRgb[16][3] = {
    {0, 0, 0},     {0, 0, 170},     {0, 170, 0},   {0, 170, 170}, {170, 0, 0},    {170, 0, 170},
    {170, 85, 0},  {170, 170, 170}, {85, 85, 85},  {85, 85, 255}, {85, 255, 85},  {85, 255, 255},
    {255, 85, 85}, {255, 85, 255},  {255, 255, 85}, {255, 255, 255},
};

void SetEntry(std::vector<uint8_t>& playpal, int index, int r, int g, int b) {
  playpal[3 * index] = static_cast<uint8_t>(r);
  playpal[3 * index + 1] = static_cast<uint8_t>(g);
  playpal[3 * index + 2] = static_cast<uint8_t>(b);
}

TEST_F(Palette, FarTableColoursTakeTheNearestOfTheLoadedPalette) {
  ScratchDir dir;
  // A palette of a dull purple, with the table's entries a little off their
  // standard colours and exact copies of all sixteen at 240..255.
  std::vector<uint8_t> playpal(768);
  for (int i = 0; i < 256; i++) SetEntry(playpal, i, 120, 60, 140);
  auto offBy = [](int v, int d) { return v + d > 255 ? v - d : v + d; };
  for (int c = 0; c < 16; c++) {
    const uint8_t* rgb = StandardRgb[c];
    SetEntry(playpal, StandardTable[c], offBy(rgb[0], 25), offBy(rgb[1], 20), offBy(rgb[2], 25));
    SetEntry(playpal, 240 + c, rgb[0], rgb[1], rgb[2]);
  }
  struct Case { const char* what; int index, r, g, b; int colour, expected; };
  const Case cases[] = {
      {"near entries stay although exact ones exist", 0, 0, 0, 0, -1, -1},
      {"light grey shown as cream", 51, 255, 211, 187, 7, 247},
      {"blue shown as pale blue", 196, 115, 115, 255, 1, 241},
      {"white shown as dark red", 35, 139, 35, 35, 15, 255},
      {"light grey 30 steps too light is still grey", 51, 200, 200, 200, 7, 51},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> changed = playpal;
    if (c.colour >= 0) SetEntry(changed, c.index, c.r, c.g, c.b);
    MountPalette(dir, changed);
    ResetGraphicsState();
    Enter(2);
    for (int k = 0; k < 16; k++)
      EXPECT_EQ(PaletteIndexOf(k), k == c.colour ? c.expected : StandardTable[k]) << c.what << ", colour " << k;
  }

  // Far off, but the palette has nothing much nearer: the choice stands.
  std::vector<uint8_t> noCyan(768);
  for (int i = 0; i < 256; i++) SetEntry(noCyan, i, 120, 60, 140);
  SetEntry(noCyan, 202, 150, 150, 255);   // the best light cyan there is
  SetEntry(noCyan, 100, 170, 140, 255);
  MountPalette(dir, noCyan);
  ResetGraphicsState();
  Enter(2);
  EXPECT_EQ(PaletteIndexOf(11), 202);

  // A mode entered again without a palette is back to the plain table.
  CloseAllWads();
  ResetGraphicsState();
  Enter(2);
  for (int k = 0; k < 16; k++) EXPECT_EQ(PaletteIndexOf(k), StandardTable[k]) << k;
}

// The game's own palette shows several table entries far from their
// standard colours (it has no magenta, for one) and has nearer ones; it
// keeps the table all the same, and a palette a little off it is still the
// game's. One entry moved well away makes it another palette again.
TEST_F(Palette, TheGamesOwnPaletteKeepsTheWholeTable) {
  ScratchDir dir;
  const uint8_t game[16][3] = {
      {0, 0, 0},     {79, 84, 155},   {102, 147, 51}, {179, 189, 176}, {255, 29, 29},  {45, 29, 18},
      {105, 78, 57}, {187, 198, 184}, {97, 96, 124},  {195, 196, 239}, {144, 190, 92}, {161, 162, 219},
      {205, 1, 1},   {164, 86, 76},   {255, 253, 11}, {255, 255, 255},
  };
  std::vector<uint8_t> playpal(768);
  for (int i = 0; i < 256; i++) SetEntry(playpal, i, 120, 60, 140);
  for (int c = 0; c < 16; c++) {
    SetEntry(playpal, StandardTable[c], game[c][0], game[c][1], game[c][2]);
    SetEntry(playpal, 240 + c, StandardRgb[c][0], StandardRgb[c][1], StandardRgb[c][2]);
  }
  SetEntry(playpal, StandardTable[5], 45 + 10, 29 - 10, 18 + 10);   // a touched-up copy
  MountPalette(dir, playpal);
  Enter(2);
  for (int k = 0; k < 16; k++) EXPECT_EQ(PaletteIndexOf(k), StandardTable[k]) << "colour " << k;

  SetEntry(playpal, StandardTable[5], 45 + 30, 29, 18);
  MountPalette(dir, playpal);
  ResetGraphicsState();
  Enter(2);
  EXPECT_EQ(PaletteIndexOf(5), 245);   // now fitted: magenta from the exact copy
  EXPECT_EQ(PaletteIndexOf(4), 244);
}

TEST_F(Palette, FreedoomPaletteShowsTheStandardColours) {
  MountMainWadQuietly(FreedoomWad);
  for (int videoMode : {2, 3}) {
    ResetGraphicsState();
    Enter(videoMode);
    uint8_t shown[16][3];
    for (int c = 0; c < 16; c++) PaletteColour(PaletteIndexOf(c), &shown[c][0], &shown[c][1], &shown[c][2]);
    // Each component near the standard one; this palette has no cyan, so
    // those two only have to keep their blue-green side.
    for (int c = 0; c < 16; c++) {
      if (c == 3 || c == 11) continue;
      for (int k = 0; k < 3; k++)
        EXPECT_NEAR(shown[c][k], StandardRgb[c][k], 70) << "colour " << c << " component " << k;
    }
    EXPECT_GT(shown[3][1], shown[3][0]);
    EXPECT_GT(shown[11][2], shown[11][0]);
    // The dialog face is a true grey.
    EXPECT_EQ(shown[7][0], shown[7][1]);
    EXPECT_EQ(shown[7][1], shown[7][2]);
    // Sixteen colours that can be told apart.
    for (int a = 0; a < 16; a++)
      for (int b = a + 1; b < 16; b++)
        EXPECT_NE(std::memcmp(shown[a], shown[b], 3), 0) << a << " and " << b;
    LeaveGraphics();
  }
  // The pictures' mode loads the palette too, and makes the same choice.
  ResetGraphicsState();
  Enter(0);
  ASSERT_EQ(Enter256ColourMode(), 1);
  uint8_t r, g, b;
  PaletteColour(PaletteIndexOf(15), &r, &g, &b);
  EXPECT_GE(r + g + b, 3 * 250);
}

TEST_F(Palette, WithoutPlaypalNothingChanges) {
  ScratchDir dir;
  FixtureWad wad;
  wad.type = "IWAD";
  wad.Add("OTHER", {1, 2, 3});
  wad.Write(dir.File("NOPAL.WAD"));
  MountMainWadQuietly(dir.File("NOPAL.WAD").c_str());
  Enter(2);
  uint8_t before[3], after[3];
  PaletteColour(200, &before[0], &before[1], &before[2]);
  LoadPlaypal(0);
  PaletteColour(200, &after[0], &after[1], &after[2]);
  EXPECT_EQ(0, std::memcmp(before, after, 3));
}

// ---- Drawing ----

class Drawing : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    Enter(0);
  }
};

TEST_F(Drawing, RaisedBoxBorders) {
  struct Case { int x2, y2; bool doubleBorder; };
  const Case cases[] = {{30, 60, false}, {31, 31, true}, {31, 30, false}, {60, 60, true}};
  for (const Case& c : cases) {
    WipeScreen();
    DrawRaisedBox(10, 10, c.x2, c.y2);
    int midY = (10 + c.y2) / 2;
    EXPECT_EQ(Pixel(10, midY), 15);        // outer left edge
    EXPECT_EQ(Pixel(20, 10), 15);          // outer top edge
    EXPECT_EQ(Pixel(c.x2, midY), 8);       // outer right edge
    EXPECT_EQ(Pixel(20, c.y2), 8);         // outer bottom edge
    EXPECT_EQ(Pixel(11, midY), c.doubleBorder ? 15 : 7) << c.x2 << "x" << c.y2;
    EXPECT_EQ(Pixel(c.x2 - 1, midY), c.doubleBorder ? 8 : 7) << c.x2 << "x" << c.y2;
    EXPECT_EQ(Pixel(20, c.y2 - 1), c.doubleBorder ? 8 : 7);
    EXPECT_EQ(Pixel(15, 15), 7);           // the face
    EXPECT_EQ(Pixel(c.x2 + 1, midY), 0);   // nothing outside
    // Corners: the light edges are drawn last, so they own three corners.
    EXPECT_EQ(Pixel(10, 10), 15);
    EXPECT_EQ(Pixel(c.x2, 10), 15);
    EXPECT_EQ(Pixel(10, c.y2), 15);
    EXPECT_EQ(Pixel(c.x2, c.y2), 8);
    if (c.doubleBorder) {
      EXPECT_EQ(Pixel(11, 11), 15);
      EXPECT_EQ(Pixel(c.x2 - 1, 11), 15);
      EXPECT_EQ(Pixel(11, c.y2 - 1), 15);
      EXPECT_EQ(Pixel(c.x2 - 1, c.y2 - 1), 8);
    }
    EXPECT_EQ(getcolor(), 0);
  }
}

TEST_F(Drawing, SunkenBoxBorders) {
  DrawSunkenBox(10, 10, 40, 40);
  EXPECT_EQ(Pixel(10, 20), 8);
  EXPECT_EQ(Pixel(11, 20), 8);
  EXPECT_EQ(Pixel(40, 20), 15);
  EXPECT_EQ(Pixel(39, 20), 15);
  EXPECT_EQ(Pixel(20, 40), 15);
  EXPECT_EQ(Pixel(10, 40), 8);   // the left edge is drawn last
  EXPECT_EQ(Pixel(40, 10), 8);   // and so is the top edge
  EXPECT_EQ(getcolor(), 15);
  UseColour(7);
  ScreenBox(100, 100, 200, 200);
  DrawSunkenBox(100, 100, 110, 110);
  EXPECT_EQ(Pixel(105, 105), 0);
  EXPECT_EQ(Pixel(101, 105), 0);   // single border: no inner line
}

TEST_F(Drawing, BoxesLeaveTranslatedColoursIn256Colours) {
  ResetGraphicsState();
  Enter(2);
  DrawRaisedBox(10, 10, 50, 50);
  EXPECT_EQ(getcolor(), PaletteIndexOf(0));
  EXPECT_EQ(Pixel(20, 20), PaletteIndexOf(7));
  DrawSunkenBox(10, 10, 50, 50);
  EXPECT_EQ(getcolor(), PaletteIndexOf(15));
  EXPECT_EQ(Pixel(50, 20), PaletteIndexOf(15));
  EXPECT_EQ(Pixel(10, 20), PaletteIndexOf(8));
}

TEST_F(Drawing, MeterClampsTheFraction) {
  // Inside (0,0)-(102,10) there are 100 pixels of progress, x = 1..101.
  struct Case { float fraction; int lastGreen; };
  const Case cases[] = {{1.5f, 101}, {1.0f, 101}, {0.5f, 51}, {0.0f, 1}, {-1.0f, 1}};
  for (const Case& c : cases) {
    UseColour(4);
    ScreenBox(0, 0, 102, 10);
    DrawMeter(0, 0, 102, 10, c.fraction);
    EXPECT_EQ(Pixel(c.lastGreen, 5), 10) << c.fraction;
    if (c.lastGreen < 101) {
      EXPECT_EQ(Pixel(c.lastGreen + 1, 5), 0) << c.fraction;
    }
    EXPECT_EQ(PixelsNot(1, 1, c.lastGreen, 9, 10), 0) << c.fraction;
    EXPECT_EQ(PixelsNot(c.lastGreen + 1, 1, 101, 9, 0), 0) << c.fraction;
    EXPECT_EQ(Pixel(0, 5), 4);     // no frame
    EXPECT_EQ(Pixel(102, 5), 4);
    EXPECT_EQ(Pixel(50, 0), 4);
  }
}

TEST_F(Drawing, ScreenTextContinuesBelowThePreviousLine) {
  UseColour(14);
  EXPECT_EQ(ScreenText(147, 110, "first"), 120);
  EXPECT_EQ(ScreenText(-1, -1, "A%d", 1), 130);
  EXPECT_EQ(ScreenText(-1, -1, "B%s", "2"), 140);
  EXPECT_EQ(ScreenText(-1, -1, "C3"), 150);
  EXPECT_TRUE(TextShown(147, 110, "first", 14));
  EXPECT_TRUE(TextShown(147, 120, "A1", 14));
  EXPECT_TRUE(TextShown(147, 130, "B2", 14));
  EXPECT_TRUE(TextShown(147, 140, "C3", 14));
  // Only one axis taken from the previous text.
  ScreenText(300, -1, "D");
  EXPECT_TRUE(TextShown(300, 150, "D", 14));
  ScreenText(-1, 20, "E");
  EXPECT_TRUE(TextShown(300, 20, "E", 14));
  EXPECT_EQ(TextX, 300);
  EXPECT_EQ(TextY, 30);
}

TEST_F(Drawing, ScreenTextCutsLongTexts) {
  ResetGraphicsState();
  Enter(5);   // 1280 pixels: room for the whole 119 characters
  UseColour(15);
  std::string longText = std::string(118, '-') + "XY" + std::string(100, 'Z');
  ScreenText(0, 0, "%s", longText.c_str());
  EXPECT_TRUE(TextShown(118 * 8, 0, "X", PaletteIndexOf(15)));
  EXPECT_EQ(PixelsNot(119 * 8, 0, ScreenMaxX, 9, 0), 0);
}

TEST_F(Drawing, VectorOnOnePixelIsAPoint) {
  ViewX = ViewY = 0;
  ZoomFactor = 0.1f;
  UseColour(15);
  MapVector(0, 0, 3, 2);
  EXPECT_EQ(PixelsNot(0, 0, ScreenMaxX, ScreenMaxY, 0), 1);
  EXPECT_EQ(Pixel(MidScreenX, MidScreenY), 15);
}

TEST_F(Drawing, VectorHeadAtTheTip) {
  ViewX = ViewY = 0;
  ZoomFactor = 1.0f;
  UseColour(15);
  MapVector(0, 0, 100, 0);
  int tipX = MidScreenX + 100, y = MidScreenY;
  // Back along the shaft by 16 pixels and 8 to either side.
  EXPECT_EQ(Pixel(tipX, y), 15);
  EXPECT_EQ(Pixel(tipX - 16, y - 8), 15);
  EXPECT_EQ(Pixel(tipX - 16, y + 8), 15);
  EXPECT_EQ(Pixel(tipX + 1, y), 0);
}

TEST_F(Drawing, ArrowPointsInTheGameAngle) {
  ViewX = ViewY = 0;
  ZoomFactor = 1.0f;
  UseColour(15);
  MapArrow(0, 0, 16384);   // north: up on the screen
  EXPECT_EQ(Pixel(MidScreenX, MidScreenY - 50), 15);
  EXPECT_EQ(Pixel(MidScreenX, MidScreenY - 51), 0);
  EXPECT_EQ(Pixel(MidScreenX, MidScreenY + 1), 0);
}

TEST_F(Drawing, CursorMarkErasesItself) {
  UseColour(3);
  ScreenBox(100, 50, 550, 450);
  CursorX = 300, CursorY = 250;
  ZoomFactor = 0.25f;
  for (bool ruler : {false, true}) {
    auto before = Snapshot();
    DrawCursorMark(ruler);
    EXPECT_NE(Snapshot(), before);
    if (ruler) {
      EXPECT_EQ(Pixel(300 + 200, 250), 3 ^ 5);   // the cross reaches 1024 units
      EXPECT_EQ(Pixel(300, 40), 5);
      // The 512-unit ring, away from the cross.
      EXPECT_GT(PixelsNot(300 + 88, 250 - 93, 300 + 93, 250 - 88, 3), 0);
      EXPECT_EQ(PixelsNot(300 + 70, 250 - 75, 300 + 75, 250 - 70, 3), 0);
    } else {
      EXPECT_EQ(Pixel(315, 263), 3 ^ 14);
      EXPECT_EQ(Pixel(285, 263), 3 ^ 14);
    }
    DrawCursorMark(ruler);
    EXPECT_EQ(Snapshot(), before);
  }
  // Copy mode again afterwards.
  UseColour(9);
  ScreenLine(0, 0, 10, 0);
  ScreenLine(0, 0, 10, 0);
  EXPECT_EQ(Pixel(5, 0), 9);
}
