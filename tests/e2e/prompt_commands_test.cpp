// The command prompt, driven through a pipe as a user would drive it: what
// it prints for every command, character for character.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "e2e/prompt_run.h"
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
      {"v", "[Not available yet.]\n"},
      {"view TROOA1", "[Not available yet.]\n"},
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
  std::string startup = "Warning: Configuration file not found (ZANT.INI)\nMain WAD file: main.wad.\n"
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

TEST_F(PromptTest, FilesThatCannotBeOpenedOrWrittenAreFatal) {
  struct Case { const char* line; std::string printed; };
  const Case cases[] = {
      {"i nothere.bin NEWSOUND", "\nProgram Error: *** error opening input file \"NOTHERE.BIN\" ***\n"},
      {"m /nonexistent/out.txt",
       "Outputting master directory to \"/NONEXISTENT/OUT.TXT\".\n"
       "\nProgram Error: *** error opening output file \"/NONEXISTENT/OUT.TXT\" ***\n"},
      {"x playpal /nonexistent/raw",
       "Saving directory entry data to \"/NONEXISTENT/RAW\".\n"
       "\nProgram Error: *** error opening output file \"/NONEXISTENT/RAW\" ***\n"},
      // A full disk shows when the last buffered bytes are written at close.
      {"x playpal /dev/full",
       "Saving directory entry data to \"/DEV/FULL\".\n"
       "\nProgram Error: *** error writing to file ***\n"},
      {"m /dev/full",
       "Outputting master directory to \"/DEV/FULL\".\n"
       "\nProgram Error: *** error writing to file ***\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    ZantRun run = RunZant(Freedoom, std::string(c.line) + "\nq\n");
    EXPECT_EQ(run.status, 5);
    EXPECT_EQ(run.output, FreedoomStartup() + PromptText + c.printed);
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
