// Undo and redo over real levels: every kind of operation comes back byte
// for byte, long random runs agree with a model of the history, and a save
// after an undo writes what a save before the action would have written.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "dialogs/convert.h"
#include "level/level.h"
#include "level/nodes.h"
#include "level/save.h"
#include "level/undo.h"
#include "objects/doors.h"
#include "objects/edit.h"
#include "objects/selection.h"
#include "objects/vertices.h"
#include "platform/headless.h"
#include "services/settings.h"
#include "support/testenv.h"
#include "support/wadwriter.h"
#include "wad/memory.h"
#include "wad/swap.h"
#include "wad/wadfile.h"

namespace {

// The level as the undo history must give it back.
struct Picture {
  // Raw contents in the order things, linedefs, sidedefs, vertexes, sectors. An index into this
  // array means the same kind in every picture.
  std::vector<uint8_t> arrays[5];
  int16_t bounds[4];
  // The change flags belong to the picture, so an undo that restores the objects but leaves a flag
  // set counts as a mismatch.
  int16_t levelChanged, mapChanged;
  bool operator==(const Picture&) const = default;
};

template <typename T> std::vector<uint8_t> BytesOf(const T* table, int count) {
  const uint8_t* p = reinterpret_cast<const uint8_t*>(table);
  return count > 0 ? std::vector<uint8_t>(p, p + size_t(count) * sizeof(T)) : std::vector<uint8_t>{};
}

// The arrays may be swapped out, so all five kinds are required together before any table pointer
// is read. The bytes are copied, which keeps the picture valid after later edits, swaps or
// reloads.
Picture TakePicture() {
  RequireObjects(KindThing, KindLineDef, KindSideDef, KindVertex, KindSector);
  return Picture{{BytesOf(ThingTable, ThingCount), BytesOf(LineDefTable, LineDefCount),
                  BytesOf(SideDefTable, SideDefCount), BytesOf(VertexTable, VertexCount),
                  BytesOf(SectorTable, SectorCount)},
                 {BoundsMinX, BoundsMinY, BoundsMaxX, BoundsMaxY},
                 LevelChanged,
                 MapChanged};
}

// Copies the name with its terminator into MemAlloc memory, so the pointer given to SaveLevel
// outlives the temporary string built at the call.
const char* Keep(const std::string& name) {
  char* copy = static_cast<char*>(MemAlloc(name.size() + 1));
  std::memcpy(copy, name.c_str(), name.size() + 1);
  return copy;
}

struct UndoTest : testing::Test {
  ScratchDir dir;
  void SetUp() override {
    UseHeadlessBackend();
    HeadlessClearInput();
    expert = 1;
    MountMainWad(FreedoomWad);
  }
  void TearDown() override {
    ForgetUndoHistory();
    ForgetLevel();
    CloseAllWads();
    expert = 0;
  }
  // The flags are cleared before the history starts, so its first state is an unchanged level.
  // Undoing back to that state must therefore bring both flags back to 0.
  void Load(int e, int m) {
    LoadLevel(e, m);
    LevelChanged = MapChanged = 0;
    StartUndoHistory();
  }
};

// Builds a selection by adding the numbers one at a time to an empty list. The caller owns the
// result and has to clear it.
SelectionList ListOf(std::initializer_list<int> numbers) {
  SelectionList list = nullptr;
  for (int n : numbers) SelectObject(&list, n);
  return list;
}

// One operation of each kind the editor's commands and menus run.
struct Operation {
  const char* name;
  void (*run)();
};
// The lambdas capture nothing, so they convert to plain function pointers. Their object numbers
// are fixed and must exist in the level that the test loads, and each operation must really alter
// that level or the test fails.
const Operation Operations[] = {
    {"move a thing", [] { ThingTable[3].x += 64; LevelChanged = 1; }},
    {"drag vertexes",
     [] {
       SelectionList l = ListOf({4, 5, 6});
       int16_t x, y;
       ObjectPosition(KindVertex, 4, &x, &y);
       DragPoint reference{x, y};
       // The reference point is vertex 4's own position, and the target lies 40 more in x and 24
       // less in y, so the drag has a real distance to cover.
       DragObjects(KindVertex, l, x + 40, y - 24, 8, &reference);
       ClearSelectionList(&l);
     }},
    {"insert a thing", [] { CreateObject(KindThing, 2, 100, 200); }},
    {"delete a vertex and its linedefs", [] { RemoveObject(KindVertex, 10); }},
    {"delete a sector", [] { RemoveObject(KindSector, 2); }},
    {"copy linedefs",
     [] {
       SelectionList l = ListOf({1, 2});
       DuplicateObjects(KindLineDef, l);
       ClearSelectionList(&l);
     }},
    {"split linedefs",
     [] {
       SelectionList l = ListOf({7, 8});
       HalveLineDefs(l);
       ClearSelectionList(&l);
     }},
    {"rotate sectors",
     [] {
       SelectionList l = ListOf({1});
       TurnAndScaleObjects(KindSector, l, 0.5, 1.5);
       ClearSelectionList(&l);
     }},
    {"make a door", [] { BuildDoor(5); }},
    {"convert the whole level", [] { ConvertDoomLevel(); }},
};

TEST_F(UndoTest, EveryKindOfOperationComesBackByteForByte) {
  for (const Operation& op : Operations) {
    // Loading afresh for each operation keeps the fixed object numbers valid: an earlier deletion
    // could otherwise have renumbered or removed them.
    Load(1, 2);
    Picture before = TakePicture();
    op.run();
    ASSERT_TRUE(NoteLevelAction()) << op.name;
    Picture after = TakePicture();
    // Without this check an operation that did nothing would pass the undo comparison below
    // trivially.
    ASSERT_FALSE(after == before) << op.name;
    EXPECT_EQ(UndoStepCount(), 1) << op.name;
    ASSERT_TRUE(UndoLevelAction()) << op.name;
    EXPECT_TRUE(TakePicture() == before) << op.name;
    EXPECT_FALSE(UndoLevelAction()) << op.name;   // nothing older
    ASSERT_TRUE(RedoLevelAction()) << op.name;
    EXPECT_TRUE(TakePicture() == after) << op.name;
    EXPECT_FALSE(RedoLevelAction()) << op.name;
    ForgetUndoHistory();
    ForgetLevel();
  }
}

// Each undo and redo names what it undid or redid, from the difference
// itself; afterwards the change flags say how the level differs from the
// one loaded: a step back to it shows no change at all.
TEST_F(UndoTest, UndoAndRedoNameTheirActionAndLeaveTruthfulFlags) {
  const std::vector<std::string> described = {
      "move of 1 thing",
      "move of 3 vertices",
      "insertion of 1 thing",
      "deletion of 1 vertex, 2 linedefs and 2 sidedefs",
      "deletion of 12 sidedefs and 1 sector",
      "insertion of 4 vertices and 2 linedefs",
      "insertion of 2 vertices, 2 linedefs and 2 sidedefs; change of 2 linedefs",
      "move of 4 vertices",
      "change of 15 linedefs and 1 sector",
      "insertion of 49 things; change of 283 things, 1752 sidedefs and 318 sectors",
  };
  ASSERT_EQ(described.size(), std::size(Operations));
  for (size_t i = 0; i < described.size(); i++) {
    const Operation& op = Operations[i];
    Load(1, 2);
    op.run();
    const int16_t levelChanged = LevelChanged, mapChanged = MapChanged;
    ASSERT_TRUE(NoteLevelAction()) << op.name;
    std::string what;
    ASSERT_TRUE(UndoLevelAction(&what)) << op.name;
    EXPECT_EQ(what, described[i]) << op.name;
    EXPECT_EQ(LevelChanged, 0) << op.name;
    EXPECT_EQ(MapChanged, 0) << op.name;
    what.clear();
    ASSERT_TRUE(RedoLevelAction(&what)) << op.name;
    EXPECT_EQ(what, described[i]) << op.name;
    EXPECT_EQ(LevelChanged, levelChanged) << op.name;
    EXPECT_EQ(MapChanged, mapChanged) << op.name;
    ForgetUndoHistory();
    ForgetLevel();
  }
}

// After a save the flags are measured against the level saved: a step back
// over a change of things alone leaves the saved nodes good ("*"), one over
// a change of the geometry does not ("#"), and forward again there is no
// change left to save.
TEST_F(UndoTest, FlagsAfterASaveTellWhatDiffersFromTheSavedLevel) {
  Load(1, 1);
  ThingTable[0].x += 8;
  LevelChanged = 1;
  ASSERT_TRUE(NoteLevelAction());
  ASSERT_TRUE(SaveLevel(Keep("SAVED.WAD")));
  NoteLevelSaved();
  EXPECT_FALSE(NoteLevelAction());
  ASSERT_TRUE(UndoLevelAction());
  EXPECT_EQ(LevelChanged, 1);
  EXPECT_EQ(MapChanged, 0);
  ASSERT_TRUE(RedoLevelAction());
  EXPECT_EQ(LevelChanged, 0);
  EXPECT_EQ(MapChanged, 0);

  VertexTable[2].y += 16;
  LevelChanged = MapChanged = 1;
  ASSERT_TRUE(NoteLevelAction());
  ThingTable[1].x += 8;
  ASSERT_TRUE(NoteLevelAction());
  ASSERT_TRUE(UndoLevelAction());   // the thing: the moved vertex is still there
  EXPECT_EQ(LevelChanged, 1);
  EXPECT_EQ(MapChanged, 1);
  ASSERT_TRUE(UndoLevelAction());   // the vertex: the level as saved
  EXPECT_EQ(LevelChanged, 0);
  EXPECT_EQ(MapChanged, 0);
  ASSERT_TRUE(UndoLevelAction());   // before the save: things differ, geometry does not
  EXPECT_EQ(LevelChanged, 1);
  EXPECT_EQ(MapChanged, 0);
}

TEST_F(UndoTest, NothingChangedIsNoStepAndANewActionDropsTheRedoSteps) {
  Load(1, 1);
  EXPECT_FALSE(NoteLevelAction());   // a key that changed nothing
  ThingTable[0].x += 8;
  LevelChanged = 1;
  EXPECT_TRUE(NoteLevelAction());
  // LevelChanged is already 1 here, so no flag differs from the previous step; the thing's x alone
  // tells the two states apart.
  ThingTable[0].x += 8;
  EXPECT_TRUE(NoteLevelAction());
  EXPECT_TRUE(UndoLevelAction());
  EXPECT_EQ(RedoStepCount(), 1);
  ThingTable[1].y += 8;   // a new action after an undo
  EXPECT_TRUE(NoteLevelAction());
  EXPECT_EQ(RedoStepCount(), 0);
  EXPECT_FALSE(RedoLevelAction());
  // Two steps less one undone leaves one, and the new action makes two. The dropped redo step is
  // not counted.
  EXPECT_EQ(UndoStepCount(), 2);
}

// A random run of operations, undos and redos, held after every step
// against a plain model: a list of pictures and a position in it.
TEST_F(UndoTest, RandomRunsAgreeWithAModelOfTheHistory) {
  // Fixed seeds make a failure repeatable, and the seed and step number in the messages say where
  // the run went wrong.
  for (int seed : {1, 2, 3}) {
    Load(1, 2);
    std::mt19937 random(seed);
    // The model starts with the loaded level at position 0, so its size is one more than the
    // number of steps that it holds.
    std::vector<Picture> model{TakePicture()};
    size_t at = 0;
    for (int step = 0; step < 150; step++) {
      // Of the ten values, 0 and 1 undo, 2 and 3 redo, and the other six edit, so the history
      // tends to grow while still being walked both ways.
      int choice = std::uniform_int_distribution<int>(0, 9)(random);
      if (choice < 2) {
        bool undone = UndoLevelAction();
        ASSERT_EQ(undone, at > 0) << seed << ":" << step;
        if (undone) at--;
      } else if (choice < 4) {
        bool redone = RedoLevelAction();
        ASSERT_EQ(redone, at + 1 < model.size()) << seed << ":" << step;
        if (redone) at++;
      } else {
        // The edits below write straight into the tables, so these must be in memory first.
        RequireObjects(KindThing, KindVertex);
        int n = std::uniform_int_distribution<int>(0, 2)(random);
        if (n == 0) {
          ThingTable[random() % ThingCount].angle += 45;
          LevelChanged = 1;
        } else if (n == 1) {
          VertexTable[random() % VertexCount].x += 8;
          LevelChanged = MapChanged = 1;
        } else {
          CreateObject(KindVertex, -1, int(random() % 2000) - 1000, int(random() % 2000) - 1000);
        }
        ASSERT_TRUE(NoteLevelAction());
        // Cuts off the undone future before adding the new picture. With at = 3 and six pictures,
        // the model shrinks to four, grows to five, and at becomes 4.
        model.resize(at + 1);
        model.push_back(TakePicture());
        at++;
      }
      ASSERT_TRUE(TakePicture() == model[at]) << seed << ":" << step;
    }
    ForgetUndoHistory();
    ForgetLevel();
  }
}

TEST_F(UndoTest, TheHistoryWorksWithTheArraysSwappedOut) {
  Load(1, 3);
  Picture before = TakePicture();
  RemoveObject(KindLineDef, 20);
  ASSERT_TRUE(NoteLevelAction());
  Picture after = TakePicture();
  // TakePicture has just required all five kinds; asking for none comes before the swap, so that
  // the undo starts with no array in memory.
  RequireObjects(0);
  SwapOutAll();   // every array on disk
  ASSERT_TRUE(UndoLevelAction());
  EXPECT_TRUE(TakePicture() == before);
  RequireObjects(0);
  SwapOutAll();
  ASSERT_TRUE(RedoLevelAction());
  EXPECT_TRUE(TakePicture() == after);
}

TEST_F(UndoTest, ASaveAfterAnUndoWritesWhatASaveBeforeTheActionWould) {
  // Unchanged level: saved with the entries copied, no rebuild.
  Load(1, 1);
  // The first save sets the reference bytes. Saving also changes what the master directory reads,
  // so the WAD is closed and mounted again to give the second save the same starting point.
  ASSERT_TRUE(SaveLevel(Keep("BEFORE.WAD")));
  std::vector<uint8_t> before = ReadWholeFile("BEFORE.WAD");
  ForgetUndoHistory();
  ForgetLevel();
  CloseAllWads();
  MountMainWad(FreedoomWad);

  Load(1, 1);
  VertexTable[5].x += 32;
  LevelChanged = MapChanged = 1;
  ASSERT_TRUE(NoteLevelAction());
  ASSERT_TRUE(UndoLevelAction());
  // Both flags must be back at 0 for the second save to copy the entries as the first did; a
  // rebuild could give different bytes.
  EXPECT_EQ(LevelChanged, 0);
  EXPECT_EQ(MapChanged, 0);
  ASSERT_TRUE(SaveLevel(Keep("AFTER.WAD")));
  EXPECT_EQ(ReadWholeFile("AFTER.WAD"), before);
}

TEST_F(UndoTest, UndoingPastASaveRebuildsInsteadOfCopyingTheSavedNodes) {
  Load(1, 1);
  Picture original = TakePicture();
  VertexTable[5].x += 32;
  LevelChanged = MapChanged = 1;
  ASSERT_TRUE(NoteLevelAction());
  ASSERT_TRUE(SaveLevel(Keep("EDITED.WAD")));   // the master directory now reads this file
  // Tells the history that the current state is the one on disk. From here on, "unchanged" means
  // equal to the edited level and no longer to the one first loaded.
  NoteLevelSaved();
  EXPECT_FALSE(NoteLevelAction());              // the save itself is no step
  ASSERT_TRUE(UndoLevelAction());
  Picture undone = TakePicture();
  // Compares the arrays one by one instead of whole pictures, because the flags rightly differ: 0
  // in the original, 1 after undoing past the save.
  for (int k = 0; k < 5; k++) EXPECT_EQ(undone.arrays[k], original.arrays[k]) << k;
  // The copied nodes would be the edited level's: the save must rebuild.
  EXPECT_EQ(LevelChanged, 1);
  EXPECT_EQ(MapChanged, 1);
  ASSERT_TRUE(RedoLevelAction());   // forward again: exactly what was saved
  EXPECT_EQ(LevelChanged, 0);
  EXPECT_EQ(MapChanged, 0);
}

TEST_F(UndoTest, AHundredStepsOfTheLargestLevelStayWellInsideTheBudget) {
  Load(1, 5);   // 6951 linedefs
  std::mt19937 random(7);
  for (int i = 0; i < 100; i++) {
    RequireObjects(KindVertex);
    // One vertex moves per step, so each step differs from the last by a single value in one
    // array.
    VertexTable[random() % VertexCount].y -= 8;
    MapChanged = LevelChanged = 1;
    ASSERT_TRUE(NoteLevelAction());
  }
  EXPECT_EQ(UndoStepCount(), 100);
  // The shift gives 64 MiB, or 67,108,864 bytes, for the entire history.
  EXPECT_LT(UndoHistoryBytes(), size_t(64) << 20);
  // Only the vertexes changed: the other four arrays are held once.
  RequireObjects(KindVertex);
  // Allows 101 vertex arrays, the starting state plus 100 steps, with 4096 spare bytes apiece, and
  // 2 MiB for everything held once. Storing the other arrays anew at each step would overrun this
  // on a level of this size.
  EXPECT_LT(UndoHistoryBytes(), 101 * (size_t(VertexCount) * sizeof(Vertex) + 4096) + (size_t(2) << 20));
}

}  // namespace
