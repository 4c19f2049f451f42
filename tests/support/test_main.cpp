// The test programs' entry: every test draws and reads input on the headless
// backend unless it starts a real program of its own, so that no test ever
// waits for a window that nobody looks at.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <cstdlib>

#include "platform/headless.h"
#include "support/testenv.h"

int main(int argc, char** argv) {
  UseTestConfigHome();
  UseHeadlessBackend();
  // A recovery file that the current directory cannot take goes to the
  // user's state directory: in a test, and in the programs the tests run,
  // one of the test's own, never the real one.
  std::string state = (std::filesystem::temp_directory_path() / ("zant-test-state-" + std::to_string(getpid()))).string();
  setenv("XDG_STATE_HOME", state.c_str(), 1);
  ::testing::InitGoogleTest(&argc, argv);
  int status = RUN_ALL_TESTS();
  std::error_code error;
  std::filesystem::remove_all(state, error);
  return status;
}
