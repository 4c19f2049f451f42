// The generated character table: the shapes the editor shows beside ASCII.
#include <gtest/gtest.h>

#include <string>

#include "platform/font.h"

namespace {

// Draws one glyph as text, so that a failed comparison prints both shapes. Bit 0x80 is the
// leftmost column: a row byte of 0x10 becomes "...#....". The unsigned parameter keeps codes above
// 127, such as 248, from turning into negative indexes.
std::string Picture(unsigned char c) {
  std::string s;
  for (int row = 0; row < 8; ++row) {
    for (int col = 0; col < 8; ++col) s += (Font8x8[c][row] & (0x80 >> col)) ? '#' : '.';
    s += '\n';
  }
  return s;
}

TEST(Font, SymbolsComeFromTheirCodePagePositions) {
  EXPECT_EQ(Picture(4),
            "...#....\n"
            "..###...\n"
            ".#####..\n"
            "#######.\n"
            ".#####..\n"
            "..###...\n"
            "...#....\n"
            "........\n");
  EXPECT_EQ(Picture(248),
            "..###...\n"
            ".##.##..\n"
            ".##.##..\n"
            "..###...\n"
            "........\n"
            "........\n"
            "........\n"
            "........\n");
  EXPECT_EQ(Picture(251),
            "...#####\n"
            "...#....\n"
            "...#....\n"
            "#..#....\n"
            ".#.#....\n"
            "..##....\n"
            "...#....\n"
            "........\n");
}

TEST(Font, EveryVisibleCharacterHasAGlyph) {
  // Starts at 1 because character 0 has to be blank, which the second loop checks together with
  // the space.
  for (int c = 1; c < 256; ++c) {
    if (c == ' ' || c == 0xFF) continue;  // blank by nature
    bool any = false;
    // The comparison binds tighter than the |=, so a single non-empty row is enough for the
    // character to pass.
    for (int row = 0; row < 8; ++row) any |= Font8x8[c][row] != 0;
    EXPECT_TRUE(any) << "character " << c;
  }
  for (int row = 0; row < 8; ++row) {
    EXPECT_EQ(Font8x8[0][row], 0);
    EXPECT_EQ(Font8x8[' '][row], 0);
  }
  // Letters differ from each other (the table is not one glyph repeated).
  EXPECT_NE(Picture('A'), Picture('B'));
  EXPECT_NE(Picture('a'), Picture('A'));
}

}  // namespace
