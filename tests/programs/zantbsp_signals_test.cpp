// The command-line node builder stopped by a signal while it writes: the
// temporary file beside the target goes, the target stays as it was, and
// the program ends as killed by that signal (what a shell or a build tool
// expects to see).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/testenv.h"
#include "support/wadwriter.h"

namespace {

std::vector<std::string> Temporaries() {
  std::vector<std::string> names;
  for (const auto& f : std::filesystem::directory_iterator("."))
    if (f.path().filename().string().rfind("{ZANT}", 0) == 0) names.push_back(f.path().string());
  return names;
}

// Whether the output holds some data yet: a file without a name that the
// process has open, or a named temporary where the file system has no
// unnamed files.
bool Writing(pid_t pid) {
  for (const std::string& name : Temporaries()) {
    std::error_code error;
    if (std::filesystem::file_size(name, error) > 0 && !error) return true;
  }
  std::error_code error;
  for (const auto& f : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error)) {
    std::error_code e;
    if (std::filesystem::read_symlink(f.path(), e).string().find(" (deleted)") == std::string::npos || e) continue;
    struct stat st;
    if (stat(f.path().c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) return true;
  }
  return false;
}

std::vector<std::string> FilesHere() {
  std::vector<std::string> names;
  for (const auto& f : std::filesystem::directory_iterator(".")) names.push_back(f.path().filename().string());
  return names;
}

pid_t StartBsp(const std::vector<std::string>& args) {
  std::string program = std::string(ZANT_BINARY_DIR) + "/zantbsp";
  pid_t pid = fork();
  if (pid == 0) {
    int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    dup2(null, 2);
    std::vector<char*> argv = {const_cast<char*>(program.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  return pid;
}

TEST(ZantBspSignals, EachStopSignalMidWriteRemovesTheTemporaryAndLeavesTheTarget) {
  ScratchDir dir;
  const std::string old = "an older file, which must survive\n";
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(strsignal(signal));
    {
      std::FILE* f = std::fopen("OUT.WAD", "wb");
      std::fputs(old.c_str(), f);
      std::fclose(f);
    }
    pid_t pid = StartBsp({"-o", "OUT.WAD", FreedoomWad});
    ASSERT_GT(pid, 0);
    for (int i = 0; i < 3000 && !Writing(pid); i++) usleep(2000);
    // Held still, so that the signal surely comes while the temporary
    // file is open: the rebuild of all 36 levels takes far longer than
    // this test needs to see the file and stop the program.
    kill(pid, SIGSTOP);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, WUNTRACED), pid);
    ASSERT_TRUE(WIFSTOPPED(status));
    ASSERT_TRUE(Writing(pid)) << "the program had not begun writing, or had finished";
    kill(pid, signal);
    kill(pid, SIGCONT);
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status)) << "exited with " << WEXITSTATUS(status);
    EXPECT_EQ(WTERMSIG(status), signal);
    EXPECT_EQ(Temporaries(), std::vector<std::string>{});
    EXPECT_EQ(FileText("OUT.WAD"), old);
  }
}

// Killed outright (no handler runs) at moments spread over a rebuild in
// place: the file beside the target never had a name, so nothing is left,
// and the target is the whole old file or the whole new one.
TEST(ZantBspSignals, AKillAtAnyMomentLeavesNothingBesideTheTarget) {
  ScratchDir dir;
  const std::vector<uint8_t> original = ReadWholeFile(FreedoomWad);
  // What a run that is not killed leaves: a kill that comes after the new
  // file took the old one's place, but before the program ended, leaves it.
  std::filesystem::copy_file(FreedoomWad, "FREEDOOM.WAD");
  {
    pid_t pid = StartBsp({"-q", "-l", "E1M1,E1M2,E1M3,E2M1", "FREEDOOM.WAD"});
    ASSERT_GT(pid, 0);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  const std::vector<uint8_t> rebuilt = ReadWholeFile("FREEDOOM.WAD");
  for (int i = 0; i < 20; i++) {
    SCOPED_TRACE(i);
    std::filesystem::copy_file(FreedoomWad, "FREEDOOM.WAD", std::filesystem::copy_options::overwrite_existing);
    pid_t pid = StartBsp({"-q", "-l", "E1M1,E1M2,E1M3,E2M1", "FREEDOOM.WAD"});
    ASSERT_GT(pid, 0);
    usleep(static_cast<useconds_t>(i) * 30000);   // the run takes about half a second
    kill(pid, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_EQ(FilesHere(), std::vector<std::string>{"FREEDOOM.WAD"});
    const std::vector<uint8_t> now = ReadWholeFile("FREEDOOM.WAD");
    if (WIFEXITED(status))
      EXPECT_TRUE(now == rebuilt) << "the run ended, but not with the new file";
    else
      EXPECT_TRUE(now == original || now == rebuilt) << "neither the whole old file nor the whole new one";
  }
}

}  // namespace
