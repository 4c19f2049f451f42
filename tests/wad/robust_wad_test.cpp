// Damaged WAD files, generated from fixed seeds: whatever is wrong with a
// file, mounting it either works, and then every utility reads only what the
// file holds and writes WAD files the program reads back, or it ends through
// FatalError with one of the program's messages, with everything released.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/memory.h"
#include "support/damage.h"
#include "support/testenv.h"
#include "support/wadwriter.h"
#include "wad/utilities.h"
#include "wad/wadfile.h"

namespace {

constexpr const char* Damaged = "DAMAGED.WAD";
constexpr const char* Clean = "MAIN.WAD";

std::string Text8(const char* name) { return std::string(name, strnlen(name, 8)); }

// A small main WAD with the shapes the reader meets: levels, markers with
// start 0, an 8-character name, an empty last entry.
FixtureWad SyntheticWad() {
  FixtureWad w;
  w.type = "IWAD";
  w.Add("PLAYPAL", std::vector<uint8_t>(48, 7));
  AddLevel(w, "E1M1", ThingsLump({{1, 2, 3, 4, 5}}), LineDefsLump({{0, 1, 0, 0, 0, 0, -1}}), {},
           VertexesLump({{0, 0}, {64, 0}}), SectorsLump({{}}));
  w.Add("F1_START");
  w.lumps.back().start = 0;
  w.Add("FLAT8CHR", std::vector<uint8_t>(64, 3));
  w.Add("F1_END");
  w.lumps.back().start = 0;
  w.Add("ENDTEXT", {'b', 'y', 'e'});
  w.Add("EMPTY");
  return w;
}

// Real entries: the first level, a texture directory, the palette and a
// few flats of the freedoom IWAD.
FixtureWad RealEntriesWad() {
  static const RawWadFile real(FreedoomWad);
  FixtureWad w;
  w.type = "IWAD";
  auto take = [&](int index) { w.Add(real.dir[index].name, real.Data(index)); };
  take(real.Find("PLAYPAL"));
  int level = real.Find("E1M1");
  for (int i = level; i <= level + 10; i++) take(i);
  take(real.Find("TEXTURE2"));
  int flats = real.Find("F1_START");
  for (int i = flats; i <= flats + 3; i++) take(i);
  take(real.Find("F1_END"));
  return w;
}

// Damages one part of the file: a header field, a field of one directory
// entry, its length, or some bytes. Returns what was done, for the trace.
std::string DamageOnce(Rng& rng, std::vector<uint8_t>& b, int32_t count, int32_t dirStart) {
  const int64_t size = static_cast<int64_t>(b.size());
  auto entryField = [&](int field) -> size_t {
    int i = rng.Below(count);
    size_t at = static_cast<size_t>(dirStart) + 16u * static_cast<size_t>(i) + static_cast<size_t>(field);
    return at + 4 <= b.size() ? at : 0;
  };
  switch (rng.Below(10)) {
    case 0: {
      static const char* types[] = {"IWAD", "PWAD", "iwad", "PWA", "WAD2", "\xff\xff\xff\xff"};
      const char* t = types[rng.Below(6)];
      for (int i = 0; i < 4; i++) b[i] = static_cast<uint8_t>(t[i]);
      return std::string("type ") + t;
    }
    case 1: {
      int32_t v = EdgeValue32(rng, count, (size - dirStart) / 16);
      Store32(b, 4, v);
      return "count " + std::to_string(v);
    }
    case 2: {
      int32_t v = EdgeValue32(rng, dirStart, size);
      Store32(b, 8, v);
      return "directory offset " + std::to_string(v);
    }
    case 3:
    case 4: {
      size_t at = entryField(0);
      if (!at) return "nothing";
      int32_t v = EdgeValue32(rng, Load32(b, at), size - Load32(b, at + 4));
      Store32(b, at, v);
      return "entry start " + std::to_string(v);
    }
    case 5:
    case 6: {
      size_t at = entryField(4);
      if (!at) return "nothing";
      int32_t v = EdgeValue32(rng, Load32(b, at), size - Load32(b, at - 4));
      Store32(b, at, v);
      return "entry size " + std::to_string(v);
    }
    case 7: {
      size_t at = entryField(8);
      if (!at || at + 8 > b.size()) return "nothing";
      static const char* names[] = {"E1M1", "THINGS", "F1_END", "TEXTURE2", "ABCDEFGH", ""};
      const char* n = names[rng.Below(6)];
      for (int i = 0; i < 8; i++) b[at + i] = static_cast<uint8_t>(i < static_cast<int>(strlen(n)) ? n[i] : 0);
      if (rng.Percent(30)) ScrambleBytes(rng, b, 1);
      return std::string("entry name ") + n;
    }
    case 8: {
      // Short files mostly end inside the header or the directory.
      size_t keep = rng.Percent(40) ? static_cast<size_t>(rng.Below(13))
                                    : static_cast<size_t>(rng.Below(static_cast<int>(b.size())));
      b.resize(keep);
      return "truncated to " + std::to_string(keep);
    }
    default:
      ScrambleBytes(rng, b, rng.Between(1, 8));
      return "scrambled";
  }
}

bool IsClearWadEnding(const std::string& message, const std::string& file) {
  const std::string q = "\"" + file + "\"";
  return message == q + " is not a valid WAD file" || message == "error reading from " + q ||
         message == q + " is not the main WAD file" || message == q + " is not a patch WAD file" ||
         message.rfind(file + "\" is not an understandable PWAD file (error with ", 0) == 0;
}

int64_t FileSize(const char* name) {
  struct stat st;
  return ::stat(name, &st) == 0 ? st.st_size : -1;
}

// What the program now holds must lie inside the files it came from.
void ExpectEntriesInsideTheirFiles() {
  for (MasterEntry* e = MasterDirectory; e; e = e->next) {
    ASSERT_GE(e->dir.size, 0) << Text8(e->dir.name);
    if (e->dir.size == 0) continue;
    ASSERT_GE(e->dir.start, 0) << Text8(e->dir.name);
    ASSERT_LE(int64_t{e->dir.start} + e->dir.size, FileSize(e->wadfile->fileName)) << Text8(e->dir.name);
  }
}

std::vector<uint8_t> EntryBytes(const MasterEntry* e, std::map<std::string, std::vector<uint8_t>>& files) {
  auto& bytes = files[e->wadfile->fileName];
  if (bytes.empty()) bytes = ReadWholeFile(e->wadfile->fileName);
  return {bytes.begin() + e->dir.start, bytes.begin() + e->dir.start + e->dir.size};
}

// Runs every utility over whatever the mounts left in the master directory.
// None may fail: the files were accepted, so all their entries can be read.
void ExerciseUtilities(Rng& rng) {
  std::map<std::string, std::vector<uint8_t>> files;
  std::vector<MasterEntry*> entries;
  for (MasterEntry* e = MasterDirectory; e; e = e->next) entries.push_back(e);

  RunResult r = RunCaught([] {
    FILE* out = OpenFile("LISTING.TXT", "w");
    PrintMasterListing(out);
    for (WadFile* w = WadFileList; w; w = w->next) PrintWadListing(out, w);
    std::fclose(out);
  });
  ASSERT_EQ(r.status, -1) << r.out;

  if (!entries.empty()) {
    MasterEntry* e = entries[static_cast<size_t>(rng.Below(static_cast<int>(entries.size())))];
    std::string name = Text8(e->dir.name);
    std::vector<uint8_t> data = EntryBytes(e, files);
    if (data.size() <= 4096) {
      r = RunCaught([&] {
        FILE* out = OpenFile("DUMP.TXT", "w");
        HexDumpEntry(out, name.c_str());
        std::fclose(out);
      });
      ASSERT_EQ(r.status, -1) << r.out;
    }
    // The first entry of that name, ignoring case, is the one saved.
    MasterEntry* first = e;
    for (MasterEntry* m : entries)
      if (EntryNameEqualsIgnoreCase(m->dir.name, name.c_str())) {
        first = m;
        break;
      }
    data = EntryBytes(first, files);
    r = RunCaught([&] {
      FILE* one = OpenFile("ONE.WAD", "wb");
      SaveEntryAsPatchWad(one, name.c_str());
      std::fclose(one);
      FILE* raw = OpenFile("RAW.LMP", "wb");
      ExtractEntry(raw, name.c_str());
      std::fclose(raw);
      FILE* ins = OpenFile("INS.WAD", "wb");
      raw = OpenFile("RAW.LMP", "rb");
      InsertRawFile(ins, raw, "INSERTED");
      std::fclose(raw);
      std::fclose(ins);
    });
    ASSERT_EQ(r.status, -1) << r.out;
    EXPECT_EQ(ReadWholeFile("RAW.LMP"), data);
    for (const char* written : {"ONE.WAD", "INS.WAD"}) {
      RawWadFile one(written);
      ASSERT_EQ(one.dir.size(), 1u);
      EXPECT_EQ(one.Data(0), data) << written;
    }
  }

  // A built WAD holds every qualifying entry with its own bytes.
  bool compound = rng.Percent(50);
  std::vector<std::pair<std::string, std::vector<uint8_t>>> expected;
  for (MasterEntry* e : entries)
    if (!compound || e->wadfile != WadFileList) expected.emplace_back(Text8(e->dir.name), EntryBytes(e, files));
  r = RunCaught([&] { BuildWadFile("BUILT.WAD", compound); });
  ASSERT_EQ(r.status, -1) << r.out;
  RawWadFile built("BUILT.WAD");
  ASSERT_EQ(built.dir.size(), expected.size());
  for (size_t i = 0; i < expected.size(); i++) {
    ASSERT_EQ(built.dir[i].name, expected[i].first) << i;
    ASSERT_EQ(built.Data(static_cast<int>(i)), expected[i].second) << "entry " << i << " " << expected[i].first;
  }
  // And the program reads it back.
  r = RunCaught([] { CloseAllWads(); OpenWadFile("BUILT.WAD"); });
  EXPECT_EQ(r.status, -1) << r.out;
  CloseAllWads();
}

struct RobustWad : testing::Test {
  ScratchDir scratch;
  size_t baseline = 0;
  void SetUp() override { baseline = PlatformBytesInUse(); }
  void TearDown() override { CloseAllWads(); }
};

TEST_F(RobustWad, DamagedFilesMountOrEndWithAClearMessage) {
  const std::vector<uint8_t> bases[] = {SyntheticWad().Bytes(), RealEntriesWad().Bytes()};
  SyntheticWad().Write(Clean);
  uint64_t mounted = 0, refused = 0;
  const SeedRange seeds = DamageSeeds(1200);
  for (uint64_t seed = seeds.first; seed <= seeds.last; seed++) {
    Rng rng(seed);
    bool asPatch = rng.Percent(40);
    std::vector<uint8_t> b = bases[rng.Below(2)];
    if (asPatch) std::memcpy(b.data(), "PWAD", 4);
    const int32_t count = Load32(b, 4), dirStart = Load32(b, 8);
    std::string what;
    for (int n = rng.Between(1, 3); n > 0; n--) what += DamageOnce(rng, b, count, dirStart) + "; ";
    SCOPED_TRACE("seed " + std::to_string(seed) + (asPatch ? " patch: " : " main: ") + what);
    FILE* f = std::fopen(Damaged, "wb");
    if (!b.empty()) std::fwrite(b.data(), 1, b.size(), f);
    std::fclose(f);

    RunResult r = RunCaught([&] {
      if (asPatch) MountMainWad(Clean);
      asPatch ? MountPatchWad(Damaged) : MountMainWad(Damaged);
      ReleaseUnusedWads();
    });
    if (r.status == -1) {
      mounted++;
      ExpectEntriesInsideTheirFiles();
      ExerciseUtilities(rng);
    } else {
      refused++;
      ASSERT_EQ(r.status, 5) << r.out;
      EXPECT_TRUE(IsClearWadEnding(FatalMessage(r.out), Damaged)) << r.out;
      EXPECT_EQ(WadFileList, nullptr);
      EXPECT_EQ(MasterDirectory, nullptr);
    }
    CloseAllWads();
    ASSERT_EQ(PlatformBytesInUse(), baseline) << "memory left behind";
    if (HasFatalFailure()) return;
  }
  // Both outcomes must be common, or the damage is too mild or too wild.
  const uint64_t runs = seeds.last - seeds.first + 1;
  EXPECT_GT(mounted * 8, runs);
  EXPECT_GT(refused * 8, runs);
}

// A directory larger than the memory the program may have ends with the
// allocator's message, and nothing is left allocated.
TEST_F(RobustWad, DirectoryThatDoesNotFitInMemoryIsFatal) {
  PlatformSetAllocBudget(16 * 1024);
  RunResult r = RunCaught([] { MountMainWad(FreedoomWad); });
  PlatformSetAllocBudget(0);
  EXPECT_EQ(r.status, 5);
  EXPECT_EQ(FatalMessage(r.out).rfind("out of memory", 0), 0u) << r.out;
  EXPECT_EQ(WadFileList, nullptr);
  EXPECT_EQ(PlatformBytesInUse(), baseline);
}

// A FIFO that nobody writes to would block the open for ever: it opens at
// once, gives no data, and every reader ends with its own message.
TEST_F(RobustWad, FifoWithoutWriterEndsEveryReaderAtOnce) {
  ASSERT_EQ(::mkfifo("PIPE.WAD", 0600), 0);
  RunResult r = RunCaught([] { MountMainWad("PIPE.WAD"); });
  EXPECT_EQ(r.status, 5);
  EXPECT_EQ(FatalMessage(r.out), "error reading from \"PIPE.WAD\"") << r.out;
  r = RunCaught([] { MountPatchWad("pipe.wad"); });
  EXPECT_EQ(r.status, 5);
  EXPECT_EQ(FatalMessage(r.out), "error reading from \"pipe.wad\"") << r.out;
  FILE* raw = OpenFile("PIPE.WAD", "rb");
  ASSERT_NE(raw, nullptr);
  FILE* out = std::tmpfile();
  r = RunCaught([&] { InsertRawFile(out, raw, "PIPE"); });
  EXPECT_EQ(r.status, 5);
  EXPECT_EQ(FatalMessage(r.out), "error reading from raw file") << r.out;
  std::fclose(raw);
  std::fclose(out);
  EXPECT_EQ(PlatformBytesInUse(), baseline);
}

// A raw file that can be measured but not read ends with the reader's
// message, whatever the data was about to be copied into.
TEST_F(RobustWad, RawFileThatCannotBeReadIsFatal) {
  FILE* f = std::fopen("RAW.LMP", "wb");
  std::fputs("some raw data", f);
  std::fclose(f);
  FILE* raw = std::fopen("RAW.LMP", "ab");   // open, seekable, but not for reading
  FILE* out = std::tmpfile();
  RunResult r = RunCaught([&] { InsertRawFile(out, raw, "RAW"); });
  EXPECT_EQ(r.status, 5);
  EXPECT_EQ(FatalMessage(r.out), "error reading from file") << r.out;
  std::fclose(raw);
  std::fclose(out);
}

}  // namespace
