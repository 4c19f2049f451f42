// The command prompt, driven through a pipe as a user would drive it: what
// it prints for every command, character for character.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "programs/prompt_run.h"
#include "support/testenv.h"
#include "support/wadwriter.h"

namespace {

const std::vector<std::string> Freedoom = {"-w", FreedoomWad, "+reminder1"};

const char* const HelpText =
    "?                                 -- to display this text\n"
    "B[uild] <WadFile>                 -- to build a new main WAD file\n"
    "C[reate] [episode [level]]        -- to create and edit a new (empty) level\n"
    "D[ump] <DirEntry> [outfile]       -- to dump a directory entry in hex\n"
    "E[dit] [episode [level]]          -- to edit a game level saving results to\n"
    "                                          a patch wad file\n"
    "G[roup] <WadFile>                 -- to group all patch wads in a file\n"
    "I[nsert] <RawFile> <DirEntry>     -- to insert a raw file in a patch wad file\n"
    "L[ist] <WadFile> [outfile]        -- to list the directory of a wadfile\n"
    "M[aster] [outfile]                -- to list the master directory\n"
    "Q[uit]                            -- to quit\n"
    "R[ead] <WadFile>                  -- to read a new wad patch file\n"
    "S[ave] <DirEntry> <WadFile>       -- to save one object to a separate file\n"
    "V[iew] [SpriteName]               -- to display the sprites\n"
    "W[ads]                            -- to display the open wads\n"
    "X[tract] <DirEntry> <RawFile>     -- to save (extract) one object to a raw file\n";

using Exchange = std::vector<std::pair<std::string, std::string>>;   // line typed, text printed

// Types every line in one run, then ends the input; the whole transcript
// must match.
void ExpectTranscript(const std::vector<std::string>& args, const std::string& startup,
                      const Exchange& exchange) {
  std::string input, expected = startup;
  for (const auto& [line, response] : exchange) {
    input += line + "\n";
    expected += PromptText + response;
  }
  expected += std::string(PromptText) + ClosingLines;
  ZantRun run = RunZant(args, input);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output, expected);
}

class PromptTest : public testing::Test {
 protected:
  ScratchDir dir;
};

TEST_F(PromptTest, HelpAndEndOfInput) {
  ExpectTranscript(Freedoom, FreedoomStartup(), {{"?", HelpText}});
}

TEST_F(PromptTest, QuitEndsThePromptAndIgnoresTheRest) {
  for (const char* quit : {"q", "QUIT", "quit now"}) {
    ZantRun run = RunZant(Freedoom, std::string(quit) + "\nw\n");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output, FreedoomStartup() + PromptText + ClosingLines);
  }
}

TEST_F(PromptTest, MistakesOfEveryCommand) {
  std::ofstream("raw.bin") << "raw data";
  const std::string main = FreedoomWad;
  std::string upperMain = main;
  for (char& c : upperMain) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  std::string mainLine = main.size() >= 20 ? main : main + std::string(20 - main.size(), ' ');
  ExpectTranscript(Freedoom, FreedoomStartup(), {
      {"", "[Please enter a command or ? for help.]\n"},
      {"    ", "[Please enter a command or ? for help.]\n"},
      {"ed 1 1", "[Unknown command \"ED\"!]\n"},
      {"hello world", "[Unknown command \"HELLO\"!]\n"},
      {"\tw", "[Unknown command \"\tW\"!]\n"},   // only blanks separate words
      {"ex", "[Unknown command \"EX\"!]\n"},
      {"b", "[Wad file name argument missing.]\n"},
      {"build " + main, "[File \"" + upperMain + "\" is opened and cannot be overwritten.]\n"},
      {"g", "[You need at least two open wad files if you want to group them.]\n"},
      {"group new.wad", "[You need at least two open wad files if you want to group them.]\n"},
      {"l", "[Wad file name argument missing.]\n"},
      {"list nothere.wad", "[Wad file \"NOTHERE.WAD\" is not open.]\n"},
      {"r", "[Wad file name argument missing.]\n"},
      {"d", "[Object name argument missing.]\n"},
      {"s", "[Object name argument missing.]\n"},
      {"save playpal.x out.wad", "[Invalid object name.]\n"},
      {"s PLAYPAL", "[Wad file name argument missing.]\n"},
      {"s playpal " + main, "[This Wad file is already in use.  You may not overwrite it.]\n"},
      {"i", "[Raw file name argument missing.]\n"},
      {"insert raw.bin", "[Object name argument missing.]\n"},
      {"i raw.bin NEWSOUND9", "[Invalid object name.]\n"},
      {"i raw.bin new.snd", "[Invalid object name.]\n"},
      {"x", "[Object name argument missing.]\n"},
      {"xtract a.b c", "[Invalid object name.]\n"},
      {"extract PLAYPAL", "[Raw file name argument missing.]\n"},
      {"x playpal " + main, "[You may not overwrite an opened Wad file with raw data.]\n"},
      {"e 5", "[Invalid game episode number (5).]\n"},
      {"edit x", "[Invalid game episode number (X).]\n"},
      {"e 1 0", "[Invalid game level number (0).]\n"},
      {"c 0 3", "[Invalid game episode number (0).]\n"},
      {"create 2 10", "[Invalid game level number (10).]\n"},
      {"w", mainLine + "  IWAD  (Main wad file)\n"},
  });
}

// A line longer than the buffer keeps its first 119 characters; the rest of
// it is dropped, not read as the next command.
TEST_F(PromptTest, OverlongLineKeepsItsBeginning) {
  std::string line = std::string(119, 'a') + std::string(100, 'w');
  ExpectTranscript(Freedoom, FreedoomStartup(),
                   {{line, "[Unknown command \"" + std::string(119, 'A') + "\"!]\n"}, {"", "[Please enter a command or ? for help.]\n"}});
}

void WritePatchWads() {
  FixtureWad level;
  AddLevel(level, "E1M1", ThingsLump({{0, 0, 90, 1, 7}}), {}, {}, VertexesLump({{0, 0}, {64, 0}}), {});
  level.Write("e1m1.wad");   // lower case on disk; the prompt upper-cases
  FixtureWad sound;
  sound.Add("NEWSOUND", {1, 2, 3});
  sound.Write("sound.wad");
}

TEST_F(PromptTest, WadsAfterRead) {
  WritePatchWads();
  std::ofstream("raw.bin") << "raw data";
  std::string main = FreedoomWad;
  std::string mainLine = main.size() >= 20 ? main : main + std::string(20 - main.size(), ' ');
  ExpectTranscript(Freedoom, FreedoomStartup(), {
      {"r e1m1.wad", "Loading patch WAD file: E1M1.WAD...\n   [Updating level E1M1]\n"},
      {"read sound.wad", "Loading patch WAD file: SOUND.WAD...\n   [Adding new entry NEWSOUND]\n"},
      {"r none.wad", "Warning: patch WAD file \"NONE.WAD\" doesn't exist.  Ignored.\n"},
      {"wads",
       mainLine + "  IWAD  (Main wad file)\n"
       "E1M1.WAD              PWAD  (Patch wad file for episode 1 level 1)\n"
       "SOUND.WAD             PWAD  (Patch wad file for NEWSOUND)\n"},
      {"g", "[Wad file name argument missing.]\n"},
      {"g e1m1.wad", "[File \"E1M1.WAD\" is opened and cannot be overwritten.]\n"},
      {"s things sound.wad", "[This Wad file is already in use.  You may not overwrite it.]\n"},
      {"i raw.bin e1m1", "[This Wad file is already in use (E1M1.WAD).  You may not overwrite it.]\n"},
      {"m e1m1.wad", "[File \"E1M1.WAD\" is opened and cannot be overwritten.]\n"},
      {"l sound.wad sound.wad", "[File \"SOUND.WAD\" is opened and cannot be overwritten.]\n"},
      {"d newsound e1m1.wad", "[File \"E1M1.WAD\" is opened and cannot be overwritten.]\n"},
  });
  // Nothing was written over the open files.
  EXPECT_EQ(ReadWholeFile("sound.wad").size(), 12u + 3u + 16u);
}

// An open WAD named another way (a path through ".", a link) is the same
// file: writing over it would destroy data the master directory still
// reads from.
TEST_F(PromptTest, OpenWadsAreRefusedUnderAnyNameOfTheirFile) {
  FixtureWad main;
  main.type = "IWAD";
  main.Add("PLAYPAL", {1, 2, 3}).Add("COLORMAP", {4, 5});
  main.Write("main.wad");
  WritePatchWads();
  std::filesystem::create_symlink("sound.wad", "link.wad");
  const std::vector<uint8_t> mainBytes = ReadWholeFile("main.wad"), soundBytes = ReadWholeFile("sound.wad");
  std::string startup = MissingConfigWarning() + "Main WAD file: main.wad.\n"
                        "\nLoading main WAD file: main.wad...\n";
  ZantRun run = RunZant({"-w", "main.wad", "+reminder1", "-pw", "sound.wad"},
                        "b ./main.wad\ng link.wad\ns playpal ./main.wad\nx playpal link.wad\n"
                        "m ./main.wad\nd playpal ./sound.wad\n");
  EXPECT_EQ(run.status, 0);
  std::string expected = std::string(PromptText) +
                         "[File \"./MAIN.WAD\" is opened and cannot be overwritten.]\n" + PromptText +
                         "[File \"LINK.WAD\" is opened and cannot be overwritten.]\n" + PromptText +
                         "[This Wad file is already in use.  You may not overwrite it.]\n" + PromptText +
                         "[You may not overwrite an opened Wad file with raw data.]\n" + PromptText +
                         "[File \"./MAIN.WAD\" is opened and cannot be overwritten.]\n" + PromptText +
                         "[File \"./SOUND.WAD\" is opened and cannot be overwritten.]\n" + PromptText +
                         ClosingLines;
  ASSERT_GE(run.output.size(), expected.size());
  EXPECT_EQ(run.output.substr(run.output.size() - expected.size()), expected) << run.output;
  EXPECT_EQ(ReadWholeFile("main.wad"), mainBytes);
  EXPECT_EQ(ReadWholeFile("sound.wad"), soundBytes);
}

TEST_F(PromptTest, PatchWadsFromTheCommandLineAreUpperCased) {
  WritePatchWads();
  std::vector<std::string> args = Freedoom;
  args.insert(args.end(), {"-file", "e1m1.wad", "sound.wad"});
  std::string startup = FreedoomStartup("Patch WAD file: e1m1.wad.\nPatch WAD file: sound.wad.\n") +
                        "Loading patch WAD file: E1M1.WAD...\n   [Updating level E1M1]\n"
                        "Loading patch WAD file: SOUND.WAD...\n   [Adding new entry NEWSOUND]\n";
  ZantRun run = RunZant(args, "w\n");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output.rfind(startup, 0), 0u) << run.output;
  EXPECT_NE(run.output.find("\nSOUND.WAD             PWAD  (Patch wad file for NEWSOUND)\n"), std::string::npos);
}

// An output the user can make possible (a directory to create, a file in
// the way of one) is refused like any other mistake, and the prompt goes on.
TEST_F(PromptTest, OutputsThatCannotBeCreatedAreRefused) {
  std::ofstream("PLAIN") << "a file, not a directory";
  const char* const cases[][2] = {
      {"m /nonexistent/out.txt", "[Cannot create \"/NONEXISTENT/OUT.TXT\": No such file or directory.]\n"},
      {"x playpal /nonexistent/raw", "[Cannot create \"/NONEXISTENT/RAW\": No such file or directory.]\n"},
      {"b /nonexistent/new.wad", "[Cannot create \"/NONEXISTENT/NEW.WAD\": No such file or directory.]\n"},
      {"b plain/new.wad", "[Cannot create \"PLAIN/NEW.WAD\": Not a directory.]\n"},
  };
  std::string input, expected = FreedoomStartup();
  for (const auto& c : cases) {
    input += std::string(c[0]) + "\n";
    expected += std::string(PromptText) + c[1];
  }
  ZantRun run = RunZant(Freedoom, input + "q\n");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output, expected + PromptText + ClosingLines);
}

// Without a display the editor and the viewer are refused, and the prompt
// goes on: they would otherwise wait in a window drawn off screen. Nothing
// but the refusal is said, with a runtime directory (where a Wayland display
// might have been) or without one.
TEST_F(PromptTest, WithoutADisplayTheGraphicsCommandsAreRefused) {
  const std::string refusal =
      "[Cannot switch to graphics mode: there is no display (DISPLAY and WAYLAND_DISPLAY are not set or "
      "cannot be reached).]\n";
  mkdir("runtime", 0700);
  for (const std::string& runtimeDir : {std::string(), dir.File("runtime")}) {
    SCOPED_TRACE(runtimeDir);
    ZantRun run = RunZant(Freedoom, "e 1 1\nc\nv\nq\n",
                          {.noDisplay = true, .runtimeDir = runtimeDir, .errorFile = "errors.txt"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output, FreedoomStartup() + PromptText + refusal + PromptText + refusal + PromptText + refusal +
                              PromptText + ClosingLines);
    std::ifstream errors("errors.txt");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(errors), {}), "");
  }
}

TEST_F(PromptTest, FilesThatCannotBeOpenedOrWrittenAreFatal) {
  // Old files that a failed write must leave whole.
  std::ofstream("OLD.RAW") << "old raw";
  std::ofstream("OLD.TXT") << "old listing";
  struct Case { const char* line; std::string printed; long fileSizeLimit = 0; };
  const Case cases[] = {
      {"i nothere.bin NEWSOUND", "\nProgram Error: *** error opening input file \"NOTHERE.BIN\" ***\n"},
      // Past a file-size limit (as on a full disk) the write fails: PLAYPAL
      // alone is 10752 bytes, the master listing far more.
      {"x playpal old.raw",
       "Saving directory entry data to \"OLD.RAW\".\n"
       "\nProgram Error: *** error writing to file ***\n", 4096},
      {"m old.txt",
       "Outputting master directory to \"OLD.TXT\".\n"
       "\nProgram Error: *** error writing to file ***\n", 4096},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    ZantRun run = RunZant(Freedoom, std::string(c.line) + "\nq\n", {.fileSizeLimit = c.fileSizeLimit});
    EXPECT_EQ(run.status, 5);
    EXPECT_EQ(run.output, FreedoomStartup() + PromptText + c.printed);
  }
  EXPECT_EQ(ReadWholeFile("OLD.RAW"), std::vector<uint8_t>({'o', 'l', 'd', ' ', 'r', 'a', 'w'}));
  std::vector<uint8_t> listing = ReadWholeFile("OLD.TXT");
  EXPECT_EQ(std::string(listing.begin(), listing.end()), "old listing");
  EXPECT_EQ(ZantTemporaries(), std::vector<std::string>{});
}

// Output names that must not be replaced by a file are refused like any
// other mistake, and leave what is there as it was: devices, FIFOs (which
// would block the write for ever), directories, files the user may not
// write, and the raw input of Insert. A link is written through; a file
// keeps its permission bits; a line from a script that ends in a carriage
// return names the file without it.
TEST_F(PromptTest, OutputFilesThatMustNotBeReplacedAreRefused) {
  namespace fs = std::filesystem;
  WritePatchWads();
  std::ofstream("RAW.BIN") << "raw data";
  std::ofstream("FOO.WAD") << "not a wad: raw data for Insert";
  std::ofstream("RO.TXT") << "read only";
  std::ofstream("RO.WAD") << "read only";
  std::ofstream("KEEP.RAW") << "kept";
  fs::permissions("RO.TXT", fs::perms(0444));
  fs::permissions("RO.WAD", fs::perms(0444));
  fs::permissions("KEEP.RAW", fs::perms(0640));
  ASSERT_EQ(mkfifo("FIFO", 0666), 0);
  ASSERT_EQ(mkfifo("FIFO.WAD", 0666), 0);
  fs::create_directory("DIR");
  fs::create_directory("real");
  fs::create_symlink("real/PLAYPAL.RAW", "LINK.RAW");
  // A scratch device node (a copy of /dev/null) where devices can be made.
  const bool device = mknod("DEVNODE", S_IFCHR | 0666, makedev(1, 3)) == 0;
  // The permissions are tested as "nobody" when the tests run as root.
  if (geteuid() == 0) {
    for (const auto& f : fs::recursive_directory_iterator(dir.path)) ASSERT_EQ(lchown(f.path().c_str(), 65534, 65534), 0);
    ASSERT_EQ(chown(dir.path.c_str(), 65534, 65534), 0);
  }
  Exchange exchange = {
      {"g fifo", "[\"FIFO\" is not a regular file.]\n"},
      {"s playpal dir", "[\"DIR\" is not a regular file.]\n"},
      {"x playpal fifo", "[\"FIFO\" is not a regular file.]\n"},
      {"m dir", "[\"DIR\" is not a regular file.]\n"},
      {"l sound.wad fifo", "[\"FIFO\" is not a regular file.]\n"},
      {"i raw.bin fifo", "[\"FIFO.WAD\" is not a regular file.]\n"},
      {"b ro.txt", "[You may not write to \"RO.TXT\".]\n"},
      {"d playpal ro.txt", "[You may not write to \"RO.TXT\".]\n"},
      {"i raw.bin ro", "[You may not write to \"RO.WAD\".]\n"},
      {"i foo.wad foo", "[\"FOO.WAD\" is both the input and the output.]\n"},
      {"x playpal link.raw", "Saving directory entry data to \"LINK.RAW\".\n"},
      {"x playpal keep.raw", "Saving directory entry data to \"KEEP.RAW\".\n"},
      {"x playpal out.raw\r", "Saving directory entry data to \"OUT.RAW\".\n"},
  };
  if (device) {
    exchange.push_back({"b devnode", "[\"DEVNODE\" is not a regular file.]\n"});
    exchange.push_back({"d playpal devnode", "[\"DEVNODE\" is not a regular file.]\n"});
  }
  std::string input, expected = FreedoomStartup("Patch WAD file: sound.wad.\n") +
                                "Loading patch WAD file: SOUND.WAD...\n   [Adding new entry NEWSOUND]\n";
  for (const auto& [line, response] : exchange) {
    input += line + "\n";
    expected += PromptText + response;
  }
  expected += std::string(PromptText) + ClosingLines;
  std::vector<std::string> args = Freedoom;
  args.insert(args.end(), {"-pw", "sound.wad"});
  ZantRun run = RunZant(args, input, {.unprivileged = true});
  if (geteuid() == 0) {   // a copy of the program ran, which has no sample beside it
    size_t at = expected.find(MissingConfigWarning());
    expected.replace(at, MissingConfigWarning().size(), MissingConfigWarning(ProgramForNobody()));
  }
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output, expected);

  EXPECT_TRUE(fs::is_fifo("FIFO"));
  EXPECT_TRUE(fs::is_fifo("FIFO.WAD"));
  EXPECT_TRUE(fs::is_directory("DIR"));
  EXPECT_TRUE(fs::is_empty("DIR"));
  if (device) {
    EXPECT_TRUE(fs::is_character_file("DEVNODE"));
  }
  for (const char* name : {"RO.TXT", "RO.WAD"}) {
    std::vector<uint8_t> bytes = ReadWholeFile(name);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "read only") << name;
  }
  std::vector<uint8_t> foo = ReadWholeFile("FOO.WAD");
  EXPECT_EQ(std::string(foo.begin(), foo.end()), "not a wad: raw data for Insert");
  EXPECT_TRUE(fs::is_symlink("LINK.RAW"));
  EXPECT_EQ(fs::file_size("real/PLAYPAL.RAW"), 10752u);
  EXPECT_EQ(fs::file_size("KEEP.RAW"), 10752u);
  EXPECT_EQ(fs::status("KEEP.RAW").permissions(), fs::perms(0640));
  EXPECT_EQ(fs::file_size("OUT.RAW"), 10752u);
  EXPECT_EQ(ZantTemporaries(), std::vector<std::string>{});
}

// A kill in the middle of building a WAD leaves the old file whole: the
// new one is still a temporary file beside it. The program is stopped
// mid-write by a screen pipe that nothing reads, which its progress lines
// soon fill.
TEST_F(PromptTest, AKillDuringBuildLeavesTheOldFileWhole) {
  HeldBuild build = StartHeldBuild();
  EXPECT_TRUE(build.writing);
  kill(build.zant.pid, SIGKILL);
  EXPECT_EQ(WaitForZant(build.zant), -1);
  EXPECT_EQ(ReadWholeFile("OUT.WAD"), build.oldFile);
  EXPECT_EQ(ZantTemporaries(), std::vector<std::string>{});   // it had no name yet
}

// Killed outright at moments spread over a Build over an old file: the new
// file had no name yet, so nothing is left beside the target, which is the
// old file or, once the Build is through, the new one.
TEST_F(PromptTest, AKillAtAnyMomentOfABuildLeavesNothingBesideTheTarget) {
  FixtureWad old;
  old.type = "IWAD";
  old.Add("OLD", std::vector<uint8_t>(5000, 7));
  old.Write("OUT.WAD");
  const std::vector<uint8_t> oldFile = ReadWholeFile("OUT.WAD");
  ASSERT_EQ(RunZant(Freedoom, "b full.wad\n").status, 0);
  const std::vector<uint8_t> newFile = ReadWholeFile("FULL.WAD");
  std::filesystem::remove("FULL.WAD");
  for (int i = 0; i < 20; i++) {
    SCOPED_TRACE(i);
    ZantProcess zant = StartZant({"-w", FreedoomWad, "+reminder1"});
    const std::string line = "b out.wad\n";
    ASSERT_EQ(write(zant.keyboard, line.data(), line.size()), static_cast<ssize_t>(line.size()));
    usleep(static_cast<useconds_t>(i) * 15000);   // start-up and Build take about a quarter of a second
    kill(zant.pid, SIGKILL);
    WaitForZant(zant);
    std::vector<std::string> files;
    for (const auto& f : std::filesystem::directory_iterator(".")) files.push_back(f.path().filename().string());
    EXPECT_EQ(files, std::vector<std::string>{"OUT.WAD"});
    const std::vector<uint8_t> now = ReadWholeFile("OUT.WAD");
    EXPECT_TRUE(now == oldFile || now == newFile) << now.size();
  }
}

// Listings written to a file carry the banner on top and a closing line.
TEST_F(PromptTest, ListingsIntoFiles) {
  WritePatchWads();
  ZantRun run = RunZant(Freedoom, "r sound.wad\nm master.txt\nl sound.wad list.txt\nd newsound dump.txt\n");
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.output.find("Outputting master directory to \"MASTER.TXT\".\n"), std::string::npos);
  EXPECT_NE(run.output.find("Outputting directory of \"SOUND.WAD\" to \"LIST.TXT\".\n"), std::string::npos);
  EXPECT_NE(run.output.find("Outputting directory entry data to \"DUMP.TXT\".\n"), std::string::npos);
  std::string banner = FreedoomStartup().substr(0, FreedoomStartup().find("Warning:"));
  struct Case { const char* file; const char* firstLine; };
  for (Case c : {Case{"MASTER.TXT", "The Master Directory\n"}, Case{"LIST.TXT", "WAD File Directory\n"},
                 Case{"DUMP.TXT", "Contents of entry NEWSOUND (size = 3 bytes):\n"}}) {
    SCOPED_TRACE(c.file);
    std::vector<uint8_t> bytes = ReadWholeFile(c.file);
    std::string text(bytes.begin(), bytes.end());
    EXPECT_EQ(text.rfind(banner + c.firstLine, 0), 0u) << text.substr(0, 200);
    std::string end = "\nEnd of file.\n";
    ASSERT_GE(text.size(), end.size());
    EXPECT_EQ(text.substr(text.size() - end.size()), end);
  }
}

}  // namespace
