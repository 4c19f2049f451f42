#include <gtest/gtest.h>

#include <string>

#include "objects/things.h"
#include "services/settings.h"

namespace {

// Sets color2 for one test and puts the old value back afterwards.
struct Color2Setting {
  int16_t saved = color2;
  explicit Color2Setting(int16_t value) { color2 = value; }
  ~Color2Setting() { color2 = saved; }
};

TEST(ThingCatalogue, KnownTypesKeepTheirNamesVerbatim) {
  EXPECT_STREQ(ThingTypeName(1), "Player 1 Start");
  EXPECT_STREQ(ThingTypeName(7), "*DSparil");  // the star is part of the name
  EXPECT_STREQ(ThingTypeName(2035), "Pop Pod");
}

TEST(ThingCatalogue, UnknownTypesAreNamedByNumber) {
  struct Case { int16_t type; const char* name; };
  const Case cases[] = {
      {0, "<UNKNOWN 0000>"},   {57, "<UNKNOWN 0057>"},  {72, "<UNKNOWN 0072>"},
      {3000, "<UNKNOWN 3000>"}, {-1, "<UNKNOWN -001>"}, {-32768, "<UNKNOWN -32768>"},
  };
  for (const Case& c : cases) EXPECT_STREQ(ThingTypeName(c.type), c.name) << c.type;
}

TEST(ThingCatalogue, UnknownNamesShareOneBuffer) {
  const char* first = ThingTypeName(57);
  const std::string firstText = first;
  const char* second = ThingTypeName(93);
  EXPECT_EQ(first, second);
  EXPECT_EQ(firstText, "<UNKNOWN 0057>");
  EXPECT_STREQ(first, "<UNKNOWN 0093>");
  // A known name is a constant of its own and leaves the buffer alone.
  EXPECT_NE(ThingTypeName(66), second);
  EXPECT_STREQ(second, "<UNKNOWN 0093>");
}

TEST(ThingCatalogue, Color2SwitchesTheColourSetAtOnce) {
  struct Case { int16_t type; int normal, alternate; };
  const Case cases[] = {
      {11, 2, 10},     // green, then light green
      {14, 15, 14},    // white, then yellow
      {1, 2, 2},       // same in both sets
      {2005, 6, 1},    // last of a range: brown, then blue
      {0, 15, 15},     // unknown types are white in both
      {3000, 15, 15},
  };
  for (const Case& c : cases) {
    {
      Color2Setting off(0);
      EXPECT_EQ(ThingMapColour(c.type), c.normal) << c.type;
    }
    {
      Color2Setting on(1);
      EXPECT_EQ(ThingMapColour(c.type), c.alternate) << c.type;
    }
  }
}

TEST(ThingCatalogue, Radii) {
  struct Case { int16_t type; int radius; };
  const Case cases[] = {
      {6, 40}, {70, 32}, {9, 28}, {64, 24}, {92, 22}, {2001, 20},
      {2035, 10},                    // the only small one
      {5, 16}, {15, 16}, {66, 16},   // monsters of default size
      {0, 16}, {-5, 16}, {3000, 16}, // unknown
  };
  for (const Case& c : cases) EXPECT_EQ(ThingMapRadius(c.type), c.radius) << c.type;
}

TEST(ThingCatalogue, OnlyExactCompassAnglesHaveNames) {
  struct Case { int16_t angle; const char* name; };
  const Case cases[] = {
      {0, "East"},   {45, "NorthEast"}, {90, "North"}, {270, "South"}, {315, "SouthEast"},
      {360, "<ILLEGAL ANGLE>"}, {-90, "<ILLEGAL ANGLE>"}, {44, "<ILLEGAL ANGLE>"},
      {-315, "<ILLEGAL ANGLE>"},
  };
  for (const Case& c : cases) EXPECT_STREQ(AngleCompassName(c.angle), c.name) << c.angle;
}

TEST(ThingCatalogue, FlagsTextRunsTheWordsTogether) {
  struct Case { uint16_t flags; const char* text; };
  const Case cases[] = {
      {0x0000, ""},
      {0x0007, "D12 D3 D45 "},
      {0x0018, "Deaf Multi "},
      {0x001F, "D12 D3 D45 Deaf Multi "},
      {0xFFE0, ""},                  // bits above 4 have no words
      {0xFFE4, "D45 "},
  };
  for (const Case& c : cases)
    EXPECT_STREQ(ThingFlagsText(static_cast<int16_t>(c.flags)), c.text) << c.flags;
}

TEST(ThingCatalogue, FlagsTextReusesItsBuffer) {
  const char* all = ThingFlagsText(0x001F);
  EXPECT_EQ(std::string(all).size(), 22u);
  const char* none = ThingFlagsText(0);
  EXPECT_EQ(all, none);
  EXPECT_STREQ(all, "");  // emptied, not left with the longer text
}

}  // namespace
