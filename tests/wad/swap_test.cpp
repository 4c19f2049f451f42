#include "wad/swap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "level/level.h"
#include "platform/memory.h"
#include "support/testenv.h"
#include "support/wadwriter.h"
#include "wad/memory.h"

namespace fs = std::filesystem;

namespace {

// The five swappable arrays in slot order, seen as raw bytes.
struct ArrayRef {
  int kind;
  void** table;
  int32_t* count;
  size_t recordSize;
};
const ArrayRef Arrays[5] = {
    {KindThing, reinterpret_cast<void**>(&ThingTable), &ThingCount, sizeof(Thing)},
    {KindLineDef, reinterpret_cast<void**>(&LineDefTable), &LineDefCount, sizeof(LineDef)},
    {KindSideDef, reinterpret_cast<void**>(&SideDefTable), &SideDefCount, sizeof(SideDef)},
    {KindVertex, reinterpret_cast<void**>(&VertexTable), &VertexCount, sizeof(Vertex)},
    {KindSector, reinterpret_cast<void**>(&SectorTable), &SectorCount, sizeof(Sector)},
};

std::vector<uint8_t> Pattern(size_t size, unsigned seed) {
  std::vector<uint8_t> bytes(size);
  for (size_t i = 0; i < size; i++) bytes[i] = static_cast<uint8_t>(i * 7 + seed * 31 + i / 251);
  return bytes;
}

std::vector<uint8_t> FileBytes(const std::string& name) { return ReadWholeFile(name); }

std::vector<std::pair<bool, size_t>> Chunks;
void RecordChunk(bool writing, size_t bytes) { Chunks.emplace_back(writing, bytes); }

template <typename F> std::string FatalOutput(F fn, int* status) {
  testing::internal::CaptureStdout();
  *status = CatchExit(fn);
  std::fflush(stdout);
  return testing::internal::GetCapturedStdout();
}

// Five filled arrays, swap files going to the test's own directory.
class Swapping : public testing::Test {
 protected:
  ScratchDir scratch;
  std::string oldTmp;
  std::vector<uint8_t> expected[5];

  void SetUp() override {
    const char* tmp = std::getenv("TMPDIR");
    oldTmp = tmp ? tmp : "";
    setenv("TMPDIR", scratch.path.c_str(), 1);
    ResetSwapSlots();
    const int16_t counts[5] = {300, 2000, 1500, 1200, 400};
    for (int i = 0; i < 5; i++) Fill(i, counts[i]);
  }

  void TearDown() override {
    PlatformFailNextAllocations(0);
    SwapChunkHook = nullptr;
    ForgetLevel();
    if (oldTmp.empty())
      unsetenv("TMPDIR");
    else
      setenv("TMPDIR", oldTmp.c_str(), 1);
  }

  void Fill(int slot, int16_t count) {
    const ArrayRef& a = Arrays[slot];
    if (*a.table) FarFree(*a.table);
    *a.table = nullptr;
    *a.count = count;
    expected[slot] = Pattern(count * a.recordSize, slot + 1);
    if (count == 0) return;
    *a.table = FarAlloc(expected[slot].size());
    std::memcpy(*a.table, expected[slot].data(), expected[slot].size());
  }

  // Makes the next allocation fail once, so that it swaps and retries.
  static void AllocateUnderPressure() {
    PlatformFailNextAllocations(1);
    FarFree(FarAlloc(64));
  }

  std::set<std::string> SwapFiles() const {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(scratch.path))
      if (e.path().filename().string().rfind("{ZANT}", 0) == 0) names.insert(e.path().string());
    return names;
  }

  bool Resident(int slot) const { return *Arrays[slot].table != nullptr; }
  std::vector<uint8_t> Contents(int slot) const {
    const ArrayRef& a = Arrays[slot];
    const uint8_t* p = static_cast<const uint8_t*>(*a.table);
    return std::vector<uint8_t>(p, p + *a.count * a.recordSize);
  }
  bool OnDisk(int slot) const { return std::strcmp(SwapSlots[slot].fileName, NoSwapFile) != 0; }
};

TEST_F(Swapping, NothingNeededWritesEveryArrayAndReadsNoneBack) {
  RequireObjects(0);
  AllocateUnderPressure();
  std::set<std::string> files = SwapFiles();
  EXPECT_EQ(files.size(), 5u);
  for (int slot = 0; slot < 5; slot++) {
    SCOPED_TRACE(slot);
    EXPECT_FALSE(Resident(slot));
    EXPECT_EQ(*Arrays[slot].count * Arrays[slot].recordSize, expected[slot].size());
    ASSERT_TRUE(OnDisk(slot));
    EXPECT_TRUE(files.count(SwapSlots[slot].fileName));
    EXPECT_EQ(FileBytes(SwapSlots[slot].fileName), expected[slot]);   // no header, no padding
  }

  RequireObjects(KindThing, KindLineDef, KindSideDef, KindVertex, KindSector);
  for (int slot = 0; slot < 5; slot++) {
    SCOPED_TRACE(slot);
    ASSERT_TRUE(Resident(slot));
    EXPECT_EQ(Contents(slot), expected[slot]);
    EXPECT_FALSE(OnDisk(slot));
  }
  EXPECT_TRUE(SwapFiles().empty());
}

TEST_F(Swapping, NeededKindsComeBackAndTheOthersStayOnDisk) {
  RequireObjects(KindLineDef, KindVertex);
  AllocateUnderPressure();
  for (int slot = 0; slot < 5; slot++) {
    SCOPED_TRACE(slot);
    bool needed = Arrays[slot].kind == KindLineDef || Arrays[slot].kind == KindVertex;
    EXPECT_EQ(Resident(slot), needed);
    EXPECT_EQ(OnDisk(slot), !needed);
    if (needed) {
      EXPECT_EQ(Contents(slot), expected[slot]);
    }
  }
  EXPECT_EQ(SwapFiles().size(), 3u);

  // A second shortage writes the two resident arrays out and reads them
  // back again, still unchanged.
  AllocateUnderPressure();
  EXPECT_TRUE(Resident(1) && Resident(3));
  EXPECT_EQ(Contents(1), expected[1]);
  EXPECT_EQ(Contents(3), expected[3]);
  EXPECT_EQ(SwapFiles().size(), 3u);
}

TEST_F(Swapping, OnlyTheSwappableKindsBeforeTheEndOfTheListCount) {
  struct Case {
    const char* name;
    void (*require)();
    std::vector<int> back;   // slots read back
  };
  const Case cases[] = {
      {"derived kinds", [] { RequireObjects(KindSeg, KindSSector, KindNode, KindReject, KindBlockmap); }, {}},
      {"ends at 0", [] { RequireObjects(KindSeg, KindThing, 0, KindSector); }, {0}},
      {"ends at -1", [] { RequireObjects(KindSector, KindReject, -1, KindThing); }, {4}},
      {"named twice", [] { RequireObjects(KindSideDef, KindSideDef); }, {2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RequireObjects(KindThing, KindLineDef, KindSideDef, KindVertex, KindSector);
    c.require();
    AllocateUnderPressure();
    for (int slot = 0; slot < 5; slot++) {
      bool back = std::find(c.back.begin(), c.back.end(), slot) != c.back.end();
      EXPECT_EQ(Resident(slot), back) << "slot " << slot;
    }
  }
}

TEST_F(Swapping, EmptyArrayIsNeverWrittenNorRead) {
  Fill(2, 0);   // no sidedefs
  RequireObjects(KindSideDef);
  AllocateUnderPressure();
  EXPECT_EQ(SwapFiles().size(), 4u);
  EXPECT_FALSE(OnDisk(2));
  EXPECT_FALSE(Resident(2));
  RequireObjects(KindSideDef, KindThing);
  EXPECT_FALSE(Resident(2));
  EXPECT_TRUE(Resident(0));
}

TEST_F(Swapping, FilesMoveInChunksOf32768Bytes) {
  struct Case {
    size_t size;
    std::vector<size_t> chunks;
  };
  const Case cases[] = {
      {1, {1}},
      {32767, {32767}},
      {32768, {32768}},
      {32769, {32768, 1}},
      {65536, {32768, 32768}},
      {65537, {32768, 32768, 1}},
  };
  SwapChunkHook = RecordChunk;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    std::string name = scratch.File("chunks");
    std::vector<uint8_t> bytes = Pattern(c.size, 9);
    Chunks.clear();
    WriteSwapFile(name.c_str(), bytes.data(), bytes.size());
    std::vector<std::pair<bool, size_t>> want;
    for (size_t n : c.chunks) want.emplace_back(true, n);
    EXPECT_EQ(Chunks, want);
    EXPECT_EQ(FileBytes(name), bytes);

    Chunks.clear();
    void* back = ReadSwapFile(name.c_str(), c.size);
    for (auto& w : want) w.first = false;
    EXPECT_EQ(Chunks, want);
    EXPECT_EQ(std::memcmp(back, bytes.data(), c.size), 0);
    EXPECT_FALSE(fs::exists(name));
    FarFree(back);
  }
}

TEST_F(Swapping, ArraysOfExactlyAndJustOverOneChunk) {
  for (int slot : {0, 1, 2, 4}) Fill(slot, 0);   // only vertexes move
  SwapChunkHook = RecordChunk;
  using Moves = std::vector<std::pair<bool, size_t>>;
  struct Case {
    int16_t vertexes;
    Moves moves;
  };
  const Case cases[] = {
      {8192, {{true, 32768}, {false, 32768}}},
      {8193, {{true, 32768}, {true, 4}, {false, 32768}, {false, 4}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.vertexes);
    Fill(3, c.vertexes);
    RequireObjects(KindVertex);
    Chunks.clear();
    AllocateUnderPressure();
    EXPECT_EQ(Chunks, c.moves);
    EXPECT_EQ(Contents(3), expected[3]);
  }
}

TEST_F(Swapping, UnreadableSwapFileIsFatalAndStaysOnDisk) {
  struct Case {
    const char* what;
    int slot;
    bool truncate;   // else removed
    const char* message;
  };
  const Case cases[] = {
      {"short file", 3, true, "error reading from temporary file \""},
      {"missing file", 0, false, "error opening temporary file \""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (int slot = 0; slot < 5; slot++) Fill(slot, *Arrays[slot].count > 0 ? *Arrays[slot].count : 100);
    RequireObjects(0);
    AllocateUnderPressure();
    std::string file = SwapSlots[c.slot].fileName;
    if (c.truncate)
      fs::resize_file(file, 3);
    else
      fs::remove(file);

    int status = 0;
    int kind = Arrays[c.slot].kind;
    std::string out = FatalOutput([kind] { RequireObjects(kind); }, &status);
    EXPECT_EQ(status, 5);
    EXPECT_NE(out.find(c.message + file + "\""), std::string::npos) << out;
    EXPECT_FALSE(OnDisk(c.slot));
    // The fatal exit releases the level: every other swap file goes, the
    // one that failed is left alone.
    std::set<std::string> left;
    if (c.truncate) left.insert(file);
    EXPECT_EQ(SwapFiles(), left);
    for (const ArrayRef& a : Arrays) {
      EXPECT_EQ(*a.count, 0);
      EXPECT_EQ(*a.table, nullptr);
    }
    if (c.truncate) fs::remove(file);
  }
}

TEST_F(Swapping, NoTemporaryNameIsFatal) {
  setenv("TMPDIR", scratch.File("missing").c_str(), 1);
  int status = 0;
  std::string out = FatalOutput([] { SwapOutAll(); }, &status);
  EXPECT_EQ(status, 5);
  EXPECT_NE(out.find("cannot create a temporary file name (out of memory)"), std::string::npos) << out;
  EXPECT_TRUE(SwapFiles().empty());
}

TEST_F(Swapping, ForgetLevelRemovesEverySwapFile) {
  RequireObjects(KindSector);
  AllocateUnderPressure();
  ASSERT_EQ(SwapFiles().size(), 4u);
  ForgetLevel();
  EXPECT_TRUE(SwapFiles().empty());
  for (int slot = 0; slot < 5; slot++) {
    EXPECT_EQ(*Arrays[slot].count, 0);
    EXPECT_FALSE(Resident(slot));
    EXPECT_FALSE(OnDisk(slot));
  }
}

// Forgetting the level only has to throw the swapped-out arrays away: it
// must not need memory to read them back first, since it also runs in the
// clean-up of a fatal error, out of memory being the likeliest one.
TEST_F(Swapping, ForgettingSwappedOutArraysNeedsNoMemory) {
  struct Case {
    const char* what;
    void (*forget)();
    int status;
    const char* printed;
  };
  const Case cases[] = {
      {"forget", [] { ForgetLevel(); }, -1, ""},
      {"fatal clean-up", [] { FatalError("out of memory (cannot allocate %u bytes)", 4096u); }, 5,
       "\nProgram Error: *** out of memory (cannot allocate 4096 bytes) ***\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (int slot = 0; slot < 5; slot++) Fill(slot, static_cast<int16_t>(100 + slot));
    RequireObjects(0);
    AllocateUnderPressure();
    ASSERT_EQ(SwapFiles().size(), 5u);
    PlatformSetAllocBudget(PlatformBytesInUse() + 1);   // room for one byte more
    int status = 0;
    std::string out = FatalOutput(c.forget, &status);
    PlatformSetAllocBudget(0);
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(out, c.printed);
    EXPECT_TRUE(SwapFiles().empty());
    for (int slot = 0; slot < 5; slot++) {
      EXPECT_EQ(*Arrays[slot].count, 0) << slot;
      EXPECT_FALSE(Resident(slot)) << slot;
      EXPECT_FALSE(OnDisk(slot)) << slot;
    }
  }
}

}  // namespace

// Reading an array back allocates its block; when that allocation is
// refused, the swap it triggers must neither read the same file a second
// time nor lose it, and the retry gets the contents.
TEST_F(Swapping, SwapInWhoseOwnAllocationIsRefusedStillComesBack) {
  RequireObjects(KindThing);
  AllocateUnderPressure();   // everything but the things on disk
  ASSERT_TRUE(Resident(0));
  ASSERT_FALSE(Resident(3));
  PlatformFailNextAllocations(1);   // the vertex block's first attempt
  RequireObjects(KindVertex, KindSector);
  EXPECT_TRUE(Resident(3));
  EXPECT_TRUE(Resident(4));
  EXPECT_EQ(Contents(3), expected[3]);
  EXPECT_EQ(Contents(4), expected[4]);
  // The refusal swapped the things out, and they were not asked for.
  EXPECT_FALSE(Resident(0));
  EXPECT_TRUE(OnDisk(0));
  RequireObjects(KindThing, KindLineDef, KindSideDef, KindVertex, KindSector);
  for (int slot = 0; slot < 5; slot++) EXPECT_EQ(Contents(slot), expected[slot]) << slot;
  EXPECT_TRUE(SwapFiles().empty());
}

// A refusal on the retry as well is fatal; the clean-up removes every swap
// file, the one being read included.
TEST_F(Swapping, SwapInRefusedTwiceIsFatalAndLeavesNoFiles) {
  RequireObjects(0);
  AllocateUnderPressure();
  ASSERT_EQ(SwapFiles().size(), 5u);
  int status = 0;
  std::string out = FatalOutput([] {
    PlatformFailNextAllocations(2);
    RequireObjects(KindVertex);
  }, &status);
  EXPECT_EQ(status, 5);
  EXPECT_NE(out.find("out of memory"), std::string::npos) << out;
  EXPECT_TRUE(SwapFiles().empty());
}

// Growing a level array is the allocation most likely to run out of memory;
// the swap it triggers frees that very array, so the retry must follow the
// array to where it was read back.
TEST_F(Swapping, GrowingANeededArrayUnderPressureKeepsItsContents) {
  RequireObjects(KindVertex);
  PlatformFailNextAllocations(1);
  size_t oldSize = expected[3].size();
  VertexTable = static_cast<Vertex*>(FarRealloc(VertexTable, oldSize + 4096 * sizeof(Vertex)));
  const uint8_t* bytes = reinterpret_cast<const uint8_t*>(VertexTable);
  EXPECT_TRUE(std::equal(expected[3].begin(), expected[3].end(), bytes));
  EXPECT_FALSE(Resident(0));   // the arrays not declared stay on disk
  EXPECT_TRUE(OnDisk(0));
  EXPECT_FALSE(OnDisk(3));
}

TEST_F(Swapping, GrowingAnUndeclaredArrayUnderPressureIsABug) {
  RequireObjects(KindThing);
  int status = 0;
  std::string out = FatalOutput([] {
    PlatformFailNextAllocations(1);
    VertexTable = static_cast<Vertex*>(FarRealloc(VertexTable, 100000));
  }, &status);
  EXPECT_EQ(status, 5);
  EXPECT_NE(out.find("BUG: "), std::string::npos) << out;
}
