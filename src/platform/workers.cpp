// Child processes that take jobs from one pipe and send their results back
// each through a pipe of its own. The jobs are all written before any child
// reads, as 4-byte numbers (a pipe hands out writes of that size whole), so
// a free child simply reads the next one; a result is its job's number,
// its size and its bytes.
#include "platform/workers.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <map>

#include "platform/signals.h"

struct Workers {
  struct Child {
    pid_t pid = -1;
    int results = -1;            // read end, -1 once it has ended
    std::vector<uint8_t> input;  // bytes read and not yet taken apart
  };
  std::vector<Child> children;
  // Results not yet asked for. The parent asks in its own order (the
  // levels of a WAD in directory order) while the children finish in
  // theirs (the largest levels first), so nearly all of them may wait at
  // once: they wait in an unnamed temporary file, not in this process's
  // memory, which would otherwise grow to hold them all. Where no such
  // file can be made, in memory.
  std::map<int, std::vector<uint8_t>> done;
  struct Spilled {
    off_t at;
    size_t size;
  };
  std::map<int, Spilled> spilled;
  FILE* spill = nullptr;
  bool spillTried = false;
  off_t spillEnd = 0;
};

namespace {

bool WriteAll(int fd, const void* data, size_t size) {
  const uint8_t* p = static_cast<const uint8_t*>(data);
  while (size > 0) {
    ssize_t n = ::write(fd, p, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

// All of `size` bytes at offset `at`, through pread or pwrite, which may do
// less at a time or be interrupted.
template <typename Byte, typename Transfer>
bool TransferAllAt(int fd, Byte* p, size_t size, off_t at, Transfer transfer) {
  while (size > 0) {
    ssize_t n = transfer(fd, p, size, at);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    at += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

bool WriteAllAt(int fd, const uint8_t* p, size_t size, off_t at) { return TransferAllAt(fd, p, size, at, ::pwrite); }

bool ReadAllAt(int fd, uint8_t* p, size_t size, off_t at) { return TransferAllAt(fd, p, size, at, ::pread); }

[[noreturn]] void ChildMain(int jobs, int results, const std::function<void()>& start,
                            const std::function<std::vector<uint8_t>(int)>& job) {
  // A stop signal ends a child at once: the program's own handling (which
  // removes the unfinished output) is the parent's.
  ReleaseStopSignals();
  std::signal(SIGPIPE, SIG_DFL);
  int status = 0;
  try {
    start();
    for (;;) {
      int32_t number;
      ssize_t n = ::read(jobs, &number, sizeof number);
      if (n < 0 && errno == EINTR) continue;
      if (n != sizeof number) break;   // no job left
      std::vector<uint8_t> bytes = job(number);
      const uint64_t size = bytes.size();
      if (!WriteAll(results, &number, sizeof number) || !WriteAll(results, &size, sizeof size) ||
          !WriteAll(results, bytes.data(), bytes.size())) {
        status = 1;
        break;
      }
    }
  } catch (...) {
    status = 1;
  }
  ::_exit(status);
}

// Takes the complete results out of what a child has sent.
void TakeResults(Workers& w, Workers::Child& c) {
  size_t at = 0;
  constexpr size_t head = sizeof(int32_t) + sizeof(uint64_t);
  while (c.input.size() - at >= head) {
    int32_t number;
    uint64_t size;
    std::memcpy(&number, &c.input[at], sizeof number);
    std::memcpy(&size, &c.input[at + sizeof number], sizeof size);
    if (c.input.size() - at - head < size) break;
    if (!w.spillTried) {
      w.spillTried = true;
      w.spill = std::tmpfile();
    }
    const uint8_t* bytes = c.input.data() + at + head;
    if (w.spill && WriteAllAt(fileno(w.spill), bytes, size, w.spillEnd)) {
      w.spilled[number] = {w.spillEnd, size};
      w.spillEnd += static_cast<off_t>(size);
    } else {
      w.done[number].assign(bytes, bytes + size);
    }
    at += head + size;
  }
  c.input.erase(c.input.begin(), c.input.begin() + static_cast<long>(at));
  // The room of a result taken is given back, and the next one's is taken
  // once, as soon as its size is known, instead of by doubling.
  if (c.input.empty()) {
    std::vector<uint8_t>().swap(c.input);
  } else if (c.input.size() >= head) {
    uint64_t size;
    std::memcpy(&size, &c.input[sizeof(int32_t)], sizeof size);
    if (size < (uint64_t{1} << 32)) c.input.reserve(head + static_cast<size_t>(size));
  }
}

}  // namespace

Workers* StartWorkers(int count, int jobs, const std::vector<int>& order, const std::function<void()>& start,
                      const std::function<std::vector<uint8_t>(int)>& job) {
  if (jobs > 4096 || static_cast<int>(order.size()) != jobs) return nullptr;
  int queue[2];
  if (::pipe2(queue, O_CLOEXEC) != 0) return nullptr;
  // Every job number fits in the pipe at once (a pipe holds 64 KB).
  for (int number : order) {
    const int32_t n = number;
    if (!WriteAll(queue[1], &n, sizeof n)) {
      ::close(queue[0]);
      ::close(queue[1]);
      return nullptr;
    }
  }
  ::close(queue[1]);
  auto* w = new Workers;
  for (int k = 0; k < count && k < jobs; k++) {
    int results[2];
    if (::pipe2(results, O_CLOEXEC) != 0) break;
    pid_t pid = ::fork();
    if (pid == 0) {
      ::close(results[0]);
      for (const Workers::Child& c : w->children) ::close(c.results);
      ChildMain(queue[0], results[1], start, job);
    }
    ::close(results[1]);
    if (pid < 0) {
      ::close(results[0]);
      break;
    }
    Workers::Child c;
    c.pid = pid;
    c.results = results[0];
    w->children.push_back(c);
  }
  ::close(queue[0]);
  if (w->children.empty()) {
    delete w;
    return nullptr;
  }
  return w;
}

bool WorkerResult(Workers* w, int number, std::vector<uint8_t>* result) {
  for (;;) {
    auto found = w->done.find(number);
    if (found != w->done.end()) {
      result->swap(found->second);
      w->done.erase(found);
      return true;
    }
    auto waiting = w->spilled.find(number);
    if (waiting != w->spilled.end()) {
      result->resize(waiting->second.size);
      const bool read = ReadAllAt(fileno(w->spill), result->data(), waiting->second.size, waiting->second.at);
      w->spilled.erase(waiting);
      if (w->spilled.empty()) w->spillEnd = 0;   // nothing waits: the next are written over the file
      return read;
    }
    std::vector<pollfd> fds;
    std::vector<Workers::Child*> of;
    for (Workers::Child& c : w->children)
      if (c.results >= 0) {
        fds.push_back({c.results, POLLIN, 0});
        of.push_back(&c);
      }
    if (fds.empty()) return false;   // every child has ended without it
    if (::poll(fds.data(), fds.size(), -1) < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    for (size_t k = 0; k < fds.size(); k++) {
      if (!(fds[k].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      Workers::Child& c = *of[k];
      uint8_t buffer[65536];
      ssize_t n = ::read(c.results, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        ::close(c.results);
        c.results = -1;
        continue;
      }
      c.input.insert(c.input.end(), buffer, buffer + n);
      TakeResults(*w, c);
    }
  }
}

void EndWorkers(Workers* w) {
  if (!w) return;
  // A child whose results were all taken has ended or is about to, having
  // found no job left; one still at work is not waited for.
  for (Workers::Child& c : w->children) {
    if (c.results >= 0) {
      ::kill(c.pid, SIGKILL);
      ::close(c.results);
      c.results = -1;
    }
  }
  for (Workers::Child& c : w->children) {
    int status;
    while (::waitpid(c.pid, &status, 0) < 0 && errno == EINTR) {
    }
  }
  if (w->spill) std::fclose(w->spill);
  delete w;
}
