// The services every part of the program leans on: the log, the fatal exit
// and the two speaker sounds, plus the fixed texts of start-up.
#include "services/shell.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <cctype>
#include <cstring>
#include <sstream>
#include <string>

#include "toolkit/graphics.h"
#include "platform/clock.h"
#include "platform/headless.h"
#include "services/settings.h"
#include "support/testenv.h"
#include "wad/wadfile.h"

namespace {

class StartupTest : public testing::Test {
 protected:
  void SetUp() override {
    UseHeadlessBackend();
    ResetSettings();
  }
  void TearDown() override {
    if (LogStream) std::fclose(LogStream);
    LogStream = nullptr;
    ResetSettings();
  }
  ScratchDir dir;
};

// "Www Mmm dd hh:mm:ss yyyy": the 24-character calendar time text.
bool IsTimeStamp(const std::string& s) {
  if (s.size() != 24) return false;
  const std::string weekdays = "SunMonTueWedThuFriSat", months = "JanFebMarAprMayJunJulAugSepOctNovDec";
  auto digits = [&](size_t at, size_t n) {
    for (size_t i = at; i < at + n; i++)
      if (!std::isdigit(static_cast<unsigned char>(s[i]))) return false;
    return true;
  };
  return weekdays.find(s.substr(0, 3)) % 3 == 0 && weekdays.find(s.substr(0, 3)) != std::string::npos &&
         months.find(s.substr(4, 3)) % 3 == 0 && months.find(s.substr(4, 3)) != std::string::npos &&
         s[3] == ' ' && s[7] == ' ' && digits(8, 2) && s[10] == ' ' && digits(11, 2) && s[13] == ':' &&
         digits(14, 2) && s[16] == ':' && digits(17, 2) && s[19] == ' ' && digits(20, 4);
}

TEST_F(StartupTest, LogWritesOnlyWhileDebugIsOn) {
  LogStream = std::fopen("ZANT.LOG", "a");
  ASSERT_NE(LogStream, nullptr);
  WriteLog(": not written %d\n", 1);
  debug = 1;
  WriteLog(": Editing E%dM%d...\n", 2, 5);
  WriteLog("\tdetail %s\n", "line");
  WriteLog("no newline added");
  std::fclose(LogStream);
  LogStream = nullptr;
  WriteLog(": nothing open\n");   // debug on but no log: silent, no crash

  // The time text, then the line, colon included.
  std::string text = FileText("ZANT.LOG");
  ASSERT_GE(text.size(), 24u);
  EXPECT_TRUE(IsTimeStamp(text.substr(0, 24))) << text;
  EXPECT_EQ(text.substr(24), ": Editing E2M5...\n\tdetail line\nno newline added");
}

TEST_F(StartupTest, FatalErrorFramesLogsAndExitsWithFive) {
  debug = 1;
  LogStream = std::fopen("ZANT.LOG", "a");
  testing::internal::CaptureStdout();
  int status = CatchExit([] { FatalError("error opening \"%s\"", "X.WAD"); });
  std::string printed = testing::internal::GetCapturedStdout();
  EXPECT_EQ(status, 5);
  EXPECT_EQ(printed, "\nProgram Error: *** error opening \"X.WAD\" ***\n");
  std::fflush(LogStream);
  EXPECT_EQ(FileText("ZANT.LOG"), "\nProgram Error: *** error opening \"X.WAD\" ***\n");   // no time stamp
}

TEST_F(StartupTest, FatalErrorClosesEveryWad) {
  testing::internal::CaptureStdout();
  MountMainWad(FreedoomWad);
  int status = CatchExit([] { FatalError("BUG: %d", 7); });
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(status, 5);
  EXPECT_EQ(WadFileList, nullptr);
  EXPECT_EQ(MasterDirectory, nullptr);
}

// Both beeps always take their time unless quieter; in graphics mode the
// screen stays up one more second before the message appears.
TEST_F(StartupTest, FatalErrorWaitsOnlyInGraphicsMode) {
  struct Case { bool graphics; int16_t quieterFlag; uint32_t ms; };
  for (Case c : {Case{false, 0, 200}, Case{false, 1, 0}, Case{true, 0, 1200}, Case{true, 1, 1000}}) {
    SCOPED_TRACE(c.graphics * 10 + c.quieterFlag);
    quieter = c.quieterFlag;
    video = 0;   // the 16-colour mode
    testing::internal::CaptureStdout();
    if (c.graphics) EnterGraphics();
    ASSERT_EQ(ScreenMode != 0, c.graphics);
    uint32_t before = PlatformTicks();
    int status = CatchExit([] { FatalError("x"); });
    uint32_t waited = PlatformTicks() - before;
    std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(status, 5);
    EXPECT_EQ(waited, c.ms);
    EXPECT_EQ(ScreenMode, 0);   // back in text mode, where the message is readable
    const std::string frame = "\nProgram Error: *** x ***\n";
    ASSERT_GE(printed.size(), frame.size());
    EXPECT_EQ(printed.substr(printed.size() - frame.size()), frame);
  }
}

TEST_F(StartupTest, QuietSilencesTonesAndQuieterBeepsToo) {
  struct Case { int16_t quietFlag, quieterFlag; uint32_t beepMs, toneMs; };
  for (Case c : {Case{0, 0, 100, 250}, Case{1, 0, 100, 0}, Case{1, 1, 0, 0}}) {
    quiet = c.quietFlag;
    quieter = c.quieterFlag;
    uint32_t t0 = PlatformTicks();
    SoundBeep();
    uint32_t t1 = PlatformTicks();
    SoundTone(440, 250);
    uint32_t t2 = PlatformTicks();
    EXPECT_EQ(t1 - t0, c.beepMs);
    EXPECT_EQ(t2 - t1, c.toneMs);
  }
}

TEST_F(StartupTest, FixedTexts) {
  std::string banner = Printed(PrintBanner);
  EXPECT_EQ(banner.rfind("\nZANT: Zantwork, ver 1.1.\n ", 0), 0u);
  EXPECT_EQ(banner.back(), '\n');
  EXPECT_EQ(std::count(banner.begin(), banner.end(), '\n'), 3);

  std::string reminder = Printed(PrintReminder);
  ASSERT_EQ(reminder[0], '\n');
  std::istringstream lines(reminder.substr(1));
  std::string line;
  int count = 0;
  while (std::getline(lines, line)) {
    EXPECT_EQ(line.size(), 78u) << line;
    count++;
  }
  EXPECT_EQ(count, 10);

  std::string usage = Printed(PrintUsage);
  EXPECT_EQ(std::count(usage.begin(), usage.end(), '\n'), 34);
  EXPECT_NE(usage.find("\n   -config Gives the name of the config file.\n"), std::string::npos);
}

}  // namespace
