// The prompt's file utilities: listings, dumps, building whole WAD files and
// moving single entries in and out of them. PutBytes and TransferBytes are
// the only way WAD data reaches the disk.
#include "wad/utilities.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "platform/console.h"
#include "platform/files.h"
#include "services/shell.h"
#include "wad/bytes.h"
#include "wad/memory.h"
#include "wad/wadfile.h"

namespace {

constexpr int32_t ChunkBytes = 32768;
constexpr int ScreenLines = 23;

struct EntryNameText {
  char text[9];
  explicit EntryNameText(const char* name) {
    std::memcpy(text, name, 8);
    text[8] = '\0';
  }
};

void PutInt32(FILE* out, int32_t value) {
  uint8_t bytes[4];
  StoreInt32(bytes, value);
  PutBytes(out, bytes, 4);
}

// The one-entry patch WAD: its directory comes first, the data after it.
void PutOneEntryHeader(FILE* out, int32_t size, const char name[8]) {
  PutBytes(out, "PWAD", 4);
  PutInt32(out, 1);
  PutInt32(out, 12);
  PutInt32(out, 28);
  PutInt32(out, size);
  PutBytes(out, name, 8);
}

MasterEntry* FindEntryIgnoringCase(const char* entryName) {
  for (MasterEntry* e = MasterDirectory; e; e = e->next)
    if (EntryNameEqualsIgnoreCase(e->dir.name, entryName)) return e;
  return nullptr;
}

void ReportMissingEntry() { std::printf("[Entry not in master directory]\n"); }

// Listings on the screen stop every 23 lines until a key is pressed; in a
// file they run straight through. Returns the key, or 0 when no pause was due.
int PageBreak(FILE* out, int& lines, const std::string& prompt) {
  if (out != stdout || ++lines < ScreenLines) return 0;
  std::fputs(prompt.c_str(), stdout);
  std::fflush(stdout);
  int key = ConsoleGetKey();
  std::printf("\r%*s\r", static_cast<int>(prompt.size()), "");
  lines = 0;
  return key;
}

bool IsKey(int key, char upper) { return key == upper || key == upper - 'A' + 'a'; }

void PutDumpLine(FILE* out, int32_t offset, const unsigned char* bytes, int n) {
  std::fprintf(out, "%04X: ", static_cast<unsigned>(offset) & 0xFFFF);
  for (int i = 0; i < n; i++) std::fprintf(out, " %02X", bytes[i]);
  // A short last line keeps its characters under those of the lines above.
  for (int i = n; i < 16; i++) std::fputs("   ", out);
  std::fputs("   ", out);
  for (int i = 0; i < n; i++) std::fputc(bytes[i] < 32 ? ' ' : bytes[i], out);
  std::fputc('\n', out);
}

}  // namespace

void PrintMasterListing(FILE* out) {
  std::fprintf(out, "The Master Directory\n");
  std::fprintf(out, "====================\n\n");
  std::fprintf(out, "NAME____  FILE________________  SIZE__  START____\n");
  const std::string prompt = "[Q to abort, any other key to continue]";
  int lines = 3;
  for (MasterEntry* e = MasterDirectory; e; e = e->next) {
    EntryNameText name(e->dir.name);
    std::fprintf(out, "%-8s  %-20s  %6ld  x%08lx\n", name.text, e->wadfile->fileName,
                 static_cast<long>(e->dir.size),
                 static_cast<unsigned long>(static_cast<uint32_t>(e->dir.start)));
    if (IsKey(PageBreak(out, lines, prompt), 'Q')) break;
  }
}

void PrintWadListing(FILE* out, WadFile* wad) {
  std::fprintf(out, "WAD File Directory\n");
  std::fprintf(out, "==================\n\n");
  std::fprintf(out, "Wad File: %s\n\n", wad->fileName);
  std::fprintf(out, "NAME____  SIZE__  START____  END______\n");
  const std::string prompt = "[Q to abort, any other key to continue]";
  int lines = 5;
  for (int32_t i = 0; i < wad->dirSize; i++) {
    const WadDirEntry& e = wad->directory[i];
    EntryNameText name(e.name);
    uint32_t start = static_cast<uint32_t>(e.start);
    uint32_t end = start + static_cast<uint32_t>(e.size) - 1u;   // an empty entry ends before it starts
    std::fprintf(out, "%-8s  %6ld  x%08lx  x%08lx\n", name.text, static_cast<long>(e.size),
                 static_cast<unsigned long>(start), static_cast<unsigned long>(end));
    if (IsKey(PageBreak(out, lines, prompt), 'Q')) break;
  }
}

void BuildWadFile(const char* fileName, bool compound) {
  if (compound)
    std::printf("Building a compound Patch Wad file \"%s\".\n", fileName);
  else
    std::printf("Building a new Main Wad file \"%s\" (size approx 10000K)\n", fileName);
  // Written beside the target and renamed over it when complete: a full
  // disk or a kill midway leaves the old file whole.
  SafeOutput file;
  if (BeginSafeOutput(file, fileName, "wb") != OutputOk) FatalError("unable to open file \"%s\"", fileName);
  FILE* out = file.stream;
  PutBytes(out, compound ? "PWAD" : "IWAD", 4);
  PutInt32(out, 12);   // count and directory offset, filled in at the end
  PutInt32(out, 12);

  // A compound patch WAD holds what the patch WADs provide, a main WAD all.
  WadFile* mainWad = WadFileList;
  auto qualifies = [&](const MasterEntry* e) { return !compound || e->wadfile != mainWad; };
  int64_t position = 12;
  for (MasterEntry* e = MasterDirectory; e; e = e->next) {
    if (!qualifies(e)) continue;
    WadSeek(e->wadfile, e->dir.start);
    TransferBytes(out, e->wadfile->stream, e->dir.size);
    position += e->dir.size;
    std::printf("Size: %dK\r", static_cast<int>(position / 1024));
  }
  if (position > INT32_MAX) FatalError("error writing to file");   // past what a WAD can address
  int32_t dirStart = static_cast<int32_t>(position);

  position = 12;
  int32_t count = 0;
  for (MasterEntry* e = MasterDirectory; e; e = e->next) {
    if (!qualifies(e)) continue;
    if (count % 100 == 0) std::printf("Outputting directory %04d...\r", static_cast<int>(count));
    // Entries without data (markers) keep start 0. One whose data begins at
    // offset 0 of its file (over the header) had that data copied like any
    // other, so it points to the copy.
    bool keepsZero = e->dir.start == 0 && e->dir.size == 0;
    PutInt32(out, keepsZero ? 0 : static_cast<int32_t>(position));
    PutInt32(out, e->dir.size);
    PutBytes(out, e->dir.name, 8);
    position += e->dir.size;
    count++;
  }
  if (SeekOutput(out, 4, SEEK_SET) != 0) FatalError("error writing to file");
  PutInt32(out, count);
  PutInt32(out, dirStart);
  std::printf("                            \r");
  // Data still buffered is written by the close; losing it must not pass unseen.
  if (!FinishSafeOutput(file)) FatalError("error writing to file");
}

void HexDumpEntry(FILE* out, const char* entryName) {
  bool found = false;
  int lines = 5;   // counted across all the entries of that name
  for (MasterEntry* e = MasterDirectory; e; e = e->next) {
    if (!EntryNameEqualsIgnoreCase(e->dir.name, entryName)) continue;
    found = true;
    EntryNameText name(e->dir.name);
    std::fprintf(out, "Contents of entry %s (size = %ld bytes):\n", name.text,
                 static_cast<long>(e->dir.size));
    WadSeek(e->wadfile, e->dir.start);
    int32_t size = e->dir.size;
    for (int32_t offset = 0; offset < size; offset += 16) {
      unsigned char bytes[16];
      int n = size - offset < 16 ? static_cast<int>(size - offset) : 16;
      WadRead(e->wadfile, bytes, n);
      PutDumpLine(out, offset, bytes, n);
      int percent = static_cast<int>((int64_t{offset} + n) * 100 / size);
      char prompt[96];
      std::snprintf(prompt, sizeof prompt,
                    "[%d%% - Q to abort, S to skip this entry, any other key to continue]", percent);
      int key = PageBreak(out, lines, prompt);
      if (IsKey(key, 'Q')) return;
      if (IsKey(key, 'S')) break;
    }
  }
  if (!found) ReportMissingEntry();
}

void SaveEntryAsPatchWad(FILE* out, const char* entryName) {
  MasterEntry* e = FindEntryIgnoringCase(entryName);
  if (!e) return ReportMissingEntry();
  PutOneEntryHeader(out, e->dir.size, e->dir.name);
  WadSeek(e->wadfile, e->dir.start);
  TransferBytes(out, e->wadfile->stream, e->dir.size);
}

void ExtractEntry(FILE* out, const char* entryName) {
  MasterEntry* e = FindEntryIgnoringCase(entryName);
  if (!e) return ReportMissingEntry();
  WadSeek(e->wadfile, e->dir.start);
  TransferBytes(out, e->wadfile->stream, e->dir.size);
}

void InsertRawFile(FILE* out, FILE* raw, const char* entryName) {
  char name[8] = {};
  for (int i = 0; i < 8 && entryName[i]; i++) name[i] = entryName[i];
  // The size must be known before the data: seek to the end and back. A
  // stream that cannot seek (a pipe) or is larger than an entry can be
  // is refused.
  if (std::fseek(raw, 0, SEEK_END) != 0) FatalError("error reading from raw file");
  long size = std::ftell(raw);
  if (size < 0 || size > INT32_MAX || std::fseek(raw, 0, SEEK_SET) != 0)
    FatalError("error reading from raw file");
  PutOneEntryHeader(out, static_cast<int32_t>(size), name);
  TransferBytes(out, raw, static_cast<int32_t>(size));
}

namespace {
int CollectingDepth = 0;
CollectedFailure Collected;
}  // namespace

CollectOutputFailures::CollectOutputFailures() {
  if (CollectingDepth++ == 0) Collected = CollectedFailure{};
}
CollectOutputFailures::~CollectOutputFailures() { CollectingDepth--; }
const CollectedFailure& OutputFailureSoFar() { return Collected; }

void OutputFailure(bool reading) {
  if (CollectingDepth == 0) FatalError(reading ? "error reading from file" : "error writing to file");
  if (Collected.failed) return;
  Collected.failed = true;
  Collected.reading = reading;
  Collected.error = errno;
}

// After a collected failure the output is lost anyway; writing on would
// only take time (and disk space).
static bool OutputLost() { return CollectingDepth > 0 && Collected.failed; }

void PutBytes(FILE* out, const void* buffer, int32_t size) {
  const char* bytes = static_cast<const char*>(buffer);
  while (size > 0 && !OutputLost()) {
    size_t n = size > ChunkBytes ? ChunkBytes : static_cast<size_t>(size);
    errno = 0;
    if (WriteOutput(out, bytes, n) != n) return OutputFailure(false);
    bytes += n;
    size -= static_cast<int32_t>(n);
  }
}

void TransferBytes(FILE* out, FILE* in, int32_t size) {
  if (size <= 0 || OutputLost()) return;
  std::unique_ptr<void, void (*)(void*)> buffer(FarAlloc(ChunkBytes), FarFree);
  while (size > 0) {
    size_t n = size > ChunkBytes ? ChunkBytes : static_cast<size_t>(size);
    errno = 0;
    if (std::fread(buffer.get(), 1, n, in) != n) return OutputFailure(true);
    if (WriteOutput(out, buffer.get(), n) != n) return OutputFailure(false);
    size -= static_cast<int32_t>(n);
  }
}

bool WriteWadOfEntries(const char* target, const char type[4], const std::vector<WadOutputEntry>& entries,
                       std::string* why) {
  int64_t position = 12;
  for (const WadOutputEntry& e : entries) position += static_cast<int64_t>(e.bytes.size());
  if (position + 16 * static_cast<int64_t>(entries.size()) > INT32_MAX) {
    *why = "It would be larger than a WAD file can be";
    return false;
  }
  SafeOutput file;
  OutputStatus opened = BeginSafeOutput(file, target, "wb");
  if (opened != OutputOk) {
    *why = opened == OutputNotRegular    ? "It is not a regular file"
           : opened == OutputNotWritable ? "You may not write to it"
                                         : std::strerror(errno);
    return false;
  }
  CollectOutputFailures collecting;
  FILE* out = file.stream;
  PutBytes(out, type, 4);
  PutInt32(out, static_cast<int32_t>(entries.size()));
  PutInt32(out, static_cast<int32_t>(position));
  for (const WadOutputEntry& e : entries)
    if (!e.bytes.empty()) PutBytes(out, e.bytes.data(), static_cast<int32_t>(e.bytes.size()));
  int32_t start = 12;
  for (const WadOutputEntry& e : entries) {
    // Empty entries (level markers) point where their data would be, as the
    // level save writes its marker.
    PutInt32(out, start);
    PutInt32(out, static_cast<int32_t>(e.bytes.size()));
    PutBytes(out, e.name, 8);
    start += static_cast<int32_t>(e.bytes.size());
  }
  if (OutputFailureSoFar().failed) {
    *why = std::strerror(OutputFailureSoFar().error ? OutputFailureSoFar().error : EIO);
    return false;
  }
  if (!FinishSafeOutput(file)) {
    *why = DescribeOutputFailure(file, errno);
    return false;
  }
  return true;
}
