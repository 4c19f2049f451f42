// Files: stdio streams under names that are matched without regard to case.
// The program upper-cases every name the user gives it, as the old system
// did where names had no case; here a name that does not exist as written is
// looked up one path component at a time, ignoring case.
#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "platform/signals.h"

namespace {

bool Exists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); i++) {
    unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    if (x >= 'a' && x <= 'z') x = static_cast<unsigned char>(x - 'a' + 'A');
    if (y >= 'a' && y <= 'z') y = static_cast<unsigned char>(y - 'a' + 'A');
    if (x != y) return false;
  }
  return true;
}

// The entry of directory `dir` ("" for the current one) whose name equals
// `part` ignoring case. When several do, the smallest name wins, so that
// the choice does not depend on the order the directory lists them in.
bool FindIgnoringCase(const std::string& dir, std::string_view part, std::string& found) {
  DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
  if (!d) return false;
  bool any = false;
  while (struct dirent* e = ::readdir(d)) {
    std::string_view name = e->d_name;
    if (!SameIgnoringCase(name, part)) continue;
    if (!any || name < found) found = std::string(name);
    any = true;
  }
  ::closedir(d);
  return any;
}

// Resolves the components of `name` in turn; the last one only when
// `resolveLast` is set. Returns false when some component cannot be found;
// `out` then holds the name as given.
bool Resolve(const std::string& name, bool resolveLast, std::string& out) {
  std::vector<std::string_view> parts;
  std::string_view rest = name;
  while (true) {
    size_t slash = rest.find('/');
    parts.push_back(rest.substr(0, slash));
    if (slash == std::string_view::npos) break;
    rest.remove_prefix(slash + 1);
  }
  std::string path;   // the directory resolved so far, with its trailing '/'
  for (size_t i = 0; i < parts.size(); i++) {
    std::string_view part = parts[i];
    bool last = i + 1 == parts.size();
    std::string piece(part);
    if (!part.empty() && part != "." && part != ".." && (!last || resolveLast) &&
        !Exists(path + piece)) {
      std::string found;
      if (!FindIgnoringCase(path, part, found)) {
        out = name;
        return false;
      }
      piece = found;
    }
    path += piece;
    if (!last) path += '/';
  }
  out = path;
  return true;
}

bool IsDirectory(FILE* f) {
  struct stat st;
  return ::fstat(::fileno(f), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

std::string ResolveFileName(const char* name) {
  std::string given = name ? name : "";
  if (given.empty() || Exists(given)) return given;
  std::string resolved;
  Resolve(given, true, resolved);
  return resolved;
}

// A new file keeps the name as given, but the directories leading to it are
// still found whatever their case.
static std::string NameForWriting(const char* name) {
  std::string given = name ? name : "";
  if (given.empty() || Exists(given)) return given;
  std::string resolved;
  if (Resolve(given, true, resolved)) return resolved;   // exists under another case
  Resolve(given, false, resolved);
  return resolved;
}

// Opening a FIFO for reading waits until some other program opens it for
// writing, which may be never: the name is opened without waiting, and reads
// then end at once unless a writer is there.
static FILE* OpenWithoutWaiting(const std::string& real, const char* mode) {
  int fd = ::open(real.c_str(), O_RDONLY | O_NONBLOCK);
  if (fd < 0) return nullptr;
  int flags = ::fcntl(fd, F_GETFL);
  FILE* f = flags >= 0 && ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0 ? ::fdopen(fd, mode) : nullptr;
  if (!f) ::close(fd);
  return f;
}

FILE* OpenFile(const char* name, const char* mode) {
  if (!name || !mode) return nullptr;
  bool reading = mode[0] == 'r';
  bool readOnly = reading && !std::strchr(mode, '+');
  std::string real = reading ? ResolveFileName(name) : NameForWriting(name);
  FILE* f = readOnly ? OpenWithoutWaiting(real, mode) : std::fopen(real.c_str(), mode);
  // Directories open for reading on Linux but yield no data; refuse them
  // here so that callers report the name instead of reading nothing.
  if (f && IsDirectory(f)) {
    std::fclose(f);
    errno = EISDIR;
    return nullptr;
  }
  return f;
}

bool FileExists(const char* name) {
  if (!name || !*name) return false;
  return Exists(ResolveFileName(name));
}

int RemoveFile(const char* name) {
  if (!name) return -1;
  return std::remove(ResolveFileName(name).c_str());
}

int RenameFile(const char* from, const char* to) {
  if (!from || !to) return -1;
  return std::rename(ResolveFileName(from).c_str(), NameForWriting(to).c_str());
}

std::string UserConfigDirectory() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  if (xdg && *xdg) return xdg;
  const char* home = std::getenv("HOME");
  if (home && *home) return std::string(home) + "/.config";
  return std::string();
}

std::string ProgramDirectory() {
  char path[4096];
  ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return std::string();
  std::string name(path, static_cast<size_t>(n));
  size_t slash = name.rfind('/');
  return slash == std::string::npos ? std::string() : name.substr(0, slash);
}

std::string MakeTempFileName(const char* prefix) {
  const char* dir = std::getenv("TMPDIR");
  if (!dir || !*dir) dir = "/tmp";
  std::string pattern = std::string(dir);
  if (pattern.back() != '/') pattern += '/';
  pattern += prefix ? prefix : "";
  pattern += "XXXXXX";
  std::vector<char> buf(pattern.begin(), pattern.end());
  buf.push_back('\0');
  // The file is created (empty) to reserve the name; the caller writes over it.
  int fd = ::mkstemp(buf.data());
  if (fd < 0) return std::string();
  ::close(fd);
  return std::string(buf.data());
}

// The file a name finally leads to: symbolic links are followed, a relative
// link from the directory that holds it. A name that does not exist is
// itself the file to create. False (errno set) for a loop of links or a
// name that cannot be looked at.
static bool FollowLinks(std::string path, std::string& real) {
  for (int hops = 0; hops < 40; hops++) {
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0) {
      if (errno != ENOENT) return false;
      real = path;
      return true;
    }
    if (!S_ISLNK(st.st_mode)) {
      real = path;
      return true;
    }
    std::vector<char> link(static_cast<size_t>(std::max<off_t>(st.st_size, 255)) + 1);
    ssize_t n = ::readlink(path.c_str(), link.data(), link.size());
    if (n < 0) return false;
    if (static_cast<size_t>(n) >= link.size()) {   // changed under us
      errno = ENAMETOOLONG;
      return false;
    }
    std::string next(link.data(), static_cast<size_t>(n));
    size_t slash = path.rfind('/');
    if (next.empty() || next[0] != '/') next = (slash == std::string::npos ? "" : path.substr(0, slash + 1)) + next;
    path = next;
  }
  errno = ELOOP;
  return false;
}

// What CheckOutputFile finds out, kept for the temporary file's attributes.
struct OutputTarget {
  std::string path;
  bool exists = false;
  struct stat old {};
};

static OutputStatus ExamineTarget(const char* name, OutputTarget& target) {
  if (!name || !*name) {
    errno = ENOENT;
    return OutputFailed;
  }
  if (!FollowLinks(NameForWriting(name), target.path)) return OutputFailed;
  target.exists = ::stat(target.path.c_str(), &target.old) == 0;
  if (!target.exists) return errno == ENOENT ? OutputOk : OutputFailed;
  if (!S_ISREG(target.old.st_mode)) return OutputNotRegular;
  if (::faccessat(AT_FDCWD, target.path.c_str(), W_OK, AT_EACCESS) != 0)
    return errno == EACCES || errno == EROFS || errno == EPERM ? OutputNotWritable : OutputFailed;
  return OutputOk;
}

OutputStatus CheckOutputFile(const char* name) {
  OutputTarget target;
  return ExamineTarget(name, target);
}

// The temporary files not yet renamed or removed. A fatal error leaves
// through exit() without unwinding, and the shell's clean-up of a fatal
// exit removes them on the way out (RemovePendingOutputs). The list is
// never released, so that it outlives every exit handler.
static std::vector<std::string>* PendingOutputs = nullptr;

// The same names once more, for a signal handler (RemovePendingOutputsNow):
// in static storage, each slot filled before it is marked used and marked
// unused before it is changed, so that a handler interrupting either sees a
// whole name or none. A program writes one or two outputs at a time; a name
// that finds no free slot, or is too long for one, is left to
// RemovePendingOutputs.
namespace {
struct SignalSlot {
  volatile sig_atomic_t used;
  char path[4096];
};
SignalSlot SignalSlots[8];
}  // namespace

void KeepTemporaryForSignals(const char* name) {
  size_t size = std::strlen(name);
  if (size >= sizeof SignalSlots[0].path) return;
  for (SignalSlot& slot : SignalSlots) {
    if (slot.used) continue;
    std::memcpy(slot.path, name, size + 1);
    std::atomic_signal_fence(std::memory_order_seq_cst);
    slot.used = 1;
    return;
  }
}

void DropTemporaryForSignals(const char* name) {
  for (SignalSlot& slot : SignalSlots) {
    if (!slot.used || std::strcmp(name, slot.path) != 0) continue;
    slot.used = 0;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    return;
  }
}

void RemovePendingOutputsNow() {
  for (SignalSlot& slot : SignalSlots) {
    if (!slot.used) continue;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    ::unlink(slot.path);
    slot.used = 0;
  }
}

void RemovePendingOutputs() {
  if (!PendingOutputs) return;
  for (const std::string& name : *PendingOutputs) {
    DropTemporaryForSignals(name.c_str());
    ::unlink(name.c_str());
  }
  PendingOutputs->clear();
}

static void ForgetPendingOutput(const std::string& name) {
  DropTemporaryForSignals(name.c_str());
  if (!PendingOutputs) return;
  auto it = std::find(PendingOutputs->begin(), PendingOutputs->end(), name);
  if (it != PendingOutputs->end()) PendingOutputs->erase(it);
}

static void AddPendingOutput(const std::string& name) {
  if (!PendingOutputs) PendingOutputs = new std::vector<std::string>;
  PendingOutputs->push_back(name);
  KeepTemporaryForSignals(name.c_str());
}

// The stop signals are held off this thread while a temporary file is
// made and recorded (StopSignalsHeld), so that a handler removing the
// pending ones never misses one that exists but is not recorded yet.
int MakeKeptTemporary(char* nameTemplate) {
  StopSignalsHeld held;
  int fd = ::mkstemp(nameTemplate);
  if (fd >= 0) KeepTemporaryForSignals(nameTemplate);
  return fd;
}

static mode_t CreationMode() {
  mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

static int OutputOperations = 0;
static int OutputFailAt = 0;

void SetOutputFault(int failAt) {
  OutputOperations = 0;
  OutputFailAt = failAt;
}

int OutputOperationCount() { return OutputOperations; }

// Counts one operation; true when the test hook makes it fail.
static bool InjectedOutputFault() {
  if (++OutputOperations != OutputFailAt) return false;
  errno = ENOSPC;
  return true;
}

size_t WriteOutput(FILE* out, const void* bytes, size_t size) {
  if (InjectedOutputFault()) return 0;
  return std::fwrite(bytes, 1, size, out);
}

int SeekOutput(FILE* out, long offset, int whence) {
  if (InjectedOutputFault()) return -1;
  return std::fseek(out, offset, whence);
}

void IgnoreFileSizeSignal() { std::signal(SIGXFSZ, SIG_IGN); }

OutputStatus BeginSafeOutput(SafeOutput& out, const char* name, const char* mode) {
  AbandonSafeOutput(out);
  IgnoreFileSizeSignal();
  OutputTarget target;
  OutputStatus status = ExamineTarget(name, target);
  if (status != OutputOk) return status;
  // A short name in the target's own directory: the rename stays on one
  // file system, and a target name of any valid length leaves room for it.
  size_t slash = target.path.rfind('/');
  std::string pattern = (slash == std::string::npos ? "" : target.path.substr(0, slash + 1)) + "{ZANT}XXXXXX";
  std::vector<char> buf(pattern.begin(), pattern.end());
  buf.push_back('\0');
  std::string temporary;
  int fd;
  {
    StopSignalsHeld held;
    fd = ::mkstemp(buf.data());
    if (fd < 0) return OutputFailed;
    temporary = buf.data();
    AddPendingOutput(temporary);
  }
  // The new file keeps the old one's owner where we may give it, and its
  // permission bits: a read-only file stays read-only.
  if (target.exists && ::fchown(fd, target.old.st_uid, target.old.st_gid) != 0) {
    // Only the super-user may give a file away; others keep their own.
  }
  mode_t bits = target.exists ? target.old.st_mode & 07777 : CreationMode();
  FILE* stream = ::fchmod(fd, bits) == 0 ? ::fdopen(fd, mode) : nullptr;
  if (!stream) {
    int error = errno;
    ::close(fd);
    ::unlink(temporary.c_str());
    ForgetPendingOutput(temporary);
    errno = error;
    return OutputFailed;
  }
  out.stream = stream;
  out.target = target.path;
  out.temporary = temporary;
  return OutputOk;
}

// Puts the finished temporary file in the target's place. Renamed over an
// existing file, a file still only in memory is written out by some file
// systems before the rename returns (ext4 does, for programs that never
// flush their files): for a large output that is most of a second spent
// waiting. A file that need not be durable is exchanged with the old one
// instead, as atomically, where the system can, and the old one removed
// under the temporary name; either way the target always holds one whole
// file.
static int PutInPlace(const SafeOutput& out) {
  if (!out.durable && ::renameat2(AT_FDCWD, out.temporary.c_str(), AT_FDCWD, out.target.c_str(), RENAME_EXCHANGE) == 0) {
    ::unlink(out.temporary.c_str());
    return 0;
  }
  // No old file to exchange with, or a system that cannot exchange.
  return ::rename(out.temporary.c_str(), out.target.c_str());
}

bool FinishSafeOutput(SafeOutput& out) {
  if (!out.stream) {
    errno = EBADF;
    return false;
  }
  FILE* stream = out.stream;
  out.stream = nullptr;
  errno = 0;
  // A full disk may show only when the buffered bytes are written, or when
  // the system writes them out; the file must not pass for written before.
  bool ok = !InjectedOutputFault() && std::fflush(stream) == 0 && !std::ferror(stream) &&
            (!out.durable || ::fsync(::fileno(stream)) == 0);
  int error = errno;
  if (std::fclose(stream) != 0 && ok) {
    ok = false;
    error = errno;
  }
  if (ok && (InjectedOutputFault() || PutInPlace(out) != 0)) {
    ok = false;
    error = errno;
  }
  if (!ok) ::unlink(out.temporary.c_str());
  ForgetPendingOutput(out.temporary);
  out.temporary.clear();
  errno = ok ? 0 : (error ? error : EIO);
  return ok;
}

// Through a buffer, where the system cannot copy between the two files
// itself (other file systems, older kernels).
static CopyStatus CopyThroughBuffer(int outFd, off_t outAt, int inFd, off_t from, int64_t size,
                                    off_t* outEnd) {
  char buffer[65536];
  while (size > 0) {
    size_t want = size > static_cast<int64_t>(sizeof buffer) ? sizeof buffer : static_cast<size_t>(size);
    ssize_t got = ::pread(inFd, buffer, want, from);
    if (got < 0) {
      if (errno == EINTR) continue;
      return CopyReadFailed;
    }
    if (got == 0) return CopyInputEnded;
    for (ssize_t done = 0; done < got;) {
      ssize_t put = ::pwrite(outFd, buffer + done, static_cast<size_t>(got - done), outAt);
      if (put < 0) {
        if (errno == EINTR) continue;
        return CopyWriteFailed;
      }
      done += put;
      outAt += put;
      *outEnd = outAt;
    }
    from += got;
    size -= got;
  }
  return CopyDone;
}

CopyStatus CopyFileRange(FILE* out, FILE* in, int64_t from, int64_t size) {
  if (size <= 0) return CopyDone;
  if (InjectedOutputFault()) return CopyWriteFailed;
  errno = 0;
  if (std::fflush(out) != 0) return CopyWriteFailed;
  const int outFd = ::fileno(out), inFd = ::fileno(in);
  off_t outAt = ::lseek(outFd, 0, SEEK_CUR);
  if (outAt < 0) return CopyWriteFailed;
  off_t inAt = static_cast<off_t>(from);
  off_t outEnd = outAt;
  CopyStatus status = CopyDone;
  while (size > 0) {
    ssize_t n = ::copy_file_range(inFd, &inAt, outFd, &outAt, static_cast<size_t>(size), 0);
    if (n > 0) {
      size -= n;
      outEnd = outAt;
      continue;
    }
    if (n == 0) {
      status = CopyInputEnded;
      break;
    }
    if (errno == EINTR) continue;
    if (errno == EXDEV || errno == ENOSYS || errno == EOPNOTSUPP || errno == EINVAL || errno == EBADF ||
        errno == ETXTBSY || errno == EPERM) {
      status = CopyThroughBuffer(outFd, outAt, inFd, inAt, size, &outEnd);
    } else {
      // Which side failed: the input is read-only and its range was valid
      // to ask for, so a failure with the output's typical reasons is the
      // output's.
      status = (errno == ENOSPC || errno == EFBIG || errno == EDQUOT) ? CopyWriteFailed : CopyReadFailed;
    }
    break;
  }
  // The stream writes on after the copied bytes.
  int error = errno;
  if (std::fseek(out, static_cast<long>(outEnd), SEEK_SET) != 0 && status == CopyDone) return CopyWriteFailed;
  errno = error;
  return status;
}

bool SameFile(const char* a, const char* b) {
  struct stat sa, sb;
  if (::stat(a, &sa) != 0 || ::stat(b, &sb) != 0) return false;
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

void AbandonSafeOutput(SafeOutput& out) {
  int error = errno;   // callers report the failure that brought them here
  if (out.stream) std::fclose(out.stream);
  out.stream = nullptr;
  if (!out.temporary.empty()) {
    ::unlink(out.temporary.c_str());
    ForgetPendingOutput(out.temporary);
    out.temporary.clear();
  }
  errno = error;
}

std::vector<std::string> ListDirectoryFiles(const char* dir) {
  std::vector<std::string> names;
  DIR* d = dir ? ::opendir(dir) : nullptr;
  if (!d) return names;
  while (const dirent* e = ::readdir(d)) {
    std::string path = std::string(dir) + "/" + e->d_name;
    struct stat st;
    if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) names.push_back(e->d_name);
  }
  ::closedir(d);
  std::sort(names.begin(), names.end());
  return names;
}

const char* EnvironmentValue(const char* name) {
  const char* value = std::getenv(name);
  return value && *value ? value : nullptr;
}
std::string FullPathOf(const char* name) {
  std::string resolved = ResolveFileName(name);
  if (resolved.empty() || resolved[0] == '/') return resolved;
  char cwd[4096];
  if (!getcwd(cwd, sizeof cwd)) return resolved;
  std::string path = cwd;
  if (resolved.rfind("./", 0) == 0) resolved.erase(0, 2);
  return path + "/" + resolved;
}

std::string UserCacheDirectory() {
  std::string base;
  if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg && xdg[0] == '/') {
    base = xdg;
  } else if (const char* home = std::getenv("HOME"); home && home[0]) {
    base = std::string(home) + "/.cache";
  } else {
    return "";
  }
  mkdir(base.c_str(), 0700);   // the usual place may not exist yet
  const std::string dir = base + "/zant";
  if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return "";
  return dir;
}

