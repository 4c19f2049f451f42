// Files, as the rest of the program sees them: stdio streams whose names are
// resolved without regard to case, because the program upper-cases the names
// the user types while Linux keeps them as created.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <sys/types.h>

// Opens like fopen. For reading, and when writing over a file that already
// exists under another case, a name that does not exist exactly is looked up
// case-insensitively one path component at a time.
FILE* OpenFile(const char* name, const char* mode);
bool FileExists(const char* name);              // exists under any case
int RemoveFile(const char* name);               // 0 on success
int RenameFile(const char* from, const char* to); // 0 on success
// Whether two names lead to the same existing file.
bool SameFile(const char* a, const char* b);
// The name an existing file really has on disk (the name itself if none).
std::string ResolveFileName(const char* name);
// The full path of a name (resolved as above), for telling the user where
// a file is; the name itself when there is no current directory.
std::string FullPathOf(const char* name);
// The directory the program keeps its cache in, $XDG_CACHE_HOME/zant or
// ~/.cache/zant, created when missing; "" when there is none to be had.
std::string UserCacheDirectory();

// Writing an output file so that no failure can destroy what was there: the
// data goes to a temporary file beside the target, which takes the target's
// place by a rename only once it is complete. A name that is a symbolic link
// writes the file the link names; the link stays. The temporary file has no
// name until it is complete, where the file system allows (a kill then
// leaves nothing behind); elsewhere it is named as MakeOwnTemporary names
// files, so that the next run removes it. A target with more than one hard
// link is written through instead, keeping its links, owner and mode; its
// old bytes are copied aside first, and that copy is kept (keptOld) when the
// writing through fails.
enum OutputStatus {
  OutputOk,            // may be written (or: opened)
  OutputNotRegular,    // a device, a FIFO, a directory: never replaced by a file
  OutputNotWritable,   // the user may not write it, as an in-place write would fail
  OutputCannotCreate,  // its directory is missing, closed to the user or read-only (errno)
  OutputFailed,        // the system refused (errno tells why)
};
// Whether the file a name leads to may be replaced by an output file.
OutputStatus CheckOutputFile(const char* name);

struct SafeOutput;
void AbandonSafeOutput(SafeOutput& out);

struct SafeOutput {
  FILE* stream = nullptr;   // the temporary file, open for writing
  std::string target;       // the file it will replace (links followed)
  std::string temporary;     // empty while the temporary file has no name
  std::string directory;     // the target's directory ("" or ending in '/')
  // Written through the target (several links); a caller may clear it
  // before the finish, for a target whose old bytes are still read.
  bool throughLinks = false;
  std::string keptOld;       // the copy of the old bytes a failure left
  // Whether the file must be on the disk before it takes the target's
  // place. A writer whose output can be made again from a source it leaves
  // alone may go without, and save the wait.
  bool durable = true;
  SafeOutput() = default;
  SafeOutput(const SafeOutput&) = delete;
  SafeOutput& operator=(const SafeOutput&) = delete;
  ~SafeOutput() { AbandonSafeOutput(*this); }   // not finished: nothing happened
};

// Checks the target as CheckOutputFile does and opens a new temporary file
// beside it (mode as for fopen: "w" or "wb") with the permission bits of the
// file it will replace. OutputOk when out.stream is ready.
OutputStatus BeginSafeOutput(SafeOutput& out, const char* name, const char* mode);
// Closes the temporary file, making sure every byte reached the disk, and
// renames it over the target. False (errno set) when any of that fails: the
// temporary file is then removed and the target left as it was.
bool FinishSafeOutput(SafeOutput& out);
// The reason for a failure of FinishSafeOutput for a message: the system's
// text for `error`, and where the old bytes are when a write through the
// target failed midway.
std::string DescribeOutputFailure(const SafeOutput& out, int error);
// AbandonSafeOutput closes and removes the temporary file.
// RemovePendingOutputs removes every temporary file not yet finished or
// abandoned; the shell runs it as a clean-up step of a fatal exit, which
// leaves without unwinding (shell/shell.h).
void RemovePendingOutputs();

// Removes the temporary files of every output not finished yet, at once.
// Safe in a signal handler (it calls unlink() only, on names kept in static
// storage), for a signal that ends the program (platform/signals.h).
void RemovePendingOutputsNow();
// A temporary file written outside BeginSafeOutput (the emergency save,
// which must not allocate): MakeKeptTemporary creates it as mkstemp does
// (the template's XXXXXX replaced; the descriptor, or -1 with errno) and
// names it for RemovePendingOutputsNow, with the stop signals held off
// meanwhile, so that a stop signal arriving while it exists removes it too;
// DropTemporaryForSignals when it is renamed or removed. Neither allocates.
int MakeKeptTemporary(char* nameTemplate);
void KeepTemporaryForSignals(const char* name);
void DropTemporaryForSignals(const char* name);

// Every write and seek of an output file goes through these two (and the
// close and rename of FinishSafeOutput), so that a test can make any one
// of them fail.
size_t WriteOutput(FILE* out, const void* bytes, size_t size);   // as fwrite
int SeekOutput(FILE* out, long offset, int whence);               // as fseek

// Test hook: the output operations above are counted from this call on;
// with failAt n > 0 the n-th of them fails once, as on a full disk
// (ENOSPC; the write writes nothing). 0: none fails.
void SetOutputFault(int failAt);
int OutputOperationCount();

// Appends `size` bytes of `in`, from its offset `from`, to the end of `out`,
// leaving `out` positioned after them. The copy is made by the system where
// it can, with no buffer of ours in between (a WAD copied whole except its
// levels is mostly this). The position of `in` is unchanged. It counts as
// one output operation for the test hook above.
enum CopyStatus {
  CopyDone,
  CopyInputEnded,    // `in` ends before the range does
  CopyReadFailed,    // errno tells why
  CopyWriteFailed,   // errno tells why
};
CopyStatus CopyFileRange(FILE* out, FILE* in, int64_t from, int64_t size);

// A file-size limit ends a process that writes past it with SIGXFSZ; ignored,
// the write fails instead and the program reports it like a full disk.
void IgnoreFileSizeSignal();

// Where the user's own configuration lives: $XDG_CONFIG_HOME, or ~/.config
// when it is unset or empty ($HOME). Empty when neither is known.
std::string UserConfigDirectory();
// The directory that holds the running program's file; empty when unknown.
std::string ProgramDirectory();

// A fresh, unused temporary file name in $TMPDIR (or /tmp) whose file part
// begins with the prefix. Empty when none can be had. With the prefix
// "{ZANT}" the name is one of ours, as MakeOwnTemporary makes them.
std::string MakeTempFileName(const char* prefix);

// The names of the regular files (or links to them) in a directory, sorted;
// empty when it cannot be read.
std::vector<std::string> ListDirectoryFiles(const char* dir);
// An environment variable's value, or null when unset or empty.
const char* EnvironmentValue(const char* name);

// $TMPDIR, or /tmp.
std::string TemporaryDirectory();

// Temporary files of our own: "{ZANT}<process number>-XXXXXX", so that a
// later run can tell the file of a process that no longer exists (left by
// a kill) and remove it, and never touches any other file.
// MakeOwnTemporary creates one in `dir` ("" or ending in '/') as mkstemp
// does, the name left in `buffer`; the descriptor, or -1 with errno. It
// does not allocate.
int MakeOwnTemporary(char* buffer, size_t size, const char* dir);
// Removes the temporary files of ours in `dir` whose process is gone
// (regular files of this user only); how many.
int RemoveStrayTemporaries(const char* dir);
// The same for the current directory and the temporary directory, at the
// start of the program. (Every output's own directory is looked through
// when the first output goes there.)
void RemoveStrayTemporariesAtStart();
// A file without a name in `dir` (O_TMPFILE), open for reading and
// writing: -1 (errno set) where the file system cannot make one.
// NameUnnamedTemporary gives it a name (which must not exist); false with
// errno. Neither allocates.
int OpenUnnamedTemporary(const char* dir, mode_t bits);
bool NameUnnamedTemporary(int fd, const char* name);
// Test hook: false acts as on a file system without unnamed files.
void UseUnnamedTemporaries(bool allowed);
