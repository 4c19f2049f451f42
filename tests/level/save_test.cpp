// Saving freedoom levels as one-level patch WADs: what is copied, what is
// rebuilt, the file's layout, and the state the save leaves behind.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>

#include "level/level.h"
#include "level/nodes.h"
#include "level/save.h"
#include "platform/display.h"
#include "platform/headless.h"
#include "platform/memory.h"
#include "shell/settings.h"
#include "support/level_arrays.h"
#include "support/reference_nodes.h"
#include "support/testenv.h"
#include "support/wadwriter.h"
#include "wad/memory.h"
#include "wad/swap.h"
#include "wad/wadfile.h"

namespace {

struct Entry {
  std::string name;
  int32_t start, size;
  std::vector<uint8_t> data;
};

int32_t Int32At(const std::vector<uint8_t>& b, size_t at) {
  return static_cast<int32_t>(b.at(at) | (b.at(at + 1) << 8) | (b.at(at + 2) << 16) |
                              (static_cast<uint32_t>(b.at(at + 3)) << 24));
}

std::vector<Entry> Directory(const std::vector<uint8_t>& wad) {
  std::vector<Entry> entries;
  int32_t count = Int32At(wad, 4), offset = Int32At(wad, 8);
  for (int32_t i = 0; i < count; i++) {
    size_t at = static_cast<size_t>(offset) + 16 * i;
    Entry e;
    e.start = Int32At(wad, at);
    e.size = Int32At(wad, at + 4);
    e.name.assign(reinterpret_cast<const char*>(&wad[at + 8]), strnlen(reinterpret_cast<const char*>(&wad[at + 8]), 8));
    e.data.assign(wad.begin() + e.start, wad.begin() + e.start + e.size);
    entries.push_back(e);
  }
  return entries;
}

// The marker and the ten entries that follow it.
std::vector<Entry> LevelEntries(const std::vector<uint8_t>& wad, const std::string& marker) {
  std::vector<Entry> all = Directory(wad);
  for (size_t i = 0; i < all.size(); i++)
    if (all[i].name == marker) return std::vector<Entry>(all.begin() + i, all.begin() + std::min(all.size(), i + 11));
  return {};
}

enum { Marker, Things, LineDefs, SideDefs, Vertexes, Segs, SSectors, Nodes, Sectors, Reject, Blockmap };

// The file name must outlive the save: the master directory keeps it.
const char* Keep(const std::string& name) {
  char* copy = static_cast<char*>(MemAlloc(name.size() + 1));
  std::memcpy(copy, name.c_str(), name.size() + 1);
  return copy;
}

struct SaveTest : ::testing::Test {
  ScratchDir dir;
  std::vector<uint8_t> iwad = ReadWholeFile(FreedoomWad);
  void SetUp() override {
    UseHeadlessBackend();
    HeadlessClearInput();
    expert = 0;
    MountMainWad(FreedoomWad);
  }
  void TearDown() override {
    HeadlessClearInput();
    ReleaseNodeBuilderOutput();
    ForgetLevel();
    CloseAllWads();
    expert = 0;
  }
  void Load(int e, int m) {
    LoadLevel(e, m);
    MapChanged = 0;
    LevelChanged = 0;
  }
};

TEST_F(SaveTest, AnUnchangedMapIsCopiedWithoutAQuestion) {
  Load(1, 1);
  ThingTable[0].x += 8;
  LevelChanged = 1;
  HeadlessPushKey('y');   // would answer a question, if one were asked
  SaveLevel(Keep("E1M1.WAD"));
  EXPECT_EQ(HeadlessPendingKeys(), 1);
  EXPECT_EQ(LevelChanged, 0);

  std::vector<uint8_t> file = ReadWholeFile(dir.File("E1M1.WAD"));
  ASSERT_GE(file.size(), 12u);
  EXPECT_EQ(std::string(file.begin(), file.begin() + 4), "PWAD");
  EXPECT_EQ(Int32At(file, 4), 11);
  std::vector<Entry> saved = Directory(file), original = LevelEntries(iwad, "E1M1");
  ASSERT_EQ(saved.size(), 11u);
  // The layout: back to back from 12, the directory right after the data.
  EXPECT_EQ(saved[Marker].start, 12);
  EXPECT_EQ(saved[Marker].size, 0);
  for (int i = 1; i <= 10; i++) {
    EXPECT_EQ(saved[i].name, original[i].name);
    EXPECT_EQ(saved[i].start, i == 1 ? 12 : saved[i - 1].start + saved[i - 1].size);
  }
  EXPECT_EQ(Int32At(file, 8), saved[Blockmap].start + saved[Blockmap].size);
  for (int i : {Vertexes, Segs, SSectors, Nodes, Reject, Blockmap}) EXPECT_EQ(saved[i].data, original[i].data) << saved[i].name;
  EXPECT_NE(saved[Things].data, original[Things].data);
  EXPECT_EQ(saved[Things].size, ThingCount * 10);
  // The level now comes from the new file.
  MasterEntry* marker = FindMasterEntry(MasterDirectory, "E1M1");
  for (int i = 0; i < 11; i++, marker = marker->next) EXPECT_STREQ(marker->wadfile->fileName, "E1M1.WAD");
}

TEST_F(SaveTest, DecliningTheRebuildCopiesTheDerivedEntriesAndKeepsTheMapChanged) {
  Load(1, 1);
  VertexTable[0].x += 16;
  MapChanged = LevelChanged = 1;
  HeadlessPushKey('n');
  SaveLevel(Keep("MOVED.WAD"));
  EXPECT_EQ(HeadlessPendingKeys(), 0);
  EXPECT_EQ(MapChanged, 1);
  EXPECT_EQ(LevelChanged, 0);
  std::vector<Entry> saved = Directory(ReadWholeFile(dir.File("MOVED.WAD"))), original = LevelEntries(iwad, "E1M1");
  EXPECT_EQ(saved[Vertexes].size, VertexCount * 4);
  EXPECT_NE(saved[Vertexes].data, original[Vertexes].data);
  for (int i : {Segs, SSectors, Nodes, Reject, Blockmap}) EXPECT_EQ(saved[i].data, original[i].data) << saved[i].name;
}

TEST_F(SaveTest, AnExpertRebuildsWithoutAskingAndTheSplitVertexesStayInTheFile) {
  Load(1, 2);
  const int16_t vertexes = VertexCount;
  expert = 1;
  MapChanged = LevelChanged = 1;
  HeadlessPushKey('n');
  // What the builders give for this level, for comparison.
  std::vector<Vertex> before = SnapshotVertexes();
  ReferenceNodes expected = BuildRealNodes();
  const int16_t withSplits = VertexCount;
  RestoreVertexes(before);
  SaveLevel(Keep("E1M2.WAD"));
  EXPECT_EQ(HeadlessPendingKeys(), 1);
  EXPECT_EQ(MapChanged, 0);
  EXPECT_EQ(VertexCount, vertexes);   // the split vertexes are gone again
  std::vector<Entry> saved = Directory(ReadWholeFile(dir.File("E1M2.WAD")));
  ASSERT_EQ(saved.size(), 11u);
  EXPECT_EQ(saved[Vertexes].size, withSplits * 4);
  EXPECT_GT(withSplits, vertexes);
  EXPECT_EQ(saved[Segs].data, expected.segs);
  EXPECT_EQ(saved[SSectors].data, expected.ssectors);
  EXPECT_EQ(saved[Nodes].data, expected.nodes);
  EXPECT_EQ(saved[Reject].size, (SectorCount * SectorCount + 7) / 8);
  SetBoundsFromVertexes();
  EXPECT_EQ(saved[Blockmap].data, BuildReferenceBlockmap());
  EXPECT_EQ(Int32At(ReadWholeFile(dir.File("E1M2.WAD")), 8), saved[Blockmap].start + saved[Blockmap].size);
}

TEST_F(SaveTest, ASecondSaveCopiesFromTheFirst) {
  Load(2, 8);
  expert = 1;
  MapChanged = 1;
  SaveLevel(Keep("FIRST.WAD"));
  SaveLevel(Keep("SECOND.WAD"));   // nothing changed since
  std::vector<Entry> first = Directory(ReadWholeFile(dir.File("FIRST.WAD")));
  std::vector<Entry> second = Directory(ReadWholeFile(dir.File("SECOND.WAD")));
  std::vector<Entry> original = LevelEntries(iwad, "E2M8");
  EXPECT_NE(first[Segs].data, original[Segs].data);
  for (int i = 1; i <= 10; i++) EXPECT_EQ(second[i].data, first[i].data) << first[i].name;
  // Saving again under the same name reads from the file it replaces.
  SaveLevel(Keep("SECOND.WAD"));
  EXPECT_EQ(ReadWholeFile(dir.File("SECOND.WAD")), ReadWholeFile(dir.File("FIRST.WAD")));
}

// A save made while every array lies in its swap file writes the same bytes
// as one made with the arrays in memory, whether it copies or rebuilds.
TEST_F(SaveTest, ArraysSwappedOutAreSavedAsTheyWere) {
  const char* oldTmp = std::getenv("TMPDIR");
  const std::string savedTmp = oldTmp ? oldTmp : "";
  setenv("TMPDIR", dir.path.c_str(), 1);
  struct Case { int level; bool rebuild; };
  const Case cases[] = {{3, false}, {4, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    expert = 1;
    std::string resident = "R" + std::to_string(c.level) + ".WAD";
    std::string swapped = "S" + std::to_string(c.level) + ".WAD";
    for (const std::string& name : {resident, swapped}) {
      Load(1, c.level);   // the second time from the first file
      LevelChanged = 1;
      MapChanged = c.rebuild;
      if (name == swapped) {
        RequireObjects(0);
        PlatformFailNextAllocations(1);
        FarFree(FarAlloc(64));   // refused once: every array goes to disk
        ASSERT_EQ(VertexTable, nullptr);
        ASSERT_EQ(ThingTable, nullptr);
      }
      SaveLevel(Keep(name));
    }
    EXPECT_EQ(ReadWholeFile(dir.File(swapped)), ReadWholeFile(dir.File(resident)));
  }
  if (savedTmp.empty())
    unsetenv("TMPDIR");
  else
    setenv("TMPDIR", savedTmp.c_str(), 1);
}

TEST_F(SaveTest, AFailedSaveLeavesTheOldFileAndNoTemporaryFile) {
  Load(1, 3);
  expert = 1;
  MapChanged = 1;
  SaveLevel(Keep("SOURCE.WAD"));
  FixtureWad().Write(dir.File("TARGET.WAD"));
  const std::vector<uint8_t> target = ReadWholeFile(dir.File("TARGET.WAD"));
  // The entries to copy now lie beyond the end of their file.
  std::filesystem::resize_file(dir.File("SOURCE.WAD"), 64);
  EXPECT_EQ(CatchExit([] { SaveLevel(Keep("TARGET.WAD")); }), 5);
  EXPECT_EQ(ReadWholeFile(dir.File("TARGET.WAD")), target);
  int files = 0;
  for (const auto& f : std::filesystem::directory_iterator(dir.path)) files += f.is_regular_file();
  EXPECT_EQ(files, 2);
}

TEST_F(SaveTest, AMarkerWithoutItsEntriesIsRebuiltNotCopiedFromAnotherLevel) {
  // A patch WAD adds a level marker alone at the end of the master
  // directory: there is nothing to copy, so the save rebuilds, and a level
  // without linedefs gets empty SEGS, SSECTORS and NODES.
  FixtureWad patch;
  patch.Add("E5M1");
  patch.Write(dir.File("ALONE.WAD"));
  MountPatchWad(Keep("ALONE.WAD"));
  Load(5, 1);
  SaveLevel(Keep("E5M1.WAD"));
  std::vector<Entry> saved = Directory(ReadWholeFile(dir.File("E5M1.WAD")));
  ASSERT_EQ(saved.size(), 11u);
  EXPECT_EQ(saved[Marker].name, "E5M1");
  for (int i : {Things, LineDefs, SideDefs, Vertexes, Segs, SSectors, Nodes, Sectors, Reject}) EXPECT_EQ(saved[i].size, 0) << saved[i].name;
  // The grid of the point 0, 0: 2 x 2 empty blocks.
  EXPECT_EQ(saved[Blockmap].size, 8 + 2 * 4 + 2 * 2 * 4);
  // The merge could not place the file's entries: the level stays where it was.
  EXPECT_STREQ(FindMasterEntry(MasterDirectory, "E5M1")->wadfile->fileName, "ALONE.WAD");
}

TEST_F(SaveTest, ALevelTooLargeForABlockmapIsRefusedAndNothingIsWritten) {
  Load(1, 1);
  ClearArrayLevel();
  std::vector<Vertex> vertexes;
  std::vector<ArrayLine> lines;
  for (int i = 0; i < 400; i++) {
    vertexes.push_back({static_cast<int16_t>(-16000 + 80 * i), -16000});
    vertexes.push_back({static_cast<int16_t>(-16000 + 80 * i), 16000});
  }
  for (int i = 0; i + 1 < 800; i++) lines.push_back({i, i + 1});
  SetArrayLevel(vertexes, lines);
  MapChanged = LevelChanged = 1;
  expert = 1;
  HeadlessPushKey(' ');   // for the notice
  SaveLevel(Keep("HUGE.WAD"));
  EXPECT_FALSE(std::filesystem::exists(dir.File("HUGE.WAD")));
  EXPECT_TRUE(std::filesystem::is_empty(dir.path));
  EXPECT_EQ(MapChanged, 1);
  EXPECT_EQ(LevelChanged, 1);
  EXPECT_EQ(VertexCount, 800);
}

}  // namespace
