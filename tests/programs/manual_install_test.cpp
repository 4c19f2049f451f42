// The user's manual and the installed program: the manual must keep up with
// what the program offers, and the program must run from where it is
// installed, away from its build tree.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "services/settings.h"
#include "services/shell.h"
#include "support/testenv.h"

namespace {

const std::string Manual = FileText(std::string(ZANT_SOURCE_DIR) + "/ZANT.TXT");

// True when the manual names the option as a word of its own ("-s" does
// not count as a mention of "-sb").
bool MentionsOption(const std::string& option) {
  for (size_t at = Manual.find(option); at != std::string::npos; at = Manual.find(option, at + 1)) {
    char next = at + option.size() < Manual.size() ? Manual[at + option.size()] : ' ';
    if (!std::isalnum(static_cast<unsigned char>(next))) return true;
  }
  return false;
}

// Runs a shell command line and returns its exit status.
TEST(Manual, LinesFitAPrintedPage) {
  ASSERT_FALSE(Manual.empty());
  std::istringstream lines(Manual);
  std::string line;
  int number = 0;
  while (std::getline(lines, line)) {
    number++;
    EXPECT_LE(line.size(), 78u) << "line " << number << ": " << line;
    EXPECT_EQ(line.find('\t'), std::string::npos) << "line " << number;
  }
}

TEST(Manual, NamesEveryOptionSettingAndCommand) {
  // Every option the usage text shows.
  std::set<std::string> options;
  std::string usage = Printed(PrintUsage);
  // An option is a '-' after a blank or '[' followed by letters and digits.
  for (size_t at = usage.find('-'); at != std::string::npos; at = usage.find('-', at + 1)) {
    if (at > 0 && usage[at - 1] != ' ' && usage[at - 1] != '[' && usage[at - 1] != '\n') continue;
    size_t end = at + 1;
    while (end < usage.size() && std::isalnum(static_cast<unsigned char>(usage[end]))) end++;
    if (end > at + 1) options.insert(usage.substr(at, end - at));
  }
  EXPECT_GT(options.size(), 15u);
  for (const std::string& o : options)
    EXPECT_TRUE(MentionsOption(o)) << "option " << o;
  // Every Setting of the table, by its long name and its short option.
  for (const OptionEntry* e = OptionTable; e->type != OptEnd; e++) {
    EXPECT_NE(Manual.find(std::string("   ") + e->longName + " "), std::string::npos)
        << "Setting " << e->longName;
    if (e->shortName) {
      EXPECT_TRUE(MentionsOption(std::string("-") + e->shortName)) << "option -" << e->shortName;
    }
  }
  // Every command of the prompt.
  for (const char* command : {"B[uild]", "C[reate]", "D[ump]", "E[dit]", "G[roup]", "I[nsert]",
                              "L[ist]", "M[aster]", "Q[uit]", "R[ead]", "S[ave]", "V[iew]",
                              "W[ads]", "X[tract]"})
    EXPECT_NE(Manual.find(command), std::string::npos) << command;
}

// The options a text names: a '-' after a blank, '[', ',' or a line feed,
// followed by letters and digits; "-?" counts as well.
std::set<std::string> OptionsIn(const std::string& text) {
  std::set<std::string> options;
  for (size_t at = text.find('-'); at != std::string::npos; at = text.find('-', at + 1)) {
    if (at > 0 && text[at - 1] != ' ' && text[at - 1] != '[' && text[at - 1] != '\n') continue;
    size_t end = at + 1;
    while (end < text.size() && std::isalnum(static_cast<unsigned char>(text[end]))) end++;
    if (end == at + 1 && end < text.size() && text[end] == '?') end++;
    if (end > at + 1) options.insert(text.substr(at, end - at));
  }
  return options;
}

// The usage text lists every option the program reads, and the manual's
// list of options shows exactly those.
TEST(Manual, OptionListAndUsageAgree) {
  const std::set<std::string> usage = OptionsIn(Printed(PrintUsage));
  for (const OptionEntry* e = OptionTable; e->type != OptEnd; e++) {
    if (e->shortName) {
      EXPECT_TRUE(usage.count(std::string("-") + e->shortName)) << "-" << e->shortName;
    }
    EXPECT_TRUE(usage.count(std::string("-") + e->longName)) << "-" << e->longName;
  }
  for (const char* help : {"-?", "-h", "-help"}) EXPECT_TRUE(usage.count(help)) << help;

  const size_t begin = Manual.find("The options (\"zant -?\" lists them):");
  const size_t end = Manual.find("Put a '+' instead of a '-'", begin);
  ASSERT_NE(begin, std::string::npos);
  ASSERT_NE(end, std::string::npos);
  std::set<std::string> manual = OptionsIn(Manual.substr(begin, end - begin));
  manual.erase("-?");   // of the heading
  manual.insert("-?");  // and of its own line
  EXPECT_EQ(manual, usage);
}

// The start-up reminder sends users to the manual for two things.
TEST(Manual, AnswersWhatTheReminderPromises) {
  std::string reminder = Printed(PrintReminder);
  EXPECT_NE(reminder.find("ZANT.TXT"), std::string::npos);
  EXPECT_NE(Manual.find("SUGGESTIONS, BUG REPORTS AND COMPLAINTS"), std::string::npos);
  EXPECT_NE(Manual.find("reminder1 = false"), std::string::npos);
}

TEST(ManualPage, RendersWithoutWarnings) {
  for (const char* name : {"zant.6", "zantbsp.6"}) {
    std::string page = std::string(ZANT_SOURCE_DIR) + "/man/" + name;
    ScratchDir dir;
    EXPECT_EQ(Shell("groff -ww -z -man '" + page + "' 2>" + dir.File("warnings")), 0) << name;
    EXPECT_EQ(FileText(dir.File("warnings")), "") << name;
    for (const char* section : {"NAME", "SYNOPSIS", "DESCRIPTION", "OPTIONS", "FILES", "EXIT STATUS",
                                "EXAMPLES", "SEE ALSO"})
      EXPECT_NE(FileText(page).find(std::string(".SH ") + section), std::string::npos) << name << " " << section;
  }
}

TEST(Install, InstalledProgramRunsAwayFromItsBuildTree) {
  ScratchDir dir;
  std::string prefix = dir.File("staging/opt/zant");
  ASSERT_EQ(Shell("cmake --install '" ZANT_BINARY_DIR "' --prefix '" + prefix + "' >/dev/null"), 0);
  for (const char* file : {"/bin/zant", "/bin/zantbsp", "/share/doc/zant/ZANT.TXT", "/share/doc/zant/ZANT.INI",
                           "/share/man/man6/zant.6",
                           "/share/man/man6/zantbsp.6"})
    EXPECT_TRUE(std::filesystem::exists(prefix + file)) << file;
  // From a directory of its own, with the build tree out of reach by name.
  std::filesystem::create_directory(dir.File("work"));
  std::string command = "cd '" + dir.File("work") + "' && printf 'W\\nQ\\n' | '" + prefix +
                        "/bin/zant' -w " + FreedoomWad + " +reminder1 >out.txt 2>&1";
  EXPECT_EQ(Shell(command), 0);
  std::string out = FileText(dir.File("work/out.txt"));
  EXPECT_NE(out.find("[? for help]> "), std::string::npos) << out;
  EXPECT_NE(out.find("IWAD  (Main wad file)"), std::string::npos) << out;
  EXPECT_NE(out.find("Goodbye..."), std::string::npos) << out;
}

}  // namespace
