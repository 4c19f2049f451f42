// Levels built straight in the object arrays, for the tests of everything
// that works on a level in memory, and the real node builder's output
// captured as entry bytes.
#pragma once
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "level/level.h"
#include "support/reference_nodes.h"
#include "wad/memory.h"

// Replaces one table with copies of the records; no records leave it null,
// as an empty array of a loaded level is.
template <typename T> void FillTable(T** table, int32_t* count, const std::vector<T>& items);

// The five record lists of a level, as a test writes them down and reads
// them back.
struct LevelRecords {
  std::vector<Vertex> vertexes;
  std::vector<LineDef> linedefs;
  std::vector<SideDef> sidedefs;
  std::vector<Sector> sectors;
  std::vector<Thing> things;
  // Replaces the level in memory with exactly these records, as unchanged;
  // the bounds stay as they are.
  void Load() const;
  // Record for record, byte for byte.
  bool operator==(const LevelRecords& o) const;
};
// Copies of a table's records (none when it is empty).
template <typename T> std::vector<T> RecordsOf(const T* table, int count) {
  return count > 0 ? std::vector<T>(table, table + count) : std::vector<T>();
}
// The level in memory, its swapped-out arrays read back first.
LevelRecords CurrentLevelRecords();

// Every array of the level in memory as bytes, each read back from disk
// first.
std::string LevelBytes();

template <typename T> bool SameRecords(const std::vector<T>& a, const std::vector<T>& b) {
  return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0);
}

// A sidedef with no upper or lower texture facing the sector.
SideDef WallSide(int sector, const char* normal = "WALL");
// A sector of these heights and light, of type 0 and tag 0.
Sector RoomSector(int floor, int ceiling, int light = 160, const char* floort = "FLAT", const char* ceilt = "CEIL");
// A linedef with these sidedefs (-1: none); unless flags are given it is
// impassable when it has one side and two-sided when it has two.
LineDef WallLine(int start, int end, int sidedef1, int sidedef2 = -1, int flags = -1);

struct ArrayLine {
  int start, end;
  int sidedef1 = 0, sidedef2 = -1;   // -1: none; any other value makes a sidedef
};

// Replaces the level in memory: the vertexes, linedefs (sidedefs numbered in
// order of appearance, all facing sector 0) and `sectors` sectors. Here and
// in SetLevelTables an empty array still holds a record's room, so that the
// level always holds memory.
void SetArrayLevel(const std::vector<Vertex>& vertexes, const std::vector<ArrayLine>& lines,
                   int sectors = 1);
void ClearArrayLevel();
// A diagonal zigzag over a wide grid (800 vertexes): every block list is
// long enough that the last ones start past word 65535 of the BLOCKMAP.
void SetLevelTooLargeForABlockmap();
// Replaces the level in memory with exactly these records and sets the
// bounds from them (for tests that need types, tags, flags and references a
// loaded level would not have); the changed flags stay as they are.
void SetLevelTables(const std::vector<Thing>& things, const std::vector<LineDef>& linedefs,
                    const std::vector<SideDef>& sidedefs, const std::vector<Vertex>& vertexes,
                    const std::vector<Sector>& sectors);
// SetBoundsFromVertexes (level/level.h) sets the bounds from the vertexes,
// as a save does before building.

std::vector<Vertex> SnapshotVertexes();
void RestoreVertexes(const std::vector<Vertex>& vertexes);

// Runs the real node builder on the level in memory and returns its SEGS,
// SSECTORS and NODES; the split vertexes stay appended, the builder's own
// output is released.
ReferenceNodes BuildRealNodes();
// Puts back the vertexes from before the real builder split them, runs the
// reference builder and says where the real builder's output (fast, and the
// vertexes it left) differs from it: "" when they are the same bytes.
std::string DifferenceFromReference(const ReferenceNodes& fast, const std::vector<Vertex>& fastVertexes,
                                    const std::vector<Vertex>& original);
// The real BLOCKMAP entry, written to a scratch file and read back.
std::vector<uint8_t> BuildRealBlockmap();

template <typename T> void FillTable(T** table, int32_t* count, const std::vector<T>& items) {
  if (*table) FarFree(*table);
  *table = nullptr;
  *count = static_cast<int16_t>(items.size());
  if (items.empty()) return;
  *table = static_cast<T*>(FarAlloc(items.size() * sizeof(T)));
  std::memcpy(*table, items.data(), items.size() * sizeof(T));
}
