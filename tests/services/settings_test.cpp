// The Settings as the configuration file and the command line set them:
// values, the confirmation lines, and every way a bad line or argument stops
// the program.
#include "services/settings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/headless.h"
#include "support/testenv.h"

namespace {

std::vector<std::string> PatchList() {
  std::vector<std::string> names;
  for (char** p = pwad; p && *p; p++) names.push_back(*p);
  return names;
}

class SettingsTest : public testing::Test {
 protected:
  void SetUp() override {
    UseHeadlessBackend();   // fatal errors beep; keep that instant
    ResetSettings();
  }
  void TearDown() override { ResetSettings(); }
  ScratchDir dir;
};

// Reads `text` as the configuration file; returns the exit status (-1 when
// it did not stop) and the printed text.
std::pair<int, std::string> ReadConfigText(const std::string& text) {
  std::ofstream("ZANT.INI", std::ios::binary) << text;
  testing::internal::CaptureStdout();
  int status = CatchExit([] { ReadConfigFile("ZANT.INI"); });
  return {status, testing::internal::GetCapturedStdout()};
}

// The command line is kept in writable storage that lives as long as the
// Settings may refer to it, as the process's own arguments do.
struct Arguments {
  std::vector<std::string> text;
  std::vector<char*> pointers;
  explicit Arguments(std::vector<std::string> args) : text(std::move(args)) {
    for (std::string& s : text) pointers.push_back(s.data());
  }
};

std::pair<int, std::string> ApplyArguments(Arguments& args) {
  testing::internal::CaptureStdout();
  int status = CatchExit([&] { ApplyCommandLine(static_cast<int>(args.pointers.size()), args.pointers.data()); });
  return {status, testing::internal::GetCapturedStdout()};
}

std::string Frame(const std::string& message) { return "\nProgram Error: *** " + message + " ***\n"; }

struct ConfigCase {
  const char* name;
  std::string text;
  std::string printed;
  std::function<void()> check;
};

TEST_F(SettingsTest, ConfigurationLinesSetTheirSettings) {
  const std::vector<ConfigCase> cases = {
      {"boolean words in any case and spacing",
       "debug=ON\nquiet = Yes\nexpert\t=\t1\nswapbuttons= true\n",
       "Debug mode ON.\nQuiet mode ON.\nExpert mode ON.\nMouse buttons swapped.\n",
       [] { EXPECT_EQ(debug, 1); EXPECT_EQ(quiet, 1); EXPECT_EQ(expert, 1); EXPECT_EQ(swapbuttons, 1); }},
      {"boolean off words", "infobar = off\nselect0=NO\nreminder1 = false\ncolor2=0\n",
       "Info bar hidden.\nNo default selection.\nNormal Things color set.\n",
       [] { EXPECT_EQ(infobar, 0); EXPECT_EQ(select0, 0); EXPECT_EQ(reminder1, 0); EXPECT_EQ(color2, 0); }},
      {"keys ignore case", "DeBuG = on\n", "Debug mode ON.\n", [] { EXPECT_EQ(debug, 1); }},
      {"integers as plain decimal text",
       "zoom = -3\nvideo = 12abc\nsplitfactor = x\nfloorheight = +40\nceilheight = 70000\n",
       "Initial zoom factor: -3.\nDefault video mode: 12.\nSplit factor: 0.\nDefault floor height: 40.\n"
       "Default ceiling height: 4464.\n",
       [] {
         EXPECT_EQ(zoom, -3); EXPECT_EQ(video, 12); EXPECT_EQ(splitfactor, 0);
         EXPECT_EQ(floorheight, 40); EXPECT_EQ(ceilheight, 4464);   // kept in 16 bits
       }},
      {"a string value is the rest of the line, trailing blanks included",
       "main = my main.wad  \nbgi=SVGA\n", "Main WAD file: my main.wad  .\nDefault video driver: SVGA.\n",
       [] { EXPECT_STREQ(mainwad, "my main.wad  "); EXPECT_STREQ(bgi, "SVGA"); }},
      {"an empty main value", "main =\n", "Main WAD file: .\n", [] { EXPECT_STREQ(mainwad, ""); }},
      {"file splits into words, pwad keeps the blank",
       "file = a.wad  b.wad\npwad = c d.wad\n",
       "Patch WAD file: a.wad.\nPatch WAD file: b.wad.\nPatch WAD file: c d.wad.\n",
       [] { EXPECT_EQ(PatchList(), (std::vector<std::string>{"a.wad", "b.wad", "c d.wad"})); }},
      {"comments, short lines and a last line without a line feed",
       "# debug = on\n\nquiet = on\nx", "Quiet mode ON.\n",
       [] { EXPECT_EQ(debug, 0); EXPECT_EQ(quiet, 1); }},
      {"a DOS text file", "debug = on\r\nwalltexture = WOODWL\r\n",
       "Debug mode ON.\nDefault wall texture: WOODWL.\n",
       [] { EXPECT_EQ(debug, 1); EXPECT_STREQ(walltexture, "WOODWL"); }},
      {"a '#' after the value is part of it", "bgi = VGA # comment\n", "Default video driver: VGA # comment.\n",
       [] { EXPECT_STREQ(bgi, "VGA # comment"); }},
      {"the longest line that fits", "bgi = " + std::string(1016, 'x') + "\n",
       "Default video driver: " + std::string(1016, 'x') + ".\n",
       [] { EXPECT_EQ(std::strlen(bgi), 1016u); }},
  };
  for (const ConfigCase& c : cases) {
    SCOPED_TRACE(c.name);
    ResetSettings();
    auto [status, printed] = ReadConfigText(c.text);
    EXPECT_EQ(status, -1);
    EXPECT_EQ(printed, c.printed);
    c.check();
  }
}

// A line that cannot be applied is reported with its place and skipped: one
// slip (or an option of a newer version) must not keep the rest from counting.
TEST_F(SettingsTest, BadConfigurationLinesAreReportedAndSkipped) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"debug\n", "invalid line (ends prematurely)"},
      {"   debug\n", "invalid line (ends prematurely)"},
      {"x\n", "invalid line (ends prematurely)"},
      {" \t \n", "invalid line (ends prematurely)"},
      {"debug   \n", "invalid line (no '=')"},
      {"debug on\n", "invalid line (no '=')"},
      {"  # not a comment\n", "invalid line (no '=')"},
      {"d = on\n", "invalid option \"d\""},   // short names are not keys here
      {"colour2 = on\n", "invalid option \"colour2\""},
      {"debug = maybe\n", "invalid value for option debug: \"maybe\""},
      {"Debug = on \n", "invalid value for option Debug: \"on \""},
      {"debug =\n", "invalid value for option debug: \"\""},
      {"bgi = " + std::string(1017, 'x') + "\n", "invalid line (too long)"},
  };
  for (const auto& [text, message] : cases) {
    SCOPED_TRACE(text.substr(0, 40));
    ResetSettings();
    auto [status, printed] = ReadConfigText("quiet = on\n" + text + "expert = on\n");
    EXPECT_EQ(status, -1);
    EXPECT_EQ(printed, "Quiet mode ON.\nWarning: ZANT.INI, line 2: " + message +
                           "; the line is skipped.\nExpert mode ON.\n");
    EXPECT_EQ(debug, 0);
    EXPECT_STREQ(bgi, "VESA");
    EXPECT_EQ(expert, 1);
  }
}

// Found by fuzzing, where the fatal exit is a throw: the file of a bad
// line stayed open, and a thousand such files ran out of descriptors.
TEST_F(SettingsTest, ABadLineLeavesTheFileClosed) {
  auto openFiles = [] {
    int n = 0;
    for (const auto& f : std::filesystem::directory_iterator("/proc/self/fd")) n += f.path().empty() ? 0 : 1;
    return n;
  };
  const int before = openFiles();
  EXPECT_EQ(ReadConfigText("debug on\n").first, -1);
  EXPECT_EQ(openFiles(), before);
}

TEST_F(SettingsTest, MissingConfigurationFileKeepsTheDefaults) {
  testing::internal::CaptureStdout();
  ReadConfigFile("NOWHERE.INI");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Warning: Configuration file not found (NOWHERE.INI)\n");
  EXPECT_STREQ(mainwad, "HERETIC1.WAD");
  EXPECT_STREQ(config, "ZANT.INI");
  EXPECT_STREQ(bgi, "VESA");
  EXPECT_EQ(zoom, 8);
  EXPECT_EQ(video, 2);
  EXPECT_EQ(splitfactor, 8);
  EXPECT_EQ(infobar, 1);
  EXPECT_EQ(select0, 1);
  EXPECT_EQ(reminder1, 1);
  EXPECT_EQ(ceilheight, 128);
  EXPECT_STREQ(walltexture, "GRSTNPB");
  EXPECT_STREQ(lowertexture, "CHAINSD");
  EXPECT_STREQ(uppertexture, "METL2");
  EXPECT_STREQ(floortexture, "FLOOR00");
  EXPECT_STREQ(ceiltexture, "FLOOR04");
  EXPECT_EQ(pwad, nullptr);
}

// The preferences write new names into the default texture buffers in
// place; a reset brings back the names as well as the pointers.
TEST_F(SettingsTest, ResetRestoresDefaultsWrittenOverInPlace) {
  std::strcpy(walltexture, "OTHER");
  std::strcpy(ceiltexture, "CEIL2");
  zoom = 3;
  debug = 1;
  char name[] = "X.WAD";
  mainwad = name;
  AppendToStringList(&pwad, name);
  ResetSettings();
  EXPECT_STREQ(walltexture, "GRSTNPB");
  EXPECT_STREQ(ceiltexture, "FLOOR04");
  EXPECT_EQ(zoom, 8);
  EXPECT_EQ(debug, 0);
  EXPECT_STREQ(mainwad, "HERETIC1.WAD");
  EXPECT_EQ(pwad, nullptr);
}

struct CommandCase {
  std::vector<std::string> args;
  std::string printed;
  std::function<void()> check;
};

TEST_F(SettingsTest, CommandLineSetsItsSettings) {
  const std::vector<CommandCase> cases = {
      {{"-d", "-q", "+i"}, "Debug mode ON.\nQuiet mode ON.\nInfo bar hidden.\n",
       [] { EXPECT_EQ(debug, 1); EXPECT_EQ(quiet, 1); EXPECT_EQ(infobar, 0); }},
      {{"-QQ", "-Expert", "+SB", "-cc", "-s0"},
       "Quieter mode ON.\nExpert mode ON.\nMouse buttons restored.\nCirrus hardware cursor ON.\nSelect 0 by default.\n",
       [] { EXPECT_EQ(quieter, 1); EXPECT_EQ(expert, 1); EXPECT_EQ(swapbuttons, 0); EXPECT_EQ(cirruscursor, 1); }},
      {{"-z", "-4", "-v", "3", "-sf", "12", "-floorheight", "8"},
       "Initial zoom factor: -4.\nDefault video mode: 3.\nSplit factor: 12.\nDefault floor height: 8.\n",
       [] { EXPECT_EQ(zoom, -4); EXPECT_EQ(video, 3); EXPECT_EQ(splitfactor, 12); EXPECT_EQ(floorheight, 8); }},
      {{"-w", "doom.wad", "-bgi", "-odd", "-config", "other.ini"},
       "Main WAD file: doom.wad.\nDefault video driver: -odd.\nConfig file: other.ini.\n",
       [] { EXPECT_STREQ(mainwad, "doom.wad"); EXPECT_STREQ(bgi, "-odd"); EXPECT_STREQ(config, "other.ini"); }},
      {{"-file", "a.wad", "b.wad", "-pw", "c.wad", "-pwad", "+d.wad"},
       "Patch WAD file: a.wad.\nPatch WAD file: b.wad.\nPatch WAD file: c.wad.\nPatch WAD file: +d.wad.\n",
       [] { EXPECT_EQ(PatchList(), (std::vector<std::string>{"a.wad", "b.wad", "c.wad", "+d.wad"})); }},
      {{"-file", "-d"}, "Debug mode ON.\n", [] { EXPECT_EQ(pwad, nullptr); }},
      {{"-main", "x.wad", "-w", "y.wad"}, "Main WAD file: x.wad.\nMain WAD file: y.wad.\n",
       [] { EXPECT_STREQ(mainwad, "y.wad"); }},
      {{"+reminder1"}, "", [] { EXPECT_EQ(reminder1, 0); }},
  };
  for (const CommandCase& c : cases) {
    SCOPED_TRACE(c.args[0]);
    ResetSettings();
    Arguments args(c.args);
    auto [status, printed] = ApplyArguments(args);
    EXPECT_EQ(status, -1);
    EXPECT_EQ(printed, c.printed);
    c.check();
  }
}

TEST_F(SettingsTest, BadArgumentsAreFatal) {
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"file.wad"}, "options must start with '-' or '+'"},
      {{"-d", "file.wad"}, "options must start with '-' or '+'"},
      {{"-zoomx"}, "invalid argument: \"-zoomx\""},
      {{"-"}, "invalid argument: \"-\""},
      {{"+h"}, "invalid argument: \"+h\""},
      {{"-z"}, "missing argument after \"-z\""},
      {{"-q", "-w"}, "missing argument after \"-w\""},
      {{"-pw"}, "missing argument after \"-pw\""},
      {{"-file"}, "missing argument after \"-file\""},
      {{"-config"}, "missing argument after \"-config\""},
  };
  for (const auto& [argv, message] : cases) {
    SCOPED_TRACE(argv.back());
    ResetSettings();
    Arguments args(argv);
    auto [status, printed] = ApplyArguments(args);
    EXPECT_EQ(status, 5);
    EXPECT_TRUE(printed.size() >= Frame(message).size() &&
                printed.compare(printed.size() - Frame(message).size(), std::string::npos, Frame(message)) == 0)
        << printed;
  }
}

TEST_F(SettingsTest, HelpRequestsPrintTheUsageAndExitZero) {
  for (const char* arg : {"-?", "-h", "-H", "-help", "-HeLp"}) {
    SCOPED_TRACE(arg);
    Arguments args({"-d", arg, "-bogus"});
    auto [status, printed] = ApplyArguments(args);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(printed.rfind("Debug mode ON.\nUsage:\n", 0), 0u) << printed;
    EXPECT_NE(printed.find("Put a '+' instead of a '-' before boolean options to reverse their effect.\n"),
              std::string::npos);
  }
}

TEST_F(SettingsTest, CommandLineAppendsToTheConfigurationPatchList) {
  ReadConfigText("file = one.wad\n");
  Arguments args({"-file", "two.wad", "three.wad", "-pw", "four.wad"});
  ApplyArguments(args);
  EXPECT_EQ(PatchList(), (std::vector<std::string>{"one.wad", "two.wad", "three.wad", "four.wad"}));
}

// The preferences write names of up to 8 characters over the texture
// Settings in place, wherever their values came from.
TEST_F(SettingsTest, TextureSettingsAlwaysHaveRoomForEightCharacters) {
  ReadConfigText("walltexture = A\nlowertexture =\nfloortexture = LONGERNAMEHERE\n");
  Arguments args({"-uppertexture", "B", "-ceiltexture", "C"});
  ApplyArguments(args);
  EXPECT_STREQ(walltexture, "A");
  EXPECT_STREQ(floortexture, "LONGERNAMEHERE");
  EXPECT_STREQ(uppertexture, "B");
  EXPECT_NE(uppertexture, args.pointers[1]);   // a copy, not the argument itself
  for (char* texture : {walltexture, lowertexture, uppertexture, floortexture, ceiltexture})
    std::strcpy(texture, "ABCDEFGH");   // AddressSanitizer catches a short buffer
  EXPECT_STREQ(ceiltexture, "ABCDEFGH");
  EXPECT_STREQ(args.text[3].c_str(), "C");   // the argument itself was not written over
}

TEST_F(SettingsTest, AppendToStringListKeepsReferencesInOrder) {
  char** list = nullptr;
  char a[] = "A", b[] = "B", c[] = "C";
  AppendToStringList(&list, a);
  AppendToStringList(&list, b);
  AppendToStringList(&list, c);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list[0], a);
  EXPECT_EQ(list[1], b);
  EXPECT_EQ(list[2], c);
  EXPECT_EQ(list[3], nullptr);
  pwad = list;   // handed to the Settings so that ResetSettings releases it
}

// Every Setting's value as text, in table order, to compare one state with
// another.
std::vector<std::string> SettingValues() {
  std::vector<std::string> values;
  for (const OptionEntry* e = OptionTable; e->type != OptEnd; e++) {
    switch (e->type) {
      case OptBoolean:
      case OptInteger: values.push_back(std::to_string(*static_cast<int16_t*>(e->target))); break;
      case OptString: values.push_back(*static_cast<char**>(e->target)); break;
      default: values.push_back(*static_cast<char***>(e->target) ? "list" : "none"); break;
    }
  }
  return values;
}

const std::string ShippedConfig = FileText(std::string(ZANT_SOURCE_DIR) + "/ZANT.INI");

// The line of the shipped file that shows an option, without its '#'.
std::string ShippedLine(const char* key) {
  std::istringstream lines(ShippedConfig);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind(std::string("#") + key + " =", 0) == 0 || line.rfind(std::string("#") + key + "=", 0) == 0)
      return line.substr(1);
  }
  return std::string();
}

// The sample ZANT.INI shows every option with its true default: each line
// uncommented (but those without a default value: the patch WAD lists, the
// engine and the reminder's off switch) leaves the Settings as they are.
TEST_F(SettingsTest, ShippedConfigurationShowsEveryOptionWithItsDefault) {
  ASSERT_FALSE(ShippedConfig.empty());
  const std::vector<std::string> defaults = SettingValues();
  std::string uncommented;
  for (const OptionEntry* e = OptionTable; e->type != OptEnd; e++) {
    std::string line = ShippedLine(e->longName);
    EXPECT_FALSE(line.empty()) << "option " << e->longName << " is missing from ZANT.INI";
    if (e->type == OptStringListOne || e->type == OptStringListMany || e->target == &engine ||
        e->target == &reminder1)
      continue;
    uncommented += line + "\n";
  }
  auto [status, printed] = ReadConfigText(uncommented);
  EXPECT_EQ(status, -1);
  EXPECT_EQ(printed.find("Warning"), std::string::npos) << printed;
  EXPECT_EQ(SettingValues(), defaults);
}

// Read as it is, the sample changes nothing and says nothing; the one line
// the welcome box names turns the box off.
TEST_F(SettingsTest, ShippedConfigurationChangesNothingUntilALineIsUncommented) {
  const std::vector<std::string> defaults = SettingValues();
  EXPECT_EQ(ReadConfigText(ShippedConfig), std::make_pair(-1, std::string()));
  EXPECT_EQ(SettingValues(), defaults);

  std::string withReminderOff = ShippedConfig;
  size_t at = withReminderOff.find("\n#reminder1=false\n");
  ASSERT_NE(at, std::string::npos);
  withReminderOff.erase(at + 1, 1);
  EXPECT_EQ(ReadConfigText(withReminderOff), std::make_pair(-1, std::string()));
  EXPECT_EQ(reminder1, 0);
}

// Sets an environment variable for one test, and puts it back after.
struct ScopedEnvironment {
  std::string name, old;
  bool had;
  ScopedEnvironment(const char* n, const std::string& value) : name(n) {
    const char* v = std::getenv(n);
    had = v != nullptr;
    if (had) old = v;
    setenv(n, value.c_str(), 1);
  }
  ~ScopedEnvironment() {
    if (had) setenv(name.c_str(), old.c_str(), 1);
    else unsetenv(name.c_str());
  }
};

TEST_F(SettingsTest, StartupConfigurationIsTheCurrentDirectorysOrElseTheUsersOwn) {
  namespace fs = std::filesystem;
  const std::string xdg = dir.File("xdg");
  ScopedEnvironment home("XDG_CONFIG_HOME", xdg);
  auto startup = [](bool named) {
    testing::internal::CaptureStdout();
    int status = CatchExit([named] { ReadStartupConfiguration(named); });
    EXPECT_EQ(status, -1);
    return testing::internal::GetCapturedStdout();
  };
  const std::string user = xdg + "/zant/ZANT.INI";
  EXPECT_EQ(UserConfigFileName(), user);

  // Neither: the warning names both places and the sample.
  std::string printed = startup(false);
  EXPECT_EQ(printed.rfind("Warning: Configuration file not found (ZANT.INI)\n         nor " + user +
                              "; a sample with every option is ", 0), 0u) << printed;

  // The user's own only.
  fs::create_directories(xdg + "/zant");
  std::ofstream(user) << "debug = on\n";
  EXPECT_EQ(startup(false), "Debug mode ON.\n");
  EXPECT_EQ(debug, 1);

  // The current directory's wins; the user's is then not read at all.
  ResetSettings();
  std::ofstream("ZANT.INI") << "quiet = on\n";
  EXPECT_EQ(startup(false), "Quiet mode ON.\n");
  EXPECT_EQ(debug, 0);

  // A file named with -config is the only one looked for.
  ResetSettings();
  char named[] = "OTHER.INI";
  config = named;
  EXPECT_EQ(startup(true), "Warning: Configuration file not found (OTHER.INI)\n");
  EXPECT_EQ(debug, 0);
  EXPECT_EQ(quiet, 0);

  // Without XDG_CONFIG_HOME, ~/.config.
  ScopedEnvironment noXdg("XDG_CONFIG_HOME", "");
  ScopedEnvironment homeDir("HOME", dir.path);
  EXPECT_EQ(UserConfigFileName(), dir.path + "/.config/zant/ZANT.INI");
}

}  // namespace
