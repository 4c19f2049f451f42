#include "platform/files.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/testenv.h"

namespace fs = std::filesystem;

namespace {

void WriteText(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

std::string ReadText(FILE* f) {
  std::string out;
  int c;
  while ((c = std::fgetc(f)) != EOF) out += static_cast<char>(c);
  std::fclose(f);
  return out;
}

}  // namespace

TEST(Files, ReadsWhateverTheCaseOfEveryComponent) {
  ScratchDir dir;
  fs::create_directories("Heretic/Levels");
  WriteText("Heretic/Levels/MyMap.wad", "map");
  WriteText("plain.wad", "plain");
  for (const char* name : {"HERETIC/LEVELS/MYMAP.WAD", "heretic/levels/mymap.wad",
                           "./HERETIC//Levels/MYMAP.WAD"}) {
    FILE* f = OpenFile(name, "rb");
    ASSERT_NE(f, nullptr) << name;
    EXPECT_EQ(ReadText(f), "map");
    EXPECT_TRUE(FileExists(name));
  }
  FILE* f = OpenFile((dir.path + "/PLAIN.WAD").c_str(), "r");   // absolute names too
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(ReadText(f), "plain");
  EXPECT_EQ(ResolveFileName("HERETIC/LEVELS/MYMAP.WAD"), "Heretic/Levels/MyMap.wad");
  EXPECT_EQ(ResolveFileName("MISSING/MYMAP.WAD"), "MISSING/MYMAP.WAD");
  EXPECT_EQ(OpenFile("HERETIC/MYMAP.WAD", "rb"), nullptr);
  EXPECT_FALSE(FileExists("NOPE.WAD"));
}

TEST(Files, ExactNameWinsOverOtherCases) {
  ScratchDir dir;
  WriteText("MAP.WAD", "upper");
  WriteText("map.wad", "lower");
  EXPECT_EQ(ReadText(OpenFile("map.wad", "rb")), "lower");
  EXPECT_EQ(ReadText(OpenFile("MAP.WAD", "rb")), "upper");
  // Of several matches the choice is stable: the smallest name.
  EXPECT_EQ(ResolveFileName("Map.wad"), "MAP.WAD");
}

TEST(Files, WritingReplacesAnExistingFileAndCreatesNewOnesAsGiven) {
  ScratchDir dir;
  fs::create_directory("out");
  WriteText("out/level.wad", "old");
  FILE* f = OpenFile("OUT/LEVEL.WAD", "wb");
  ASSERT_NE(f, nullptr);
  std::fputs("new", f);
  std::fclose(f);
  EXPECT_EQ(ReadText(OpenFile("out/level.wad", "rb")), "new");
  EXPECT_EQ(std::distance(fs::directory_iterator("out"), fs::directory_iterator()), 1);

  f = OpenFile("OUT/NEW.WAD", "ab");   // directory found, file named as given
  ASSERT_NE(f, nullptr);
  std::fclose(f);
  EXPECT_TRUE(fs::exists("out/NEW.WAD"));
  EXPECT_FALSE(fs::exists("OUT"));
}

TEST(Files, RenameAndRemoveFindTheFile) {
  ScratchDir dir;
  WriteText("level.wad", "x");
  WriteText("other.bak", "y");
  EXPECT_EQ(RenameFile("LEVEL.WAD", "LEVEL.BAK"), 0);
  EXPECT_TRUE(fs::exists("LEVEL.BAK"));
  EXPECT_FALSE(fs::exists("level.wad"));
  EXPECT_EQ(RenameFile("level.bak", "OTHER.BAK"), 0);   // replaces other.bak
  EXPECT_EQ(ReadText(OpenFile("other.bak", "rb")), "x");
  EXPECT_EQ(std::distance(fs::directory_iterator("."), fs::directory_iterator()), 1);
  EXPECT_EQ(RemoveFile("OTHER.BAK"), 0);
  EXPECT_FALSE(FileExists("other.bak"));
  EXPECT_NE(RemoveFile("OTHER.BAK"), 0);
  EXPECT_NE(RenameFile("GONE", "X"), 0);
}

TEST(Files, DirectoriesDoNotOpenAsFiles) {
  ScratchDir dir;
  fs::create_directory("Sub");
  EXPECT_EQ(OpenFile("SUB", "rb"), nullptr);
  EXPECT_EQ(OpenFile("Sub", "rb"), nullptr);
}

TEST(Files, TemporaryNamesAreFreshAndCarryThePrefix) {
  ScratchDir dir;
  const char* old = std::getenv("TMPDIR");
  std::string saved = old ? old : "";
  setenv("TMPDIR", dir.path.c_str(), 1);
  std::string a = MakeTempFileName("{ZANT}");
  std::string b = MakeTempFileName("{ZANT}");
  setenv("TMPDIR", (dir.path + "/missing").c_str(), 1);
  std::string none = MakeTempFileName("{ZANT}");
  unsetenv("TMPDIR");
  std::string fallback = MakeTempFileName("{ZANT}");
  if (old) setenv("TMPDIR", saved.c_str(), 1);

  EXPECT_NE(a, b);
  for (const std::string& name : {a, b}) {
    fs::path p(name);
    EXPECT_EQ(p.parent_path(), fs::path(dir.path));
    EXPECT_EQ(p.filename().string().rfind("{ZANT}", 0), 0u) << name;
    EXPECT_TRUE(fs::exists(p));   // reserved, so no one else takes it
  }
  EXPECT_EQ(none, "");
  EXPECT_EQ(fs::path(fallback).parent_path(), fs::path("/tmp"));
  EXPECT_EQ(fs::path(fallback).filename().string().rfind("{ZANT}", 0), 0u);
  fs::remove(fallback);
}

// The safe writer of output files: links followed to the file they name
// (even one that does not exist yet), a loop of links refused, the old
// file's name resolved without regard to case, and nothing left behind
// when the writing is abandoned or its rename fails.
// (With the named temporaries of a file system that has no unnamed files:
// the unnamed ones are tried below.)
TEST(Files, SafeOutputReplacesOnlyWhenComplete) {
  ScratchDir dir;
  UseUnnamedTemporaries(false);
  struct Restore {
    ~Restore() { UseUnnamedTemporaries(true); }
  } restore;
  fs::create_directory("sub");
  WriteText("sub/Level.wad", "old");
  fs::create_symlink("sub/new.wad", "NEW.LNK");   // dangling
  fs::create_symlink("LOOP.B", "LOOP.A");
  fs::create_symlink("LOOP.A", "LOOP.B");
  auto write = [](const char* name, const char* text, bool durable = true) {
    SafeOutput out;
    if (BeginSafeOutput(out, name, "w") != OutputOk) return false;
    out.durable = durable;
    std::string file = fs::path(out.temporary).filename().string();
    EXPECT_EQ(file, "{ZANT}" + std::to_string(::getpid()) + "-" + file.substr(file.size() - 6)) << file;
    std::fputs(text, out.stream);
    return FinishSafeOutput(out);
  };
  EXPECT_TRUE(write("SUB/LEVEL.WAD", "new"));
  EXPECT_EQ(ReadText(OpenFile("sub/Level.wad", "rb")), "new");
  EXPECT_TRUE(write("NEW.LNK", "through"));
  EXPECT_TRUE(fs::is_symlink("NEW.LNK"));
  EXPECT_EQ(ReadText(OpenFile("sub/new.wad", "rb")), "through");
  // Without the wait for the disk the old file is exchanged for the new
  // one and removed: the same files are left, through links as well.
  EXPECT_TRUE(write("SUB/LEVEL.WAD", "swapped", false));
  EXPECT_EQ(ReadText(OpenFile("sub/Level.wad", "rb")), "swapped");
  EXPECT_TRUE(write("NEW.LNK", "swapped through", false));
  EXPECT_TRUE(fs::is_symlink("NEW.LNK"));
  EXPECT_EQ(ReadText(OpenFile("sub/new.wad", "rb")), "swapped through");
  EXPECT_TRUE(write("sub/fresh.wad", "fresh", false));
  EXPECT_EQ(ReadText(OpenFile("sub/fresh.wad", "rb")), "fresh");
  fs::remove("sub/fresh.wad");
  EXPECT_TRUE(write("SUB/LEVEL.WAD", "new"));

  SafeOutput loop;
  EXPECT_EQ(BeginSafeOutput(loop, "LOOP.A", "w"), OutputFailed);
  EXPECT_EQ(errno, ELOOP);

  {
    SafeOutput abandoned;
    ASSERT_EQ(BeginSafeOutput(abandoned, "sub/Level.wad", "w"), OutputOk);
    std::fputs("lost", abandoned.stream);
  }
  SafeOutput unrenamed;
  ASSERT_EQ(BeginSafeOutput(unrenamed, "sub/Level.wad", "w"), OutputOk);
  fs::remove(unrenamed.temporary);
  EXPECT_FALSE(FinishSafeOutput(unrenamed));
  EXPECT_EQ(errno, ENOENT);
  EXPECT_EQ(ReadText(OpenFile("sub/Level.wad", "rb")), "new");
  std::vector<std::string> left;
  for (const auto& f : fs::recursive_directory_iterator(".")) left.push_back(f.path().filename().string());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"LOOP.A", "LOOP.B", "Level.wad", "NEW.LNK", "new.wad", "sub"}));
}

// What a stop signal's handler does before the program ends: every output
// still being written loses its temporary file, whatever outputs came and
// went before (their places are used again), and no target changes.
TEST(Files, PendingTemporariesAreRemovedAtOnceForASignal) {
  ScratchDir dir;
  UseUnnamedTemporaries(false);
  struct Restore {
    ~Restore() { UseUnnamedTemporaries(true); }
  } restore;
  for (int i = 0; i < 20; i++) {
    SafeOutput out;
    ASSERT_EQ(BeginSafeOutput(out, "DONE.WAD", "w"), OutputOk);
    std::fputs("done", out.stream);
    ASSERT_TRUE(FinishSafeOutput(out));
  }
  WriteText("A.WAD", "old a");
  SafeOutput a, b;
  ASSERT_EQ(BeginSafeOutput(a, "A.WAD", "w"), OutputOk);
  ASSERT_EQ(BeginSafeOutput(b, "B.WAD", "w"), OutputOk);
  std::fputs("new a", a.stream);
  std::fflush(a.stream);
  // An emergency save's own temporary, made outside the safe writer; one
  // made and dropped before it must not be removed by name afterwards.
  char gone[] = "{ZANT}XXXXXX", kept[] = "{ZANT}XXXXXX";
  int goneFd = MakeKeptTemporary(gone);
  ASSERT_GE(goneFd, 0);
  ::close(goneFd);
  DropTemporaryForSignals(gone);
  int keptFd = MakeKeptTemporary(kept);
  ASSERT_GE(keptFd, 0);
  ::close(keptFd);
  RemovePendingOutputsNow();
  EXPECT_TRUE(fs::exists(gone));
  EXPECT_FALSE(fs::exists(kept));
  EXPECT_FALSE(fs::exists(a.temporary));
  EXPECT_FALSE(fs::exists(b.temporary));
  EXPECT_FALSE(FinishSafeOutput(a));   // nothing left to rename
  EXPECT_EQ(ReadText(OpenFile("A.WAD", "rb")), "old a");
  EXPECT_EQ(ReadText(OpenFile("DONE.WAD", "rb")), "done");
  EXPECT_FALSE(fs::exists("B.WAD"));
}

namespace {

std::vector<std::string> FilesIn(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& f : fs::directory_iterator(dir)) names.push_back(f.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// A process killed (SIGKILL, no handler runs) in the middle of writing
// `name` over its old contents; the child's process number.
pid_t KilledWhileWriting(const char* name, bool unnamed) {
  pid_t pid = fork();
  if (pid == 0) {
    UseUnnamedTemporaries(unnamed);
    SafeOutput out;
    if (BeginSafeOutput(out, name, "w") != OutputOk) _exit(1);
    std::fputs("half", out.stream);
    std::fflush(out.stream);
    ::raise(SIGKILL);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFSIGNALED(status)) << status;
  return pid;
}

}  // namespace

// A kill while an output is written: an unnamed temporary goes with the
// process; a named one stays until a later run looks through the
// directory, which removes it and nothing else (not the file of a process
// still alive, not a name of another form, not a directory).
TEST(Files, AKilledWriterLeavesNothingOrWhatTheNextRunRemoves) {
  ScratchDir dir;
  WriteText("LEVEL.WAD", "old");
  KilledWhileWriting("LEVEL.WAD", true);
  EXPECT_EQ(FilesIn("."), std::vector<std::string>{"LEVEL.WAD"});

  pid_t dead = KilledWhileWriting("LEVEL.WAD", false);
  std::vector<std::string> left = FilesIn(".");
  ASSERT_EQ(left.size(), 2u);
  std::string stray = left[0] == "LEVEL.WAD" ? left[1] : left[0];
  EXPECT_EQ(stray.rfind("{ZANT}" + std::to_string(dead) + "-", 0), 0u) << stray;
  EXPECT_EQ(ReadText(OpenFile("LEVEL.WAD", "rb")), "old");

  const std::string mine = "{ZANT}" + std::to_string(::getpid()) + "-abcdef";
  const std::string deadDir = "{ZANT}" + std::to_string(dead) + "-dirdir";
  WriteText(mine, "in use");
  WriteText("{ZANT}abcdef", "another form");
  WriteText("{ZANT}" + std::to_string(dead) + "x-abcdef", "another form");
  WriteText("{ZANT}" + std::to_string(dead) + "-abc", "too short");
  fs::create_directory(deadDir);
  EXPECT_EQ(RemoveStrayTemporaries("."), 1);
  std::vector<std::string> kept = FilesIn(".");
  EXPECT_EQ(std::find(kept.begin(), kept.end(), stray), kept.end());
  EXPECT_EQ(kept.size(), 6u);
  EXPECT_EQ(RemoveStrayTemporaries("."), 0);
}

// Without a name until complete: a new target is the file itself, an old
// one is replaced by it; nothing else is ever in the directory.
TEST(Files, UnnamedTemporariesTakeTheirNameOnlyWhenComplete) {
  ScratchDir dir;
  WriteText("OLD.WAD", "old");
  for (const char* name : {"NEW.WAD", "OLD.WAD"}) {
    for (bool durable : {true, false}) {
      SafeOutput out;
      ASSERT_EQ(BeginSafeOutput(out, name, "w"), OutputOk);
      out.durable = durable;
      EXPECT_TRUE(out.temporary.empty()) << out.temporary;
      std::fputs(durable ? "durable" : "quick", out.stream);
      std::fflush(out.stream);
      for (const std::string& f : FilesIn(".")) EXPECT_TRUE(f == "OLD.WAD" || f == "NEW.WAD") << f;
      ASSERT_TRUE(FinishSafeOutput(out));
      EXPECT_EQ(ReadText(OpenFile(name, "rb")), durable ? "durable" : "quick");
    }
  }
  {
    SafeOutput abandoned;
    ASSERT_EQ(BeginSafeOutput(abandoned, "LOST.WAD", "w"), OutputOk);
    std::fputs("lost", abandoned.stream);
  }
  // A failure at the naming (as on a full disk) leaves the old file.
  SetOutputFault(2);
  SafeOutput failing;
  ASSERT_EQ(BeginSafeOutput(failing, "OLD.WAD", "w"), OutputOk);
  std::fputs("failing", failing.stream);
  EXPECT_FALSE(FinishSafeOutput(failing));
  SetOutputFault(0);
  EXPECT_EQ(ReadText(OpenFile("OLD.WAD", "rb")), "quick");
  EXPECT_EQ(FilesIn("."), (std::vector<std::string>{"NEW.WAD", "OLD.WAD"}));
}

// A file under several names is written through: every name shows the new
// bytes, the mode stays; a failure midway keeps the old bytes in a copy
// that the message names.
TEST(Files, AFileWithSeveralLinksIsWrittenThroughAndKeepsThem) {
  ScratchDir dir;
  WriteText("A.WAD", "old bytes");
  fs::create_hard_link("A.WAD", "B.WAD");
  ::chmod("A.WAD", 0640);
  SafeOutput out;
  ASSERT_EQ(BeginSafeOutput(out, "A.WAD", "w"), OutputOk);
  std::fputs("new", out.stream);
  ASSERT_TRUE(FinishSafeOutput(out));
  EXPECT_EQ(ReadText(OpenFile("B.WAD", "rb")), "new");
  EXPECT_EQ(fs::hard_link_count("A.WAD"), 2u);
  EXPECT_TRUE(SameFile("A.WAD", "B.WAD"));
  struct stat st;
  ASSERT_EQ(::stat("A.WAD", &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(FilesIn("."), (std::vector<std::string>{"A.WAD", "B.WAD"}));

  // Past a file-size limit: the small copy of the old bytes is made, the
  // larger new file cannot be written through.
  pid_t pid = fork();
  if (pid == 0) {
    std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit = {4096, 4096};
    setrlimit(RLIMIT_FSIZE, &limit);
    SafeOutput big;
    if (BeginSafeOutput(big, "B.WAD", "w") != OutputOk) _exit(2);
    std::string text(3000, 'x');
    std::fputs(text.c_str(), big.stream);
    std::fflush(big.stream);
    limit = {100, 100};
    setrlimit(RLIMIT_FSIZE, &limit);   // lowering is always allowed
    bool failed = !FinishSafeOutput(big);
    std::string why = DescribeOutputFailure(big, errno);
    bool named = why.find("the old contents are kept in \"") != std::string::npos;
    _exit(failed && named && !big.keptOld.empty() && ReadText(OpenFile(big.keptOld.c_str(), "rb")) == "new" ? 0
                                                                                                              : 1);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(fs::hard_link_count("A.WAD"), 2u);
}

// A new file whose directory the user must mend first.
TEST(Files, ANewFileInAMissingDirectoryCannotBeCreated) {
  ScratchDir dir;
  errno = 0;
  EXPECT_EQ(CheckOutputFile("NODIR/NEW.WAD"), OutputCannotCreate);
  EXPECT_EQ(errno, ENOENT);
  WriteText("FILE", "");
  EXPECT_EQ(CheckOutputFile("FILE/NEW.WAD"), OutputCannotCreate);
  EXPECT_EQ(CheckOutputFile("NEW.WAD"), OutputOk);
}
