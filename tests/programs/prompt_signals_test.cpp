// Stop signals at the prompt, sent to the built program: SIGTERM, SIGHUP
// (the terminal closed) and Ctrl+C end it through its fatal exit, and never
// leave a temporary file or a half-written WAD behind.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "programs/prompt_run.h"
#include "support/testenv.h"
#include "support/wadwriter.h"
#include "wad/bytes.h"

namespace {

const std::vector<std::string> Freedoom = {"-w", FreedoomWad, "+reminder1"};

// Everything the program prints until it ends.
std::string ReadToEnd(int screen) {
  std::string text;
  char buffer[4096];
  ssize_t n;
  while ((n = read(screen, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<size_t>(n));
  return text;
}

// Reads the screen until `text` has appeared; returns what was read.
std::string ReadUntil(int screen, const std::string& text) {
  std::string seen;
  char c;
  while (seen.find(text) == std::string::npos && read(screen, &c, 1) == 1) seen += c;
  return seen;
}

struct PromptSignals : testing::Test {
  ScratchDir dir;
};

TEST_F(PromptSignals, ASignalAtThePromptEndsTheProgramAtOnce) {
  for (int signal : {SIGTERM, SIGHUP, SIGINT}) {
    SCOPED_TRACE(signal);
    ZantProcess zant = StartZant(Freedoom);
    ReadUntil(zant.screen, "[? for help]> ");
    kill(zant.pid, signal);
    std::string output = ReadToEnd(zant.screen);
    EXPECT_EQ(WaitForZant(zant), 5);
    EXPECT_NE(output.find("\nProgram Error: *** stopped by SIG"), std::string::npos) << output;
    EXPECT_EQ(output.find("Goodbye"), std::string::npos);
  }
  EXPECT_EQ(ZantTemporaries(), std::vector<std::string>{});
}

// SIGTERM while Build writes a new main WAD: the build finishes (the
// signal is acted on back at the prompt), so the target is the whole new
// file, and no temporary file is left.
TEST_F(PromptSignals, SigtermDuringBuildLeavesAWholeFile) {
  // The screen pipe, which nothing reads yet, stops it in its progress
  // lines once the new file is being written.
  HeldBuild build = StartHeldBuild();
  ASSERT_TRUE(build.writing);
  ZantProcess& zant = build.zant;
  kill(zant.pid, SIGTERM);
  std::string output = ReadToEnd(zant.screen);
  EXPECT_EQ(WaitForZant(zant), 5);
  EXPECT_NE(output.find("\nProgram Error: *** stopped by SIGTERM ***\n"), std::string::npos) << output;
  EXPECT_EQ(ZantTemporaries(), std::vector<std::string>{});
  // A whole WAD: the directory ends the file, and it holds what the main
  // WAD holds.
  std::vector<uint8_t> built = ReadWholeFile("OUT.WAD"), source = ReadWholeFile(FreedoomWad);
  ASSERT_GE(built.size(), 12u);
  EXPECT_EQ(std::string(built.begin(), built.begin() + 4), "IWAD");
  EXPECT_EQ(LoadInt32(&built[4]), LoadInt32(&source[4]));
  EXPECT_EQ(static_cast<size_t>(LoadInt32(&built[8])) + 16u * static_cast<size_t>(LoadInt32(&built[4])),
            built.size());
}

// Ctrl+C twice while Build writes: the first is kept for the prompt, the
// second (the user will not wait) ends the program at once, as killed by
// SIGINT; the temporary file goes with it and the old file stays.
TEST_F(PromptSignals, ASecondCtrlCDuringBuildEndsAtOnceAndLeavesTheOldFile) {
  HeldBuild build = StartHeldBuild();
  ASSERT_TRUE(build.writing);
  ZantProcess& zant = build.zant;
  const std::vector<uint8_t>& before = build.oldFile;
  kill(zant.pid, SIGINT);
  usleep(300000);   // two signals at once would be one (the full screen pipe holds it meanwhile)
  kill(zant.pid, SIGINT);
  // Read on until it ends: a screen closed on it would end it by SIGPIPE.
  ReadToEnd(zant.screen);
  close(zant.keyboard);
  close(zant.screen);
  int status = 0;
  ASSERT_EQ(waitpid(zant.pid, &status, 0), zant.pid);
  ASSERT_TRUE(WIFSIGNALED(status)) << "exited with " << WEXITSTATUS(status);
  EXPECT_EQ(WTERMSIG(status), SIGINT);
  EXPECT_EQ(ZantTemporaries(), std::vector<std::string>{});
  EXPECT_EQ(ReadWholeFile("OUT.WAD"), before);
}

}  // namespace
