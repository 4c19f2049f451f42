#include "support/level_arrays.h"

#include <cstdio>

#include "level/blockmap.h"
#include "level/nodes.h"
#include "wad/memory.h"

namespace {

template <typename T> T* Copy(const std::vector<T>& items) {
  T* table = static_cast<T*>(FarAlloc((items.empty() ? 1 : items.size()) * sizeof(T)));
  for (size_t i = 0; i < items.size(); i++) table[i] = items[i];
  return table;
}

std::vector<uint8_t> ReadBack(FILE* f) {
  std::vector<uint8_t> bytes;
  std::fseek(f, 0, SEEK_END);
  long size = std::ftell(f);
  std::fseek(f, 0, SEEK_SET);
  bytes.resize(static_cast<size_t>(size));
  if (size > 0 && std::fread(bytes.data(), 1, bytes.size(), f) != bytes.size()) bytes.clear();
  return bytes;
}

}  // namespace

void ClearArrayLevel() {
  for (void* table : {static_cast<void*>(ThingTable), static_cast<void*>(LineDefTable),
                      static_cast<void*>(SideDefTable), static_cast<void*>(VertexTable),
                      static_cast<void*>(SectorTable)})
    if (table) FarFree(table);
  ThingTable = nullptr;
  LineDefTable = nullptr;
  SideDefTable = nullptr;
  VertexTable = nullptr;
  SectorTable = nullptr;
  ThingCount = LineDefCount = SideDefCount = VertexCount = SectorCount = 0;
}

void SetArrayLevel(const std::vector<Vertex>& vertexes, const std::vector<ArrayLine>& lines, int sectors) {
  ClearArrayLevel();
  std::vector<LineDef> linedefs;
  int16_t sides = 0;
  for (const ArrayLine& l : lines) {
    LineDef ld{static_cast<int16_t>(l.start), static_cast<int16_t>(l.end), 0, 0, 0, -1, -1};
    if (l.sidedef1 != -1) ld.sidedef1 = sides++;
    if (l.sidedef2 != -1) ld.sidedef2 = sides++;
    linedefs.push_back(ld);
  }
  std::vector<SideDef> sidedefs(sides);
  for (SideDef& s : sidedefs) s = SideDef{0, 0, "-", "-", "STARTAN", 0};
  std::vector<Sector> sectorList(sectors);
  for (Sector& s : sectorList) s = Sector{0, 128, "FLAT1", "CEIL3_5", 160, 0, 0};
  VertexTable = Copy(vertexes);
  VertexCount = static_cast<int16_t>(vertexes.size());
  LineDefTable = Copy(linedefs);
  LineDefCount = static_cast<int16_t>(linedefs.size());
  SideDefTable = Copy(sidedefs);
  SideDefCount = sides;
  SectorTable = Copy(sectorList);
  SectorCount = static_cast<int16_t>(sectors);
  ThingTable = Copy(std::vector<Thing>{});
  SetBoundsFromVertexes();
}

void SetLevelTables(const std::vector<Thing>& things, const std::vector<LineDef>& linedefs,
                    const std::vector<SideDef>& sidedefs, const std::vector<Vertex>& vertexes,
                    const std::vector<Sector>& sectors) {
  ClearArrayLevel();
  ThingTable = Copy(things);
  ThingCount = static_cast<int16_t>(things.size());
  LineDefTable = Copy(linedefs);
  LineDefCount = static_cast<int16_t>(linedefs.size());
  SideDefTable = Copy(sidedefs);
  SideDefCount = static_cast<int16_t>(sidedefs.size());
  VertexTable = Copy(vertexes);
  VertexCount = static_cast<int16_t>(vertexes.size());
  SectorTable = Copy(sectors);
  SectorCount = static_cast<int16_t>(sectors.size());
  SetBoundsFromVertexes();
}

void SetBoundsFromVertexes() {
  BoundsMaxX = BoundsMaxY = -32767;
  BoundsMinX = BoundsMinY = 32767;
  for (int i = 0; i < VertexCount; i++) {
    BoundsMinX = std::min(BoundsMinX, VertexTable[i].x);
    BoundsMaxX = std::max(BoundsMaxX, VertexTable[i].x);
    BoundsMinY = std::min(BoundsMinY, VertexTable[i].y);
    BoundsMaxY = std::max(BoundsMaxY, VertexTable[i].y);
  }
}

std::vector<Vertex> SnapshotVertexes() { return std::vector<Vertex>(VertexTable, VertexTable + VertexCount); }

void RestoreVertexes(const std::vector<Vertex>& vertexes) {
  FarFree(VertexTable);
  VertexTable = Copy(vertexes);
  VertexCount = static_cast<int16_t>(vertexes.size());
}

ReferenceNodes BuildRealNodes() {
  BuildNodes(CreateInitialSegs());
  ReferenceNodes out;
  out.oneSubsector = RootNode == nullptr && SSectorCount == 1;
  FILE* f = std::tmpfile();
  WriteSegs(f);
  out.segs = ReadBack(f);
  std::fclose(f);
  f = std::tmpfile();
  WriteSSectors(f);
  out.ssectors = ReadBack(f);
  std::fclose(f);
  f = std::tmpfile();
  NodeCount = 0;
  if (RootNode) WriteNodes(f, RootNode);
  out.nodes = ReadBack(f);
  std::fclose(f);
  ReleaseNodeBuilderOutput();
  return out;
}

std::vector<uint8_t> BuildRealBlockmap() {
  FILE* f = std::tmpfile();
  int32_t size = BuildBlockmap(f);
  std::vector<uint8_t> bytes = ReadBack(f);
  std::fclose(f);
  if (static_cast<int32_t>(bytes.size()) != size) bytes.clear();
  return bytes;
}
