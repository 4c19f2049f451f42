/*
 * Runs an X server and test programs as child processes and follows a program through the file its
 * output goes to. XSession learns its display number from the server over a pipe, and XProgram
 * hands that number to its child, so a session must be up before its programs start and outlive
 * them. XProgram's waits read the whole file again every 20 ms; WaitSnaps builds on them with a
 * read position that only moves forward. Both destructors go through StopProcess, for which a pid
 * of -1 means there is no child to end.
 */
#include "support/xsession.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

bool Executable(const std::string& path) { return access(path.c_str(), X_OK) == 0; }

std::string FindInPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path ? path : "/usr/bin:/bin");
  std::string dir;
  while (std::getline(dirs, dir, ':'))
    if (!dir.empty() && Executable(dir + "/" + name)) return dir + "/" + name;
  return "";
}

// Asks with SIGTERM, looks up to 100 times 20 ms apart (about two seconds), then uses SIGKILL.
// Either way waitpid reaps the child, so no zombie is left.
void StopProcess(pid_t pid) {
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  for (int i = 0; i < 100; ++i) {
    if (waitpid(pid, nullptr, WNOHANG) == pid) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
}

}  // namespace

bool XvfbInstalled() { return !FindInPath("Xvfb").empty(); }

XSession::XSession(int width, int height) {
  std::string xvfb = FindInPath("Xvfb");
  if (xvfb.empty()) return;
  int fds[2];
  if (pipe(fds) != 0) return;
  std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
  std::string fd = std::to_string(fds[1]);
  pid = fork();
  if (pid == 0) {
    close(fds[0]);
    int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    dup2(null, 2);
    execl(xvfb.c_str(), "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(),
          "-nolisten", "tcp", "-noreset", static_cast<char*>(nullptr));
    // Reached only if execl failed. _exit skips the exit handlers and stdio buffers copied from
    // the parent, which would otherwise run or be written twice.
    _exit(127);
  }
  // The parent must drop its own write end: if the server dies before writing, read then returns 0
  // and the loop below ends at once instead of sitting out its timeout.
  close(fds[1]);
  if (pid < 0) {
    close(fds[0]);
    return;
  }
  // The server writes its display number once it accepts connections.
  std::string number;
  pollfd p{fds[0], POLLIN, 0};
  // The 20 seconds count anew for each byte. "7" and a newline give the display ":7".
  while (poll(&p, 1, 20000) > 0) {
    char c;
    if (read(fds[0], &c, 1) != 1 || c == '\n') break;
    number += c;
  }
  close(fds[0]);
  if (number.empty()) {
    StopProcess(pid);
    pid = -1;
    return;
  }
  display = ":" + number;
}

XSession::~XSession() { StopProcess(pid); }

std::string XSession::Run(const std::string& command, int* status) const {
  std::string line = "DISPLAY=" + display + " " + command + " 2>/dev/null";
  FILE* p = popen(line.c_str(), "r");
  if (!p) return "";
  std::string out;
  char buf[256];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  int rc = pclose(p);
  if (status) *status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  return out;
}

XProgram::XProgram(const XSession& x, const std::vector<std::string>& argv,
                   const std::string& outputFile_)
    : outputFile(outputFile_) {
  pid = fork();
  if (pid == 0) {
    setenv("DISPLAY", x.display.c_str(), 1);
    int null = open("/dev/null", O_RDONLY);
    int out = open(outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(null, 0);
    dup2(out, 1);
    // Sharing one open file with standard output means sharing its offset, so the two streams do
    // not overwrite each other.
    dup2(out, 2);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
  }
}

XProgram::~XProgram() { StopProcess(pid); }

std::string XProgram::Output() const {
  std::ifstream in(outputFile);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

bool XProgram::WaitForOutput(const std::string& text, int timeoutMs) const {
  return WaitForOutput([&](const std::string& out) { return out.find(text) != std::string::npos; }, timeoutMs);
}

bool XProgram::WaitForOutput(const std::function<bool(const std::string&)>& found, int timeoutMs) const {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (std::chrono::steady_clock::now() < deadline) {
    if (found(Output())) return true;
    // Ended? (Asked without reaping it, so that Wait still gets the status.)
    siginfo_t info{};
    // info starts zeroed, so si_pid stays 0 while the child runs. The last look catches output
    // written between the read above and the program's end.
    if (pid <= 0 || (waitid(P_PID, id_t(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid != 0))
      return found(Output());
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

int XProgram::Wait(int timeoutMs) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (pid > 0 && std::chrono::steady_clock::now() < deadline) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) {
      // The pid is reaped and may be reused by the system, so the destructor must not signal it.
      pid = -1;
      // A program ended by a signal gives 128 plus its number, as shells do: SIGKILL (9) gives
      // 137.
      return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return -1;
}

WaitSnaps::WaitSnaps(const XProgram& p, const std::string& screenshotPath) : program(p) {
  const std::string& s = screenshotPath;
  // Must cut the name just as StartWaitSnapshots does, or File would name pictures the program
  // never writes.
  base = s.size() > 4 && s.compare(s.size() - 4, 4, ".png") == 0 ? s.substr(0, s.size() - 4) : s;
}

bool WaitSnaps::Expect(const std::string& text, int timeoutMs) {
  size_t at = std::string::npos;
  bool found = program.WaitForOutput(
      [&](const std::string& out) { return (at = out.find(text, read)) != std::string::npos; }, timeoutMs);
  if (found) read = at + text.size();
  return found;
}

int WaitSnaps::NextIdle(int timeoutMs) {
  int picture = -1;
  program.WaitForOutput(
      [&](const std::string& out) {
        for (size_t at = out.find("idle ", read); at != std::string::npos; at = out.find("idle ", at + 1)) {
          const size_t end = out.find('\n', at);
          // Leaves read alone, so the next look finds this line again. Taking it now could turn a
          // half-written "idle 12" into picture 1.
          if (end == std::string::npos) return false;   // not all written yet
          if (at == 0 || out[at - 1] == '\n') {
            picture = std::atoi(out.c_str() + at + 5);
            read = end + 1;
            return true;
          }
        }
        return false;
      },
      timeoutMs);
  return picture;
}
