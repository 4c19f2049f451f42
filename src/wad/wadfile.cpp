// WAD files and the master directory: the main WAD's directory, with every
// entry that a patch WAD provides later pointing into that patch WAD.
#include "wad/wadfile.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "platform/files.h"
#include "services/shell.h"
#include "wad/bytes.h"
#include "wad/memory.h"

WadFile* WadFileList = nullptr;
MasterEntry* MasterDirectory = nullptr;

// A fatal exit closes every file and frees the directories.
[[maybe_unused]] static const bool WadCleanupRegistered =
    RegisterExitCleanup(ExitStage::Release, CloseAllWads);

namespace {

constexpr int32_t DirEntryBytes = 16;

// A level marker is exactly four characters of the form ExMy, or MAPxx
// with two digits (the levels of a game numbered by map).
bool IsLevelMarker(const char* name) {
  if (name[0] == 'E' && name[1] != '\0' && name[2] == 'M' && name[3] != '\0' && name[4] == '\0') return true;
  return name[0] == 'M' && name[1] == 'A' && name[2] == 'P' && name[3] >= '0' && name[3] <= '9' && name[4] >= '0' &&
         name[4] <= '9' && name[5] == '\0';
}


int64_t StreamSize(FILE* f) {
  long here = std::ftell(f);
  if (here < 0 || std::fseek(f, 0, SEEK_END) != 0) return -1;
  long size = std::ftell(f);
  if (std::fseek(f, here, SEEK_SET) != 0) return -1;
  return size;
}

// The header and the directory must describe data inside the file: nothing
// read later may run past its end or be sized by a negative count.
bool DirectoryFitsFile(const WadFile* wad, int64_t fileSize) {
  if (wad->dirSize < 0 || wad->dirStart < 0) return false;
  if (wad->dirSize > INT32_MAX / DirEntryBytes) return false;   // one read must hold it
  int64_t dirEnd = static_cast<int64_t>(wad->dirStart) + int64_t{wad->dirSize} * DirEntryBytes;
  return dirEnd <= fileSize;
}

bool EntriesFitFile(const WadFile* wad, int64_t fileSize) {
  for (int32_t i = 0; i < wad->dirSize; i++) {
    const WadDirEntry& e = wad->directory[i];
    if (e.size < 0) return false;
    // An empty entry (a marker) reads nothing, wherever its start points.
    if (e.size > 0 && (e.start < 0 || int64_t{e.start} + e.size > fileSize)) return false;
  }
  return true;
}

void ReleaseWadFile(WadFile* wad) {
  if (wad->stream) std::fclose(wad->stream);
  MemFree(wad->streamBuffer);
  MemFree(wad->directory);
  MemFree(wad);
}

MasterEntry* LastMasterEntry() {
  MasterEntry* last = MasterDirectory;
  while (last && last->next) last = last->next;
  return last;
}

MasterEntry* AppendMasterEntry(MasterEntry*& tail) {
  auto* entry = static_cast<MasterEntry*>(MemAlloc(sizeof(MasterEntry)));
  entry->next = nullptr;
  entry->wadfile = nullptr;
  std::memset(&entry->dir, 0, sizeof entry->dir);
  if (tail)
    tail->next = entry;
  else
    MasterDirectory = entry;
  tail = entry;
  return entry;
}

// True when some master entry reads its data through this file.
bool KeepsMasterEntries(const WadFile* wad) {
  for (const MasterEntry* m = MasterDirectory; m; m = m->next)
    if (m->wadfile == wad) return true;
  return false;
}

}  // namespace


WadFile* OpenWadFile(const char* fileName) {
  // A patch WAD opened again is read afresh into its old record; the main
  // WAD is never matched.
  WadFile* wad = nullptr;
  WadFile* last = WadFileList;
  for (WadFile* w = WadFileList ? WadFileList->next : nullptr; w; w = w->next)
    if (std::strcmp(w->fileName, fileName) == 0) {
      wad = w;
      break;
    }
  while (last && last->next) last = last->next;
  if (wad && KeepsMasterEntries(wad)) {
    // The file may have changed on disk since it was read (a save writes a
    // new file under the same name). Master entries that the new version
    // does not replace must go on reading the version they came from, not
    // the same offsets in the new file: they move to a record of their own
    // that keeps the old stream, and ReleaseUnusedWads closes it once the
    // merge has replaced them all.
    WadFile* old = static_cast<WadFile*>(MemAlloc(sizeof(WadFile)));
    *old = *wad;
    wad->next = old;
    for (MasterEntry* m = MasterDirectory; m; m = m->next)
      if (m->wadfile == wad) m->wadfile = old;
    wad->stream = nullptr;
    wad->streamBuffer = nullptr;
    wad->directory = nullptr;
    wad->dirSize = 0;
  } else if (wad) {
    if (wad->stream) std::fclose(wad->stream);
    wad->stream = nullptr;
    MemFree(wad->streamBuffer);
    wad->streamBuffer = nullptr;
    MemFree(wad->directory);
    wad->directory = nullptr;
    wad->dirSize = 0;
  } else {
    wad = static_cast<WadFile*>(MemAlloc(sizeof(WadFile)));
    std::memset(wad, 0, sizeof *wad);
    wad->fileName = fileName;
    if (last)
      last->next = wad;
    else
      WadFileList = wad;
  }

  wad->stream = OpenFile(fileName, "rb");
  if (!wad->stream) FatalError("error opening \"%s\"", fileName);
  // Levels are read in many small pieces: with the stream's own buffer of
  // a page, reading a large WAD took thousands of calls to the kernel.
  constexpr size_t StreamBufferSize = 64 * 1024;
  wad->streamBuffer = static_cast<char*>(MemAlloc(StreamBufferSize));
  std::setvbuf(wad->stream, wad->streamBuffer, _IOFBF, StreamBufferSize);
  WadRead(wad, wad->type, 4);
  if (std::memcmp(wad->type, "IWAD", 4) != 0 && std::memcmp(wad->type, "PWAD", 4) != 0)
    FatalError("\"%s\" is not a valid WAD file", fileName);
  unsigned char header[8];
  WadRead(wad, header, 8);
  int32_t count = LoadInt32(header);
  wad->dirStart = LoadInt32(header + 4);
  wad->dirSize = count;
  int64_t fileSize = StreamSize(wad->stream);
  if (fileSize < 0) FatalError("error reading from \"%s\"", fileName);
  if (!DirectoryFitsFile(wad, fileSize)) {
    wad->dirSize = 0;   // nothing was allocated for it
    FatalError("\"%s\" is not a valid WAD file", fileName);
  }

  wad->directory = static_cast<WadDirEntry*>(MemAlloc(static_cast<size_t>(count) * DirEntryBytes));
  WadSeek(wad, wad->dirStart);
  // Read as bytes and decode, so the directory does not depend on the
  // machine's byte order.
  unsigned char* bytes = reinterpret_cast<unsigned char*>(wad->directory);
  WadRead(wad, bytes, count * DirEntryBytes);
  for (int32_t i = 0; i < count; i++) {
    unsigned char* p = bytes + static_cast<size_t>(i) * DirEntryBytes;
    WadDirEntry e;
    e.start = LoadInt32(p);
    e.size = LoadInt32(p + 4);
    std::memcpy(e.name, p + 8, 8);
    wad->directory[i] = e;
  }
  if (!EntriesFitFile(wad, fileSize)) FatalError("\"%s\" is not a valid WAD file", fileName);
  return wad;
}

void WadRead(WadFile* wad, void* buffer, int32_t size) {
  if (size < 0 || std::fread(buffer, 1, static_cast<size_t>(size), wad->stream) !=
                      static_cast<size_t>(size))
    FatalError("error reading from \"%s\"", wad->fileName);
}

void WadSeek(WadFile* wad, int32_t offset) {
  if (std::fseek(wad->stream, offset, SEEK_SET) != 0) std::printf("This Sucks");
}

// Every entry of the file, in its order, at the end of the master directory.
static void AppendWholeDirectory(WadFile* wad) {
  MasterEntry* tail = LastMasterEntry();
  for (int32_t i = 0; i < wad->dirSize; i++) {
    MasterEntry* entry = AppendMasterEntry(tail);
    entry->wadfile = wad;
    entry->dir = wad->directory[i];
  }
}

const char* const LevelEntryNames[10] = {"THINGS", "LINEDEFS", "SIDEDEFS", "VERTEXES", "SEGS",
                                        "SSECTORS", "NODES", "SECTORS", "REJECT", "BLOCKMAP"};

bool IsLevelEntryName(const char* name) {
  for (const char* level : LevelEntryNames)
    if (EntryNameEquals(name, level)) return true;
  return false;
}

bool LevelMarkerNumbers(const char name[8], int* episode, int* mission) {
  auto digit = [](char c) { return c >= '0' && c <= '9'; };
  if (name[0] == 'M' && name[1] == 'A' && name[2] == 'P' && digit(name[3]) && digit(name[4]) && name[5] == '\0' &&
      !(name[3] == '0' && name[4] == '0')) {
    *episode = 0;
    *mission = (name[3] - '0') * 10 + (name[4] - '0');
    return true;
  }
  if (name[0] != 'E' || name[2] != 'M' || name[1] < '1' || name[1] > '9' || name[3] < '1' || name[3] > '9' ||
      name[4] != '\0')
    return false;
  *episode = name[1] - '0';
  *mission = name[3] - '0';
  return true;
}

void MountMainWad(const char* fileName) {
  std::printf("\nLoading main WAD file: %s...\n", fileName);
  WadFile* wad = OpenWadFile(fileName);
  if (std::memcmp(wad->type, "IWAD", 4) != 0) FatalError("\"%s\" is not the main WAD file", fileName);
  AppendWholeDirectory(wad);
}

WadFile* MountWadAlone(const char* fileName) {
  WadFile* wad = OpenWadFile(fileName);
  AppendWholeDirectory(wad);
  return wad;
}

namespace {

// An entry name as a number: its characters up to the first NUL, the rest
// zero, so that two names are equal as EntryNameEquals compares them
// exactly when their keys are.
uint64_t NameKey(const char* name) {
  uint64_t key = 0;
  for (int i = 0; i < 8 && name[i]; i++) key |= uint64_t(static_cast<unsigned char>(name[i])) << (8 * i);
  return key;
}

// The first entry of each name in the master directory, for a mount that
// looks up every name of a patch WAD: walking the directory from its head
// for each one made a large patch WAD take half a minute. Entries appended
// meanwhile are added when their name is new, so that a lookup still finds
// what a walk from the head would find.
struct FirstEntries {
  std::unordered_map<uint64_t, MasterEntry*> byName;
  FirstEntries() {
    for (MasterEntry* e = MasterDirectory; e; e = e->next) byName.emplace(NameKey(e->dir.name), e);
  }
  MasterEntry* Find(const char* name) const {
    auto it = byName.find(NameKey(name));
    return it == byName.end() ? nullptr : it->second;
  }
  void Appended(MasterEntry* e, const char* name) { byName.emplace(NameKey(name), e); }
};

}  // namespace

void MountPatchWad(const char* fileName) {
  if (!WadFileExists(fileName)) {
    std::printf("Warning: patch WAD file \"%s\" doesn't exist.  Ignored.\n", fileName);
    return;
  }
  std::printf("Loading patch WAD file: %s...\n", fileName);
  WadFile* wad = OpenWadFile(fileName);
  if (std::memcmp(wad->type, "PWAD", 4) != 0) FatalError("\"%s\" is not a patch WAD file", fileName);

  // A level comes as its marker and the ten entries that follow it; those
  // replace the ten entries after the same marker in the master directory,
  // which must carry the same names in the same order.
  MasterEntry* tail = LastMasterEntry();
  // A level that the master directory does not have yet is added whole: its
  // entries go after its new marker. Looked up by name they would replace
  // those of the first level in the directory instead.
  MasterEntry* current = nullptr;
  int pending = 0;
  int pendingNew = 0;
  FirstEntries first;
  for (int32_t i = 0; i < wad->dirSize; i++) {
    const WadDirEntry& patch = wad->directory[i];
    NameText name(patch.name);
    if (pendingNew > 0 && !IsLevelEntryName(name.text)) pendingNew = 0;
    if (pendingNew > 0) {
      current = AppendMasterEntry(tail);
      first.Appended(current, patch.name);
      pendingNew--;
    } else if (pending > 0) {
      current = current ? current->next : nullptr;
      if (!current || !EntryNameEquals(current->dir.name, patch.name))
        FatalError("%s\" is not an understandable PWAD file (error with %s)", fileName, name.text);
      pending--;
    } else {
      current = first.Find(patch.name);
      if (current && IsLevelMarker(name.text)) {
        std::printf("   [Updating level %s]\n", name.text);
        pending = 10;
      } else if (current) {
        std::printf("   [Updating entry %s]\n", name.text);
      } else {
        std::printf("   [Adding new entry %s]\n", name.text);
        current = AppendMasterEntry(tail);
        first.Appended(current, patch.name);
        if (IsLevelMarker(name.text)) pendingNew = 10;
      }
    }
    current->wadfile = wad;
    current->dir = patch;
  }
}

MasterEntry* FindMasterEntry(MasterEntry* from, const char* name) {
  for (MasterEntry* e = from; e; e = e->next)
    if (EntryNameEquals(e->dir.name, name)) return e;
  return nullptr;
}

void MountPatchWadCopyingName(const char* fileName) {
  static auto* KeptNames = new std::vector<char*>;
  size_t length = std::strlen(fileName);
  auto* kept = static_cast<char*>(MemAlloc(length + 1));
  std::memcpy(kept, fileName, length + 1);
  KeptNames->push_back(kept);
  MountPatchWad(kept);
}

void ReleaseUnusedWads() {
  WadFile* prev = nullptr;
  WadFile* wad = WadFileList;
  while (wad) {
    bool used = false;
    for (MasterEntry* e = MasterDirectory; e && !used; e = e->next) used = e->wadfile == wad;
    if (used) {
      prev = wad;
      wad = wad->next;
      continue;
    }
    WadFile* next = wad->next;
    if (prev)
      prev->next = next;
    else
      WadFileList = next;
    ReleaseWadFile(wad);
    wad = next;
  }
}

void CloseAllWads() {
  WadFile* wads = WadFileList;
  MasterEntry* entries = MasterDirectory;
  WadFileList = nullptr;
  MasterDirectory = nullptr;
  while (wads) {
    WadFile* next = wads->next;
    ReleaseWadFile(wads);
    wads = next;
  }
  while (entries) {
    MasterEntry* next = entries->next;
    MemFree(entries);
    entries = next;
  }
}

bool WadFileExists(const char* fileName) {
  FILE* f = OpenFile(fileName, "rb");
  if (!f) return false;
  std::fclose(f);
  return true;
}
