// Drivers, modes, errors and colours of the graphics library, and the PNG
// the headless backend writes.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/bgi.h"
#include "platform/headless.h"
#include "support/testenv.h"

namespace {

// Selects the headless backend and, when the scope ends, leaves graphics mode. The destructor also
// runs when an ASSERT returns early, so a failed test does not leave a mode active for the next
// one.
struct GraphicsOff {
  GraphicsOff() { UseHeadlessBackend(); }
  ~GraphicsOff() { closegraph(); }
};

TEST(Modes, DriversAndTheirModeSizes) {
  GraphicsOff guard;
  struct Case {
    const char* userDriver;  // nullptr: the VGA driver
    int mode;
    int width, height, colours;
  };
  const Case cases[] = {
      {nullptr, VGAHI, 640, 480, 16}, {"VGA256", 0, 320, 200, 256}, {"VESA", 0, 320, 200, 256},
      {"VESA", 1, 640, 400, 256},     {"VESA", 2, 640, 480, 256},   {"vesa", 3, 800, 600, 256},
      {"VESA", 4, 1024, 768, 256},    {"VESA.BGI", 5, 1280, 1024, 256},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.userDriver ? c.userDriver : "VGA") << " mode " << c.mode);
    int driver = c.userDriver ? installuserdriver(c.userDriver, nullptr) : VGA;
    ASSERT_GE(driver, 0);
    if (c.userDriver) {
      ASSERT_NE(driver, VGA);
    }
    // initgraph takes pointers and can write through them, so it gets a copy of the table's mode.
    int mode = c.mode;
    initgraph(&driver, &mode, "");
    ASSERT_EQ(graphresult(), grOk);
    EXPECT_TRUE(GraphicsActive());
    EXPECT_EQ(getmaxx(), c.width - 1);
    EXPECT_EQ(getmaxy(), c.height - 1);
    EXPECT_EQ(FramebufferWidth(), c.width);
    EXPECT_EQ(FramebufferHeight(), c.height);
    EXPECT_EQ(ScreenColourCount(), c.colours);
    // The drawing colour starts at the highest number of the mode: 15 with 16 colours, 255 with
    // 256.
    EXPECT_EQ(getcolor(), c.colours - 1);
  }
  // The same name installs as the same driver.
  EXPECT_EQ(installuserdriver("VESA", nullptr), installuserdriver("Vesa", nullptr));
  EXPECT_NE(installuserdriver("VESA", nullptr), installuserdriver("VGA256", nullptr));
}

TEST(Modes, UnknownDriversAndModesFailWithTheirErrors) {
  GraphicsOff guard;
  EXPECT_LT(installuserdriver("SVGA256", nullptr), 0);
  int code = graphresult();
  EXPECT_NE(code, grOk);
  EXPECT_EQ(graphresult(), grOk);  // reading the error resets it
  EXPECT_STRNE(grapherrormsg(code), grapherrormsg(grOk));

  int driver = installuserdriver("SVGA256", nullptr), mode = 0;
  // The failed install has recorded an error of its own. Reading it here clears it, so the check
  // below sees only what initgraph reports for the negative driver number.
  graphresult();
  initgraph(&driver, &mode, "");
  EXPECT_NE(graphresult(), grOk);
  EXPECT_FALSE(GraphicsActive());

  driver = installuserdriver("VGA256", nullptr);
  mode = 1;
  initgraph(&driver, &mode, "");
  EXPECT_EQ(graphresult(), grInvalidMode);
  // A failed start overwrites the driver variable with the error code, so it has to be set again
  // before the next initgraph.
  EXPECT_EQ(driver, grInvalidMode);
  EXPECT_FALSE(GraphicsActive());
  EXPECT_STREQ(grapherrormsg(grInvalidMode), "Invalid graphics mode for selected driver");

  driver = VGA;
  mode = 6;
  initgraph(&driver, &mode, "");
  EXPECT_EQ(graphresult(), grInvalidMode);

  // Leaving a mode that failed to start is harmless, and DETECT finds VGA.
  closegraph();
  driver = DETECT;
  initgraph(&driver, &mode, "");
  EXPECT_EQ(graphresult(), grOk);
  EXPECT_EQ(driver, VGA);
  EXPECT_EQ(mode, VGAHI);
}

TEST(Modes, SixteenColourModeShowsTheStandardColoursAndMasksNumbers) {
  GraphicsOff guard;
  int driver = VGA, mode = VGAHI;
  initgraph(&driver, &mode, "");
  uint8_t r, g, b;
  PaletteColour(14, &r, &g, &b);
  EXPECT_EQ((std::vector<int>{r, g, b}), (std::vector<int>{255, 255, 85}));
  PaletteColour(6, &r, &g, &b);  // brown, not dark yellow
  EXPECT_EQ((std::vector<int>{r, g, b}), (std::vector<int>{170, 85, 0}));
  // The game palette does not apply to the 16 colours.
  const uint8_t grey[3] = {10, 10, 10};
  SetPaletteRegisters(14, 1, grey);
  PaletteColour(14, &r, &g, &b);
  EXPECT_EQ(r, 255);
  // Only the low four bits count in 16 colours: 0x1F is stored as 15.
  putpixel(0, 0, 0x1F);
  EXPECT_EQ(getpixel(0, 0), 15);
}

TEST(Modes, PaletteRegistersTakeSixBitValuesIn256ColourModes) {
  GraphicsOff guard;
  int driver = installuserdriver("VESA", nullptr), mode = 2;
  initgraph(&driver, &mode, "");
  const uint8_t rgb[6] = {63, 0, 32, 1, 2, 0xFF};
  SetPaletteRegisters(200, 2, rgb);
  uint8_t r, g, b;
  PaletteColour(200, &r, &g, &b);
  // Six bits are widened to eight so that 63 reaches full brightness: 32 becomes 130, which is 32
  // * 4 plus its top two bits, 2. A plain shift would stop at 252.
  EXPECT_EQ((std::vector<int>{r, g, b}), (std::vector<int>{255, 0, 130}));
  PaletteColour(201, &r, &g, &b);
  EXPECT_EQ((std::vector<int>{r, g, b}), (std::vector<int>{4, 8, 255}));  // masked to 63
  // Registers past 255 are ignored rather than written out of bounds.
  SetPaletteRegisters(255, 2, rgb);
  PaletteColour(255, &r, &g, &b);
  EXPECT_EQ(r, 255);
  // A new mode starts from the default colours again.
  initgraph(&driver, &mode, "");
  PaletteColour(200, &r, &g, &b);
  EXPECT_NE((std::vector<int>{r, g, b}), (std::vector<int>{255, 0, 130}));
}

// Decodes a PNG into packed RGB rows, top row first. If the file can't be opened or its header
// read, the result is empty and w and h are not written, so callers must initialise them.
std::vector<uint8_t> ReadPngRgb(const std::string& path, unsigned* w, unsigned* h) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  std::vector<uint8_t> data;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return data;
  image.format = PNG_FORMAT_RGB;
  // The size depends on the format, so the format has to be set first: 320x200 in RGB takes 192000
  // bytes.
  data.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, data.data(), 0, nullptr)) data.clear();
  *w = image.width;
  *h = image.height;
  return data;
}

TEST(Modes, ScreenPngHoldsTheScreenInItsColours) {
  GraphicsOff guard;
  ScratchDir dir;
  int driver = installuserdriver("VESA", nullptr), mode = 0;
  initgraph(&driver, &mode, "");
  const uint8_t orange[3] = {63, 32, 0};
  SetPaletteRegisters(77, 1, orange);
  // The two opposite corners are drawn, so a wrong row length or a flipped picture would show up.
  putpixel(319, 199, 77);
  putpixel(0, 0, 4);
  ASSERT_TRUE(SaveScreenPng(dir.File("screen.png")));
  unsigned w = 0, h = 0;
  std::vector<uint8_t> rgb = ReadPngRgb(dir.File("screen.png"), &w, &h);
  ASSERT_EQ(w, 320u);
  ASSERT_EQ(h, 200u);
  // Pixel 63999 starts at byte 191997, the last three bytes of the picture.
  const uint8_t* last = &rgb[(199 * 320 + 319) * 3];
  EXPECT_EQ((std::vector<int>{last[0], last[1], last[2]}), (std::vector<int>{255, 130, 0}));
  EXPECT_EQ((std::vector<int>{rgb[0], rgb[1], rgb[2]}), (std::vector<int>{170, 0, 0}));
  // The red of the second pixel, which was never drawn, so it keeps the black background.
  EXPECT_EQ(rgb[3], 0);
  EXPECT_FALSE(SaveScreenPng(dir.File("no/such/dir/screen.png")));
  // Closed by hand to test saving without a mode; the guard's own closegraph then runs a second
  // time.
  closegraph();
  EXPECT_FALSE(SaveScreenPng(dir.File("text.png")));  // nothing to save in text mode
}

}  // namespace
