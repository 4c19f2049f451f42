/*
 * Runs the program in a child process on a pseudo-terminal and talks to it through the master
 * side. WaitFor and Wait both append what they read to seen, so nothing read by one is lost to a
 * later search. Wait clears pid once the child is reaped, which keeps the destructor from
 * signalling a process number that may be in use again.
 */
#include "support/terminal.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

TerminalProgram::TerminalProgram(const std::string& display, const std::vector<std::string>& args,
                                 const std::string& idleLog) {
  std::string program = std::string(ZANT_BINARY_DIR) + "/zant";
  // forkpty returns 0 in the child, whose standard streams are then the terminal.
  pid = forkpty(&fd, nullptr, nullptr, nullptr);
  if (pid == 0) {
    if (!display.empty()) setenv("DISPLAY", display.c_str(), 1);
    if (!idleLog.empty()) setenv("ZANT_TEST_IDLE_LOG", idleLog.c_str(), 1);
    std::vector<char*> argv{program.data()};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    // Reached only if execv failed; _exit skips the exit handlers and stream buffers copied from
    // the test program.
    _exit(127);
  }
}

TerminalProgram::~TerminalProgram() {
  // A result of 0 means still running; a child that has ended is reaped by this call.
  if (pid > 0 && waitpid(pid, nullptr, WNOHANG) == 0) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
  if (fd >= 0) close(fd);
}

bool TerminalProgram::WaitFor(const std::string& text, int count, int seconds) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  for (;;) {
    int found = 0;
    // Counts from the start of the output, overlaps included, so a second prompt needs count 2.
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

void TerminalProgram::Type(const std::string& keys) {
  ASSERT_EQ(write(fd, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
}

int TerminalProgram::Wait() {
  int status = 0;
  // 600 rounds of 100 ms give the program about a minute.
  for (int i = 0; i < 600; i++) {
    // The terminal must be read, or a program with more to say blocks.
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 0) > 0) {
      char buffer[4096];
      ssize_t n = read(fd, buffer, sizeof buffer);
      if (n > 0) seen.append(buffer, static_cast<size_t>(n));
    }
    if (waitpid(pid, &status, WNOHANG) == pid) {
      pid = -1;
      return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return -1;
}
