// The level in memory: its five object arrays, loaded from the level's
// entries in the master directory, with the vertexes that no linedef uses
// left out and the others renumbered.
#include "level/level.h"

#include <algorithm>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "games/games.h"
#include "level/records.h"
#include "services/notices.h"
#include "services/shell.h"
#include "wad/memory.h"
#include "wad/swap.h"
#include "wad/wadfile.h"

MasterEntry* LevelEntry = nullptr;
MasterEntry* NewLevelMarker = nullptr;
Thing* ThingTable = nullptr;
LineDef* LineDefTable = nullptr;
SideDef* SideDefTable = nullptr;
Vertex* VertexTable = nullptr;
Sector* SectorTable = nullptr;
int32_t ThingCount = 0, LineDefCount = 0, SideDefCount = 0, VertexCount = 0, SectorCount = 0;
int16_t BoundsMinX = 32767, BoundsMinY = 32767, BoundsMaxX = -32767, BoundsMaxY = -32767;
int16_t LevelChanged = 0, MapChanged = 0;
int16_t LoadRenumberedVertexes = 0;
int32_t MaxLevelNumbers = 32767;

// A fatal exit forgets the level, and with it every swap file.
[[maybe_unused]] static const bool LevelCleanupRegistered =
    RegisterExitCleanup(ExitStage::Release, ForgetLevel);

// The swap files hold the arrays exactly as they lie in memory, so the
// in-memory records must have the size of the WAD records.
static_assert(sizeof(Thing) == ThingRecordSize);
static_assert(sizeof(LineDef) == LineDefRecordSize);
static_assert(sizeof(SideDef) == SideDefRecordSize);
static_assert(sizeof(Vertex) == VertexRecordSize);
static_assert(sizeof(Sector) == SectorRecordSize);

const SwappableArray LevelArrays[5] = {
    {KindThing, reinterpret_cast<void**>(&ThingTable), &ThingCount, sizeof(Thing)},
    {KindLineDef, reinterpret_cast<void**>(&LineDefTable), &LineDefCount, sizeof(LineDef)},
    {KindSideDef, reinterpret_cast<void**>(&SideDefTable), &SideDefCount, sizeof(SideDef)},
    {KindVertex, reinterpret_cast<void**>(&VertexTable), &VertexCount, sizeof(Vertex)},
    {KindSector, reinterpret_cast<void**>(&SectorTable), &SectorCount, sizeof(Sector)},
};

namespace {

// Object numbers are 16-bit signed, so no kind can have more objects;
// linedefs, sidedefs and vertexes may reach MaxLevelNumbers.
constexpr int32_t MaxObjects = 32767;

// One data entry of the level being loaded.
struct LevelLump {
  MasterEntry* entry;   // null when the level lacks it
  int32_t records;      // whole records in it
};

char LevelName[16];
uint16_t* UsageTable = nullptr;  // per entry vertex: 0 unused, 1 used, then its new number (unsigned)

LevelLump FindLump(const char* name, int recordSize) {
  LevelLump lump{FindMasterEntry(LevelEntry, name), 0};
  if (lump.entry && lump.entry->dir.size > 0) lump.records = lump.entry->dir.size / recordSize;
  return lump;
}

// The records of a lump are read through a buffer of their own: a read of
// the file for every field costs more than all the rest of loading. The
// buffer is filled with what the file holds, and a field that the file
// does not hold fails as its own read would, whatever comes after it.
struct LumpReader {
  WadFile* wad = nullptr;
  size_t have = 0, at = 0;
  uint8_t bytes[8192];
};
LumpReader Reader;

void SeekLump(const LevelLump& lump) {
  WadSeek(lump.entry->wadfile, lump.entry->dir.start);
  Reader.wad = lump.entry->wadfile;
  Reader.have = Reader.at = 0;
}

void ReadBytes(WadFile* wad, void* out, size_t n) {
  if (wad != Reader.wad) {   // not read through SeekLump
    WadRead(wad, out, static_cast<int32_t>(n));
    return;
  }
  auto* to = static_cast<uint8_t*>(out);
  while (n > 0) {
    if (Reader.at == Reader.have) {
      Reader.at = 0;
      Reader.have = std::fread(Reader.bytes, 1, sizeof Reader.bytes, wad->stream);
      if (Reader.have == 0) FatalError("error reading from \"%s\"", wad->fileName);
    }
    size_t part = std::min(n, Reader.have - Reader.at);
    std::memcpy(to, Reader.bytes + Reader.at, part);
    Reader.at += part;
    to += part;
    n -= part;
  }
}

// The next record of the lump, through its one decoder (level/records.h).
template <typename Record, Record (*Decode)(const uint8_t*)> Record ReadRecord(WadFile* wad) {
  uint8_t bytes[sizeof(Record)];
  ReadBytes(wad, bytes, sizeof bytes);
  return Decode(bytes);
}

// A level that cannot be held in memory as it stands is refused whole:
// what was read so far is released and the message names the first object
// at fault, so the user knows what to repair.
[[noreturn]] __attribute__((format(printf, 1, 2))) void RefuseLevel(const char* format, ...) {
  char message[256];
  std::va_list args;
  va_start(args, format);
  std::vsnprintf(message, sizeof message, format, args);
  va_end(args);
  ForgetLevel();
  FatalError("%s", message);
}

void CheckCount(const LevelLump& lump, const char* what, int32_t limit = MaxObjects) {
  if (lump.records > limit)
    RefuseLevel("level %s has %ld %s, more than the %ld that can be numbered", LevelName,
                static_cast<long>(lump.records), what, static_cast<long>(limit));
}

void ReadThings(const LevelLump& lump) {
  if (lump.records == 0) return;
  ThingTable = static_cast<Thing*>(FarAlloc(lump.records * sizeof(Thing)));
  ThingCount = lump.records;
  WadFile* wad = lump.entry->wadfile;
  SeekLump(lump);
  for (int32_t i = 0; i < ThingCount; i++) ThingTable[i] = ReadRecord<Thing, DecodeThing>(wad);
}

// Marks the vertexes the linedefs use, refusing references to vertexes or
// sidedefs that the level's entries do not hold.
void ReadLineDefs(const LevelLump& lump, int32_t entryVertexes, int32_t sideDefs) {
  if (lump.records == 0) return;
  LineDefTable = static_cast<LineDef*>(FarAlloc(lump.records * sizeof(LineDef)));
  LineDefCount = lump.records;
  WadFile* wad = lump.entry->wadfile;
  SeekLump(lump);
  // Vertex and sidedef numbers are read unsigned, as the limit-removing
  // engines read them (0xFFFF is no sidedef): a level's vertexes past
  // 32767 are reached, and renumbered below.
  for (int32_t i = 0; i < LineDefCount; i++) {
    LineDef& l = LineDefTable[i];
    l = ReadRecord<LineDef, DecodeLineDef>(wad);
    for (int16_t field : {l.start, l.end}) {
      const int32_t v = static_cast<uint16_t>(field);
      if (v >= entryVertexes)
        RefuseLevel("linedef %ld of level %s refers to vertex %ld, but the level has %ld vertexes",
                    static_cast<long>(i), LevelName, static_cast<long>(v), static_cast<long>(entryVertexes));
    }
    for (int16_t field : {l.sidedef1, l.sidedef2}) {
      const int32_t s = SideDefNumber(field);
      if (s >= sideDefs)
        RefuseLevel("linedef %ld of level %s refers to sidedef %ld, but the level has %ld sidedefs",
                    static_cast<long>(i), LevelName, static_cast<long>(s), static_cast<long>(sideDefs));
    }
    UsageTable[static_cast<uint16_t>(l.start)] = 1;
    UsageTable[static_cast<uint16_t>(l.end)] = 1;
  }
}

void ReadSideDefs(const LevelLump& lump, int32_t sectors) {
  if (lump.records == 0) return;
  SideDefTable = static_cast<SideDef*>(FarAlloc(lump.records * sizeof(SideDef)));
  SideDefCount = lump.records;
  WadFile* wad = lump.entry->wadfile;
  SeekLump(lump);
  for (int32_t i = 0; i < SideDefCount; i++) {
    SideDef& s = SideDefTable[i];
    s = ReadRecord<SideDef, DecodeSideDef>(wad);
    if (s.sector < -1 || s.sector >= sectors)
      RefuseLevel("sidedef %ld of level %s refers to sector %d, but the level has %ld sectors", static_cast<long>(i),
                  LevelName, s.sector, static_cast<long>(sectors));
  }
}

// Reads the used vertexes of the first cells entries of VERTEXES into a
// fresh array and widens the bounds with them.
void ReadVertexes(const LevelLump& lump, int32_t cells) {
  int32_t used = 0;
  for (int32_t i = 0; i < cells; i++)
    if (UsageTable[i]) used++;
  if (used > MaxLevelNumbers)
    RefuseLevel("level %s uses %ld vertexes, more than the %ld that can be numbered", LevelName,
                static_cast<long>(used), static_cast<long>(MaxLevelNumbers));
  VertexCount = used;
  if (VertexCount == 0) return;
  VertexTable = static_cast<Vertex*>(FarAlloc(used * sizeof(Vertex)));
  BoundsMaxX = BoundsMaxY = -32767;
  BoundsMinX = BoundsMinY = 32767;
  WadFile* wad = lump.entry->wadfile;
  SeekLump(lump);
  // The vertexes after the last used one (a node builder's split points,
  // typically) are not even read.
  int32_t kept = 0;
  for (int32_t i = 0; i < cells && kept < VertexCount; i++) {
    const Vertex v = ReadRecord<Vertex, DecodeVertex>(wad);
    if (!UsageTable[i]) continue;
    VertexTable[kept++] = v;
    const int16_t x = v.x, y = v.y;
    if (x < BoundsMinX) BoundsMinX = x;
    if (x > BoundsMaxX) BoundsMaxX = x;
    if (y < BoundsMinY) BoundsMinY = y;
    if (y > BoundsMaxY) BoundsMaxY = y;
  }
  if (kept != VertexCount) FatalError("inconsistency in the Vertexes data\n");
}

// Gives every used vertex its number among the used ones and moves the
// linedefs over to the new numbers. Returns whether any used vertex got a
// number other than its place in the entry.
bool RenumberVertexes(int32_t cells) {
  bool changed = false;
  int32_t next = 0;
  for (int32_t i = 0; i < cells; i++) {
    if (!UsageTable[i]) continue;
    if (next != i) changed = true;
    UsageTable[i] = static_cast<uint16_t>(next++);
  }
  RequireObjects(KindLineDef);
  for (int32_t i = 0; i < LineDefCount; i++) {
    // Past 32767 (where allowed) kept as the 16-bit pattern: VertexNumber.
    LineDefTable[i].start = static_cast<int16_t>(UsageTable[VertexNumber(LineDefTable[i].start)]);
    LineDefTable[i].end = static_cast<int16_t>(UsageTable[VertexNumber(LineDefTable[i].end)]);
  }
  RequireObjects(0);
  return changed;
}

void ReadSectors(const LevelLump& lump) {
  if (lump.records == 0) return;
  SectorTable = static_cast<Sector*>(FarAlloc(lump.records * sizeof(Sector)));
  SectorCount = lump.records;
  WadFile* wad = lump.entry->wadfile;
  SeekLump(lump);
  for (int32_t i = 0; i < SectorCount; i++) SectorTable[i] = ReadRecord<Sector, DecodeSector>(wad);
}

}  // namespace

void LoadLevel(int episode, int mission) {
  char name[LevelNameBytes];
  LevelMarkerName(episode, mission, name);
  LoadLevelNamed(name);
}

bool LevelExists(const char* name) {
  const MasterEntry* e = FindMasterEntry(MasterDirectory, name);
  return e != nullptr;
}

void UseNewLevelName(const char* name) {
  // The marker of a level that no WAD holds yet: a save writes the level
  // under its name and then finds it in the master directory.
  static MasterEntry detached;
  std::memset(&detached, 0, sizeof detached);
  std::memcpy(detached.dir.name, name, std::min(std::strlen(name), sizeof detached.dir.name));
  NewLevelMarker = &detached;
  LevelEntry = &detached;
}

void LoadLevelNamed(const char* name) {
  RequireObjects(0);
  std::snprintf(LevelName, sizeof LevelName, "%s", name);
  char busy[48];   // room for the longest level name
  std::snprintf(busy, sizeof busy, "Reading data for level %s...", LevelName);
  ShowBusy(busy);
  LevelEntry = FindMasterEntry(MasterDirectory, LevelName);
  if (!LevelEntry) FatalError("level data not found");

  // Every entry is the first of its name at or after the marker; the counts
  // are known before anything is read, so references can be checked as the
  // records arrive.
  LevelLump vertexes = FindLump("VERTEXES", VertexRecordSize);
  LevelLump things = FindLump("THINGS", ThingRecordSize);
  LevelLump linedefs = FindLump("LINEDEFS", LineDefRecordSize);
  LevelLump sidedefs = FindLump("SIDEDEFS", SideDefRecordSize);
  LevelLump sectors = FindLump("SECTORS", SectorRecordSize);
  CheckCount(things, "things");
  CheckCount(linedefs, "linedefs", MaxLevelNumbers);
  CheckCount(sidedefs, "sidedefs", MaxLevelNumbers);
  CheckCount(sectors, "sectors");

  // Linedefs can only name vertexes 0 to 65535, so the cells beyond those
  // (and the vertexes they stand for) could never be used.
  int32_t cells = vertexes.records < 65536 ? vertexes.records : 65536;
  if (cells > 0) {
    UsageTable = static_cast<uint16_t*>(MemAlloc(cells * sizeof(uint16_t)));
    for (int32_t i = 0; i < cells; i++) UsageTable[i] = 0;
  }

  ReadThings(things);
  ReadLineDefs(linedefs, cells, sidedefs.records);
  ReadSideDefs(sidedefs, sectors.records);
  ReadVertexes(vertexes, cells);
  bool renumbered = false;
  if (cells > 0) {
    renumbered = RenumberVertexes(cells);
    MemFree(UsageTable);
    UsageTable = nullptr;
  }
  // A level saved without its nodes (a recovery file, a tool's half-way
  // output) cannot be played until they are built.
  LevelLump nodes = FindLump("NODES", 28);
  LevelLump segs = FindLump("SEGS", 12);
  bool nodesMissing = LineDefCount > 0 && (nodes.records == 0 || segs.records == 0);
  LoadRenumberedVertexes = renumbered || nodesMissing ? 1 : 0;
  if (LoadRenumberedVertexes) MapChanged = 1;
  ReadSectors(sectors);
}

void ForgetLevel() {
  for (const SwappableArray& a : LevelArrays) {
    // A swapped-out array is not read back just to be freed: its file is
    // deleted, so that forgetting needs no memory (it is also the clean-up
    // of an out-of-memory exit).
    DiscardSwapFile(a.kind);
    *a.count = 0;
    if (*a.table) FarFree(*a.table);
    *a.table = nullptr;
  }
  RequireObjects(0);
  // A load that ended half-way (a read error is fatal, and the fatal exit
  // forgets the level) leaves its usage table behind.
  if (UsageTable) {
    MemFree(UsageTable);
    UsageTable = nullptr;
  }
  LoadRenumberedVertexes = 0;
}

void SetBoundsFromVertexes() {
  BoundsMaxX = BoundsMaxY = -32767;
  BoundsMinX = BoundsMinY = 32767;
  for (int32_t i = 0; i < VertexCount; i++) {
    const Vertex& v = VertexTable[i];
    BoundsMinX = std::min(BoundsMinX, v.x);
    BoundsMaxX = std::max(BoundsMaxX, v.x);
    BoundsMinY = std::min(BoundsMinY, v.y);
    BoundsMaxY = std::max(BoundsMaxY, v.y);
  }
}

bool AppendVertex(int16_t x, int16_t y, int32_t limit) {
  if (VertexCount >= limit) return false;
  RequireObjects(KindVertex);
  LevelChanged = 1;
  const size_t bytes = (static_cast<size_t>(VertexCount) + 1) * sizeof(Vertex);
  VertexTable = static_cast<Vertex*>(VertexCount == 0 || !VertexTable ? FarAlloc(bytes) : FarRealloc(VertexTable, bytes));
  VertexTable[VertexCount++] = Vertex{x, y};
  return true;
}

bool TextureNameIs(const char* field, const char* name) { return EntryNameEquals(field, name); }

bool IsNoTexture(const char* field) { return TextureNameIs(field, "-"); }
