// Files: stdio streams under names that are matched without regard to case.
// The program upper-cases every name the user gives it, as the old system
// did where names had no case; here a name that does not exist as written is
// looked up one path component at a time, ignoring case.
#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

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
