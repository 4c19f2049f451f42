// The emergency save of an edited level on the way out of the program.
#include "level/recovery.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "level/level.h"
#include "level/records.h"
#include "level/save.h"
#include "platform/files.h"
#include "platform/signals.h"
#include "services/shell.h"
#include "wad/bytes.h"
#include "wad/memory.h"
#include "wad/swap.h"
#include "wad/wadfile.h"

namespace {

std::string LastFile;

// Where a call stands: a fatal error inside the full attempt (the node
// builder's BUG, a failed scratch file) comes back here as a nested call,
// which then writes the object arrays; any other nested call does nothing,
// so the emergency save never runs into itself.
enum Stage { Idle, TryingFull, WritingObjects };
Stage CurrentStage = Idle;

// The file being written: plain system calls through one static buffer, so
// that writing needs no memory (the allocator may be what failed).
struct RawWriter {
  int fd = -1;
  bool failed = false;
  int error = 0;
  int64_t position = 0;   // bytes handed to Put so far
  size_t used = 0;
  uint8_t buffer[32768];
};
RawWriter Out;

void FlushOut() {
  size_t done = 0;
  while (!Out.failed && done < Out.used) {
    ssize_t n = ::write(Out.fd, Out.buffer + done, Out.used - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      Out.failed = true;
      Out.error = n < 0 ? errno : EIO;
      break;
    }
    done += static_cast<size_t>(n);
  }
  Out.used = 0;
}

void Put(const void* bytes, size_t size) {
  const uint8_t* p = static_cast<const uint8_t*>(bytes);
  while (size > 0 && !Out.failed) {
    size_t room = sizeof Out.buffer - Out.used;
    size_t n = size < room ? size : room;
    std::memcpy(Out.buffer + Out.used, p, n);
    Out.used += n;
    Out.position += static_cast<int64_t>(n);
    p += n;
    size -= n;
    if (Out.used == sizeof Out.buffer) FlushOut();
  }
}

void Put32(int32_t v) {
  uint8_t b[4];
  StoreInt32(b, v);
  Put(b, 4);
}

// The records as the level entries hold them (level/records.h), through a
// buffer on the stack: no memory is taken.
template <typename Record> void PutRecord(const Record& record) {
  uint8_t bytes[sizeof(Record)];
  EncodeRecord(record, bytes);
  Put(bytes, sizeof bytes);
}

// Swapped-out records come back through this buffer, a whole number of
// records at a time (the largest record is 30 bytes).
alignas(8) uint8_t ReadBuffer[30 * 1024];

// Writes `count` records of one kind from its array, or from its swap file
// when it is on disk; returns the records written. An array that is neither
// (its swap-in failed) or whose file ends early gives what could be read.
template <typename Record>
int32_t PutArray(const Record* table, ObjectKind kind, int32_t count, bool* lost) {
  if (count <= 0) return 0;
  if (table) {
    for (int32_t i = 0; i < count; i++) PutRecord(table[i]);
    return count;
  }
  const char* name = SwapFileOfKind(kind);
  int fd = name ? ::open(name, O_RDONLY) : -1;
  if (fd < 0) {
    *lost = true;
    return 0;
  }
  int32_t done = 0;
  const size_t perRead = sizeof ReadBuffer / sizeof(Record) * sizeof(Record);
  while (done < count) {
    size_t want = static_cast<size_t>(count - done) * sizeof(Record);
    if (want > perRead) want = perRead;
    size_t got = 0;
    while (got < want) {
      ssize_t n = ::read(fd, ReadBuffer + got, want - got);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      got += static_cast<size_t>(n);
    }
    for (size_t i = 0; i + sizeof(Record) <= got; i += sizeof(Record)) {
      Record r;
      std::memcpy(&r, ReadBuffer + i, sizeof r);
      PutRecord(r);
      done++;
    }
    if (got < want) {
      *lost = true;
      break;
    }
  }
  ::close(fd);
  return done;
}

// The directory and the header's pointer to it, once the data is written.
void FinishWad(const char* levelName, const int32_t sizes[10]) {
  int32_t directory = static_cast<int32_t>(Out.position);
  char name[8] = {};
  std::memcpy(name, levelName, std::strlen(levelName) < 8 ? std::strlen(levelName) : 8);
  Put32(12);
  Put32(0);
  Put(name, 8);
  int32_t start = 12;
  for (int i = 0; i < 10; i++) {
    char entry[8] = {};
    std::memcpy(entry, LevelEntryNames[i], std::strlen(LevelEntryNames[i]));
    Put32(start);
    Put32(sizes[i]);
    Put(entry, 8);
    start += sizes[i];
  }
  FlushOut();
  uint8_t offset[4];
  StoreInt32(offset, directory);
  if (!Out.failed && ::pwrite(Out.fd, offset, 4, 8) != 4) {
    Out.failed = true;
    Out.error = errno ? errno : EIO;
  }
}

void PutHeader() {
  Put("PWAD", 4);
  Put32(11);
  Put32(0);   // the directory offset, filled in at the end
}

// The five object arrays as they are; the derived entries empty.
void PutObjectsOnly(const char* levelName, bool* lost) {
  int32_t vertexes = LevelVertexesDuringSave();
  if (vertexes < 0 || vertexes > VertexCount) vertexes = VertexCount;
  int32_t sizes[10] = {};
  PutHeader();
  sizes[0] = PutArray(ThingTable, KindThing, ThingCount, lost) * ThingRecordSize;
  sizes[1] = PutArray(LineDefTable, KindLineDef, LineDefCount, lost) * LineDefRecordSize;
  sizes[2] = PutArray(SideDefTable, KindSideDef, SideDefCount, lost) * SideDefRecordSize;
  sizes[3] = PutArray(VertexTable, KindVertex, vertexes, lost) * VertexRecordSize;
  sizes[7] = PutArray(SectorTable, KindSector, SectorCount, lost) * SectorRecordSize;
  FinishWad(levelName, sizes);
}

void PutEntries(const char* levelName, const std::vector<uint8_t> entries[10]) {
  int32_t sizes[10];
  PutHeader();
  for (int i = 0; i < 10; i++) {
    Put(entries[i].data(), entries[i].size());
    sizes[i] = static_cast<int32_t>(entries[i].size());
  }
  FinishWad(levelName, sizes);
}

// The file is written as a file without a name where the file system
// allows, named only when complete, so that a kill leaves nothing; else
// under a temporary name of ours, which the next run removes if a kill
// left it. Either way a recovery file is whole or absent, and an earlier
// recovery file is never replaced.
char TemporaryName[4200];
bool TemporaryUnnamed = false;

// Where a recovery file may go, in this order: the current directory, the
// user's state directory, the temporary directory. Filled when needed,
// in static storage ("" for the current directory, else ending in '/').
constexpr int DirectoryCount = 3;
char Directories[DirectoryCount][4096];

bool Append(char* out, size_t size, const char* text) {
  size_t used = std::strlen(out), n = std::strlen(text);
  if (used + n >= size) return false;
  std::memcpy(out + used, text, n + 1);
  return true;
}

// Creates the directories of a path ending in '/', as mkdir -p does.
void MakeDirectories(char* path) {
  for (char* p = path + 1; *p; p++) {
    if (*p != '/') continue;
    *p = '\0';
    ::mkdir(path, 0700);   // one that exists already is fine; others fail later
    *p = '/';
  }
}

// The state directory is made only when a file is to go there.
void FindDirectories(bool create) {
  std::memset(Directories, 0, sizeof Directories);
  char* state = Directories[1];
  const char* xdg = std::getenv("XDG_STATE_HOME");
  const char* home = std::getenv("HOME");
  bool named = false;
  if (xdg && xdg[0] == '/') {
    named = Append(state, sizeof Directories[1], xdg) && Append(state, sizeof Directories[1], "/zant/");
  } else if (home && home[0] == '/') {
    named = Append(state, sizeof Directories[1], home) &&
            Append(state, sizeof Directories[1], "/.local/state/zant/");
  }
  if (!named)
    state[0] = '\0';
  else if (create)
    MakeDirectories(state);
  char* temp = Directories[2];
  const char* tmpdir = std::getenv("TMPDIR");
  if (!tmpdir || !*tmpdir) tmpdir = "/tmp";
  if (!Append(temp, sizeof Directories[2], tmpdir) || (temp[std::strlen(temp) - 1] != '/' && !Append(temp, sizeof Directories[2], "/")))
    temp[0] = '\0';
}

bool BeginRecoveryFile(const char* dir) {
  Out.position = 0;
  Out.used = 0;
  Out.fd = OpenUnnamedTemporary(*dir ? dir : ".", 0644);
  TemporaryUnnamed = Out.fd >= 0;
  if (!TemporaryUnnamed) {
    // Held off while the file exists but is not recorded for the handler.
    StopSignalsHeld held;
    Out.fd = MakeOwnTemporary(TemporaryName, sizeof TemporaryName, dir);
    if (Out.fd >= 0) KeepTemporaryForSignals(TemporaryName);
  }
  Out.failed = Out.fd < 0;
  Out.error = Out.failed ? errno : 0;
  return !Out.failed;
}

void DropTemporary() {
  if (TemporaryUnnamed) return;
  ::unlink(TemporaryName);
  DropTemporaryForSignals(TemporaryName);
}

void AbandonRecoveryFile() {
  if (Out.fd < 0) return;
  ::close(Out.fd);
  Out.fd = -1;
  DropTemporary();
}

// Gives the finished file its name: false (errno set) when it fails.
bool NameRecoveryFile(const char* finalName) {
  if (TemporaryUnnamed) return NameUnnamedTemporary(Out.fd, finalName);
  int reserved = ::open(finalName, O_WRONLY | O_CREAT | O_EXCL, 0644);
  if (reserved < 0) return false;
  ::close(reserved);
  if (::rename(TemporaryName, finalName) == 0) {
    DropTemporaryForSignals(TemporaryName);
    return true;
  }
  int error = errno;
  ::unlink(finalName);
  errno = error == EEXIST ? EIO : error;
  return false;
}

// The level name with ".R00" .. ".R99" in `dir`; false (errno set) when
// none is free or the file cannot take its name.
bool FinishRecoveryFile(const char* dir, const char* levelName, char* finalName, size_t size) {
  if (!Out.failed && ::fsync(Out.fd) != 0) {
    Out.failed = true;
    Out.error = errno;
  }
  bool named = false;
  int error = Out.error;
  for (int n = 0; n < 100 && !Out.failed; n++) {
    std::snprintf(finalName, size, "%s%s.R%02d", dir, levelName, n);
    if (NameRecoveryFile(finalName)) {
      named = true;
      break;
    }
    error = errno;   // EEXIST: all hundred names are taken
    if (errno != EEXIST) break;
  }
  if (::close(Out.fd) != 0 && named) {
    // The bytes were on the disk already (fsync): the file stands.
  }
  Out.fd = -1;
  if (named) return true;
  if (!TemporaryUnnamed || Out.failed) DropTemporary();
  errno = error ? error : EIO;
  return false;
}

int SwapSlotOf(ObjectKind kind) {
  switch (kind) {
    case KindThing: return 0;
    case KindLineDef: return 1;
    case KindSideDef: return 2;
    case KindVertex: return 3;
    default: return 4;
  }
}

// Why the rebuild cannot be trusted now, or null when it can.
const char* ReasonAgainstRebuild() {
  if (AllocatorFailed()) return "memory ran out";
  if (LevelVertexesDuringSave() >= 0) return "the program stopped during a save";
  struct Kind {
    const void* table;
    int32_t count;
    ObjectKind kind;
  };
  const Kind kinds[] = {{ThingTable, ThingCount, KindThing}, {LineDefTable, LineDefCount, KindLineDef},
                        {SideDefTable, SideDefCount, KindSideDef}, {VertexTable, VertexCount, KindVertex},
                        {SectorTable, SectorCount, KindSector}};
  // A swap-in that did not complete: its file is read directly instead.
  for (const Kind& k : kinds)
    if (k.count > 0 && !k.table && std::strcmp(SwapSlots[SwapSlotOf(k.kind)].fileName, NoSwapFile) == 0)
      return "an object array could not be read back";
  return nullptr;
}

// A rebuild over references that lead nowhere would only fail; the arrays
// are in memory when this runs.
bool ReferencesInRange() {
  for (int i = 0; i < LineDefCount; i++) {
    const LineDef& l = LineDefTable[i];
    if (l.start < 0 || l.start >= VertexCount || l.end < 0 || l.end >= VertexCount) return false;
    if (l.sidedef1 < -1 || l.sidedef1 >= SideDefCount || l.sidedef2 < -1 || l.sidedef2 >= SideDefCount)
      return false;
  }
  for (int i = 0; i < SideDefCount; i++)
    if (SideDefTable[i].sector < -1 || SideDefTable[i].sector >= SectorCount) return false;
  return true;
}

// The full save: the entries a save with a rebuild writes. False, with the
// reason, when it cannot be had.
bool RebuildForRecovery(std::vector<uint8_t> entries[10], const char** reason) {
  if ((*reason = ReasonAgainstRebuild())) return false;
  RequireObjects(KindThing, KindLineDef, KindSideDef, KindVertex, KindSector);
  if (!ReferencesInRange()) {
    *reason = "the level refers to objects that do not exist";
    return false;
  }
  try {
    const char* refusal = nullptr;
    if (RebuildLevelEntries(entries, &refusal)) return true;
    *reason = refusal;
  } catch (const std::bad_alloc&) {
    *reason = "memory ran out";
  }
  return false;
}

// Why the current directory could not take the recovery file, when it
// went elsewhere; empty otherwise.
char ElsewhereBecause[128];

RecoveryOutcome Report(FILE* out, const char* level, const char* file, bool full, const char* why,
                       bool lost) {
  if (!file) {
    std::fprintf(out, "\nThe unsaved changes of level %s could not be saved to a recovery file (%s).\n",
                 level, why);
    WriteLog("\tThe unsaved changes of level %s could not be saved to a recovery file (%s).\n", level, why);
    std::fflush(out);
    return RecoveryFailed;
  }
  if (full) {
    std::fprintf(out, "\nThe unsaved changes of level %s were saved to \"%s\".\n", level, file);
  } else {
    std::fprintf(out,
                 "\nThe unsaved changes of level %s were saved to \"%s\", without its nodes (%s): "
                 "the next save rebuilds them.%s\n",
                 level, file, why, lost ? " Some objects could not be read back and are missing." : "");
  }
  if (ElsewhereBecause[0])
    std::fprintf(out, "The current directory could not take it (%s).\n", ElsewhereBecause);
  std::fprintf(out, "To go on with it, start the program with -pw %s and edit level %s.\n", file, level);
  WriteLog(": Emergency save of level %s to \"%s\" (%s%s%s).\n", level, file,
           full ? "with rebuilt nodes" : "objects only: ", full ? "" : why, lost ? "; objects missing" : "");
  std::fflush(out);
  LastFile = file;
  LevelChanged = 0;   // safe now: a later exit path writes no second file
  return full ? RecoveryFull : RecoveryObjectsOnly;
}

char LevelNameText[9];
char FinalName[4200];

// Writes the recovery file with `put` in the first directory that takes
// it; false (errno: the current directory's reason) when none does.
template <typename Put> bool WriteRecoveryFile(Put put) {
  FindDirectories(true);
  ElsewhereBecause[0] = '\0';
  int firstError = 0;
  for (int i = 0; i < DirectoryCount; i++) {
    if (i > 0 && !Directories[i][0]) continue;
    if (BeginRecoveryFile(Directories[i])) {
      put();
      if (FinishRecoveryFile(Directories[i], LevelNameText, FinalName, sizeof FinalName)) {
        if (i > 0) {
          const char* text = std::strerror(firstError ? firstError : EIO);
          ElsewhereBecause[0] = '\0';
          Append(ElsewhereBecause, sizeof ElsewhereBecause, text);
        }
        return true;
      }
    }
    if (i == 0) firstError = errno;
  }
  errno = firstError ? firstError : EIO;
  return false;
}

RecoveryOutcome WriteObjectsOnly(FILE* out, const char* why) {
  bool lost = false;
  if (!WriteRecoveryFile([&] {
        lost = false;
        PutObjectsOnly(LevelNameText, &lost);
      }))
    return Report(out, LevelNameText, nullptr, false, std::strerror(errno), false);
  return Report(out, LevelNameText, FinalName, false, why, lost);
}

[[noreturn]] void StopForSignal(int signal) { FatalError("stopped by %s", DescribeStopSignal(signal)); }

}  // namespace

const std::string& LastRecoveryFileName() { return LastFile; }

void RemoveStrayRecoveryTemporaries() {
  FindDirectories(false);
  if (Directories[1][0]) RemoveStrayTemporaries(Directories[1]);
}

void InstallEmergencySave() {
  SetFatalExitSave([](FILE* out) { EmergencySave(out); });
  CatchStopSignals(StopForSignal);
}

RecoveryOutcome EmergencySave(FILE* out) {
  if (CurrentStage == TryingFull) {
    // The full attempt ended in a fatal error of its own: this call comes
    // from that error's FatalError, and the object arrays are written now.
    CurrentStage = WritingObjects;
    AbandonRecoveryFile();
    return WriteObjectsOnly(out, "the rebuild failed");
  }
  if (CurrentStage != Idle || !LevelEntry || !LevelChanged) return RecoveryNotNeeded;
  struct StageReset {
    ~StageReset() { CurrentStage = Idle; }
  } reset;
  std::memset(LevelNameText, 0, sizeof LevelNameText);
  std::memcpy(LevelNameText, LevelEntry->dir.name, 8);
  LastFile.clear();

  CurrentStage = TryingFull;
  std::vector<uint8_t> entries[10];
  const char* why = nullptr;
  if (RebuildForRecovery(entries, &why)) {
    if (WriteRecoveryFile([&] { PutEntries(LevelNameText, entries); }))
      return Report(out, LevelNameText, FinalName, true, nullptr, false);
    why = "the full save could not be written";
  }
  CurrentStage = WritingObjects;
  return WriteObjectsOnly(out, why);
}
