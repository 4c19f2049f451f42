#include "programs/prompt_run.h"

#include <fcntl.h>
#include <grp.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "services/shell.h"
#include "support/testenv.h"
#include "support/wadwriter.h"

// The build directory may lie where "nobody" cannot enter (a checkout under
// /root, mode 700). A run as nobody therefore starts a copy of the program
// in a directory of its own that everyone may enter, made once per test
// program and removed at its end.
std::string ProgramForNobody() {
  namespace fs = std::filesystem;
  static std::string copy = [] {
    char tmpl[] = "/tmp/zant-program-XXXXXX";
    if (!mkdtemp(tmpl)) throw std::runtime_error("mkdtemp failed");
    fs::permissions(tmpl, fs::perms(0755));
    std::string name = std::string(tmpl) + "/zant";
    fs::copy_file(std::string(ZANT_BINARY_DIR) + "/zant", name);
    fs::permissions(name, fs::perms(0755));
    // Removed by the process that made it, not by a forked child's exit.
    static std::string removeAtExit = tmpl;
    static pid_t maker = getpid();
    std::atexit([] {
      std::error_code ec;
      if (getpid() == maker) fs::remove_all(removeAtExit, ec);
    });
    return name;
  }();
  return copy;
}

ZantProcess StartZant(const std::vector<std::string>& args, const ZantLimits& limits) {
  const bool asNobody = limits.unprivileged && geteuid() == 0;
  std::string program = asNobody ? ProgramForNobody() : std::string(ZANT_BINARY_DIR) + "/zant";
  int toChild[2], fromChild[2];
  if (pipe(toChild) != 0 || pipe(fromChild) != 0) throw std::runtime_error("pipe failed");
  if (limits.screenPipeBytes > 0) fcntl(fromChild[1], F_SETPIPE_SZ, limits.screenPipeBytes);
  pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    dup2(toChild[0], STDIN_FILENO);
    dup2(fromChild[1], STDOUT_FILENO);
    close(toChild[0]);
    close(toChild[1]);
    close(fromChild[0]);
    close(fromChild[1]);
    if (limits.fileSizeLimit > 0) {
      rlimit limit{static_cast<rlim_t>(limits.fileSizeLimit), static_cast<rlim_t>(limits.fileSizeLimit)};
      if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(126);
    }
    if (asNobody) {
      constexpr uid_t Nobody = 65534;
      if (setgroups(0, nullptr) != 0 || setgid(Nobody) != 0 || setuid(Nobody) != 0) _exit(126);
    }
    if (limits.noDisplay) {
      unsetenv("DISPLAY");
      unsetenv("WAYLAND_DISPLAY");
      unsetenv("SDL_VIDEODRIVER");
      if (limits.runtimeDir.empty()) unsetenv("XDG_RUNTIME_DIR");
      else setenv("XDG_RUNTIME_DIR", limits.runtimeDir.c_str(), 1);
    }
    if (!limits.errorFile.empty()) {
      const int errors = open(limits.errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (errors < 0) _exit(126);
      dup2(errors, STDERR_FILENO);
      close(errors);
    }
    std::vector<char*> argv;
    argv.push_back(program.data());
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  close(toChild[0]);
  close(fromChild[1]);
  // A program that quits before reading all its input must not take the
  // test down with it.
  std::signal(SIGPIPE, SIG_IGN);
  return {pid, toChild[1], fromChild[0]};
}

int WaitForZant(ZantProcess& process) {
  if (process.keyboard >= 0) close(process.keyboard);
  if (process.screen >= 0) close(process.screen);
  process.keyboard = process.screen = -1;
  int wstatus = 0;
  waitpid(process.pid, &wstatus, 0);
  return WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
}

ZantRun RunZant(const std::vector<std::string>& args, const std::string& input, const ZantLimits& limits) {
  ZantProcess process = StartZant(args, limits);
  // The inputs are small enough for the pipe buffer, so writing all of it
  // before reading cannot block.
  size_t written = 0;
  while (written < input.size()) {
    ssize_t n = write(process.keyboard, input.data() + written, input.size() - written);
    if (n <= 0) break;
    written += static_cast<size_t>(n);
  }
  close(process.keyboard);
  process.keyboard = -1;
  ZantRun run;
  char buffer[4096];
  ssize_t n;
  while ((n = read(process.screen, buffer, sizeof buffer)) > 0) run.output.append(buffer, static_cast<size_t>(n));
  run.status = WaitForZant(process);
  return run;
}

static std::string Banner() { return Printed(PrintBanner); }

std::vector<std::string> ZantTemporaries(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& f : std::filesystem::recursive_directory_iterator(dir))
    if (f.path().filename().string().rfind("{ZANT}", 0) == 0) names.push_back(f.path().string());
  return names;
}

HeldBuild StartHeldBuild() {
  FixtureWad old;
  old.type = "IWAD";
  old.Add("OLD", std::vector<uint8_t>(5000, 7));
  old.Write("OUT.WAD");
  HeldBuild held;
  held.oldFile = ReadWholeFile("OUT.WAD");
  held.zant = StartZant({"-w", FreedoomWad, "+reminder1"}, {.screenPipeBytes = 4096});
  const std::string line = "b out.wad\n";
  if (write(held.zant.keyboard, line.data(), line.size()) != static_cast<ssize_t>(line.size())) return held;
  for (int i = 0; i < 3000 && !held.writing; i++) {
    held.writing = WritesUnfinishedFile(held.zant.pid);
    for (const std::string& name : ZantTemporaries())
      held.writing = held.writing || std::filesystem::file_size(name) > 0;
    if (!held.writing) usleep(10000);
  }
  return held;
}

bool WritesUnfinishedFile(int pid) {
  const std::string fds = "/proc/" + std::to_string(pid) + "/fd";
  std::error_code error;
  for (const auto& f : std::filesystem::directory_iterator(fds, error)) {
    std::error_code e;
    std::string target = std::filesystem::read_symlink(f.path(), e).string();
    if (e || target.find(" (deleted)") == std::string::npos) continue;
    struct stat st;
    if (stat(f.path().c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) return true;
  }
  return false;
}

std::string FreedoomStartup(const std::string& extraLines) {
  return Banner() + MissingConfigWarning() + "Main WAD file: " + FreedoomWad + ".\n" +
         extraLines + "\nLoading main WAD file: " + FreedoomWad + "...\n";
}
