// The prompt at a real (pseudo-)terminal: a listing's "any key" must come
// through as soon as the key is pressed, without a line feed after it.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "support/testenv.h"

namespace {

struct Terminal {
  int fd = -1;
  pid_t pid = -1;
  std::string seen;

  // Reads until `text` has appeared `count` times in all output so far, or
  // the deadline passes.
  bool WaitFor(const std::string& text, int count = 1) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    for (;;) {
      int found = 0;
      for (size_t at = seen.find(text); at != std::string::npos; at = seen.find(text, at + 1)) found++;
      if (found >= count) return true;
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) return false;
      pollfd p{fd, POLLIN, 0};
      if (poll(&p, 1, static_cast<int>(left.count())) <= 0) return false;
      char buffer[4096];
      ssize_t n = read(fd, buffer, sizeof buffer);
      if (n <= 0) return false;
      seen.append(buffer, static_cast<size_t>(n));
    }
  }
  void Type(const std::string& keys) { ASSERT_EQ(write(fd, keys.data(), keys.size()), static_cast<ssize_t>(keys.size())); }
};

TEST(PromptTerminal, PagingTakesSingleKeys) {
  ScratchDir dir;
  std::string program = std::string(ZANT_BINARY_DIR) + "/zant";
  Terminal term;
  term.pid = forkpty(&term.fd, nullptr, nullptr, nullptr);
  ASSERT_GE(term.pid, 0);
  if (term.pid == 0) {
    execl(program.c_str(), program.c_str(), "-w", FreedoomWad, "+reminder1", static_cast<char*>(nullptr));
    _exit(127);
  }
  const std::string prompt = "[? for help]> ";
  const std::string more = "[Q to abort, any other key to continue]";
  ASSERT_TRUE(term.WaitFor(prompt)) << term.seen;
  term.Type("m\n");
  ASSERT_TRUE(term.WaitFor(more)) << term.seen;
  term.Type("x");   // no line feed: only raw mode delivers it
  ASSERT_TRUE(term.WaitFor(more, 2)) << term.seen;
  term.Type("q");
  ASSERT_TRUE(term.WaitFor(prompt, 2)) << term.seen;
  term.Type("q\n");
  EXPECT_TRUE(term.WaitFor("Goodbye...")) << term.seen;
  int status = 0;
  waitpid(term.pid, &status, 0);
  close(term.fd);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

}  // namespace
