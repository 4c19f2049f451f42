// Undo and redo from the editor's keys: one step per user action (a key, a
// drag from its start to its end), the selection and the current object
// forgotten after an undo, the view left where it was, and a beep when
// there is nothing to undo.
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "editor/loop_fixture.h"
#include "level/undo.h"
#include "platform/headless.h"
#include "support/testenv.h"
#include "support/wadwriter.h"
#include "wad/wadfile.h"

namespace {

class UndoKeys : public LoopTest {
 protected:
  std::vector<uint8_t> Level() {
    std::vector<uint8_t> bytes;
    auto add = [&](const void* p, size_t n) {
      const uint8_t* b = static_cast<const uint8_t*>(p);
      bytes.insert(bytes.end(), b, b + n);
    };
    add(ThingTable, ThingCount * sizeof(Thing));
    add(LineDefTable, LineDefCount * sizeof(LineDef));
    add(SideDefTable, SideDefCount * sizeof(SideDef));
    add(VertexTable, VertexCount * sizeof(Vertex));
    add(SectorTable, SectorCount * sizeof(Sector));
    bytes.push_back(static_cast<uint8_t>(LevelChanged));
    bytes.push_back(static_cast<uint8_t>(MapChanged));
    return bytes;
  }
};

TEST_F(UndoKeys, EachActionIsOneStepBackAndForth) {
  Begin(TwoRooms());
  const std::vector<uint8_t> start = Level();
  state.activeKind = KindThing;
  state.hotObject = 0;
  Keys({keys::Del});   // a thing, deleted without a question
  const std::vector<uint8_t> oneThing = Level();
  ASSERT_EQ(ThingCount, 1);
  state.activeKind = KindVertex;
  state.hotObject = 5;
  expert = 1;
  Keys({keys::Del});   // a vertex with its two linedefs
  ASSERT_EQ(VertexCount, 5);
  const std::vector<uint8_t> noVertex = Level();

  Keys({keys::CtrlZ}, SHIFT_CTRL);
  EXPECT_EQ(Level(), oneThing);
  EXPECT_EQ(state.hotObject, -1);
  EXPECT_EQ(state.selection, nullptr);
  Keys({keys::CtrlZ}, SHIFT_CTRL);
  EXPECT_EQ(Level(), start);
  EXPECT_EQ(Beeps([&] { Keys({keys::CtrlZ}, SHIFT_CTRL); }), 1);   // nothing older
  Keys({keys::CtrlY}, SHIFT_CTRL);
  EXPECT_EQ(Level(), oneThing);
  Keys({keys::CtrlZ}, SHIFT_CTRL | SHIFT_LEFT);   // Ctrl+Shift+Z redoes too
  EXPECT_EQ(Level(), noVertex);
  EXPECT_EQ(Beeps([&] { Keys({keys::CtrlY}, SHIFT_CTRL); }), 1);   // nothing newer
}

// Each undo and redo says in a short message under the menu bar what it
// undid or redid, or that there was nothing; the message goes with the next
// redraw. Back at the level as loaded, no change is left to tell.
TEST_F(UndoKeys, EachUndoAndRedoSaysWhatItDid) {
  Begin(TwoRooms());
  auto shown = [](const std::string& text) {
    const int x = std::max(0, (ScreenMaxX - static_cast<int>(text.size()) * 8 - 20) / 2);
    // Black text in a grey box (black text alone would match a black map).
    return TextShown(x + 10, 25, text, 0) && Pixel(x + 4, 24) == 7 && Pixel(x + 10 + int(text.size()) * 8, 24) == 7;
  };
  Keys({keys::CtrlZ}, SHIFT_CTRL);
  Cycle();
  EXPECT_TRUE(shown("Nothing to undo"));
  Keys({keys::CtrlY}, SHIFT_CTRL);
  Cycle();
  EXPECT_TRUE(shown("Nothing to redo"));
  state.activeKind = KindThing;
  state.hotObject = 0;
  Keys({keys::Del});
  Cycle();
  EXPECT_FALSE(shown("Nothing to redo"));
  EXPECT_EQ(LevelChanged, 1);
  Keys({keys::CtrlZ}, SHIFT_CTRL);
  Cycle();
  EXPECT_TRUE(shown("Undone: deletion of 1 thing"));
  EXPECT_EQ(LevelChanged, 0);
  EXPECT_EQ(MapChanged, 0);
  Keys({keys::CtrlY}, SHIFT_CTRL);
  Cycle();
  EXPECT_TRUE(shown("Redone: deletion of 1 thing"));
  EXPECT_EQ(LevelChanged, 1);
}

TEST_F(UndoKeys, KeysThatChangeNothingAddNoStep) {
  Begin(TwoRooms());
  Keys({'+', '-', 'g', 'n', keys::Tab, 'i', 'i'});
  EXPECT_EQ(UndoStepCount(), 0);
  EXPECT_EQ(Beeps([&] { Keys({keys::CtrlZ}, SHIFT_CTRL); }), 1);
}

TEST_F(UndoKeys, ADragIsOneStepAndTheViewStays) {
  WithMouse();
  Begin(TwoRooms());
  state.activeKind = KindVertex;
  const std::vector<uint8_t> start = Level();
  PointAt(128, 128);
  ASSERT_EQ(state.hotObject, 2);
  // Right button down: dragging; the pointer moves over several cycles.
  PointAt(128, 128, 2);
  for (int step = 1; step <= 4; step++) PointAt(128 + 16 * step, 128, 2);
  PointAt(192, 128, 0);   // released: the drag ends
  ASSERT_FALSE(state.dragging);
  ASSERT_NE(Level(), start);
  EXPECT_EQ(UndoStepCount(), 1);
  const int16_t viewX = ViewX, viewY = ViewY;
  const float zoomFactor = ZoomFactor;
  Keys({keys::CtrlZ}, SHIFT_CTRL);
  EXPECT_EQ(Level(), start);
  EXPECT_EQ(ViewX, viewX);
  EXPECT_EQ(ViewY, viewY);
  EXPECT_EQ(ZoomFactor, zoomFactor);
}

}  // namespace

namespace {

// F12 hands the level to the engine of the engine Setting (here a stand-in
// that leaves a mark) and the editor goes on as it was.
TEST_F(UndoKeys, F12PlaysTheLevelInTheEngine) {
  ScratchDir dir;
  Begin(TwoRooms());
  // The editor's level must name a master entry to be written out.
  FixtureWad wad;
  wad.type = "IWAD";
  wad.Add("E1M1");
  const std::string mainName = dir.File("MAIN.WAD");   // the mount keeps the name
  wad.Write(mainName);
  MountMainWad(mainName.c_str());
  LevelEntry = FindMasterEntry(MasterDirectory, "E1M1");
  std::string script = dir.File("engine.sh");
  std::ofstream(script) << "#!/bin/sh\necho \"$1\" > '" << dir.File("played") << "'\n";
  std::filesystem::permissions(script, std::filesystem::perms::owner_all);
  std::string setting = script + " %f";
  char* savedEngine = engine;
  engine = setting.data();
  const int16_t changed = LevelChanged;
  Keys({keys::F12});
  engine = savedEngine;
  EXPECT_TRUE(std::filesystem::exists(dir.File("played")));
  EXPECT_EQ(LevelChanged, changed);
  EXPECT_EQ(UndoStepCount(), 0);   // playing is no edit
  LevelEntry = nullptr;
  CloseAllWads();
}

}  // namespace
