#include "platform/files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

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
TEST(Files, SafeOutputReplacesOnlyWhenComplete) {
  ScratchDir dir;
  fs::create_directory("sub");
  WriteText("sub/Level.wad", "old");
  fs::create_symlink("sub/new.wad", "NEW.LNK");   // dangling
  fs::create_symlink("LOOP.B", "LOOP.A");
  fs::create_symlink("LOOP.A", "LOOP.B");
  auto write = [](const char* name, const char* text, bool durable = true) {
    SafeOutput out;
    if (BeginSafeOutput(out, name, "w") != OutputOk) return false;
    out.durable = durable;
    EXPECT_EQ(fs::path(out.temporary).filename().string().size(), 12u) << out.temporary;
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
