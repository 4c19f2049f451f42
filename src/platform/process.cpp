// Starting a program without a shell: the arguments reach it exactly as
// given, so a file name with blanks or shell characters stays one argument
// and can never run anything else.
#include "platform/process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

int RunProgramAndWait(const std::vector<std::string>& argv, std::string* why, FILE* output) {
  if (argv.empty() || argv[0].empty()) {
    *why = "No program was given";
    return -1;
  }
  // The child reports a failed exec through this pipe; a successful exec
  // closes it unwritten.
  int report[2];
  if (::pipe2(report, O_CLOEXEC) != 0) {
    *why = std::strerror(errno);
    return -1;
  }
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  // What the file holds so far comes before what the program adds.
  if (output) std::fflush(output);
  const int outputFd = output ? ::fileno(output) : -1;
  pid_t child = ::fork();
  if (child < 0) {
    *why = std::strerror(errno);
    ::close(report[0]);
    ::close(report[1]);
    return -1;
  }
  if (child == 0) {
    ::close(report[0]);
    ::signal(SIGPIPE, SIG_DFL);
    const int nothing = ::open("/dev/null", O_RDWR);
    const int out = outputFd >= 0 ? outputFd : nothing;
    if (nothing >= 0) ::dup2(nothing, STDIN_FILENO);
    if (out >= 0) {
      ::dup2(out, STDOUT_FILENO);
      ::dup2(out, STDERR_FILENO);
    }
    ::execvp(args[0], args.data());
    int error = errno;
    ssize_t ignored = ::write(report[1], &error, sizeof error);
    (void)ignored;
    ::_exit(127);
  }
  ::close(report[1]);
  int error = 0;
  ssize_t got;
  do {
    got = ::read(report[0], &error, sizeof error);
  } while (got < 0 && errno == EINTR);
  ::close(report[0]);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (got == static_cast<ssize_t>(sizeof error)) {
    *why = "\"" + argv[0] + "\": " + std::strerror(error);
    return -1;
  }
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
