// The test programs' entry: every test draws and reads input on the headless
// backend unless it starts a real program of its own, so that no test ever
// waits for a window that nobody looks at.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/headless.h"
#include "support/testenv.h"

int main(int argc, char** argv) {
  UseTestConfigHome();
  UseHeadlessBackend();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
