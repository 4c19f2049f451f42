#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "objects/typenames.h"

namespace {

TEST(ObjectKindNames, OutOfRangeAndUncountedKinds) {
  struct Case { int kind; const char* singular; const char* plural; };
  const Case cases[] = {
      {1, "Thing", "Things"},
      {2, "LineDef", "LineDefs & SideDefs"},
      {3, "SideDef", "LineDefs & SideDefs"},
      {4, "Vertex", "Vertices"},
      {9, "Reject", "< Bug! >"},
      {10, "Blockmap", "< Bug! >"},
      {0, "< Bug! >", "< Bug! >"},
      {11, "< Bug! >", "< Bug! >"},
      {-1, "< Bug! >", "< Bug! >"},
  };
  for (const Case& c : cases) {
    EXPECT_STREQ(ObjectKindName(c.kind), c.singular) << c.kind;
    EXPECT_STREQ(ObjectKindPluralName(c.kind), c.plural) << c.kind;
  }
}

TEST(LineDefTypeNames, GapsAndOutOfRangeTypesAreUnknown) {
  struct Case { int16_t type; const char* label; const char* text; };
  const Case cases[] = {
      {0, "-- Normal", "-- Normal"},
      {72, "?? UNKNOWN", "WR Lower ceiling to 8 above floor"},  // long text only
      {78, "?? UNKNOWN", "?? UNKNOWN ?"},
      {104, "W1 Lights down N", "W1 Light level goes to minimum Ne. light level"},
      {105, "?? UNKNOWN", "?? UNKNOWN ?"},
      {-1, "?? UNKNOWN", "?? UNKNOWN ?"},
      {-32768, "?? UNKNOWN", "?? UNKNOWN ?"},
      // Short and long texts do not always agree; both stay as written.
      {45, "SR Raise floor N", "SR Lower floor to match Ne. floor"},
      {7, "S1 Lower donut sector", "S1 Lower donut sector instantly"},
  };
  for (const Case& c : cases) {
    EXPECT_STREQ(LineDefTypeLabel(c.type), c.label) << c.type;
    EXPECT_STREQ(LineDefTypeText(c.type), c.text) << c.type;
  }
}

TEST(LineDefFlagNames, HighestNamedBitWins) {
  struct Case { uint16_t flags; const char* name; };
  const Case cases[] = {
      {0x0001, "Impassible"},
      {0x0008, "Upper texture is \"unpegged\""},
      {0x0100, "Already on the map at startup"},
      {0x0300, "Already on the map at startup"},  // bit 9 has no name
      {0x0005, "Two-sided (may be transparent)"},
      {0x0200, "UNKNOWN"},
      {0x8000, "UNKNOWN"},
      {0x0000, "UNKNOWN"},
  };
  for (const Case& c : cases)
    EXPECT_STREQ(LineDefFlagText(static_cast<int16_t>(c.flags)), c.name) << c.flags;
}

TEST(LineDefFlagsAbbrev, HighestBitFirstCutAfterThirteen) {
  struct Case { uint16_t flags; const char* text; };
  const Case cases[] = {
      {0x0000, "---------"},
      {0x0004, "------2S--"},
      {0x0001, "--------Im"},
      {0xFE00, "---------"},           // bits 9 to 15 are ignored
      {0x000F, "-----Up2SMoIm"},       // four bits: 13 characters, not cut
      {0x001F, "----LoUp2SMoI|"},      // five bits: cut and marked
      {0x01FF, "MaInSoSeLoUp2|"},
      {0xFFFF, "MaInSoSeLoUp2|"},
  };
  for (const Case& c : cases)
    EXPECT_STREQ(LineDefFlagsAbbrev(static_cast<int16_t>(c.flags)), c.text) << c.flags;
}

TEST(LineDefFlagsAbbrev, ReusesItsBuffer) {
  const char* full = LineDefFlagsAbbrev(0x01FF);
  const char* none = LineDefFlagsAbbrev(0);
  EXPECT_EQ(full, none);
  EXPECT_STREQ(full, "---------");
}

TEST(SectorTypeNames, UnusableTypes) {
  struct Case { int16_t type; const char* label; const char* text; };
  const Case cases[] = {
      {0, "Normal", "Normal"},
      {51, "Wind West(f)", "Fast Wind flowing west"},
      {6, "DO NOT USE!", "DO NOT USE!"},
      {39, "DO NOT USE!", "DO NOT USE!"},
      {52, "DO NOT USE!", "DO NOT USE!"},
      {-1, "DO NOT USE!", "DO NOT USE!"},
  };
  for (const Case& c : cases) {
    EXPECT_STREQ(SectorTypeLabel(c.type), c.label) << c.type;
    EXPECT_STREQ(SectorTypeText(c.type), c.text) << c.type;
  }
}

}  // namespace
