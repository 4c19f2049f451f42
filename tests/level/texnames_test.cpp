/*
 * Checks the global lists of wall texture and flat names against names decoded separately from the
 * mounted WADs. A test mounts a WAD, loads both lists through the fixture, then compares arrays
 * and counts with an expected list put in byte order. Expected wall lists also carry a "-" that
 * the tests add by hand. The lists outlive a single load, so tests forget them before loading
 * again, and teardown forgets them before it closes the WADs.
 */
#include "level/texnames.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "support/testenv.h"
#include "support/wadwriter.h"
#include "wad/wadfile.h"

namespace {

// A texture directory entry: the count, the offsets, then each definition
// as its name followed by a few bytes that only the picture code reads.
constexpr int32_t CountOfNames = INT32_MIN;
// Builds a lump whose definitions are 22 bytes each: an 8-byte name and 14 zero bytes. Two names
// give offsets 12 and 34, since the count and two offsets fill the first 12 bytes.
std::vector<uint8_t> TextureLump(const std::vector<std::string>& names, int32_t count = CountOfNames) {
  std::vector<uint8_t> out;
  // INT32_MIN means "use the number of names", which leaves 0 and small negative counts free to be
  // written as given. The offsets and definitions still follow names, whatever count is stored.
  PutInt32(out, count != CountOfNames ? count : static_cast<int32_t>(names.size()));
  int32_t at = 4 + 4 * static_cast<int32_t>(names.size());
  for (size_t i = 0; i < names.size(); i++) PutInt32(out, at + 22 * static_cast<int32_t>(i));
  for (const std::string& n : names) {
    PutName8(out, n);
    out.insert(out.end(), 14, 0);
  }
  return out;
}

// A null array with a count of 0 gives an empty range, so an unloaded or empty list compares equal
// to {}.
std::vector<std::string> Names(char** names, int16_t count) {
  return std::vector<std::string>(names, names + count);
}

std::vector<std::string> Sorted(std::vector<std::string> v) {
  std::sort(v.begin(), v.end());   // byte-wise, as the lists are
  return v;
}

// The names as the file holds them, read without the code under test.
std::vector<std::string> FileTextureNames(MasterEntry* e) {
  std::vector<std::string> out;
  // A WAD without the entry contributes no names, so callers can pass the result of a failed
  // lookup.
  if (!e) return out;
  std::vector<uint8_t> bytes(e->dir.size);
  WadSeek(e->wadfile, e->dir.start);
  WadRead(e->wadfile, bytes.data(), e->dir.size);
  int32_t n;
  std::memcpy(&n, bytes.data(), 4);
  for (int32_t i = 0; i < n; i++) {
    int32_t off;
    std::memcpy(&off, &bytes[4 + 4 * i], 4);
    const char* p = reinterpret_cast<const char*>(&bytes[off]);
    // An eight-character name fills its field and has no terminator, hence the length cap.
    out.emplace_back(p, strnlen(p, 8));
  }
  return out;
}

// Collects the names after the start marker up to the end marker. A missing start gives an empty
// list, and a missing end lets the walk run to the last directory entry.
std::vector<std::string> FileFlatNames(const char* start, const char* end) {
  std::vector<std::string> out;
  MasterEntry* e = FindMasterEntry(MasterDirectory, start);
  for (e = e ? e->next : nullptr; e && !EntryNameEquals(e->dir.name, end); e = e->next)
    out.emplace_back(e->dir.name, strnlen(e->dir.name, 8));
  return out;
}

class NameLists : public testing::Test {
 protected:
  ScratchDir scratch;
  // A deque leaves existing strings in place when it grows; a vector could move them and leave
  // earlier c_str() pointers dangling.
  std::deque<std::string> wadNames;   // the WAD layer keeps references to them
  void TearDown() override {
    ForgetWallTextureNames();
    ForgetFlatNames();
    CloseAllWads();
  }
  // Swallows the messages printed while mounting, so that LoadBoth captures nothing but what the
  // two loaders print.
  void Mount(const std::string& path, bool patch = false) {
    wadNames.push_back(path);
    testing::internal::CaptureStdout();
    if (patch)
      MountPatchWad(wadNames.back().c_str());
    else
      MountMainWad(wadNames.back().c_str());
    testing::internal::GetCapturedStdout();
  }
  // Walls load before flats, and the first test compares the returned text exactly, so this order
  // matters.
  std::string LoadBoth() {
    testing::internal::CaptureStdout();
    LoadWallTextureNames();
    LoadFlatNames();
    return testing::internal::GetCapturedStdout();
  }
};

TEST_F(NameLists, FreedoomListsHoldEveryNameSorted) {
  Mount(FreedoomWad);
  std::string out = LoadBoth();
  EXPECT_EQ(out, "Reading wall texture names\nReading floor/ceiling texture names\n");

  std::vector<std::string> want = {"-"};
  for (const char* entry : {"TEXTURE1", "TEXTURE2"})
    for (const std::string& n : FileTextureNames(FindMasterEntry(MasterDirectory, entry))) want.push_back(n);
  // Guards against an empty comparison: if the reader above found nothing, a nearly empty list
  // could otherwise pass.
  ASSERT_GT(want.size(), 100u);
  std::vector<std::string> walls = Names(WallTextureNames, WallTextureCount);
  EXPECT_EQ(walls, Sorted(want));
  EXPECT_EQ(walls.front(), "-");
  EXPECT_EQ(std::count(walls.begin(), walls.end(), "-"), 1);

  std::vector<std::string> flats = FileFlatNames("F1_START", "F1_END");
  for (const std::string& n : FileFlatNames("F2_START", "F2_END")) flats.push_back(n);
  ASSERT_GT(flats.size(), 100u);
  EXPECT_EQ(Names(FlatNames, FlatCount), Sorted(flats));

  ForgetWallTextureNames();
  ForgetFlatNames();
  EXPECT_EQ(WallTextureCount, 0);
  EXPECT_EQ(WallTextureNames, nullptr);
  EXPECT_EQ(FlatCount, 0);
  EXPECT_EQ(FlatNames, nullptr);
}

TEST_F(NameLists, PatchReplacingTexture1ChangesWallsButNewFlatsStayUnlisted) {
  Mount(FreedoomWad);
  LoadBoth();
  std::vector<std::string> freedoomFlats = Names(FlatNames, FlatCount);
  // Read before the patch is mounted; the patch replaces TEXTURE1 alone, so these names must still
  // appear afterwards.
  std::vector<std::string> texture2 = FileTextureNames(FindMasterEntry(MasterDirectory, "TEXTURE2"));
  ForgetWallTextureNames();
  ForgetFlatNames();

  FixtureWad patch;
  patch.Add("TEXTURE1", TextureLump({"ZIGZAG12", "BRICK", "A-WALL"}));
  patch.Add("MYFLAT", std::vector<uint8_t>(4096, 7));   // appended after every marker
  patch.Write(scratch.File("patch.wad"));
  Mount(scratch.File("patch.wad"), true);
  LoadBoth();

  std::vector<std::string> want = {"-", "ZIGZAG12", "BRICK", "A-WALL"};
  want.insert(want.end(), texture2.begin(), texture2.end());
  EXPECT_EQ(Names(WallTextureNames, WallTextureCount), Sorted(want));
  EXPECT_EQ(Names(FlatNames, FlatCount), freedoomFlats);
}

TEST_F(NameLists, ListsAreBuiltFromWhateverEntriesExist) {
  struct Case {
    const char* what;
    FixtureWad wad;
    std::vector<std::string> walls, flats;
  };
  std::vector<Case> cases;
  cases.push_back({"nothing at all", FixtureWad{}.Add("PLAYPAL", {1, 2, 3}), {"-"}, {}});
  cases.push_back({"only TEXTURE2; F2 range without its end",
                   FixtureWad{}.Add("TEXTURE2", TextureLump({"B2", "A1"})).Add("F2_START").Add("LAVA").Add("ABCDEFGH"),
                   {"-", "A1", "B2"}, {"ABCDEFGH", "LAVA"}});
  cases.push_back({"duplicates in both entries and both ranges",
                   FixtureWad{}
                       .Add("TEXTURE1", TextureLump({"SAME", "ONE"}))
                       .Add("TEXTURE2", TextureLump({"SAME"}))
                       .Add("F1_START").Add("WATER").Add("F1_END")
                       .Add("F2_START").Add("WATER").Add("F2_END"),
                   {"-", "ONE", "SAME", "SAME"}, {"WATER", "WATER"}});
  // The lump does hold a definition for X1, but the count of -5 must keep it out of the list.
  cases.push_back({"negative count; empty flat range",
                   FixtureWad{}.Add("TEXTURE1", TextureLump({"X1"}, -5)).Add("F1_START").Add("F1_END"), {"-"}, {}});
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.wad.type = "IWAD";
    c.wad.Write(scratch.File("main.wad"));
    Mount(scratch.File("main.wad"));
    LoadBoth();
    EXPECT_EQ(Names(WallTextureNames, WallTextureCount), c.walls);
    EXPECT_EQ(Names(FlatNames, FlatCount), c.flats);
    ForgetWallTextureNames();
    ForgetFlatNames();
    // The next case writes main.wad again, so the current one has to be closed first.
    CloseAllWads();
  }
}

}  // namespace
