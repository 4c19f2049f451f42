// The prompt's file utilities, and the two writers every WAD file goes through.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

struct WadFile;

void PrintMasterListing(FILE* out);
void PrintWadListing(FILE* out, WadFile* wad);
void BuildWadFile(const char* fileName, bool compound);
void HexDumpEntry(FILE* out, const char* entryName);
void SaveEntryAsPatchWad(FILE* out, const char* entryName);
void ExtractEntry(FILE* out, const char* entryName);
void InsertRawFile(FILE* out, FILE* raw, const char* entryName);
void PutBytes(FILE* out, const void* buffer, int32_t size);
void TransferBytes(FILE* out, FILE* in, int32_t size);

// A failed write or seek of an output file (reading false), or a failed
// read of what is copied into it (reading true). It ends the program with
// "error writing to file" or "error reading from file", unless a caller
// collects the failures of what it writes (below).
void OutputFailure(bool reading);

// While one of these lives, failures do not end the program: the first one
// is remembered with the system's reason (errno, 0 for a read that met the
// end of its file), and PutBytes and TransferBytes skip everything after
// it. The level save writes this way, so that a failed save changes nothing.
struct CollectedFailure {
  bool failed = false;
  bool reading = false;
  int error = 0;
};
struct CollectOutputFailures {
  CollectOutputFailures();
  ~CollectOutputFailures();
  CollectOutputFailures(const CollectOutputFailures&) = delete;
  CollectOutputFailures& operator=(const CollectOutputFailures&) = delete;
};
const CollectedFailure& OutputFailureSoFar();

// One entry of a WAD written from memory.
struct WadOutputEntry {
  char name[8];                 // NUL-padded
  std::vector<uint8_t> bytes;
};
// Writes a whole WAD of the given type ("IWAD" or "PWAD") holding the
// entries in order, through a temporary file beside the target renamed over
// it when complete. False, with the reason in *why, when it cannot be
// written; the target is then as it was.
bool WriteWadOfEntries(const char* target, const char type[4], const std::vector<WadOutputEntry>& entries,
                       std::string* why);
