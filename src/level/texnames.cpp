// The wall texture and flat name lists of one editing run, read from the
// texture directories and from the flat marker ranges of the master
// directory, and sorted byte-wise for the choosers.
#include "level/texnames.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "services/shell.h"
#include "wad/bytes.h"
#include "wad/memory.h"
#include "wad/wadfile.h"

char** WallTextureNames = nullptr;
int16_t WallTextureCount = 0;
char** FlatNames = nullptr;
int16_t FlatCount = 0;

[[maybe_unused]] static const bool NameListCleanupRegistered =
    RegisterExitCleanup(ExitStage::Release, ForgetWallTextureNames) &&
    RegisterExitCleanup(ExitStage::Release, ForgetFlatNames);

namespace {

constexpr int32_t MaxNames = 32767;   // the counts are 16-bit
constexpr int32_t NameBytes = 8;

// The offsets of the texture directory being read. Kept here so that a read
// error half-way, which ends the program and forgets the lists, releases it.
int32_t* OffsetTable = nullptr;

int32_t ReadInt32(WadFile* wad) {
  uint8_t b[4];
  WadRead(wad, b, 4);
  return LoadInt32(b);
}

void FreeOffsetTable() {
  if (OffsetTable) MemFree(OffsetTable);
  OffsetTable = nullptr;
}

char* NewName(const char* source8) {
  char* name = static_cast<char*>(MemAlloc(sizeof NameText::text));
  std::memcpy(name, NameText(source8).text, sizeof NameText::text);
  return name;
}

void GrowList(char*** list, int32_t oldCount, int32_t newCount) {
  if (newCount == oldCount) return;
  size_t bytes = static_cast<size_t>(newCount) * sizeof(char*);
  *list = static_cast<char**>(*list ? MemRealloc(*list, bytes) : MemAlloc(bytes));
}

void SortNames(char** names, int16_t count) {
  if (count == 0) return;
  std::sort(names, names + count, [](const char* a, const char* b) { return std::strcmp(a, b) < 0; });
}

// Appends the names of the texture definitions in one texture directory
// entry. A missing entry adds nothing. The definition count is trusted only
// as far as the entry has room for its offsets, so a damaged count cannot
// ask for a huge offset table or overflow the 16-bit name count.
void AppendTextureNames(const char* entryName) {
  MasterEntry* entry = FindMasterEntry(MasterDirectory, entryName);
  if (!entry || entry->dir.size < 4) return;
  WadFile* wad = entry->wadfile;
  WadSeek(wad, entry->dir.start);
  int32_t count = ReadInt32(wad);
  int32_t room = (entry->dir.size - 4) / 4;
  count = std::clamp(count, 0, std::min(room, MaxNames - WallTextureCount));
  if (count == 0) return;

  OffsetTable = static_cast<int32_t*>(MemAlloc(count * sizeof(int32_t)));
  for (int32_t i = 0; i < count; i++) OffsetTable[i] = ReadInt32(wad);
  GrowList(&WallTextureNames, WallTextureCount, WallTextureCount + count);
  for (int32_t i = 0; i < count; i++) {
    // A definition whose name would not lie inside the entry is damaged;
    // it is left out rather than read from whatever else the file holds.
    if (OffsetTable[i] < 0 || OffsetTable[i] > entry->dir.size - NameBytes) continue;
    char name[NameBytes];
    WadSeek(wad, entry->dir.start + OffsetTable[i]);
    WadRead(wad, name, NameBytes);
    WallTextureNames[WallTextureCount++] = NewName(name);
  }
  FreeOffsetTable();
}

// Appends the names of the entries between a start marker and its end
// marker (or the end of the directory). A missing start marker adds nothing.
void AppendFlatRange(const char* startMarker, const char* endMarker) {
  MasterEntry* start = FindMasterEntry(MasterDirectory, startMarker);
  if (!start) return;
  int32_t count = 0;
  for (MasterEntry* e = start->next; e && !EntryNameEquals(e->dir.name, endMarker); e = e->next)
    count++;
  count = std::min(count, MaxNames - FlatCount);
  if (count == 0) return;
  GrowList(&FlatNames, FlatCount, FlatCount + count);
  MasterEntry* e = start->next;
  for (int32_t i = 0; i < count; i++, e = e->next) FlatNames[FlatCount++] = NewName(e->dir.name);
}

void ForgetNames(char*** list, int16_t* count) {
  for (int16_t i = 0; i < *count; i++) MemFree((*list)[i]);
  if (*list) MemFree(*list);
  *list = nullptr;
  *count = 0;
}

}  // namespace

void LoadWallTextureNames() {
  std::printf("Reading wall texture names\n");
  WallTextureNames = static_cast<char**>(MemAlloc(sizeof(char*)));
  WallTextureNames[0] = NewName("-\0\0\0\0\0\0\0");
  WallTextureCount = 1;
  AppendTextureNames("TEXTURE1");
  AppendTextureNames("TEXTURE2");
  SortNames(WallTextureNames, WallTextureCount);
}

void ForgetWallTextureNames() {
  FreeOffsetTable();
  ForgetNames(&WallTextureNames, &WallTextureCount);
}

void LoadFlatNames() {
  std::printf("Reading floor/ceiling texture names\n");
  AppendFlatRange("F1_START", "F1_END");
  AppendFlatRange("F2_START", "F2_END");
  SortNames(FlatNames, FlatCount);
}

void ForgetFlatNames() { ForgetNames(&FlatNames, &FlatCount); }

namespace {

constexpr int32_t TextureHeaderBytes = 22;   // name, flags, width, height, ...

// The size in the texture directory entry called entryName of the texture
// called name; false when the entry or the definition is missing. Only
// offsets and definitions that lie wholly inside the entry are read.
bool FindTextureSize(const char* entryName, const char* name, int16_t* width, int16_t* height) {
  MasterEntry* entry = FindMasterEntry(MasterDirectory, entryName);
  if (!entry || entry->dir.size < 4) return false;
  const int32_t size = entry->dir.size;
  auto* bytes = static_cast<uint8_t*>(MemAlloc(static_cast<size_t>(size)));
  WadSeek(entry->wadfile, entry->dir.start);
  WadRead(entry->wadfile, bytes, size);
  bool found = false;
  int32_t count = LoadInt32(bytes);
  for (int32_t i = 0; i < count && 4 + int64_t{i} * 4 + 4 <= size && !found; i++) {
    int32_t at = LoadInt32(bytes + 4 + i * 4);
    if (at < 0 || int64_t{at} + TextureHeaderBytes > size) continue;
    if (!EntryNameEqualsIgnoreCase(reinterpret_cast<const char*>(bytes + at), name)) continue;
    *width = LoadInt16(bytes + at + 12);
    *height = LoadInt16(bytes + at + 14);
    found = true;
  }
  MemFree(bytes);
  return found;
}

}  // namespace

void LookUpTextureSize(int16_t* width, int16_t* height, const char* name) {
  if (FindTextureSize("TEXTURE1", name, width, height)) return;
  if (FindTextureSize("TEXTURE2", name, width, height)) return;
  *width = -1;
  *height = -1;
}
