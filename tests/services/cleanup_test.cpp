// The clean-up steps of a fatal exit: each runs once per exit, screens
// before the message, releases after it, and a fatal error inside a
// release step does not run the steps over again but goes on with the
// ones after it.
#include <gtest/gtest.h>

#include <string>

#include "platform/headless.h"
#include "services/shell.h"
#include "support/testenv.h"

namespace {

std::string Trace;
bool FailInRelease = false;

void LeaveScreenStep() { Trace += "screen;"; }
void LaterReleaseStep() { Trace += "later;"; }
void ReleaseStep() {
  Trace += "release;";
  if (FailInRelease) {
    FailInRelease = false;
    FatalError("again");
  }
}

TEST(ExitCleanup, StepsRunAroundTheMessageOnceEach) {
  UseHeadlessBackend();
  ASSERT_TRUE(RegisterExitCleanup(ExitStage::Release, ReleaseStep));
  ASSERT_TRUE(RegisterExitCleanup(ExitStage::LeaveScreen, LeaveScreenStep));
  ASSERT_TRUE(RegisterExitCleanup(ExitStage::Release, ReleaseStep));   // a second time: harmless
  ASSERT_TRUE(RegisterExitCleanup(ExitStage::Release, LaterReleaseStep));
  struct Case { bool failInRelease; const char* trace; };
  const Case cases[] = {
      {false, "screen;release;later;"},
      // The inner fatal error leaves the screen again (it is gone already)
      // and goes on with the release after the failed step, once.
      {true, "screen;release;screen;later;"},
      // And the next fatal exit releases everything again.
      {false, "screen;release;later;"},
  };
  for (const Case& c : cases) {
    Trace.clear();
    FailInRelease = c.failInRelease;
    testing::internal::CaptureStdout();
    int status = CatchExit([] { FatalError("stop"); });
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(status, 5);
    EXPECT_EQ(Trace, c.trace);
    EXPECT_NE(out.find("\nProgram Error: *** stop ***\n"), std::string::npos) << out;
  }
}

}  // namespace
