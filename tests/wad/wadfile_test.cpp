#include "wad/wadfile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "support/testenv.h"
#include "support/wadwriter.h"

namespace {

struct Mounted {
  std::string name;
  // Not owned, and compared by address only; it tells which open file an entry currently reads
  // from.
  const WadFile* wad;
};

// The master directory as (name, file) pairs, in order.
std::vector<Mounted> Master() {
  std::vector<Mounted> out;
  for (MasterEntry* e = MasterDirectory; e; e = e->next) {
    // Directory names fill up to eight bytes with no terminator when full, as with SIDEDEFS. The
    // ninth, zeroed byte makes the copy a proper C string.
    char name[9] = {};
    std::memcpy(name, e->dir.name, 8);
    out.push_back({name, e->wadfile});
  }
  return out;
}

int WadCount() {
  int n = 0;
  for (WadFile* w = WadFileList; w; w = w->next) n++;
  return n;
}

WadFile* WadNamed(const char* name) {
  for (WadFile* w = WadFileList; w; w = w->next)
    if (std::strcmp(w->fileName, name) == 0) return w;
  return nullptr;
}

// A small main WAD: two levels between a leading and a trailing entry.
FixtureWad MainFixture() {
  // The resulting positions are relied on below: PLAYPAL is 0, E1M1 and its ten entries are 1 to
  // 11, E1M2 and its ten are 12 to 22, and ENDTEXT is 23, which makes 24 entries.
  FixtureWad wad;
  wad.type = "IWAD";
  wad.Add("PLAYPAL", std::vector<uint8_t>(48, 1));
  AddLevel(wad, "E1M1", ThingsLump({{1, 2, 3, 4, 5}}), {}, {}, VertexesLump({{0, 0}}), {});
  AddLevel(wad, "E1M2", ThingsLump({{6, 7, 8, 9, 10}}), {}, {}, {}, {});
  wad.Add("ENDTEXT", {'b', 'y', 'e'});
  return wad;
}

// Every test mounts into empty lists and leaves them empty.
struct WadTest : testing::Test {
  ScratchDir dir;
  std::string out;
  void SetUp() override {
    MainFixture().Write("MAIN.WAD");
    MountMainWadQuietly("MAIN.WAD");
  }
  void TearDown() override { CloseAllWads(); }
  // Mounts a patch WAD, keeping what it prints in `out`.
  void Patch(const char* name) {
    testing::internal::CaptureStdout();
    MountPatchWad(name);
    out = testing::internal::GetCapturedStdout();
  }
  // Expects mounting to be fatal; keeps the output.
  void PatchFails(const char* name) {
    testing::internal::CaptureStdout();
    int status = CatchExit([&] { MountPatchWad(name); });
    out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(status, 5);
  }
};

}  // namespace

// Uses no fixture, since the real WAD has to be the only file mounted for the count of 1 to hold.
TEST(MasterDirectoryReal, FreedoomInDirectoryOrder) {
  testing::internal::CaptureStdout();
  MountMainWad(FreedoomWad);
  std::string printed = testing::internal::GetCapturedStdout();
  EXPECT_EQ(printed, std::string("\nLoading main WAD file: ") + FreedoomWad + "...\n");
  ASSERT_EQ(WadCount(), 1);
  WadFile* wad = WadFileList;
  EXPECT_EQ(std::memcmp(wad->type, "IWAD", 4), 0);
  ASSERT_EQ(wad->dirSize, 3081);
  int i = 0;
  for (MasterEntry* e = MasterDirectory; e; e = e->next, i++) {
    // Stops before directory[i] is read out of range, should the list be longer than the
    // directory. The check after the loop catches a list that is too short.
    ASSERT_LT(i, wad->dirSize);
    EXPECT_EQ(e->wadfile, wad);
    EXPECT_EQ(std::memcmp(&e->dir, &wad->directory[i], sizeof(WadDirEntry)), 0) << i;
  }
  EXPECT_EQ(i, 3081);

  // The level's entries follow its marker; their data reads back whole.
  MasterEntry* level = FindMasterEntry(MasterDirectory, "E4M9");
  ASSERT_NE(level, nullptr);
  // Level entry names recur in every level, so the search starts at the marker. VERTEXES is the
  // fourth entry after it, behind THINGS, LINEDEFS and SIDEDEFS.
  MasterEntry* vertexes = FindMasterEntry(level, "VERTEXES");
  ASSERT_EQ(vertexes, level->next->next->next->next);
  std::vector<unsigned char> bytes(vertexes->dir.size);
  // A short read would end the program with an error, so coming back from WadRead is itself the
  // check that the whole entry could be read.
  WadSeek(vertexes->wadfile, vertexes->dir.start);
  WadRead(vertexes->wadfile, bytes.data(), vertexes->dir.size);   // no 64 KB limit
  EXPECT_EQ(FindMasterEntry(MasterDirectory, "E5M1"), nullptr);
  CloseAllWads();
  EXPECT_EQ(WadFileList, nullptr);
  EXPECT_EQ(MasterDirectory, nullptr);
}

TEST(EntryNames, CompareOverEightCharactersStoppingAtNul) {
  const char full[8] = {'S', 'I', 'D', 'E', 'D', 'E', 'F', 'S'};   // no terminator
  EXPECT_TRUE(EntryNameEquals(full, "SIDEDEFS"));
  EXPECT_TRUE(EntryNameEquals(full, "SIDEDEFSX"));   // ninth character not looked at
  EXPECT_TRUE(EntryNameEquals("E1M1\0\0\0\0", "E1M1"));
  // The names differ at the fifth character, where one has its NUL and the other a '0', so a
  // shared prefix is not enough.
  EXPECT_FALSE(EntryNameEquals("E1M1", "E1M10"));
  EXPECT_FALSE(EntryNameEquals("things", "THINGS"));
  EXPECT_TRUE(EntryNameEqualsIgnoreCase("things", "THINGS"));
  EXPECT_TRUE(EntryNameEqualsIgnoreCase(full, "sidedefs"));
  EXPECT_FALSE(EntryNameEqualsIgnoreCase("THING", "THINGS"));
}

TEST_F(WadTest, UpdatedLevelReplacesItsElevenEntriesQuietly) {
  FixtureWad patch;
  AddLevel(patch, "E1M2", ThingsLump({{60, 70, 80, 90, 100}}), {}, {}, {}, {});
  patch.Write("LEVEL.WAD");
  std::vector<Mounted> before = Master();
  Patch("LEVEL.WAD");
  EXPECT_EQ(out, "Loading patch WAD file: LEVEL.WAD...\n   [Updating level E1M2]\n");
  std::vector<Mounted> after = Master();
  ASSERT_EQ(after.size(), before.size());
  const WadFile* level = WadNamed("LEVEL.WAD");
  for (size_t i = 0; i < after.size(); i++) {
    EXPECT_EQ(after[i].name, before[i].name);
    // Positions 12 to 22 are E1M2 and its ten entries, now read from the patch. All others still
    // belong to the main WAD, which was mounted first and so heads the list.
    EXPECT_EQ(after[i].wad, i >= 12 && i <= 22 ? level : WadFileList) << i;
  }
  // The inner search finds the level marker and the outer one goes on from there. Searching from
  // the head would stop at the THINGS of E1M1.
  MasterEntry* things = FindMasterEntry(FindMasterEntry(MasterDirectory, "E1M2"), "THINGS");
  int16_t x = 0;
  WadSeek(things->wadfile, things->dir.start);
  WadRead(things->wadfile, &x, 2);
  // The x coordinate comes first in the lump; the main WAD's version of this level has 6 there.
  EXPECT_EQ(x, 60);
}

TEST_F(WadTest, LevelEntriesOutOfLineAreRefusedNamingTheFirstMisfit) {
  struct {
    const char* what;
    std::vector<std::string> names;
    const char* misfit;
  } cases[] = {
      {"two swapped", {"E1M1", "THINGS", "SIDEDEFS", "LINEDEFS"}, "SIDEDEFS"},
      {"one missing", {"E1M1", "THINGS", "LINEDEFS", "SIDEDEFS", "VERTEXES", "SEGS", "SSECTORS",
                       "NODES", "SECTORS", "REJECT", "DEMO1"}, "DEMO1"},
      {"past the end", {"E1M2", "THINGS", "LINEDEFS", "SIDEDEFS", "VERTEXES", "SEGS", "SSECTORS",
                        "NODES", "SECTORS", "REJECT", "BLOCKMAP", "THINGS", "ENDTEXT"}, ""},
  };
  for (const auto& c : cases) {
    // A fatal error closes every WAD, so each case starts from the main WAD.
    CloseAllWads();
    MountMainWadQuietly("MAIN.WAD");
    FixtureWad patch;
    for (const std::string& n : c.names) patch.Add(n);
    patch.Write("BAD.WAD");
    if (!*c.misfit) {   // a complete level followed by an ordinary lookup is fine
      Patch("BAD.WAD");
      EXPECT_NE(out.find("   [Updating entry THINGS]\n"), std::string::npos) << c.what;
      continue;
    }
    PatchFails("BAD.WAD");
    EXPECT_NE(out.find(std::string("*** BAD.WAD\" is not an understandable PWAD file (error with ") +
                       c.misfit + ") ***"), std::string::npos) << c.what << out;
  }
}

TEST_F(WadTest, NewEntriesAreAppendedInTheirOrder) {
  FixtureWad patch;
  patch.Add("NEWSOUND", {1}).Add("DSPISTOL", {2}).Add("PLAYPAL", {3});
  patch.Write("sounds.wad");
  // This is 24, so the new entries are expected at 24 and 25, while PLAYPAL is replaced in place
  // at 0. Mounting also has to find the file, written in lower case, by its upper-case name.
  size_t before = Master().size();
  Patch("SOUNDS.WAD");   // upper-cased as the prompt gives it
  EXPECT_EQ(out, "Loading patch WAD file: SOUNDS.WAD...\n"
                 "   [Adding new entry NEWSOUND]\n"
                 "   [Adding new entry DSPISTOL]\n"
                 "   [Updating entry PLAYPAL]\n");
  std::vector<Mounted> after = Master();
  ASSERT_EQ(after.size(), before + 2);
  EXPECT_EQ(after[before].name, "NEWSOUND");
  EXPECT_EQ(after[before + 1].name, "DSPISTOL");
  EXPECT_EQ(after[0].wad, WadNamed("SOUNDS.WAD"));
}

// Each name is matched with the first entry of that name, counting those
// the same patch WAD added a moment before: a name given twice is added
// once and then replaced; a lone level entry name replaces the first
// level's; a name that differs only past its NUL is the same name.
TEST_F(WadTest, EachNameMatchesTheFirstEntryOfThatNameAddedSoFar) {
  FixtureWad patch;
  patch.Add("NEWA", {1}).Add("NEWA", {2}).Add("THINGS", {3}).Add("ENDTEXT", {4});
  patch.Add("NEWB", {5}).Add("PLAYPAL", {6});
  patch.Write("NAMES.WAD");
  std::vector<uint8_t> bytes = patch.Bytes();
  // The second NEWA's directory entry gets a byte past its NUL.
  const size_t directory = bytes.size() - 6 * 16;
  bytes[directory + 1 * 16 + 8 + 6] = 'Z';
  FILE* f = std::fopen("NAMES.WAD", "wb");
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
  size_t before = Master().size();
  Patch("NAMES.WAD");
  EXPECT_EQ(out, "Loading patch WAD file: NAMES.WAD...\n"
                 "   [Adding new entry NEWA]\n"
                 "   [Updating entry NEWA]\n"
                 "   [Updating entry THINGS]\n"
                 "   [Updating entry ENDTEXT]\n"
                 "   [Adding new entry NEWB]\n"
                 "   [Updating entry PLAYPAL]\n");
  std::vector<Mounted> after = Master();
  ASSERT_EQ(after.size(), before + 2);
  const WadFile* names = WadNamed("NAMES.WAD");
  int patched = 0;
  for (MasterEntry* e = MasterDirectory; e; e = e->next) patched += e->wadfile == names;
  EXPECT_EQ(patched, 5);
  EXPECT_EQ(after[2].name, "THINGS");   // E1M1's, not E1M2's
  EXPECT_EQ(after[2].wad, names);
  EXPECT_NE(after[13].wad, names);
  EXPECT_EQ(after[before].name, "NEWA");
  EXPECT_EQ(after[before + 1].name, "NEWB");
}

TEST_F(WadTest, ReopenedPatchReusesItsRecordAndReleaseKeepsBoth) {
  FixtureWad patch;
  patch.Add("NEWSOUND", {1});
  patch.Write("P.WAD");
  Patch("P.WAD");
  WadFile* first = WadNamed("P.WAD");
  Patch("P.WAD");
  // NEWSOUND is in the master directory since the first mount, so the second one reports an update
  // and adds nothing.
  EXPECT_EQ(out, "Loading patch WAD file: P.WAD...\n   [Updating entry NEWSOUND]\n");
  EXPECT_EQ(WadNamed("P.WAD"), first);
  // Only files that no master entry points to are closed. Here the main WAD and the patch both
  // still supply entries.
  ReleaseUnusedWads();
  EXPECT_EQ(WadCount(), 2);
}

// A save writes a new file under the name of an open patch WAD. Entries of
// the old version that the new one does not hold must still read the old
// bytes, not whatever lies at their offsets in the new file.
TEST_F(WadTest, ReopenedPatchThatChangedKeepsTheEntriesItNoLongerHolds) {
  FixtureWad before;
  before.Add("NEWSOUND", {1, 2, 3, 4}).Add("ENDTEXT", {5, 6, 7, 8});
  before.Write("P.WAD");
  Patch("P.WAD");
  FixtureWad after;
  after.Add("NEWSOUND", {9, 9});
  after.Write("P.NEW");
  // Renaming puts a new file under the name, while the handle already open goes on reading the old
  // one. Writing into P.WAD directly would change the bytes beneath that handle.
  ASSERT_EQ(std::rename("P.NEW", "P.WAD"), 0);   // as a save replaces a file
  Patch("P.WAD");
  EXPECT_EQ(out, "Loading patch WAD file: P.WAD...\n   [Updating entry NEWSOUND]\n");
  // Looks the entry up afresh on each call, so the bytes come from whichever file supplies it at
  // that moment.
  auto bytesOf = [](const char* name) {
    MasterEntry* e = FindMasterEntry(MasterDirectory, name);
    std::vector<uint8_t> b(e->dir.size);
    WadSeek(e->wadfile, e->dir.start);
    WadRead(e->wadfile, b.data(), e->dir.size);
    return b;
  };
  EXPECT_EQ(bytesOf("NEWSOUND"), (std::vector<uint8_t>{9, 9}));
  EXPECT_EQ(bytesOf("ENDTEXT"), (std::vector<uint8_t>{5, 6, 7, 8}));
  ReleaseUnusedWads();
  // The three are the main WAD, the old P.WAD and the new P.WAD.
  EXPECT_EQ(WadCount(), 3);   // the old version stays open for ENDTEXT

  // Once the new version replaces everything, the old one is closed.
  after.Add("ENDTEXT", {1});
  after.Write("P.NEW");
  ASSERT_EQ(std::rename("P.NEW", "P.WAD"), 0);
  Patch("P.WAD");
  ReleaseUnusedWads();
  EXPECT_EQ(WadCount(), 2);
  EXPECT_EQ(bytesOf("ENDTEXT"), (std::vector<uint8_t>{1}));
}

TEST_F(WadTest, PatchWithEveryEntryReplacedIsReleased) {
  FixtureWad patch;
  patch.Add("NEWSOUND", {1}).Add("ENDTEXT", {2});
  patch.Write("A.WAD");
  patch.Write("B.WAD");
  Patch("A.WAD");
  Patch("B.WAD");
  // B.WAD has taken over both entries of A.WAD, so A.WAD is unlinked from the middle of the list
  // and the main WAD must then link straight to B.WAD.
  ReleaseUnusedWads();
  ASSERT_EQ(WadCount(), 2);
  EXPECT_EQ(WadFileList->next, WadNamed("B.WAD"));
  for (const Mounted& m : Master()) EXPECT_NE(m.wad, nullptr);
}

TEST_F(WadTest, UnusedMainWadIsReleasedFromTheHead) {
  FixtureWad patch;
  // Copying the names in master order keeps each level's entries in line, so the level check
  // accepts them and every entry moves to the patch.
  for (const Mounted& m : Master()) patch.Add(m.name);
  patch.Write("ALL.WAD");
  Patch("ALL.WAD");
  // The main WAD is the first node, so WadFileList itself has to move on to ALL.WAD.
  ReleaseUnusedWads();
  ASSERT_EQ(WadCount(), 1);
  EXPECT_STREQ(WadFileList->fileName, "ALL.WAD");
}

// A level the master directory lacks arrives whole after its marker and
// leaves the levels already there alone.
TEST_F(WadTest, NewLevelIsAppendedWithItsEntries) {
  FixtureWad patch;
  AddLevel(patch, "E4M1", ThingsLump({{1, 1, 1, 1, 1}}), {}, {}, {}, {});
  patch.Add("NEWSOUND");
  patch.Write("E4M1.WAD");
  std::vector<Mounted> before = Master();
  Patch("E4M1.WAD");
  EXPECT_EQ(out, "Loading patch WAD file: E4M1.WAD...\n"
                 "   [Adding new entry E4M1]\n"
                 "   [Adding new entry NEWSOUND]\n");
  std::vector<Mounted> after = Master();
  // Eleven entries for the level plus NEWSOUND. The level's ten inner entries are appended without
  // a message of their own.
  ASSERT_EQ(after.size(), before.size() + 12);
  // If the new level's THINGS were matched by name alone, it would replace the one in E1M1.
  for (size_t i = 0; i < before.size(); i++) EXPECT_EQ(after[i].wad, WadFileList) << i;
  MasterEntry* level = FindMasterEntry(MasterDirectory, "E4M1");
  ASSERT_NE(level, nullptr);
  EXPECT_EQ(FindMasterEntry(level, "THINGS"), level->next);
  EXPECT_EQ(after.back().name, "NEWSOUND");
}

TEST_F(WadTest, MissingPatchIsSkippedAndMainWadIsNoPatch) {
  // A patch that does not exist only draws a warning and mounting returns, whereas a file of the
  // wrong type, tried next, is fatal.
  Patch("NOWHERE.WAD");
  EXPECT_EQ(out, "Warning: patch WAD file \"NOWHERE.WAD\" doesn't exist.  Ignored.\n");
  EXPECT_EQ(WadCount(), 1);
  PatchFails("main.wad");
  EXPECT_NE(out.find("*** \"main.wad\" is not a patch WAD file ***"), std::string::npos) << out;
}

TEST(MainWad, PatchWadIsNotTheMainWad) {
  ScratchDir dir;
  FixtureWad patch;
  patch.Add("X");
  patch.Write("p.wad");
  testing::internal::CaptureStdout();
  EXPECT_EQ(CatchExit([] { MountMainWad("P.WAD"); }), 5);
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("*** \"P.WAD\" is not the main WAD file ***"), std::string::npos) << out;
  // The fatal error has closed the WADs already, so CloseAllWads must also cope with empty lists.
  CloseAllWads();
}

// Damaged files end the program with a message, never with a read past the
// data or an allocation sized by garbage.
TEST(MalformedWad, EveryDamageEndsWithAClearMessage) {
  ScratchDir dir;
  // Makes a file of just the 12 header bytes: type, entry count and directory offset. With a count
  // of 0 and an offset of 12 the directory is empty and ends exactly at the end of the file, which
  // leaves the type as the only thing wrong in "unknown type".
  auto withHeader = [](const char* type, int32_t count, int32_t dirStart) {
    std::vector<uint8_t> b(type, type + 4);
    PutInt32(b, count);
    PutInt32(b, dirStart);
    return b;
  };
  // Gives 32 bytes: the header, 4 data bytes from offset 12, and one 16-byte directory entry from
  // offset 16 with its start at 16, its size at 20 and its name at 24.
  auto good = [] {
    FixtureWad w;
    w.Add("ONE", {1, 2, 3, 4});
    return w.Bytes();
  };
  std::vector<uint8_t> entryPastEnd = good(), negativeSize = good(), negativeStart = good();
  // Byte 20 is the low byte of the size, so 4 becomes 64 and the entry would end at 12 + 64 = 76
  // in a file of 32 bytes. The next two lines set the top bytes of size and start, at 23 and 19,
  // which hold the sign.
  entryPastEnd[4 + 12 + 4] = 64;   // runs past the directory that follows its data
  negativeSize[4 + 12 + 4 + 3] = 0x80;                  // size < 0
  negativeStart[4 + 12 + 3] = 0xFF;                     // start < 0
  std::vector<uint8_t> truncatedDir = good();
  // The single directory entry needs bytes 16 to 31, and the last one is now gone.
  truncatedDir.resize(truncatedDir.size() - 1);
  struct {
    const char* what;
    std::vector<uint8_t> bytes;
    // Files too short for a header fail while being read; the others have a full header and are
    // rejected for what it or the directory says. For "huge count", 0x7FFFFFFF entries of 16 bytes
    // do not fit in 32 bits, so the size check must not wrap round.
    const char* message;
  } cases[] = {
      {"unknown type", withHeader("ZWAD", 0, 12), "\"BAD.WAD\" is not a valid WAD file"},
      {"empty file", {}, "error reading from \"BAD.WAD\""},
      {"truncated header", {'P', 'W', 'A', 'D', 1, 0}, "error reading from \"BAD.WAD\""},
      {"negative count", withHeader("PWAD", -1, 12), "\"BAD.WAD\" is not a valid WAD file"},
      {"huge count", withHeader("PWAD", 0x7FFFFFFF, 12), "\"BAD.WAD\" is not a valid WAD file"},
      {"directory past end", withHeader("PWAD", 1, 12), "\"BAD.WAD\" is not a valid WAD file"},
      {"negative directory", withHeader("PWAD", 0, -16), "\"BAD.WAD\" is not a valid WAD file"},
      {"truncated directory", truncatedDir, "\"BAD.WAD\" is not a valid WAD file"},
      {"entry past end", entryPastEnd, "\"BAD.WAD\" is not a valid WAD file"},
      {"negative size", negativeSize, "\"BAD.WAD\" is not a valid WAD file"},
      {"negative start", negativeStart, "\"BAD.WAD\" is not a valid WAD file"},
  };
  for (const auto& c : cases) {
    FILE* f = std::fopen("BAD.WAD", "wb");
    // An empty vector may have a null data pointer, so nothing is written and the file stays at
    // zero bytes.
    if (!c.bytes.empty()) std::fwrite(c.bytes.data(), 1, c.bytes.size(), f);
    std::fclose(f);
    testing::internal::CaptureStdout();
    int status = CatchExit([] { OpenWadFile("BAD.WAD"); });
    std::string out = testing::internal::GetCapturedStdout();
    CloseAllWads();
    EXPECT_EQ(status, 5) << c.what;
    EXPECT_NE(out.find(std::string("*** ") + c.message + " ***"), std::string::npos)
        << c.what << ": " << out;
  }
  testing::internal::CaptureStdout();
  // Opening a missing file directly is fatal, unlike mounting it as a patch.
  EXPECT_EQ(CatchExit([] { OpenWadFile("ABSENT.WAD"); }), 5);
  EXPECT_NE(testing::internal::GetCapturedStdout().find("error opening \"ABSENT.WAD\""),
            std::string::npos);
  CloseAllWads();
}

TEST(MalformedWad, EmptyEntriesMayPointAnywhere) {
  ScratchDir dir;
  FixtureWad w;
  w.type = "IWAD";
  w.Add("MARKER");
  // Far beyond the end of the file, yet with a size of 0 there is nothing to read there, so the
  // range check must let it pass.
  w.lumps[0].start = 0x7FFFFFF0;
  w.Add("DATA", {9});
  w.Write("ok.wad");
  testing::internal::CaptureStdout();
  // A status of -1 means mounting returned without a fatal error.
  EXPECT_EQ(CatchExit([] { MountMainWad("OK.WAD"); }), -1);
  testing::internal::GetCapturedStdout();
  ASSERT_NE(FindMasterEntry(MasterDirectory, "DATA"), nullptr);

  // A read past the end of the data is refused.
  MasterEntry* data = FindMasterEntry(MasterDirectory, "DATA");
  char buf[64];
  testing::internal::CaptureStdout();
  WadSeek(data->wadfile, data->dir.start);
  // DATA has 1 byte and even the two directory entries add only 32, so 64 bytes cannot be had from
  // there. The buffer is big enough, which leaves the end of the file as the only limit exceeded.
  EXPECT_EQ(CatchExit([&] { WadRead(data->wadfile, buf, 64); }), 5);
  EXPECT_NE(testing::internal::GetCapturedStdout().find("error reading from \"OK.WAD\""),
            std::string::npos);
  CloseAllWads();
}
