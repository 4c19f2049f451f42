// Line and key input when standard input is not a terminal: the prompt's
// lines and the listings' single keys come from the same stream.
#include "platform/console.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "support/testenv.h"

namespace {

TEST(Console, LinesAndKeysFromAPipe) {
  ScratchDir dir;
  std::ofstream("input.txt", std::ios::binary)
      << std::string(5, 'a') << "\n"         // fits
      << std::string(6, 'b') << "\n"         // one too many: cut
      << std::string(30, 'c') << "\n"        // rest dropped, not the next line
      << "\n"                                // an empty line is a line
      << "kq"                                // two keys
      << "last";                             // a final line without a line feed
  ASSERT_NE(std::freopen("input.txt", "r", stdin), nullptr);

  char line[6];
  ASSERT_TRUE(ConsoleReadLine(line, sizeof line));
  EXPECT_STREQ(line, "aaaaa");
  ASSERT_TRUE(ConsoleReadLine(line, sizeof line));
  EXPECT_STREQ(line, "bbbbb");
  ASSERT_TRUE(ConsoleReadLine(line, sizeof line));
  EXPECT_STREQ(line, "ccccc");
  ASSERT_TRUE(ConsoleReadLine(line, sizeof line));
  EXPECT_STREQ(line, "");
  EXPECT_EQ(ConsoleGetKey(), 'k');
  EXPECT_EQ(ConsoleGetKey(), 'q');
  ASSERT_TRUE(ConsoleReadLine(line, sizeof line));
  EXPECT_STREQ(line, "last");
  EXPECT_FALSE(ConsoleReadLine(line, sizeof line));
  EXPECT_EQ(ConsoleGetKey(), -1);
  ASSERT_NE(std::freopen("/dev/null", "r", stdin), nullptr);
}

}  // namespace
