// The real Heretic IWAD for the tests that check the program on its own
// game's data: Blasphemer, a free IWAD for the Heretic engine (48 levels,
// E1M1-E5M9 and E6M1-E6M3). It is not part of the repository; a test finds
// it through the environment variable ZANT_HERETIC_IWAD (.ci/run sets it)
// and is skipped, saying what to set, when the variable is unset.
#pragma once
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

// The path ZANT_HERETIC_IWAD names; empty when it is unset.
std::string HereticIwadPath();

// What a test that needs the IWAD says when it is skipped.
std::string HereticIwadSkipMessage();

// Skips the current test when ZANT_HERETIC_IWAD is unset; fails it when the
// variable names something that is not a readable WAD, so that a mistyped
// path is never mistaken for a passing run. Use it first in a test body or
// a fixture's SetUp (in SetUpTestSuite a skip does not reach the tests).
#define REQUIRE_HERETIC_IWAD()                                                       \
  do {                                                                               \
    if (HereticIwadPath().empty()) GTEST_SKIP() << HereticIwadSkipMessage();         \
    ASSERT_TRUE(HereticIwadReadable())                                               \
        << "ZANT_HERETIC_IWAD names \"" << HereticIwadPath() << "\", not a readable IWAD"; \
  } while (0)

// The file ZANT_HERETIC_IWAD names is an IWAD with a directory.
bool HereticIwadReadable();

// Every level of the IWAD as (episode, mission), in directory order.
std::vector<std::pair<int, int>> HereticLevels();
std::string LevelName(int episode, int mission);

// The names the IWAD holds, read straight from its bytes without any of the
// program's own readers: wall textures of TEXTURE1 and TEXTURE2, flats
// between F_START and F_END, sprites between S_START and S_END; all
// upper-cased.
struct HereticNames {
  std::set<std::string> textures, flats, sprites;
};
const HereticNames& HereticIwadNames();

// The IWAD mounted as the main WAD, what it prints swallowed.
void MountHereticIwad();
