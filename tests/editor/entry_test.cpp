// The frame of an editing run: choosing the level, loading or emptying it,
// the log lines, the output file dialog with its move of an open patch WAD
// aside, and the help box.
#include "editor/entry.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "level/level.h"
#include "level/nodes.h"
#include "level/save.h"
#include "level/texnames.h"
#include "objects/typenames.h"
#include "services/shell.h"
#include "support/screen.h"
#include "support/notices.h"
#include "support/testenv.h"
#include "support/wadwriter.h"
#include "wad/memory.h"
#include "wad/wadfile.h"

namespace fs = std::filesystem;

namespace {

// A square room of 256 units with one player start: the smallest level the
// loader and the save take as it is.
void AddRoom(FixtureWad& wad, const std::string& marker, int thingX = 64) {
  AddLevel(wad, marker, ThingsLump({{thingX, 64, 90, 1, 7}}),
           LineDefsLump({{0, 1, 1, 0, 0, 0, -1}, {1, 2, 1, 0, 0, 1, -1}, {2, 3, 1, 0, 0, 2, -1},
                         {3, 0, 1, 0, 0, 3, -1}}),
           SideDefsLump({{0, 0, "-", "-", "STARTAN3", 0}, {0, 0, "-", "-", "STARTAN3", 0},
                         {0, 0, "-", "-", "STARTAN3", 0}, {0, 0, "-", "-", "STARTAN3", 0}}),
           VertexesLump({{0, 0}, {0, 256}, {256, 256}, {256, 0}}), SectorsLump({FixtureSector{}}));
}

// A string that outlives the test: the WAD list refers to its names.
char* Keep(const std::string& text) {
  auto* copy = static_cast<char*>(MemAlloc(text.size() + 1));
  std::memcpy(copy, text.c_str(), text.size() + 1);
  return copy;
}

std::string ReadText(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class Entry : public ScreenTest {
 protected:
  ScratchDir dir;
  char* savedMain = nullptr;
  int16_t savedDebug = 0, savedExpert = 0, savedSwap = 0;
  float savedZoom = 1;

  void SetUp() override {
    ScreenTest::SetUp();
    savedMain = mainwad;
    savedDebug = debug;
    savedExpert = expert;
    savedSwap = swapbuttons;
    savedZoom = ZoomFactor;
    video = 0;   // 640x480 in 16 colours
    expert = 1;  // no questions from the save
  }
  void TearDown() override {
    LeaveGraphics();
    ReleaseNodeBuilderOutput();
    ForgetLevel();
    LevelEntry = nullptr;
    ForgetWallTextureNames();
    ForgetFlatNames();
    CloseAllWads();
    if (LogStream) std::fclose(LogStream);
    LogStream = nullptr;
    mainwad = savedMain;
    debug = savedDebug;
    expert = savedExpert;
    swapbuttons = savedSwap;
    ZoomFactor = savedZoom;
    ScreenTest::TearDown();
  }
  void MountMain(const std::string& name) {
    mainwad = Keep(name);
    MountMainWadQuietly(mainwad);
  }
  void MountPatch(const std::string& name) {
    testing::internal::CaptureStdout();
    MountPatchWad(Keep(name));
    testing::internal::GetCapturedStdout();
  }
  // A small IWAD with E1M1 and E1M2 under an eight-character name, so that
  // the file dialog can take it as typed.
  void MountFixtureMain(const std::string& name = "MAIN.WAD") {
    FixtureWad iwad;
    iwad.type = "IWAD";
    AddRoom(iwad, "E1M1");
    AddRoom(iwad, "E1M2");
    iwad.Write(name);
    MountMain(name);
  }
  void LogTo(const std::string& path) {
    debug = 1;
    LogStream = std::fopen(path.c_str(), "w");
    ASSERT_NE(LogStream, nullptr);
  }
  std::string CloseLog() {
    std::fclose(LogStream);
    LogStream = nullptr;
    return ReadText(dir.File("ZANT.LOG"));
  }
  void StartEditingQuietly(int episode, int mission, bool newLevel) {
    testing::internal::CaptureStdout();
    StartEditing(episode, mission, newLevel);
    testing::internal::GetCapturedStdout();
  }
  // The output file dialog over the loaded level, answered with the keys.
  std::string AskFile(std::initializer_list<int> answer, int episode = 1, int mission = 1) {
    PushKeys(answer);
    char* name = GetWadFileName(episode, mission);
    EXPECT_EQ(HeadlessPendingKeys(), 0) << "the dialog did not take every key";
    std::string result = name ? name : "(none)";
    // The save that follows would take it over; here it only has to stay
    // alive as long as a WAD may refer to it.
    return result;
  }
};

// ---- The level chooser ----

TEST_F(Entry, ChooserOffersTheGivenLevelAndReadsTheChoiceBack) {
  MountMain(FreedoomWad);
  Enter(0);
  struct Case {
    int episode, mission;
    std::vector<int> keys;
    int wantEpisode, wantMission;
  } cases[] = {
      {0, 0, {keys::Enter}, 1, 1},               // E1M1 preselected, and it is a level
      {-3, 7, {keys::Enter}, 1, 7},
      {2, 3, {keys::Enter}, 2, 3},
      {0, 0, {keys::Esc}, 0, 0},
      {1, 1, {keys::Down, keys::Enter}, 1, 2},   // master directory order
      {0, 0, {'e', '4', 'm', '9', keys::Enter}, 4, 9},
      {0, 0, {'e', '5', 'm', '1', keys::Enter, keys::Esc}, 0, 0},   // no such level: Enter beeps
  };
  for (const Case& c : cases) {
    for (int k : c.keys) HeadlessPushKey(k);
    int16_t e = static_cast<int16_t>(c.episode), m = static_cast<int16_t>(c.mission);
    ChooseLevel(&e, &m);
    EXPECT_EQ(e, c.wantEpisode) << c.episode << " " << c.mission;
    EXPECT_EQ(m, c.wantMission) << c.episode << " " << c.mission;
    EXPECT_EQ(HeadlessPendingKeys(), 0);
  }
  // The chooser's box, centred, with the title and the preselected name in
  // white: it names a level of the list.
  PushKeys({keys::Esc});
  int16_t e = 0, m = 0;
  ChooseLevel(&e, &m);
  const std::string title = "Select an episode and a mission number:";
  int w = (int(title.size()) - 12) * 8 + 110, x = (639 - w) / 2, y = (479 - 85) / 2;
  EXPECT_TRUE(TextShown(x + 10, y + 8, title, 15));
  EXPECT_TRUE(TextShown(x + 13, y + 31, "E1M1", 15));
  EXPECT_TRUE(TextShown(x + 110, y + 30, "E1M1", 0));
  EXPECT_TRUE(TextShown(x + 110, y + 70, "E1M5", 0));
}

// Only empty four-character entries of the form E?M? count as levels; a
// level that comes later in the master directory than one sorting after it
// can still be chosen.
TEST_F(Entry, ChooserListsLevelMarkersAndFindsEveryOne) {
  FixtureWad iwad;
  iwad.type = "IWAD";
  AddRoom(iwad, "E2M4");
  iwad.Add("E1X1");                 // empty, but not E?M?
  iwad.Add("F1M1");
  iwad.Add("E1M10");                // five characters
  iwad.Add("E3M3", {1, 2, 3});      // not empty
  iwad.Write("MAIN.WAD");
  MountMain("MAIN.WAD");
  FixtureWad patch;
  AddRoom(patch, "E1M2");           // a new level: added at the end
  patch.Write("NEW.WAD");
  MountPatch("NEW.WAD");
  Enter(0);
  struct Case {
    std::vector<int> keys;
    int episode, mission;
  } cases[] = {
      {{keys::Home, keys::Enter}, 1, 2},
      {{keys::End, keys::Enter}, 2, 4},
      {{keys::End, keys::Down, keys::Enter}, 2, 4},   // only two levels
      {{'e', '1', 'm', '2', keys::Enter}, 1, 2},
      {{'e', '2', 'm', '4', keys::Enter}, 2, 4},
      {{'e', '3', 'm', '3', keys::Enter, keys::Esc}, 0, 0},
      {{'e', '1', 'x', '1', keys::Enter, keys::Esc}, 0, 0},
  };
  for (const Case& c : cases) {
    for (int k : c.keys) HeadlessPushKey(k);
    int16_t e = 0, m = 0;
    ChooseLevel(&e, &m);
    EXPECT_EQ(e, c.episode) << c.keys.size();
    EXPECT_EQ(m, c.mission) << c.keys.size();
    EXPECT_EQ(HeadlessPendingKeys(), 0);
  }
}

// ---- The editing run ----

TEST_F(Entry, EditWithoutLevelAndEscapeLoadsAndLogsNothing) {
  MountMain(FreedoomWad);
  LogTo(dir.File("ZANT.LOG"));
  PushKeys({keys::Esc});
  StartEditingQuietly(0, 0, false);
  EXPECT_EQ(HeadlessPendingKeys(), 0);
  EXPECT_EQ(ScreenMode, 0);
  EXPECT_EQ(LevelEntry, nullptr);
  EXPECT_EQ(VertexCount, 0);
  EXPECT_EQ(WallTextureNames, nullptr);
  EXPECT_EQ(FlatNames, nullptr);
  EXPECT_EQ(CloseLog(), "");
}

TEST_F(Entry, ARunIsLoggedAndTidiedUp) {
  MountMain(FreedoomWad);
  LogTo(dir.File("ZANT.LOG"));
  // The chooser takes E1M2; the loop then gets Esc and leaves.
  PushKeys({keys::Down, keys::Enter, keys::Esc});
  StartEditingQuietly(0, 0, false);
  HeadlessClearInput();
  PushKeys({keys::Esc});
  StartEditingQuietly(3, 4, true);
  HeadlessClearInput();
  std::string log = CloseLog();
  const char* expected[] = {": Editing E1M2...\n", ": Finished editing E1M2...\n", ": Editing E3M4...\n",
                            ": Finished editing E3M4...\n"};
  size_t at = 0;
  for (const char* line : expected) {
    size_t found = log.find(line, at);
    ASSERT_NE(found, std::string::npos) << line << " in\n" << log;
    EXPECT_GE(found, at + 24) << "a time stamp precedes " << line;
    at = found + std::strlen(line);
  }
  EXPECT_EQ(ScreenMode, 0);
  EXPECT_EQ(LevelEntry, nullptr);
  EXPECT_EQ(ThingCount + LineDefCount + SideDefCount + VertexCount + SectorCount, 0);
  EXPECT_EQ(WallTextureNames, nullptr);
}

// An editing run shows the level layer's notices on its screen (here a
// save that fails waits for its key) and gives the notices it found back
// when it ends.
TEST_F(Entry, ARunShowsNoticesOnItsScreenAndGivesTheOldOnesBack) {
  MountFixtureMain();
  ASSERT_EQ(mkfifo("E1M1.WAD", 0666), 0);
  RecordedNotices recorded;
  // Save under the proposed name, the notice's key, then leave.
  PushKeys({keys::F2, keys::Enter, ' ', keys::Esc});
  LogTo(dir.File("ZANT.LOG"));
  testing::internal::CaptureStderr();
  StartEditingQuietly(1, 1, false);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_NE(CloseLog().find("\tCould not save \"E1M1.WAD\": It is not a regular file."), std::string::npos);
  EXPECT_EQ(HeadlessPendingKeys(), 0);
  EXPECT_EQ(recorded.notices, std::vector<std::string>{});
  Notify("After the run.", nullptr);
  EXPECT_EQ(recorded.notices, std::vector<std::string>{"After the run."});
}

// The counters of a save past 9999 segs: their boxes widen for a fifth
// digit, and a sixth starts the lines nearer the left, all clear of the
// progress boxes from x 218; four digits keep the box as it was. The level
// layer's notices of one save come one after another over the progress
// screen: an answered notice stays until the next of the series takes it
// off, so that a narrower one does not leave its edges showing.
TEST_F(Entry, CountersTakeLongCountsAndEachNoticeOfASaveStandsAlone) {
  Enter(0);
  WipeScreen();
  ShowCounters(0, "Number of Vertices: 9999", nullptr);
  EXPECT_NE(Pixel(203, 10), 0);
  EXPECT_EQ(Pixel(204, 10), 0);
  ShowCounters(60, "Number of Segs:     66561", "Number of SSectors: 33340");
  EXPECT_TRUE(TextShown(10, 68, "Number of Segs:     66561", 0));
  EXPECT_TRUE(TextShown(10, 78, "Number of SSectors: 33340", 0));
  ShowCounters(120, "Number of Segs:     131070", "Number of SSectors: 65535");
  EXPECT_TRUE(TextShown(5, 128, "Number of Segs:     131070", 0));
  EXPECT_EQ(PixelsNot(215, 0, 217, 160, 0), 0);

  PushKeys({' ', ' '});
  const std::string first = "This level has too many segs or vertexes for the classic nodes:";
  Notify(first.c_str(), "it now needs a limit-removing engine (extended nodes).");
  const int firstLeft = (ScreenMaxX - 63 * 8 - 22) / 2, firstRight = firstLeft + 63 * 8 + 22;
  const int y = (ScreenMaxY - 53) / 2;
  EXPECT_TRUE(TextShown(firstLeft + 10, y + 8, first, 15));   // answered, and still there
  ClearNotice();
  Notify("The BLOCKMAP could not be made:", "the level is too large for one.");
  const int secondLeft = (ScreenMaxX - 31 * 8 - 22) / 2, secondRight = secondLeft + 31 * 8 + 22;
  EXPECT_TRUE(TextShown(secondLeft + 10, y + 8, "The BLOCKMAP could not be made:", 15));
  // Of the first box, only what the second covers is left.
  EXPECT_EQ(PixelsNot(firstLeft, y, secondLeft - 1, y + 53, 0), 0);
  EXPECT_EQ(PixelsNot(secondRight + 1, y, firstRight, y + 53, 0), 0);
  EXPECT_EQ(HeadlessPendingKeys(), 0);
  EXPECT_TRUE(TextShown(10, 68, "Number of Segs:     66561", 0));   // the rest of the screen stays
}

TEST_F(Entry, ANewLevelHasNoObjectsAndRoomFromMinus4000To4000) {
  MountMain(FreedoomWad);
  Enter(0);
  OpenLevelForEditing(1, 3, true);
  EXPECT_EQ(ThingCount + LineDefCount + SideDefCount + VertexCount + SectorCount, 0);
  EXPECT_EQ(BoundsMinX, -4000);
  EXPECT_EQ(BoundsMinY, -4000);
  EXPECT_EQ(BoundsMaxX, 4000);
  EXPECT_EQ(BoundsMaxY, 4000);
  ASSERT_NE(LevelEntry, nullptr);
  EXPECT_EQ(std::string(LevelEntry->dir.name, 4), "E1M3");

  // An existing level keeps its objects and bounds.
  OpenLevelForEditing(1, 3, false);
  EXPECT_GT(LineDefCount, 0);
  EXPECT_GT(ThingCount, 0);
  EXPECT_LT(BoundsMaxX - BoundsMinX, 8000);

  // Saved, the empty level is a complete level E1M3 of its own.
  OpenLevelForEditing(1, 3, true);
  ASSERT_TRUE(SaveLevel(Keep("E1M3.WAD")));
  ForgetLevel();
  LoadLevel(1, 3);
  EXPECT_EQ(ThingCount + LineDefCount + VertexCount + SectorCount, 0);
  EXPECT_STREQ(LevelEntry->wadfile->fileName, "E1M3.WAD");
}

// ---- The output file dialog ----

TEST_F(Entry, FileDialogProposesTheLevelsFileOrItsName) {
  MountFixtureMain();
  FixtureWad patch;
  AddRoom(patch, "E1M2", 100);
  patch.Write("LEVELS.WAD");
  MountPatch("LEVELS.WAD");
  Enter(0);

  LoadLevel(1, 1);   // from the main WAD
  EXPECT_EQ(AskFile({keys::Enter}, 1, 1), "E1M1.WAD");
  EXPECT_EQ(AskFile({keys::Enter}, 3, 7), "E3M7.WAD");
  EXPECT_EQ(AskFile({'m', 'y', '.', 'w', 'a', 'd', keys::Enter}), "MY.WAD");
  EXPECT_EQ(AskFile({keys::Esc}), "(none)");
  // The dialog's prompt and the proposed name.
  PushKeys({keys::Esc});
  GetWadFileName(1, 1);
  const std::string prompt = "Name of the new WAD file:";
  int w = 20 > int(prompt.size()) ? 20 : int(prompt.size());
  int x = (639 - 26 - w * 8) / 2, y = (479 - 50) / 2;
  EXPECT_TRUE(TextShown(x + 10, y + 8, prompt, 15));
  EXPECT_TRUE(TextShown(x + 13, y + 31, "E1M1.WAD", 15));
  EXPECT_TRUE(fs::exists("LEVELS.WAD"));   // nothing was moved

  ForgetLevel();
  LoadLevel(1, 2);   // from the patch WAD
  EXPECT_EQ(AskFile({keys::Esc}), "(none)");
  EXPECT_TRUE(TextShown(x + 13, y + 31, "LEVELS.WAD", 15));
  EXPECT_TRUE(fs::exists("LEVELS.WAD"));
  EXPECT_FALSE(fs::exists("LEVELS.BAK"));
}

// The main WAD cannot be written over: naming it asks again, however it is
// spelt. The dialog upper-cases what is typed, so a main WAD named in lower
// case must be recognised without regard to case.
TEST_F(Entry, NamingTheMainWadAsksAgain) {
  for (const char* mainName : {"MAIN.WAD", "main.wad"}) {
    SCOPED_TRACE(mainName);
    MountFixtureMain(mainName);
    Enter(0);
    LoadLevel(1, 1);
    std::vector<int> keys;
    for (const char* typed : {"MAIN.WAD", "main.wad", "./MAIN.WAD"}) {
      for (const char* c = typed; *c; c++) keys.push_back(*c);
      keys.push_back(keys::Enter);
    }
    keys.push_back(keys::Esc);
    for (int k : keys) HeadlessPushKey(k);
    EXPECT_EQ(GetWadFileName(1, 1), nullptr);
    EXPECT_EQ(HeadlessPendingKeys(), 0) << "each name reopened the dialog";
    EXPECT_STREQ(WadFileList->fileName, mainName);
    EXPECT_TRUE(fs::exists(mainName));
    EXPECT_FALSE(fs::exists("MAIN.BAK"));
    ForgetLevel();
    CloseAllWads();
    fs::remove(mainName);
    LeaveGraphics();
  }
}

// Saving over an open patch WAD first moves it aside to ".BAK": the master
// directory goes on reading the old data from there while the new file is
// written under the old name.
TEST_F(Entry, AnOpenPatchWadIsMovedAsideAndStillRead) {
  struct Case {
    const char* patch;    // as opened
    const char* backup;   // on disk and in the WAD list afterwards
  } cases[] = {
      {"LEVELS.WAD", "LEVELS.BAK"},
      {"LEVELS", "LEVELS.BAK"},                // no extension
      {"MY.DIR/LEVELS", "MY.DIR/LEVELS.BAK"},  // a full stop in a directory is no extension
      {"MY.DIR/LEV.X.WAD", "MY.DIR/LEV.X.BAK"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.patch);
    fs::create_directory("MY.DIR");
    MountFixtureMain();
    FixtureWad patch;
    AddRoom(patch, "E1M1", 100);
    AddRoom(patch, "E1M2", 120);
    patch.Write(c.patch);
    MountPatch(c.patch);
    Enter(0);
    LoadLevel(1, 1);
    ASSERT_STREQ(LevelEntry->wadfile->fileName, c.patch);
    WadFile* wad = LevelEntry->wadfile;

    PushKeys({keys::Enter});
    char* name = GetWadFileName(1, 1);
    ASSERT_NE(name, nullptr);
    EXPECT_STREQ(name, c.patch);
    EXPECT_FALSE(fs::exists(c.patch));
    EXPECT_TRUE(fs::exists(c.backup));
    EXPECT_STREQ(wad->fileName, c.backup);
    // The master directory still reads both levels through the moved file.
    ForgetLevel();
    LoadLevel(1, 2);
    EXPECT_EQ(ThingTable[0].x, 120);
    ForgetLevel();
    LoadLevel(1, 1);
    EXPECT_EQ(ThingTable[0].x, 100);

    // The save writes the new file; the other level still comes from the
    // backup.
    ThingTable[0].x = 200;
    ASSERT_TRUE(SaveLevel(name));
    EXPECT_TRUE(fs::exists(c.patch));
    ForgetLevel();
    LoadLevel(1, 1);
    EXPECT_EQ(ThingTable[0].x, 200);
    EXPECT_STREQ(LevelEntry->wadfile->fileName, c.patch);
    ForgetLevel();
    LoadLevel(1, 2);
    EXPECT_EQ(ThingTable[0].x, 120);
    EXPECT_STREQ(LevelEntry->wadfile->fileName, c.backup);

    ReleaseNodeBuilderOutput();
    ForgetLevel();
    CloseAllWads();
    LeaveGraphics();
    fs::remove_all("MY.DIR");
    fs::remove("LEVELS.WAD");
    fs::remove("LEVELS.BAK");
    fs::remove("LEVELS");
  }
}

// A save that fails after the move puts the patch WAD back under its own
// name; after a save that worked, or with nothing moved, nothing happens.
TEST_F(Entry, AFailedSaveGetsTheMovedPatchWadBack) {
  MountFixtureMain();
  FixtureWad patch;
  AddRoom(patch, "E1M1", 100);
  patch.Write("LEVELS.WAD");
  MountPatch("LEVELS.WAD");
  Enter(0);
  LoadLevel(1, 1);
  WadFile* wad = LevelEntry->wadfile;
  EXPECT_TRUE(RestoreMovedWad());   // nothing moved yet

  PushKeys({keys::Enter});
  char* name = GetWadFileName(1, 1);
  ASSERT_NE(name, nullptr);
  ASSERT_TRUE(fs::exists("LEVELS.BAK"));
  EXPECT_TRUE(RestoreMovedWad());
  EXPECT_TRUE(fs::exists("LEVELS.WAD"));
  EXPECT_FALSE(fs::exists("LEVELS.BAK"));
  EXPECT_STREQ(wad->fileName, "LEVELS.WAD");
  ForgetLevel();
  LoadLevel(1, 1);
  EXPECT_EQ(ThingTable[0].x, 100);
  EXPECT_TRUE(RestoreMovedWad());   // once only
  EXPECT_TRUE(fs::exists("LEVELS.WAD"));

  // Moved again and saved: the backup and the new file stay, also while
  // the backup is still read for another level.
  auto saveOver = [&](const char* backup) {
    ForgetLevel();
    LoadLevel(1, 1);
    PushKeys({keys::Enter});
    char* saveName = GetWadFileName(1, 1);
    ASSERT_NE(saveName, nullptr);
    ThingTable[0].x = 150;
    ASSERT_TRUE(SaveLevel(saveName));
    EXPECT_TRUE(RestoreMovedWad());
    EXPECT_TRUE(fs::exists(backup));
    ForgetLevel();
    LoadLevel(1, 1);
    EXPECT_EQ(ThingTable[0].x, 150);
  };
  saveOver("LEVELS.BAK");
  FixtureWad two;
  AddRoom(two, "E1M1", 100);
  AddRoom(two, "E1M2", 120);
  two.Write("TWO.WAD");
  MountPatch("TWO.WAD");
  saveOver("TWO.BAK");
  EXPECT_TRUE(fs::exists("TWO.WAD"));
  ForgetLevel();
  LoadLevel(1, 2);
  EXPECT_EQ(ThingTable[0].x, 120);
  EXPECT_STREQ(LevelEntry->wadfile->fileName, "TWO.BAK");
}

// A backup move that fails puts everything back: a notice names the file and
// the system's reason, the patch WAD keeps its name, its stream and its data,
// and no name is returned, so nothing is saved.
TEST_F(Entry, AFailedBackupMoveLeavesEverythingAsItWas) {
  struct Case {
    const char* what;
    bool readOnlyDirectory;   // else: a directory of the backup's name is in the way
    const char* notice;
    const char* reason;
  } cases[] = {
      {"backup name taken by a directory", false, "Could not delete file \"SUB/LEVELS.BAK\":",
       "Directory not empty. Nothing was saved."},
      {"read-only directory", true, "Could not rename \"SUB/LEVELS.WAD\" to \"SUB/LEVELS.BAK\":",
       "Permission denied. Nothing was saved."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Permissions do not stop the superuser.
    if (c.readOnlyDirectory && geteuid() == 0) continue;
    fs::create_directory("SUB");
    MountFixtureMain();
    FixtureWad patch;
    AddRoom(patch, "E1M1", 100);
    patch.Write("SUB/LEVELS.WAD");
    if (c.readOnlyDirectory) {
      chmod("SUB", 0555);
    } else {
      fs::create_directory("SUB/LEVELS.BAK");
      std::ofstream("SUB/LEVELS.BAK/keep") << "keep";
    }
    MountPatch("SUB/LEVELS.WAD");
    Enter(0);
    LoadLevel(1, 1);
    ThingTable[0].x = 300;
    LevelChanged = 1;
    WadFile* wad = LevelEntry->wadfile;
    FILE* stream = wad->stream;

    PushKeys({keys::Enter, 'x'});   // accept the name, then dismiss the notice
    EXPECT_EQ(GetWadFileName(1, 1), nullptr);
    EXPECT_EQ(HeadlessPendingKeys(), 0);
    int w = std::max({30, int(std::strlen(c.notice)), int(std::strlen(c.reason))});
    int x = (639 - w * 8 - 22) / 2, y = (479 - 53) / 2;
    EXPECT_TRUE(TextShown(x + 10, y + 8, c.notice, 15));
    EXPECT_TRUE(TextShown(x + 10, y + 18, c.reason, 15));

    EXPECT_STREQ(wad->fileName, "SUB/LEVELS.WAD");
    EXPECT_EQ(wad->stream, stream);
    EXPECT_TRUE(fs::is_regular_file("SUB/LEVELS.WAD"));
    EXPECT_TRUE(fs::exists("SUB/LEVELS.BAK/keep") || !fs::exists("SUB/LEVELS.BAK"));
    EXPECT_EQ(ThingTable[0].x, 300);
    EXPECT_EQ(LevelChanged, 1);
    // The master directory still reads the level from the untouched file.
    ForgetLevel();
    LoadLevel(1, 1);
    EXPECT_EQ(ThingTable[0].x, 100);

    chmod("SUB", 0755);
    ForgetLevel();
    CloseAllWads();
    LeaveGraphics();
    fs::remove_all("SUB");
  }
}

// ---- The help box ----

TEST_F(Entry, HelpBoxPerModeAndSettings) {
  Enter(0);
  struct Case {
    ObjectKind mode;
    int swap;
    const char* subtitle;
    const char* modeLine;
    const char* left;
    const char* middle;
  } cases[] = {
      {KindLineDef, 0, "- LineDefs & SideDefs Editor -", "C     - Clear all marks and redraw map",
       "Left  - Mark/unmark the current object", "Middle- Edit the current/selected object(s)"},
      {KindThing, 1, "- Things Editor -", "D     - Toggle drag mode",
       "Left  - Edit the current/selected object(s)", "Middle- Mark/unmark the current object."},
      {KindVertex, 0, "- Vertices Editor -", "D     - Toggle drag mode", nullptr, nullptr},
      {KindSector, 0, "- Sectors Editor -", "C     - Clear all marks and redraw map", nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.subtitle);
    ASSERT_EQ("- " + std::string(ObjectKindPluralName(c.mode)) + " Editor -", c.subtitle)
        << "the kind's display name";
    WipeScreen();
    swapbuttons = static_cast<int16_t>(c.swap);
    ZoomFactor = 1.0f / 3;
    PushKeys({'x'});
    ShowHelpScreen(c.mode, 64);
    EXPECT_EQ(HeadlessPendingKeys(), 0) << "waits for one key";
    EXPECT_EQ(Pixel(137, 50), 15);   // the raised box's light corner
    EXPECT_EQ(Pixel(501, 405), 8);
    EXPECT_TRUE(TextShown(237, 70, "Zantwork", 11));
    // The subtitle's middle is at x = 313 whatever its length.
    int len = int(std::strlen(c.subtitle));
    EXPECT_TRUE(TextShown(313 - len * 4, 82, c.subtitle, 11));
    EXPECT_TRUE(TextShown(147, 110, "Use the mouse or the cursor keys to move", 0));
    EXPECT_TRUE(TextShown(147, 130, "reaches the edge of the screen.", 0));
    EXPECT_TRUE(TextShown(147, 150, "Other useful keys are:", 0));
    EXPECT_TRUE(TextShown(147, 165, "Q     - Quit, saving changes", 0));
    EXPECT_TRUE(TextShown(147, 205, "+/-   - Change the map scale (current: 3)", 0));
    EXPECT_TRUE(TextShown(147, 215, "G     - Change the grid scale (cur.: 64)", 0));
    EXPECT_TRUE(TextShown(147, 275, c.modeLine, 0));
    EXPECT_TRUE(TextShown(147, 285, "Ins   - Insert a new object", 0));
    EXPECT_TRUE(TextShown(147, 305, "Enter - Edit the current/selected object(s)", 0));
    EXPECT_TRUE(TextShown(147, 315, "Mouse buttons:", 0));
    if (c.left) {
      EXPECT_TRUE(TextShown(147, 330, c.left, 0));
      EXPECT_TRUE(TextShown(147, 340, c.middle, 0));
    }
    EXPECT_TRUE(TextShown(147, 350, "Right - Drag the current/selected object(s)", 0));
    EXPECT_TRUE(TextShown(147, 370, "Please read ZANT.TXT for more information", 0));
    EXPECT_TRUE(TextShown(147, 390, "Press any key to return to the editor...", 14));
  }
  // The scale rounds 1 / ZoomFactor; above scale 1 it shows 0.
  for (auto [zoom, shown] : {std::pair{1.0f, "1)"}, {1.0f / 7, "7)"}, {4.0f, "0)"}}) {
    ZoomFactor = zoom;
    PushKeys({'x'});
    ShowHelpScreen(KindThing, 0);
    EXPECT_TRUE(TextShown(147 + 39 * 8, 205, shown, 0)) << zoom;
    EXPECT_TRUE(TextShown(147, 215, "G     - Change the grid scale (cur.: 0)", 0));
  }
}

}  // namespace
