// The program from start to exit: configuration, options, the log and the
// exit statuses, as seen from outside.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "programs/prompt_run.h"
#include "support/testenv.h"

namespace {

std::string Banner() { return FreedoomStartup().substr(0, FreedoomStartup().find("Warning:")); }

const char* const ReminderBox =
    "\n"
    "*----------------------------------------------------------------------------*\n"
    "| Welcome to ZANT!  This is a powerful utility and, like all good tools, it  |\n"
    "| comes with its user's manual.  Please print and read ZANT.TXT to discover  |\n"
    "| all the features of this program.                                          |\n"
    "|                                                                            |\n"
    "| And if you have lots of suggestions for improvements, bug reports, or even |\n"
    "| complaints about this program, read ZANT.TXT on how to do this.            |\n"
    "| To disable this message remove the # sign in front of \"reminder1=false\"    |\n"
    "| in the ZANT.INI file.                                                      |\n"
    "*----------------------------------------------------------------------------*\n";

class StartupRunTest : public testing::Test {
 protected:
  ScratchDir dir;
};

// What a kill left where the file system has no unnamed files: temporary
// files of ours whose process is gone. The next start removes those, in the
// current directory and the temporary directory, and nothing else (a file
// of a process still running, a name of another form, another's file);
// zantbsp does the same beside its target.
TEST_F(StartupRunTest, TheTemporariesOfAKilledRunAreRemovedAtTheNextStart) {
  pid_t child = fork();
  if (child == 0) _exit(0);
  waitpid(child, nullptr, 0);   // a process number no process has now
  const std::string gone = std::to_string(child), alive = std::to_string(getpid());
  std::filesystem::create_directory("tmp");
  std::filesystem::create_directory("out");
  const std::vector<std::string> stray = {"{ZANT}" + gone + "-a1b2c3", "tmp/{ZANT}" + gone + "-d4e5f6",
                                          "tmp/{ZANT}" + gone + "-g7h8i9.wad", "out/{ZANT}" + gone + "-LABCDE"};
  const std::vector<std::string> kept = {"{ZANT}" + alive + "-a1b2c3", "{ZANT}a1b2c3", "{ZANT}" + gone + "x-a1b2c3",
                                         "tmp/{ZANT}" + alive + "-d4e5f6", "out/{ZANT}" + alive + "-LABCDE"};
  for (const std::string& name : stray) std::ofstream(name) << "left by a kill";
  for (const std::string& name : kept) std::ofstream(name) << "not to be touched";
  const char* oldTmp = std::getenv("TMPDIR");
  const std::string savedTmp = oldTmp ? oldTmp : "";
  setenv("TMPDIR", (dir.path + "/tmp").c_str(), 1);
  ZantRun run = RunZant({"-w", FreedoomWad, "+reminder1"}, "q\n");
  if (oldTmp) setenv("TMPDIR", savedTmp.c_str(), 1); else unsetenv("TMPDIR");
  EXPECT_EQ(run.status, 0);
  for (int i = 0; i < 3; i++) EXPECT_FALSE(std::filesystem::exists(stray[i])) << stray[i];
  EXPECT_TRUE(std::filesystem::exists(stray[3]));   // not where this run wrote
  const std::string bsp = std::string("'" ZANT_BINARY_DIR "/zantbsp' -q -l E1M1 -o out/E1M1.WAD '") + FreedoomWad + "'";
  EXPECT_EQ(std::system(bsp.c_str()), 0);
  EXPECT_FALSE(std::filesystem::exists(stray[3]));
  for (const std::string& name : kept) EXPECT_TRUE(std::filesystem::exists(name)) << name;
}

TEST_F(StartupRunTest, DefaultStartShowsTheReminderBox) {
  ZantRun run = RunZant({"-w", FreedoomWad}, "q\n");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output, Banner() + MissingConfigWarning() + "Main WAD file: " +
                            FreedoomWad + ".\n" + ReminderBox + "\nLoading main WAD file: " + FreedoomWad +
                            "...\n" + PromptText + ClosingLines);
  EXPECT_FALSE(std::filesystem::exists("ZANT.LOG"));   // debug is off
}

TEST_F(StartupRunTest, ConfigurationFileThenCommandLine) {
  std::ofstream("ZANT.INI") << "# settings\nreminder1 = false\nmain = " << FreedoomWad << "\nzoom = 3\n";
  ZantRun run = RunZant({"-z", "5", "-q"}, "");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output, Banner() + "Main WAD file: " + FreedoomWad + ".\nInitial zoom factor: 3.\n" +
                            "Initial zoom factor: 5.\nQuiet mode ON.\n\nLoading main WAD file: " + FreedoomWad +
                            "...\n" + PromptText + ClosingLines);
}

// Only the exact "-config" names the file read before the options apply.
TEST_F(StartupRunTest, ConfigOptionIsFoundByItsExactForm) {
  std::ofstream("OTHER.INI") << "reminder1 = off\nbgi = OTHER\n";
  ZantRun exact = RunZant({"-w", FreedoomWad, "-config", "OTHER.INI"}, "q\n");
  EXPECT_EQ(exact.status, 0);
  EXPECT_EQ(exact.output.rfind(Banner() + "Default video driver: OTHER.\nMain WAD file: " + FreedoomWad +
                                   ".\nConfig file: OTHER.INI.\n\nLoading main WAD file:", 0),
            0u)
      << exact.output;

  ZantRun upper = RunZant({"-w", FreedoomWad, "+reminder1", "-CONFIG", "OTHER.INI"}, "q\n");
  EXPECT_EQ(upper.status, 0);
  EXPECT_EQ(upper.output.rfind(Banner() + MissingConfigWarning() + "Main WAD file: " +
                                   FreedoomWad + ".\nConfig file: OTHER.INI.\n\nLoading", 0),
            0u)
      << upper.output;

  // As the last argument it names nothing, and the option pass misses its value.
  ZantRun last = RunZant({"-config"}, "q\n");
  EXPECT_EQ(last.status, 5);
  EXPECT_EQ(last.output, Banner() + MissingConfigWarning() +
                             "\nProgram Error: *** missing argument after \"-config\" ***\n");
}

TEST_F(StartupRunTest, FatalStartsExitWithFive) {
  struct Case { std::vector<std::string> args; std::string ini; std::string printed; };
  const Case cases[] = {
      {{"freedoom1.wad"}, "", MissingConfigWarning() +
                               "\nProgram Error: *** options must start with '-' or '+' ***\n"},
      {{"-w", "missing.wad", "+reminder1"}, "",
       MissingConfigWarning() + "Main WAD file: missing.wad.\n"
       "\nLoading main WAD file: missing.wad...\n\nProgram Error: *** error opening \"missing.wad\" ***\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.printed);
    std::filesystem::remove("ZANT.INI");
    if (!c.ini.empty()) std::ofstream("ZANT.INI") << c.ini;
    ZantRun run = RunZant(c.args, "q\n");
    EXPECT_EQ(run.status, 5);
    EXPECT_EQ(run.output, Banner() + c.printed);
  }
}

// The sample ZANT.INI as shipped: read as it is it changes nothing against
// having none (but the warning); with the line the welcome box names
// uncommented the box is gone. The user's own copy counts when the current
// directory has none, and a line it cannot use is skipped with its place.
TEST_F(StartupRunTest, ShippedConfigurationInEitherPlace) {
  const std::string shipped = FileText(std::string(ZANT_SOURCE_DIR) + "/ZANT.INI");
  const std::string after = ".\n" + std::string(ReminderBox) + "\nLoading main WAD file: " + FreedoomWad +
                            "...\n" + PromptText + ClosingLines;
  std::ofstream("ZANT.INI") << shipped;
  ZantRun asShipped = RunZant({"-w", FreedoomWad}, "q\n");
  EXPECT_EQ(asShipped.status, 0);
  EXPECT_EQ(asShipped.output, Banner() + "Main WAD file: " + FreedoomWad + after);

  std::string reminderOff = shipped;
  reminderOff.replace(reminderOff.find("#reminder1=false"), 16, "reminder1=false");
  std::filesystem::remove("ZANT.INI");
  const std::string xdg = dir.File("config");
  std::filesystem::create_directories(xdg + "/zant");
  std::ofstream(xdg + "/zant/ZANT.INI") << reminderOff << "zoom 3\n";
  const std::string testHome = TestConfigHome();
  setenv("XDG_CONFIG_HOME", xdg.c_str(), 1);
  ZantRun fromUser = RunZant({"-w", FreedoomWad}, "q\n");
  setenv("XDG_CONFIG_HOME", testHome.c_str(), 1);
  EXPECT_EQ(fromUser.status, 0);
  const int lines = static_cast<int>(std::count(reminderOff.begin(), reminderOff.end(), '\n'));
  EXPECT_EQ(fromUser.output, Banner() + "Warning: " + xdg + "/zant/ZANT.INI, line " + std::to_string(lines + 1) +
                                 ": invalid line (no '='); the line is skipped.\nMain WAD file: " + FreedoomWad +
                                 ".\n\nLoading main WAD file: " + FreedoomWad + "...\n" + PromptText + ClosingLines);
}

TEST_F(StartupRunTest, HelpRequestPrintsTheUsage) {
  ZantRun run = RunZant({"-?"}, "");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output.rfind(Banner() + MissingConfigWarning() + "Usage:\n", 0), 0u);
  EXPECT_NE(run.output.find("\nPut a '+' instead of a '-' before boolean options to reverse their effect.\n"),
            std::string::npos);
}

// "Www Mmm dd hh:mm:ss yyyy" followed by the text, for every ':' line.
std::vector<std::string> StampedLines(const std::string& log, std::string& unstamped) {
  std::vector<std::string> texts;
  std::istringstream lines(log);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.size() > 24 && line[24] == ':' && line[3] == ' ' && line[13] == ':' && line[16] == ':')
      texts.push_back(line.substr(24));
    else
      unstamped += line + "\n";
  }
  return texts;
}

TEST_F(StartupRunTest, DebugRunsAppendToTheLog) {
  std::vector<std::string> args = {"-w", FreedoomWad, "+reminder1", "-d"};
  ASSERT_EQ(RunZant(args, "q\n").status, 0);
  std::string first = FileText("ZANT.LOG");
  ASSERT_EQ(RunZant(args, "i missing.raw NEWSOUND\n").status, 5);
  std::string both = FileText("ZANT.LOG");
  ASSERT_EQ(both.rfind(first, 0), 0u);   // appended, not replaced

  std::string unstamped;
  EXPECT_EQ(StampedLines(both, unstamped),
            (std::vector<std::string>{": Welcome to ZANT!", ": The end!", ": Welcome to ZANT!"}));
  EXPECT_EQ(first.substr(first.size() - 13), ": The end!\n\n\n");
  EXPECT_EQ(unstamped, "\n\n\nProgram Error: *** error opening input file \"MISSING.RAW\" ***\n");
}

}  // namespace
