// Saving from the editor: F2, Save As with F3 and leaving with Q, over
// freedoom1.wad's E1M1, into a scratch directory.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "editor/commands.h"
#include "editor/loop_fixture.h"
#include "level/save.h"
#include "services/settings.h"
#include "support/rawwad.h"
#include "support/testenv.h"
#include "support/wadwriter.h"
#include "wad/wadfile.h"

namespace {

// The directory of a WAD file as written.
std::vector<EntryBytes> DirectoryOf(const std::string& path) { return EntriesOf(ReadWholeFile(path)); }

std::string FileOfLevel(const char* marker) {
  MasterEntry* e = FindMasterEntry(MasterDirectory, marker);
  return e && e->wadfile ? e->wadfile->fileName : "(none)";
}

class Saving : public LoopTest {
 protected:
  void SetUp() override {
    LoopTest::SetUp();
    expert = 1;   // no starting-point questions before the file name
    // A copy of the IWAD, named as the main WAD Setting: the file dialog
    // then suggests a new file, and nothing can ever write over the
    // installed one.
    std::filesystem::copy_file(FreedoomWad, dir.File("MAIN.WAD"));
    savedMain = mainwad;
    mainwad = mainName.data();
    MountMainWadQuietly(mainwad);
    LoadLevel(1, 1);
    BeginEditorRun(&state, 1, 1);
    state.endWhenInputRunsOut = false;
  }
  void TearDown() override {
    LoopTest::TearDown();
    CloseAllWads();
    mainwad = savedMain;
  }
  // The keys in one cycle: the command and the answers to its dialogs.
  void Command(std::initializer_list<int> keys) {
    for (int k : keys) HeadlessPushKey(k);
    EditorCycle(&state);
    EXPECT_EQ(HeadlessPendingKeys(), 0) << "a dialog did not take every key";
  }
  ScratchDir dir;
  std::string mainName = "MAIN.WAD";
  char* savedMain = nullptr;
};

}  // namespace

TEST_F(Saving, SaveWritesTheLevelUnderItsName) {
  const int things = ThingCount;
  Command({keys::F2, keys::Enter});   // the suggested name, E1M1.WAD
  const std::vector<EntryBytes> entries = DirectoryOf(dir.File("E1M1.WAD"));
  ASSERT_EQ(entries.size(), 11u);
  EXPECT_EQ(entries[0].name, "E1M1");
  EXPECT_EQ(entries[1].name, "THINGS");
  EXPECT_EQ(entries[1].size, things * ThingRecordSize);
  EXPECT_EQ(FileOfLevel("E1M1"), "E1M1.WAD");
  // A cancelled name writes nothing.
  std::filesystem::remove(dir.File("E1M1.WAD"));
  Command({keys::F2, keys::Esc});
  EXPECT_FALSE(std::filesystem::exists(dir.File("E1M1.WAD")));
}

TEST_F(Saving, SaveAsAnotherLevel) {
  const int things = ThingCount;
  // The name is asked first, with the suggestion of the old level.
  Command({keys::F3, keys::Enter, 'e', '1', 'm', '2', keys::Enter});
  EXPECT_EQ(state.episode, 1);
  EXPECT_EQ(state.mission, 2);
  const std::vector<EntryBytes> entries = DirectoryOf(dir.File("E1M1.WAD"));
  ASSERT_EQ(entries.size(), 11u);
  EXPECT_EQ(entries[0].name, "E1M2");
  EXPECT_EQ(entries[1].size, things * ThingRecordSize);
  // E1M2 is now the saved level; E1M1 is still the IWAD's.
  EXPECT_EQ(FileOfLevel("E1M2"), "E1M1.WAD");
  EXPECT_EQ(FileOfLevel("E1M1"), "MAIN.WAD");
  EXPECT_EQ(std::string(LevelEntry->dir.name, 4), "E1M2");
  // The next save goes to E1M2 and suggests the file it came from.
  Command({keys::F2, keys::Enter});
  EXPECT_EQ(DirectoryOf(dir.File("E1M1.WAD"))[0].name, "E1M2");
}

TEST_F(Saving, SaveAsTheSameLevelOrCancelledKeepsTheName) {
  struct Case { std::vector<int> chooser; };
  for (const Case& c : {Case{{keys::Enter}}, Case{{keys::Esc}}}) {
    // The second save moves the first file aside to E1M1.BAK.
    for (int k : {keys::F3, keys::Enter}) HeadlessPushKey(k);
    for (int k : c.chooser) HeadlessPushKey(k);
    EditorCycle(&state);
    EXPECT_EQ(HeadlessPendingKeys(), 0);
    EXPECT_EQ(state.episode, 1);
    EXPECT_EQ(state.mission, 1);
    const std::vector<EntryBytes> entries = DirectoryOf(dir.File("E1M1.WAD"));
    ASSERT_EQ(entries.size(), 11u);
    EXPECT_EQ(entries[0].name, "E1M1");
  }
}

TEST_F(Saving, ARefusedSaveAsPutsTheLevelNamesBack) {
  // A directory where the file should go: the save is refused.
  std::filesystem::create_directory(dir.File("E1M1.WAD"));
  MasterEntry* e1m2 = FindMasterEntry(MasterDirectory, "E1M2");
  const WadDirEntry things = e1m2->next->dir;
  Command({keys::F3, keys::Enter, 'e', '1', 'm', '2', keys::Enter, keys::Esc});
  EXPECT_EQ(state.episode, 1);
  EXPECT_EQ(state.mission, 1);
  EXPECT_EQ(std::string(LevelEntry->dir.name, 4), "E1M1");
  EXPECT_EQ(e1m2->next->dir.start, things.start);
  EXPECT_EQ(e1m2->next->dir.size, things.size);
  EXPECT_EQ(FileOfLevel("E1M2"), "MAIN.WAD");
}

// A save that rebuilds shows the node builder's counters on the left and a
// box for each rebuilt part on the right, all still there when it returns.
TEST_F(Saving, ARebuildShowsItsProgressOnTheScreen) {
  const int16_t sidedefs = SideDefCount;
  MapChanged = LevelChanged = 1;
  WipeScreen();
  static char name[] = "E1M1.WAD";   // the master directory keeps it
  ASSERT_TRUE(SaveLevel(name));
  struct Box { const char* title; int top; };
  for (const Box& b : {Box{"Rebuilding the NODES...", 0}, Box{"Rebuilding the REJECT data...", 80},
                       Box{"Rebuilding the BLOCKMAP...", 160}}) {
    EXPECT_TRUE(TextShown(225, b.top + 10, b.title, 15)) << b.title;
    // The meter, full: one colour from end to end, not the cleared screen's.
    const int fill = Pixel(227, b.top + 30);
    EXPECT_NE(fill, 0) << b.title;
    EXPECT_EQ(PixelsNot(227, b.top + 30, ScreenMaxX - 12, b.top + 46, fill), 0) << b.title;
  }
  // Black on the boxes' grey: the boxes are there, and the lines on them.
  struct Line { int y; std::string text; };
  for (const Line& l : {Line{8, "Number of Vertices:"}, Line{38, "Number of SideDefs: " + std::to_string(sidedefs)},
                        Line{68, "Number of Segs:"}, Line{78, "Number of SSectors:"}}) {
    EXPECT_GT(PixelsNot(10, l.y, 10 + 8 * int(l.text.size()) - 1, l.y + 7, 0), 0) << l.text;
    EXPECT_TRUE(TextShown(10, l.y, l.text, 0)) << l.text;
  }
}

TEST_F(Saving, QuitSavesTheChangesFirst) {
  struct Case { const char* what; bool blocked; std::vector<int> keys; bool quits; };
  const Case cases[] = {
      {"saved", false, {'q', keys::Enter}, true},
      {"name cancelled", false, {'q', keys::Esc}, false},
      {"save refused", true, {'q', keys::Enter, keys::Esc}, false},
  };
  for (const Case& c : cases) {
    std::filesystem::remove_all(dir.File("E1M1.WAD"));
    if (c.blocked) std::filesystem::create_directory(dir.File("E1M1.WAD"));
    EndEditorRun(&state);
    BeginEditorRun(&state, 1, 1);
    state.endWhenInputRunsOut = false;
    LevelChanged = 1;
    for (int k : c.keys) HeadlessPushKey(k);
    EXPECT_EQ(EditorCycle(&state), !c.quits) << c.what;
    EXPECT_EQ(HeadlessPendingKeys(), 0) << c.what;
    EXPECT_EQ(LevelChanged, c.quits ? 0 : 1) << c.what;
    EXPECT_EQ(std::filesystem::is_regular_file(dir.File("E1M1.WAD")), c.quits) << c.what;
  }
}

// The whole run as a user drives it: a vertex dragged with the mouse, the
// level saved on the way out with Q, and the saved file read back.
TEST_F(Saving, RunEditorDragsAVertexAndSavesOnQuit) {
  EndEditorRun(&state);
  WithMouse();
  zoom = 4;
  // Where the run will put the view: the level's centre at scale 1/4.
  ZoomFactor = 0.25f;
  CentreViewOn((BoundsMinX + BoundsMaxX) / 2, (BoundsMinY + BoundsMaxY) / 2);
  const int target = 400, targetY = 300;
  const int mapX = ScreenToMapX(target), mapY = ScreenToMapY(targetY);
  const int vertexes = VertexCount;
  ASSERT_FALSE(VertexTable[0].x == mapX && VertexTable[0].y == mapY);
  // One key and one mouse state per cycle: V, N (vertex 0), D, then the
  // pointer moves (the vertex follows) and D stops; Q saves into the
  // suggested file.
  for (int i = 0; i < 3; i++) HeadlessPushMouse(MidScreenX, MidScreenY, 0);
  HeadlessPushMouse(target, targetY, 0);
  for (int k : {int('v'), int('n'), int('d'), int('d'), int('q'), keys::Enter}) HeadlessPushKey(k);
  RunEditor(1, 1);
  EXPECT_EQ(HeadlessPendingKeys(), 0);
  EXPECT_EQ(LevelChanged, 0);   // saved
  ForgetLevel();
  LoadLevel(1, 1);
  EXPECT_EQ(FileOfLevel("E1M1"), "E1M1.WAD");
  EXPECT_EQ(VertexCount, vertexes);
  EXPECT_EQ(VertexTable[0].x, mapX);
  EXPECT_EQ(VertexTable[0].y, mapY);
}
