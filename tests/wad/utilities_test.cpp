/*
 * Compares what the WAD utilities write, byte for byte, with layouts worked out by hand or with
 * the source WAD. Mount loads a small fixture or the freedoom IWAD into the global master
 * directory, the utility under test writes to a file or to captured standard output, and the
 * result is taken apart with NameAt and WadInt32. Listings that pause for a key run in a child
 * process through RunOnScreen, which feeds the keys through a pipe. Tests declare the scratch
 * directory before the Mount, so that the WADs are closed first.
 */
#include "wad/utilities.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "support/rawwad.h"
#include "support/testenv.h"
#include "support/wadwriter.h"
#include "wad/wadfile.h"

namespace {

// An 8-character name fills its field without a closing zero; find then gives npos and all 8
// characters are kept.
std::string NameAt(const std::vector<uint8_t>& b, size_t at) {
  std::string s(reinterpret_cast<const char*>(&b[at]), 8);
  return s.substr(0, s.find('\0'));
}

std::vector<uint8_t> Bytes(std::initializer_list<int> v) { return std::vector<uint8_t>(v.begin(), v.end()); }

// Runs fn in a child whose standard input holds `keys` and whose standard
// output goes to a file; returns that output. Paging sees stdout as the screen.
template <typename F> std::string RunOnScreen(const std::string& keys, F fn) {
  // Text still in the buffer would be copied into the child by fork and end up in the captured
  // output.
  std::fflush(stdout);
  int in[2];
  EXPECT_EQ(pipe(in), 0);
  // The keys are written before anyone reads them, so they must fit into the pipe's buffer.
  if (::write(in[1], keys.data(), keys.size()) != static_cast<ssize_t>(keys.size())) return "";
  // Closed before the fork, so the child holds no writing end either and meets the end of input
  // after the last key.
  close(in[1]);
  FILE* capture = std::tmpfile();
  pid_t pid = fork();
  // The child works on a copy of the parent's memory: it sees the mounted WADs, and nothing it
  // changes comes back.
  if (pid == 0) {
    dup2(in[0], 0);
    dup2(fileno(capture), 1);
    fn();
    // Needed because _exit does not flush stdio, and it also keeps the child from running the
    // parent's exit handlers.
    std::fflush(stdout);
    _exit(0);
  }
  close(in[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  // An exit through a fatal error inside fn has a nonzero status and fails here.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  std::string out = StreamText(capture);
  std::fclose(capture);
  return out;
}

size_t Count(const std::string& s, const std::string& what) {
  size_t n = 0;
  for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + 1)) n++;
  return n;
}

// Mounts a main WAD and patch WADs quietly; the lists are emptied afterwards.
struct Mount {
  // The main WAD goes first and the patches follow in the given order. Googletest allows one
  // capture of stdout at a time, so build a Mount before starting a capture in the test.
  explicit Mount(const char* main, std::vector<const char*> patches = {}) {
    testing::internal::CaptureStdout();
    MountMainWad(main);
    for (const char* p : patches) MountPatchWad(p);
    ReleaseUnusedWads();
    testing::internal::GetCapturedStdout();
  }
  ~Mount() { CloseAllWads(); }
};

// The letters A to T with a line feed in place of D: more than one dump line of 16 bytes, and one
// byte that cannot be printed.
std::vector<uint8_t> Twenty() {
  std::vector<uint8_t> b;
  for (int i = 0; i < 20; i++) b.push_back(static_cast<uint8_t>(i == 3 ? 0x0A : 'A' + i));
  return b;
}

// Gives 24 entries: PLAYPAL, two levels of 11 each, and TWENTY. The listing tests count on that
// number, and on THINGS lumps of 10 and 20 bytes.
void WriteSmallMain() {
  FixtureWad w;
  w.type = "IWAD";
  w.Add("PLAYPAL", Bytes({1, 2, 3}));
  AddLevel(w, "E1M1", ThingsLump({{1, 1, 0, 1, 7}}), {}, {}, {}, {});
  AddLevel(w, "E1M2", ThingsLump({{2, 2, 0, 1, 7}, {3, 3, 0, 1, 7}}), {}, {}, {}, {});
  w.Add("TWENTY", Twenty());
  w.Write("MAIN.WAD");
}

}  // namespace

TEST(BuildWad, MainWadOfFreedoomKeepsEveryEntryAndByte) {
  ScratchDir dir;
  Mount m(FreedoomWad);
  testing::internal::CaptureStdout();
  BuildWadFile("COPY.WAD", false);
  std::string printed = testing::internal::GetCapturedStdout();
  EXPECT_EQ(printed.rfind("Building a new Main Wad file \"COPY.WAD\" (size approx 10000K)\n", 0), 0u);
  EXPECT_NE(printed.find("Outputting directory 3000...\r"), std::string::npos);

  std::vector<uint8_t> src = ReadWholeFile(FreedoomWad);
  std::vector<uint8_t> out = ReadWholeFile("COPY.WAD");
  ASSERT_GE(out.size(), 12u);
  EXPECT_EQ(std::memcmp(out.data(), "IWAD", 4), 0);
  ASSERT_EQ(WadInt32(out, 4), 3081);
  size_t dirAt = static_cast<size_t>(WadInt32(out, 8));
  // The directory comes last: 3081 entries of 16 bytes end exactly at the end of the file.
  ASSERT_EQ(dirAt + 3081 * 16, out.size());
  // Data begins right after the 12-byte header.
  int32_t expectedStart = 12;
  int i = 0;
  // No patch is mounted, so the master directory, the source directory and the new one run in the
  // same order and one index serves all three.
  for (MasterEntry* e = MasterDirectory; e; e = e->next, i++) {
    size_t at = dirAt + 16 * i;
    int32_t start = WadInt32(out, at), size = WadInt32(out, at + 4);
    ASSERT_EQ(NameAt(out, at + 8), NameAt(src, WadInt32(src, 8) + 16 * i + 8)) << i;
    ASSERT_EQ(size, e->dir.size) << i;
    // An entry stored with start 0 keeps it; any other start is recomputed from the sizes of the
    // entries before it.
    ASSERT_EQ(start, e->dir.start == 0 ? 0 : expectedStart) << i;
    ASSERT_EQ(std::memcmp(&out[expectedStart], &src[e->dir.start], size), 0) << i;
    expectedStart += size;
  }
  // The data leaves no gap between the header and the directory.
  EXPECT_EQ(static_cast<size_t>(expectedStart), dirAt);
}

TEST(BuildWad, CompoundPatchHoldsOnlyPatchEntries) {
  ScratchDir dir;
  WriteSmallMain();
  {
    Mount m("MAIN.WAD");
    testing::internal::CaptureStdout();
    BuildWadFile("EMPTY.WAD", true);
    EXPECT_EQ(testing::internal::GetCapturedStdout().rfind(
                  "Building a compound Patch Wad file \"EMPTY.WAD\".\n", 0), 0u);
    std::vector<uint8_t> out = ReadWholeFile("EMPTY.WAD");
    // Without patches only the header is written: no entries, and a directory offset of 12, which
    // is also the end of the file.
    EXPECT_EQ(out, (std::vector<uint8_t>{'P', 'W', 'A', 'D', 0, 0, 0, 0, 12, 0, 0, 0}));
  }
  FixtureWad a, b;
  a.Add("NEWONE", Bytes({9, 8, 7})).Add("TWENTY", Bytes({5}));
  AddLevel(b, "E1M2", ThingsLump({{4, 4, 0, 1, 7}}), {}, {}, {}, {});
  b.lumps[0].start = 0;   // a marker as the game's own files store it
  a.Write("A.WAD");
  b.Write("B.WAD");
  Mount m("MAIN.WAD", {"A.WAD", "B.WAD"});
  testing::internal::CaptureStdout();
  BuildWadFile("GROUP.WAD", true);
  testing::internal::GetCapturedStdout();
  std::vector<uint8_t> out = ReadWholeFile("GROUP.WAD");
  // The 11 entries of the level plus TWENTY and NEWONE; nothing that comes from the main WAD is
  // included.
  ASSERT_EQ(WadInt32(out, 4), 13);
  // In master-directory order: the replaced E1M2 level, TWENTY, then NEWONE.
  std::vector<std::string> names;
  size_t dirAt = WadInt32(out, 8);
  for (int i = 0; i < 13; i++) names.push_back(NameAt(out, dirAt + 16 * i + 8));
  EXPECT_EQ(names.front(), "E1M2");
  EXPECT_EQ(names[1], "THINGS");
  // The level takes indexes 0 to 10. TWENTY stands in the main directory too, so the patch's entry
  // takes that place, while the unknown NEWONE goes to the end.
  EXPECT_EQ(names[11], "TWENTY");
  EXPECT_EQ(names[12], "NEWONE");
  EXPECT_EQ(WadInt32(out, dirAt), 0);                     // E1M2 marker: no data
  EXPECT_EQ(WadInt32(out, dirAt + 16), 12);               // THINGS, first data
  EXPECT_EQ(WadInt32(out, dirAt + 16 * 12), 12 + 10 + 1); // NEWONE after THINGS and TWENTY
  // Offset 23 holds the first byte of NEWONE, which also shows that TWENTY took just the single
  // byte of its patch version.
  EXPECT_EQ(out[12 + 10 + 1], 9);
}

TEST(BuildWad, UnwritableFileIsFatal) {
  ScratchDir dir;
  WriteSmallMain();
  Mount m("MAIN.WAD");
  testing::internal::CaptureStdout();
  EXPECT_EQ(CatchExit([] { BuildWadFile("NODIR/X.WAD", false); }), 5);
  EXPECT_NE(testing::internal::GetCapturedStdout().find("*** unable to open file \"NODIR/X.WAD\" ***"),
            std::string::npos);
}

TEST(SingleEntries, SaveExtractAndInsertWriteTheirLayouts) {
  ScratchDir dir;
  WriteSmallMain();
  Mount m("MAIN.WAD");
  std::vector<uint8_t> twenty = Twenty();

  FILE* f = std::tmpfile();
  SaveEntryAsPatchWad(f, "twenty");   // typed names ignore case
  std::string s = StreamText(f);
  std::fclose(f);
  std::vector<uint8_t> saved(s.begin(), s.end());
  // A 12-byte header with count 1 and the directory at 12, then one 16-byte entry, so the data
  // starts at 28. The size is 20, and the name is the stored one in capitals, filled up with
  // zeros.
  std::vector<uint8_t> expected = {'P', 'W', 'A', 'D', 1, 0, 0, 0, 12, 0, 0, 0, 28, 0, 0, 0,
                                   20, 0, 0, 0, 'T', 'W', 'E', 'N', 'T', 'Y', 0, 0};
  for (uint8_t b : twenty) expected.push_back(b);
  EXPECT_EQ(saved, expected);

  f = std::tmpfile();
  ExtractEntry(f, "TWENTY");
  s = StreamText(f);
  std::fclose(f);
  EXPECT_EQ(std::vector<uint8_t>(s.begin(), s.end()), twenty);

  // A name that fills all 8 characters, a raw file with no bytes, and a size that does not fit
  // into 16 bits.
  struct { std::vector<uint8_t> raw; const char* name; } inserts[] = {
      {twenty, "NEWSOUND"}, {{}, "EMPTY"}, {std::vector<uint8_t>(70000, 0x33), "BIG"}};
  for (const auto& c : inserts) {
    FILE* raw = std::tmpfile();
    // The stream is left at its end and not rewound, so InsertRawFile has to return to the start
    // by itself.
    if (!c.raw.empty()) std::fwrite(c.raw.data(), 1, c.raw.size(), raw);
    FILE* out = std::tmpfile();
    InsertRawFile(out, raw, c.name);
    s = StreamText(out);
    std::fclose(raw);
    std::fclose(out);
    std::vector<uint8_t> got(s.begin(), s.end());
    ASSERT_EQ(got.size(), 28 + c.raw.size()) << c.name;
    // The escapes are octal: count 1, directory at 12 (\14), data at 28 (\34).
    EXPECT_EQ(std::memcmp(got.data(), "PWAD\1\0\0\0\14\0\0\0\34\0\0\0", 16), 0);
    EXPECT_EQ(WadInt32(got, 16), static_cast<int32_t>(c.raw.size()));
    EXPECT_EQ(NameAt(got, 20), c.name);
    EXPECT_TRUE(std::equal(c.raw.begin(), c.raw.end(), got.begin() + 28)) << c.name;
  }
}

// An unknown name is not fatal: each of the three operations prints a notice on standard output
// and writes nothing to its file.
TEST(SingleEntries, MissingEntryLeavesTheFileEmpty) {
  ScratchDir dir;
  WriteSmallMain();
  Mount m("MAIN.WAD");
  for (int op = 0; op < 3; op++) {
    FILE* f = std::tmpfile();
    testing::internal::CaptureStdout();
    if (op == 0) SaveEntryAsPatchWad(f, "NOSUCH");
    if (op == 1) ExtractEntry(f, "NOSUCH");
    if (op == 2) HexDumpEntry(f, "NOSUCH");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "[Entry not in master directory]\n");
    EXPECT_EQ(StreamText(f), "");
    std::fclose(f);
  }
}

TEST(SingleEntries, RawFileThatCannotBeMeasuredIsFatal) {
  // A pipe cannot be positioned, so its length cannot be found. The writing end stays open until
  // the test is over, so the pipe never reports an end of file that could cause the error instead.
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  FILE* raw = fdopen(fds[0], "rb");
  FILE* out = std::tmpfile();
  testing::internal::CaptureStdout();
  EXPECT_EQ(CatchExit([&] { InsertRawFile(out, raw, "PIPED"); }), 5);
  EXPECT_NE(testing::internal::GetCapturedStdout().find("*** error reading from raw file ***"),
            std::string::npos);
  std::fclose(raw);
  std::fclose(out);
  close(fds[1]);
}

TEST(Writers, ChunkedCopiesAndShortTransfersAreFatal) {
  std::vector<uint8_t> data(100000);
  for (size_t i = 0; i < data.size(); i++) data[i] = static_cast<uint8_t>(i * 7);
  FILE* a = std::tmpfile();
  PutBytes(a, data.data(), static_cast<int32_t>(data.size()));
  std::rewind(a);
  std::fseek(a, 3, SEEK_SET);
  FILE* b = std::tmpfile();
  // 100000 bytes less the 3 skipped ones: exactly what is left in the stream.
  TransferBytes(b, a, 99997);   // from the current position on
  std::string copied = StreamText(b);
  ASSERT_EQ(copied.size(), 99997u);
  EXPECT_EQ(std::memcmp(copied.data(), data.data() + 3, copied.size()), 0);

  std::rewind(a);
  testing::internal::CaptureStdout();
  // One byte more than the file holds, so the copy runs into the end of the file.
  EXPECT_EQ(CatchExit([&] { TransferBytes(b, a, 100001); }), 5);
  EXPECT_NE(testing::internal::GetCapturedStdout().find("*** error reading from file ***"),
            std::string::npos);
  std::fclose(a);
  std::fclose(b);

  // This Linux device opens normally but refuses all data with a disk-full error. 40000 bytes are
  // more than stdio usually buffers, so the error shows up during PutBytes and not only on
  // closing.
  FILE* full = std::fopen("/dev/full", "wb");
  ASSERT_NE(full, nullptr);
  testing::internal::CaptureStdout();
  EXPECT_EQ(CatchExit([&] { PutBytes(full, data.data(), 40000); }), 5);
  EXPECT_NE(testing::internal::GetCapturedStdout().find("*** error writing to file ***"),
            std::string::npos);
  std::fclose(full);
}

// A save collects its failures instead of ending the program: the first
// one is kept with its reason, and nothing more is written after it.
TEST(Writers, CollectedFailuresKeepTheFirstReasonAndStopTheWriting) {
  std::vector<uint8_t> data(40000, 1);
  FILE* full = std::fopen("/dev/full", "wb");
  ASSERT_NE(full, nullptr);
  FILE* empty = std::tmpfile();
  {
    // Failures are collected for as long as this object lives, so the checks have to stay inside
    // its scope.
    CollectOutputFailures collecting;
    EXPECT_FALSE(OutputFailureSoFar().failed);
    PutBytes(full, data.data(), static_cast<int32_t>(data.size()));
    EXPECT_TRUE(OutputFailureSoFar().failed);
    EXPECT_FALSE(OutputFailureSoFar().reading);
    EXPECT_EQ(OutputFailureSoFar().error, ENOSPC);
    FILE* out = std::tmpfile();
    TransferBytes(out, empty, 10);   // would be a read failure; the first one stands
    PutBytes(out, data.data(), 100);
    // Neither call wrote anything: the failure on the other stream blocks this one as well.
    EXPECT_EQ(StreamText(out), "");
    EXPECT_FALSE(OutputFailureSoFar().reading);
    std::fclose(out);
  }
  {
    CollectOutputFailures collecting;   // a new collection starts clean
    FILE* out = std::tmpfile();
    TransferBytes(out, empty, 10);
    EXPECT_TRUE(OutputFailureSoFar().reading);
    EXPECT_EQ(OutputFailureSoFar().error, 0);   // the end of the file, no system error
    std::fclose(out);
  }
  testing::internal::CaptureStdout();   // outside a collection, fatal again
  // The argument false reports a failed write rather than a read, which selects the message
  // checked below.
  EXPECT_EQ(CatchExit([] { OutputFailure(false); }), 5);
  EXPECT_NE(testing::internal::GetCapturedStdout().find("*** error writing to file ***"), std::string::npos);
  std::fclose(full);
  std::fclose(empty);
}

TEST(Listings, FileListingsRunStraightThrough) {
  ScratchDir dir;
  WriteSmallMain();
  Mount m("MAIN.WAD");
  FILE* f = std::tmpfile();
  PrintWadListing(f, WadFileList);
  std::string s = StreamText(f);
  std::fclose(f);
  // The END column is the last byte of the entry: PLAYPAL starts at 0x0c with 3 bytes and ends at
  // 0x0e. An empty entry therefore ends one below its start, as E1M1 does.
  EXPECT_EQ(s.rfind("WAD File Directory\n==================\n\nWad File: MAIN.WAD\n\n"
                    "NAME____  SIZE__  START____  END______\n"
                    "PLAYPAL        3  x0000000c  x0000000e\n"
                    "E1M1           0  x0000000f  x0000000e\n"
                    "THINGS        10  x0000000f  x00000018\n", 0), 0u) << s;
  // Six line breaks in the heading, then one line for each of the 24 entries.
  EXPECT_EQ(Count(s, "\n"), 6u + 24u);

  f = std::tmpfile();
  PrintMasterListing(f);
  s = StreamText(f);
  std::fclose(f);
  EXPECT_EQ(s.rfind("The Master Directory\n====================\n\n"
                    "NAME____  FILE________________  SIZE__  START____\n"
                    "PLAYPAL   MAIN.WAD                   3  x0000000c\n", 0), 0u) << s;
  EXPECT_EQ(Count(s, "\n"), 4u + 24u);
  // The listing is longer than a page of 23 lines, yet a file gets no prompt, as only standard
  // output counts as the screen.
  EXPECT_EQ(Count(s, "[Q to abort"), 0u);
}

TEST(Listings, DumpShowsSixteenBytesALine) {
  ScratchDir dir;
  WriteSmallMain();
  Mount m("MAIN.WAD");
  FILE* f = std::tmpfile();
  HexDumpEntry(f, "TWENTY");
  std::string s = StreamText(f);
  std::fclose(f);
  // The line feed appears as a blank in the text column. The second line has 4 bytes, so 12
  // missing ones of 3 characters each are filled with blanks to keep the text column in place.
  EXPECT_EQ(s,
            "Contents of entry TWENTY (size = 20 bytes):\n"
            "0000:  41 42 43 0A 45 46 47 48 49 4A 4B 4C 4D 4E 4F 50   ABC EFGHIJKLMNOP\n"
            "0010:  51 52 53 54" + std::string(12 * 3, ' ') + "   QRST\n");

  f = std::tmpfile();
  // Both levels have an entry of this name, with one and two things of 10 bytes each, so the sizes
  // tell the two dumps apart.
  HexDumpEntry(f, "things");   // one per level, in order
  s = StreamText(f);
  std::fclose(f);
  size_t first = s.find("Contents of entry THINGS (size = 10 bytes):\n");
  size_t second = s.find("Contents of entry THINGS (size = 20 bytes):\n");
  EXPECT_NE(first, std::string::npos);
  EXPECT_NE(second, std::string::npos);
  EXPECT_LT(first, second);
}

TEST(Listings, ScreenPausesEvery23LinesAndQStops) {
  ScratchDir dir;
  Mount m(FreedoomWad);
  const std::string prompt = "[Q to abort, any other key to continue]";
  // The prompt is wiped by going back to the start of the line, writing blanks over it and going
  // back again.
  const std::string erase = "\r" + std::string(prompt.size(), ' ') + "\r";
  // The space passes the first pause and the lower-case q ends the listing at the second.
  std::string out = RunOnScreen(" q", [] { PrintMasterListing(stdout); });
  // 3 header lines count, so 20 entries come before the first pause, then
  // 23 per page; Q ends the listing at the second pause.
  size_t pause1 = out.find(prompt);
  ASSERT_NE(pause1, std::string::npos);
  EXPECT_EQ(Count(out.substr(0, pause1), "\n"), 4u + 20u);
  EXPECT_EQ(out.substr(pause1 + prompt.size(), erase.size()), erase);
  EXPECT_EQ(Count(out, prompt), 2u);
  EXPECT_EQ(Count(out, "\n"), 4u + 20u + 23u);
  // The prompt is wiped after Q too, so the output ends with the erasing text.
  EXPECT_EQ(out.substr(out.size() - erase.size()), erase);

  // Lower-case s skips the rest of one entry; the count runs on into the next.
  std::string dump = RunOnScreen("sQ", [] { HexDumpEntry(stdout, "THINGS"); });
  // The first THINGS: the count starts at 5, so 18 lines (288 bytes) show.
  MasterEntry* things = FindMasterEntry(MasterDirectory, "THINGS");
  // The percentage is the part already shown: 18 lines of 16 bytes make 288 bytes, divided by the
  // entry's size and rounded down. The first THINGS must be longer than that for the pause to
  // come.
  std::string first = "[" + std::to_string(288 * 100 / things->dir.size) +
                      "% - Q to abort, S to skip this entry, any other key to continue]";
  size_t dumpPause = dump.find(first);
  ASSERT_NE(dumpPause, std::string::npos);
  EXPECT_EQ(Count(dump.substr(0, dumpPause), "\n"), 1u + 18u);
  EXPECT_EQ(dump.substr(dumpPause + first.size(), first.size() + 2), "\r" + std::string(first.size(), ' ') + "\r");
  // S went on with the next THINGS: 23 more lines, its heading not counted.
  size_t second = dump.find("Contents of entry THINGS", dumpPause);
  ASSERT_NE(second, std::string::npos);
  // Searched from the second heading on, so that the first prompt is not found again; its
  // percentage is left open.
  size_t nextPause = dump.find("% - Q to abort", second);
  ASSERT_NE(nextPause, std::string::npos);
  EXPECT_EQ(Count(dump.substr(second, nextPause - second), "\n"), 1u + 23u);
  EXPECT_EQ(Count(dump, "Contents of entry THINGS"), 2u);   // Q ended it there
  // One prompt for each key; after Q neither another page nor another entry follows.
  EXPECT_EQ(Count(dump, "S to skip this entry"), 2u);
}
