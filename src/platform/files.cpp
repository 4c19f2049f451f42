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
#include <ctime>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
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

// Our temporary files carry the number of the process that made them:
// "{ZANT}<pid>-XXXXXX". A file of that form whose process is gone was left
// by a kill, and the next run may remove it; no other name is ever removed.
// The name is put together without allocating, for the emergency save.
namespace {
constexpr char TemporaryPrefix[] = "{ZANT}";
constexpr size_t TemporaryPrefixSize = sizeof TemporaryPrefix - 1;

// Appends the decimal digits of `value`; the new end, or null when the
// room runs out.
char* AppendNumber(char* out, char* end, unsigned long value) {
  char digits[24];
  int n = 0;
  do {
    digits[n++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value > 0);
  if (end - out <= n) return nullptr;
  while (n > 0) *out++ = digits[--n];
  *out = '\0';
  return out;
}

char* AppendText(char* out, char* end, const char* text) {
  size_t n = std::strlen(text);
  if (static_cast<size_t>(end - out) <= n) return nullptr;
  std::memcpy(out, text, n + 1);
  return out + n;
}

// `dir` (empty, or ending in '/') + "{ZANT}<pid>-" + `tail`.
bool FormatTemporaryName(char* out, size_t size, const char* dir, const char* tail) {
  char* end = out + size;
  char* p = AppendText(out, end, dir);
  if (p) p = AppendText(p, end, TemporaryPrefix);
  if (p) p = AppendNumber(p, end, static_cast<unsigned long>(::getpid()));
  if (p) p = AppendText(p, end, "-");
  if (p) p = AppendText(p, end, tail);
  return p != nullptr;
}

// The process that made a temporary file of ours, from its name; 0 when
// the name is not of that form.
pid_t OwnerOfTemporary(std::string_view name) {
  if (name.substr(0, TemporaryPrefixSize) != TemporaryPrefix) return 0;
  name.remove_prefix(TemporaryPrefixSize);
  unsigned long pid = 0;
  size_t digits = 0;
  while (digits < name.size() && digits < 10 && name[digits] >= '0' && name[digits] <= '9')
    pid = pid * 10 + static_cast<unsigned long>(name[digits++] - '0');
  if (digits == 0 || digits >= name.size() || name[digits] != '-' || name.size() < digits + 7) return 0;
  return static_cast<pid_t>(pid);
}

bool UnnamedTemporariesAllowed = true;
}  // namespace

void UseUnnamedTemporaries(bool allowed) { UnnamedTemporariesAllowed = allowed; }

int OpenUnnamedTemporary(const char* dir, mode_t bits) {
#ifdef O_TMPFILE
  if (UnnamedTemporariesAllowed) {
    int fd = ::open(dir && *dir ? dir : ".", O_TMPFILE | O_RDWR | O_CLOEXEC, bits);
    if (fd >= 0) return fd;
  }
#else
  (void)dir;
  (void)bits;
#endif
  errno = EOPNOTSUPP;
  return -1;
}

bool NameUnnamedTemporary(int fd, const char* name) {
  char path[40];
  char* end = path + sizeof path;
  char* p = AppendText(path, end, "/proc/self/fd/");
  if (p) p = AppendNumber(p, end, static_cast<unsigned long>(fd));
  if (p && ::linkat(AT_FDCWD, path, AT_FDCWD, name, AT_SYMLINK_FOLLOW) == 0) return true;
  int error = errno;
  // Without /proc, the privileged form may still be open to us.
  if (error == ENOENT && ::linkat(fd, "", AT_FDCWD, name, AT_EMPTY_PATH) == 0) return true;
  errno = error;
  return false;
}

int MakeOwnTemporary(char* nameTemplate, size_t size, const char* dir) {
  if (!FormatTemporaryName(nameTemplate, size, dir, "XXXXXX")) {
    errno = ENAMETOOLONG;
    return -1;
  }
  return ::mkstemp(nameTemplate);
}

int RemoveStrayTemporaries(const char* dir) {
  std::string base = dir && *dir ? dir : ".";
  DIR* d = ::opendir(base.c_str());
  if (!d) return 0;
  if (base.back() != '/') base += '/';
  int removed = 0;
  const uid_t me = ::geteuid();
  while (struct dirent* e = ::readdir(d)) {
    pid_t owner = OwnerOfTemporary(e->d_name);
    if (owner <= 0 || owner == ::getpid()) continue;
    // Still running (or not ours to ask about): its file may be in use.
    if (::kill(owner, 0) == 0 || errno != ESRCH) continue;
    std::string path = base + e->d_name;
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != me) continue;
    if (::unlink(path.c_str()) == 0) removed++;
  }
  ::closedir(d);
  return removed;
}

// Each directory is looked through once per run: what is left there by an
// earlier run does not come back.
static void RemoveStrayTemporariesOnce(const std::string& dir) {
  static std::vector<std::string>* Done = new std::vector<std::string>;
  struct stat st;
  if (::stat(dir.empty() ? "." : dir.c_str(), &st) != 0) return;
  std::string key = std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino);
  if (std::find(Done->begin(), Done->end(), key) != Done->end()) return;
  Done->push_back(key);
  RemoveStrayTemporaries(dir.c_str());
}

std::string TemporaryDirectory() {
  const char* dir = std::getenv("TMPDIR");
  if (!dir || !*dir) dir = "/tmp";
  return dir;
}

void RemoveStrayTemporariesAtStart() {
  RemoveStrayTemporariesOnce(".");
  RemoveStrayTemporariesOnce(TemporaryDirectory());
}

std::string MakeTempFileName(const char* prefix) {
  std::string dir = TemporaryDirectory();
  if (dir.back() != '/') dir += '/';
  RemoveStrayTemporariesOnce(dir);
  // Our own prefix carries the process number, so that a kill's leftover
  // is recognised by the next run.
  bool own = prefix && std::strcmp(prefix, TemporaryPrefix) == 0;
  std::string pattern = own ? std::string() : dir + (prefix ? prefix : "") + "XXXXXX";
  std::vector<char> buf(std::max(pattern.size() + 1, dir.size() + 64));
  int fd;
  if (own) {
    fd = MakeOwnTemporary(buf.data(), buf.size(), dir.c_str());
  } else {
    std::memcpy(buf.data(), pattern.c_str(), pattern.size() + 1);
    fd = ::mkstemp(buf.data());
  }
  // The file is created (empty) to reserve the name; the caller writes over it.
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
  if (!FollowLinks(NameForWriting(name), target.path)) return errno == ENOTDIR ? OutputCannotCreate : OutputFailed;
  target.exists = ::stat(target.path.c_str(), &target.old) == 0;
  if (!target.exists && errno != ENOENT) return OutputFailed;
  if (target.exists && !S_ISREG(target.old.st_mode)) return OutputNotRegular;
  if (target.exists && ::faccessat(AT_FDCWD, target.path.c_str(), W_OK, AT_EACCESS) != 0)
    return errno == EACCES || errno == EROFS || errno == EPERM ? OutputNotWritable : OutputFailed;
  // The new file is made in the target's directory: one that is missing,
  // closed to us or on a read-only file system is the user's to mend.
  size_t slash = target.path.rfind('/');
  std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : target.path.substr(0, slash);
  if (::faccessat(AT_FDCWD, dir.c_str(), W_OK | X_OK, AT_EACCESS) != 0)
    return errno == EACCES || errno == EROFS || errno == EPERM || errno == ENOENT || errno == ENOTDIR
               ? OutputCannotCreate
               : OutputFailed;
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
  // In the target's own directory: the rename stays on one file system.
  size_t slash = target.path.rfind('/');
  std::string dir = slash == std::string::npos ? "" : target.path.substr(0, slash + 1);
  RemoveStrayTemporariesOnce(dir.empty() ? "." : dir);
  mode_t bits = target.exists ? target.old.st_mode & 07777 : CreationMode();
  // A file without a name first, which a kill takes with it; named only
  // when complete. Where the file system has no such files, a named one
  // that the next run recognises as left over.
  std::string temporary;
  int fd = OpenUnnamedTemporary(dir.c_str(), bits);
  if (fd < 0) {
    std::vector<char> buf(dir.size() + 64);
    StopSignalsHeld held;
    fd = MakeOwnTemporary(buf.data(), buf.size(), dir.c_str());
    if (fd < 0) return OutputFailed;
    temporary = buf.data();
    AddPendingOutput(temporary);
  }
  // The new file keeps the old one's owner where we may give it, and its
  // permission bits: a read-only file stays read-only.
  if (target.exists && ::fchown(fd, target.old.st_uid, target.old.st_gid) != 0) {
    // Only the super-user may give a file away; others keep their own.
  }
  FILE* stream = ::fchmod(fd, bits) == 0 ? ::fdopen(fd, mode) : nullptr;
  if (!stream) {
    int error = errno;
    ::close(fd);
    if (!temporary.empty()) {
      ::unlink(temporary.c_str());
      ForgetPendingOutput(temporary);
    }
    errno = error;
    return OutputFailed;
  }
  out.stream = stream;
  out.target = target.path;
  out.temporary = temporary;
  out.directory = dir;
  // A file under several names keeps them all only when it is written
  // where it is: a rename would leave the other names on the old bytes.
  out.throughLinks = target.exists && target.old.st_nlink > 1;
  out.keptOld.clear();
  return OutputOk;
}

namespace {

// Copies `size` bytes from the start of `from` over the start of `to`.
bool CopyWholeFile(int from, int to, off_t size) {
  off_t inAt = 0, outAt = 0;
  while (inAt < size) {
    ssize_t n = ::copy_file_range(from, &inAt, to, &outAt, static_cast<size_t>(size - inAt), 0);
    if (n > 0) continue;
    if (n < 0 && errno == EINTR) continue;
    if (n == 0) {
      errno = EIO;   // the file shrank under us
      return false;
    }
    if (errno != EXDEV && errno != ENOSYS && errno != EOPNOTSUPP && errno != EINVAL) return false;
    char buffer[65536];
    while (inAt < size) {
      size_t want = std::min<off_t>(size - inAt, static_cast<off_t>(sizeof buffer));
      ssize_t got = ::pread(from, buffer, want, inAt);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) {
        if (got == 0) errno = EIO;
        return false;
      }
      for (ssize_t done = 0; done < got;) {
        ssize_t put = ::pwrite(to, buffer + done, static_cast<size_t>(got - done), outAt);
        if (put < 0 && errno == EINTR) continue;
        if (put < 0) return false;
        done += put;
        outAt += put;
      }
      inAt += got;
    }
  }
  return true;
}

// A name of our form for a finished unnamed file, in its directory, with
// the stop signals' handler told of it; empty (errno set) when none.
std::string NameBeside(int fd, const std::string& dir) {
  static unsigned counter = 0;
  for (int attempt = 0; attempt < 100; attempt++) {
    char tail[16];
    std::snprintf(tail, sizeof tail, "L%05x", (counter++ + static_cast<unsigned>(::time(nullptr))) & 0xfffff);
    std::vector<char> buf(dir.size() + 64);
    if (!FormatTemporaryName(buf.data(), buf.size(), dir.c_str(), tail)) {
      errno = ENAMETOOLONG;
      return std::string();
    }
    StopSignalsHeld held;
    if (NameUnnamedTemporary(fd, buf.data())) {
      AddPendingOutput(buf.data());
      return buf.data();
    }
    if (errno != EEXIST) return std::string();
  }
  return std::string();
}

// Writes the finished temporary through the target itself, for a file with
// more than one name. The old bytes are first copied aside, to a file that
// is kept (and named in the message) when the writing fails, and that a
// kill midway leaves too; it goes once the target holds the new bytes.
bool WriteThroughTarget(SafeOutput& out, int fd) {
  struct stat st;
  if (::fstat(fd, &st) != 0) return false;
  struct stat old;
  if (::stat(out.target.c_str(), &old) != 0) return false;
  // Beside the target, named after it where the name leaves room.
  const size_t slash = out.target.rfind('/');
  const size_t baseSize = out.target.size() - (slash == std::string::npos ? 0 : slash + 1);
  std::string aside = baseSize + 11 <= NAME_MAX ? out.target + "-OLD-XXXXXX" : out.directory + "ZANT-OLD-XXXXXX";
  std::vector<char> buf(aside.begin(), aside.end());
  buf.push_back('\0');
  int copy = ::mkstemp(buf.data());
  if (copy < 0) return false;
  aside = buf.data();
  int target = ::open(out.target.c_str(), O_RDWR | O_CLOEXEC);
  bool ok = target >= 0 && CopyWholeFile(target, copy, old.st_size) && ::fsync(copy) == 0;
  int error = errno;
  ::close(copy);
  if (!ok) {   // the target is untouched yet: no copy is needed
    if (target >= 0) ::close(target);
    ::unlink(aside.c_str());
    errno = error;
    return false;
  }
  ok = CopyWholeFile(fd, target, st.st_size) && ::ftruncate(target, st.st_size) == 0 &&
       (!out.durable || ::fsync(target) == 0);
  error = errno;
  if (::close(target) != 0 && ok) {
    ok = false;
    error = errno;
  }
  if (ok) {
    ::unlink(aside.c_str());
  } else {
    out.keptOld = aside;
  }
  errno = error;
  return ok;
}

}  // namespace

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
  const int fd = ::fileno(stream);
  const bool unnamed = out.temporary.empty();
  errno = 0;
  // A full disk may show only when the buffered bytes are written, or when
  // the system writes them out; the file must not pass for written before.
  // Written through the target, it is the target that must reach the disk.
  bool ok = !InjectedOutputFault() && std::fflush(stream) == 0 && !std::ferror(stream) &&
            (!out.durable || out.throughLinks || ::fsync(fd) == 0);
  int error = errno;
  bool placed = false;   // the target holds the new bytes
  if (ok && out.throughLinks) {
    ok = !InjectedOutputFault() && WriteThroughTarget(out, fd);
    error = errno;
    placed = ok;
  } else if (ok && unnamed) {
    // A new target takes the file's name at once; an existing one is
    // replaced by the rename below, from a name of our own.
    struct stat st;
    if (::lstat(out.target.c_str(), &st) != 0 && errno == ENOENT) {
      if (InjectedOutputFault()) {
        ok = false;
        error = errno;
      } else if (NameUnnamedTemporary(fd, out.target.c_str())) {
        placed = true;
      } else if (errno != EEXIST) {
        ok = false;
        error = errno;
      }
    }
    if (ok && !placed) {
      out.temporary = NameBeside(fd, out.directory);
      if (out.temporary.empty()) {
        ok = false;
        error = errno;
      }
    }
  }
  if (std::fclose(stream) != 0 && ok) {
    ok = false;
    error = errno;
  }
  if (ok && !placed && !out.throughLinks && (InjectedOutputFault() || PutInPlace(out) != 0)) {
    ok = false;
    error = errno;
  }
  if (!ok && placed && !out.throughLinks) ::unlink(out.target.c_str());   // a new file only
  if (!out.temporary.empty()) {
    if (!ok || out.throughLinks) ::unlink(out.temporary.c_str());
    ForgetPendingOutput(out.temporary);
  }
  out.temporary.clear();
  errno = ok ? 0 : (error ? error : EIO);
  return ok;
}

std::string DescribeOutputFailure(const SafeOutput& out, int error) {
  std::string why = std::strerror(error ? error : EIO);
  if (!out.keptOld.empty()) why += " (the old contents are kept in \"" + out.keptOld + "\")";
  return why;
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

