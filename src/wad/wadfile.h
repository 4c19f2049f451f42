// WAD files and the master directory that merges them.
#pragma once
#include <cstdint>
#include <cstdio>

#include "wad/names.h"

struct WadDirEntry {       // exactly the 16-byte directory entry
  int32_t start;
  int32_t size;
  char name[8];            // NUL-padded, no terminator at 8 characters
};

struct WadFile {
  WadFile* next;
  const char* fileName;    // the caller's string
  FILE* stream;            // binary, read-only
  char* streamBuffer;      // the stream's buffer, owned (MemAlloc)
  char type[4];            // "IWAD" or "PWAD"
  int32_t dirSize;         // number of entries
  int32_t dirStart;        // directory offset
  WadDirEntry* directory;  // owned (MemAlloc)
};

struct MasterEntry {
  MasterEntry* next;
  WadFile* wadfile;        // the file that provides the data
  WadDirEntry dir;         // a copy of that file's entry
};

extern WadFile* WadFileList;        // the main WAD first, then patch WADs in opening order
extern MasterEntry* MasterDirectory;

WadFile* OpenWadFile(const char* fileName);
void WadRead(WadFile* wad, void* buffer, int32_t size);
void WadSeek(WadFile* wad, int32_t offset);
void MountMainWad(const char* fileName);
void MountPatchWad(const char* fileName);
// MountPatchWad for a name whose buffer the caller may release or reuse:
// the WadFile refers to its name for the rest of the run, so it is handed a
// copy that is never released, kept in a list that outlives the exit
// handlers so that leak checkers see the names as in use.
void MountPatchWadCopyingName(const char* fileName);
// The master directory made of one file of either type, with nothing
// printed: how the command-line node builder reads the WAD it rebuilds.
WadFile* MountWadAlone(const char* fileName);

// The ten entries that follow a level marker, in the order they come.
extern const char* const LevelEntryNames[10];
// True for the name (an entry name field or a text) of one of them.
bool IsLevelEntryName(const char* name);
// A marker "ExMy" with digits 1 to 9: its episode and mission; or "MAPxx"
// (01 to 99), the other naming of levels: episode 0, mission xx.
bool LevelMarkerNumbers(const char name[8], int* episode, int* mission);
MasterEntry* FindMasterEntry(MasterEntry* from, const char* name);
void ReleaseUnusedWads();
void CloseAllWads();
bool WadFileExists(const char* fileName);

// Entry names compare over at most 8 characters, stopping at the first NUL.
