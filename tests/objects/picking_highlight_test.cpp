// Highlights drawn in XOR on the headless screen.
#include <gtest/gtest.h>

#include <vector>

#include "toolkit/graphics.h"
#include "geometry_fixture.h"
#include "objects/picking.h"
#include "platform/bgi.h"
#include "platform/headless.h"

namespace {

struct HighlightTest : ::testing::Test {
  HeadlessScreen screen;
  void SetUp() override {
    ZoomFactor = 1.0f;
    ViewX = 64;   // the two rooms in the middle of the screen
    ViewY = 32;
    FixtureLevel level = TwoRooms();
    level.linedefs[0].tag = 3;
    level.sectorTags = {5, 3};
    level.linedefs[5].tag = 5;
    level.things = {{32, 32, 45, 1, 7}, {100, 10, 270, 2, 7}};
    BuildLevel(level);
  }
  void TearDown() override { ClearLevel(); }

  static std::vector<uint8_t> Snapshot() {
    const uint8_t* p = FramebufferPixels();
    return std::vector<uint8_t>(p, p + FramebufferWidth() * FramebufferHeight());
  }
  static int MapPixel(int x, int y) {
    return FramebufferPixels()[MapToScreenY(y) * FramebufferWidth() + MapToScreenX(x)];
  }
};

TEST_F(HighlightTest, DrawingAHighlightTwiceRestoresTheScreen) {
  // Something under the highlights, so that XOR has more than black to undo.
  setcolor(7);
  for (int i = 0; i < LineDefCount; i++)
    MapLine(VertexTable[LineDefTable[i].start].x, VertexTable[LineDefTable[i].start].y,
            VertexTable[LineDefTable[i].end].x, VertexTable[LineDefTable[i].end].y);
  const std::vector<uint8_t> before = Snapshot();
  struct Case { ObjectKind kind; int number, colour; } cases[] = {
      {KindThing, 0, 14}, {KindThing, 1, 2},  {KindVertex, 2, 14}, {KindLineDef, 0, 14},
      {KindLineDef, 2, 2}, {KindSector, 0, 14}, {KindSector, 1, 12},
  };
  for (const Case& c : cases) {
    MarkObject(c.kind, c.number, c.colour);
    EXPECT_NE(Snapshot(), before) << c.kind << " " << c.number;
    MarkObject(c.kind, c.number, c.colour);
    EXPECT_EQ(Snapshot(), before) << c.kind << " " << c.number;
  }
  SelectionList list = MakeList({0, 1, 3});
  MarkSelection(KindLineDef, list);
  MarkSelection(KindLineDef, list);
  EXPECT_EQ(Snapshot(), before);
  ClearSelectionList(&list);
  // Drawing leaves the normal write mode: a copy line over a lit pixel stays.
  setcolor(1);
  line(0, 0, 10, 0);
  line(0, 0, 10, 0);
  EXPECT_EQ(FramebufferPixels()[5], 1);
}

TEST_F(HighlightTest, TaggedPartnersLightInColour12) {
  // Pixels are looked at away from the walls' middles, where a linedef's
  // tick starts on the line and the two XOR drawings cancel.
  // Linedef 0 has tag 3: sector 1 (tag 3) lights too, its east wall included.
  MarkObject(KindLineDef, 0, 14);
  EXPECT_EQ(MapPixel(0, 50), 14);
  EXPECT_EQ(MapPixel(128, 50), 12);
  MarkObject(KindLineDef, 0, 14);
  EXPECT_EQ(MapPixel(128, 50), 0);

  // A partner drawn in colour 12 lights no partners of its own.
  MarkObject(KindLineDef, 0, 12);
  EXPECT_EQ(MapPixel(0, 50), 12);
  EXPECT_EQ(MapPixel(128, 50), 0);
  MarkObject(KindLineDef, 0, 12);

  // Sector 0 has tag 5: linedef 5, the east wall, lights in colour 12.
  MarkObject(KindSector, 0, 14);
  EXPECT_EQ(MapPixel(0, 50), 14);
  EXPECT_EQ(MapPixel(128, 50), 12);
  MarkObject(KindSector, 0, 14);

  // Linedef 1 has tag 0: nothing else lights.
  MarkObject(KindLineDef, 1, 14);
  for (uint8_t p : Snapshot()) ASSERT_NE(p, 12);
}

TEST_F(HighlightTest, APartnerLineDefLooksAsItDoesOnItsOwn) {
  // Sector 0 (tag 5) lights linedef 5 after drawing its own walls in thick
  // lines; the partner's tick must still be thin.
  auto partnerPixels = [] {
    std::vector<uint8_t> pixels = Snapshot();
    for (uint8_t& p : pixels) p = p == 12;
    return pixels;
  };
  MarkObject(KindLineDef, 5, 12);
  const std::vector<uint8_t> alone = partnerPixels();
  MarkObject(KindLineDef, 5, 12);
  MarkObject(KindSector, 0, 14);
  EXPECT_EQ(partnerPixels(), alone);
  MarkObject(KindSector, 0, 14);
}

}  // namespace
