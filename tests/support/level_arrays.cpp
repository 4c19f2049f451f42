#include "support/level_arrays.h"

#include <cstdio>

#include "level/blockmap.h"
#include "level/nodes.h"
#include "wad/memory.h"
#include "wad/names.h"
#include "wad/swap.h"

namespace {

// A table of the records; an empty one still gets a record's room, so that
// a level set this way always holds memory (tests that budget memory from
// what is in use count on that).
template <typename T> T* Copy(const std::vector<T>& items) {
  T* table = static_cast<T*>(FarAlloc((items.empty() ? 1 : items.size()) * sizeof(T)));
  for (size_t i = 0; i < items.size(); i++) table[i] = items[i];
  return table;
}

void CopyAllTables(const LevelRecords& l) {
  ClearArrayLevel();
  VertexTable = Copy(l.vertexes);
  VertexCount = static_cast<int16_t>(l.vertexes.size());
  LineDefTable = Copy(l.linedefs);
  LineDefCount = static_cast<int16_t>(l.linedefs.size());
  SideDefTable = Copy(l.sidedefs);
  SideDefCount = static_cast<int16_t>(l.sidedefs.size());
  SectorTable = Copy(l.sectors);
  SectorCount = static_cast<int16_t>(l.sectors.size());
  ThingTable = Copy(l.things);
  ThingCount = static_cast<int16_t>(l.things.size());
}

void FillAllTables(const LevelRecords& l) {
  FillTable(&VertexTable, &VertexCount, l.vertexes);
  FillTable(&LineDefTable, &LineDefCount, l.linedefs);
  FillTable(&SideDefTable, &SideDefCount, l.sidedefs);
  FillTable(&SectorTable, &SectorCount, l.sectors);
  FillTable(&ThingTable, &ThingCount, l.things);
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
  CopyAllTables({vertexes, linedefs, sidedefs, sectorList, {}});
  SetBoundsFromVertexes();
}

void SetLevelTooLargeForABlockmap() {
  std::vector<Vertex> vertexes;
  std::vector<ArrayLine> lines;
  for (int i = 0; i < 400; i++) {
    vertexes.push_back({static_cast<int16_t>(-16000 + 80 * i), -16000});
    vertexes.push_back({static_cast<int16_t>(-16000 + 80 * i), 16000});
  }
  for (int i = 0; i + 1 < 800; i++) lines.push_back({i, i + 1});
  SetArrayLevel(vertexes, lines);
}

void SetLevelTables(const std::vector<Thing>& things, const std::vector<LineDef>& linedefs,
                    const std::vector<SideDef>& sidedefs, const std::vector<Vertex>& vertexes,
                    const std::vector<Sector>& sectors) {
  CopyAllTables({vertexes, linedefs, sidedefs, sectors, things});
  SetBoundsFromVertexes();
}

void LevelRecords::Load() const {
  FillAllTables(*this);
  LevelChanged = MapChanged = 0;
}

bool LevelRecords::operator==(const LevelRecords& o) const {
  return SameRecords(vertexes, o.vertexes) && SameRecords(linedefs, o.linedefs) &&
         SameRecords(sidedefs, o.sidedefs) && SameRecords(sectors, o.sectors) && SameRecords(things, o.things);
}

LevelRecords CurrentLevelRecords() {
  RequireObjects(KindThing, KindLineDef, KindSideDef, KindVertex, KindSector);
  return {RecordsOf(VertexTable, VertexCount), RecordsOf(LineDefTable, LineDefCount),
          RecordsOf(SideDefTable, SideDefCount), RecordsOf(SectorTable, SectorCount),
          RecordsOf(ThingTable, ThingCount)};
}

std::string LevelBytes() {
  RequireObjects(KindThing, KindLineDef, KindSideDef, KindVertex, KindSector);
  std::string out;
  auto add = [&out](const void* table, size_t bytes) {
    if (bytes) out.append(static_cast<const char*>(table), bytes);
    out += '|';
  };
  add(ThingTable, ThingCount * sizeof(Thing));
  add(LineDefTable, LineDefCount * sizeof(LineDef));
  add(SideDefTable, SideDefCount * sizeof(SideDef));
  add(VertexTable, VertexCount * sizeof(Vertex));
  add(SectorTable, SectorCount * sizeof(Sector));
  return out;
}

SideDef WallSide(int sector, const char* normal) {
  SideDef s{};
  CopyNameField(s.upper, "-");
  CopyNameField(s.lower, "-");
  CopyNameField(s.normal, normal);
  s.sector = static_cast<int16_t>(sector);
  return s;
}

Sector RoomSector(int floor, int ceiling, int light, const char* floort, const char* ceilt) {
  Sector s{};
  s.floorh = static_cast<int16_t>(floor);
  s.ceilh = static_cast<int16_t>(ceiling);
  CopyNameField(s.floort, floort);
  CopyNameField(s.ceilt, ceilt);
  s.light = static_cast<int16_t>(light);
  return s;
}

LineDef WallLine(int start, int end, int sidedef1, int sidedef2, int flags) {
  if (flags < 0) flags = sidedef2 < 0 ? 1 : 4;
  return LineDef{int16_t(start), int16_t(end), int16_t(flags), 0, 0, int16_t(sidedef1), int16_t(sidedef2)};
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

std::string DifferenceFromReference(const ReferenceNodes& fast, const std::vector<Vertex>& fastVertexes,
                                    const std::vector<Vertex>& original) {
  RestoreVertexes(original);
  const ReferenceNodes reference = BuildReferenceNodes();
  const std::vector<Vertex> referenceVertexes = SnapshotVertexes();
  auto sizes = [](const char* what, const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    return std::string(what) + " differ (" + std::to_string(a.size()) + " bytes, the reference's " +
           std::to_string(b.size()) + ")";
  };
  if (fast.segs != reference.segs) return sizes("SEGS", fast.segs, reference.segs);
  if (fast.ssectors != reference.ssectors) return sizes("SSECTORS", fast.ssectors, reference.ssectors);
  if (fast.nodes != reference.nodes) return sizes("NODES", fast.nodes, reference.nodes);
  if (fastVertexes.size() != referenceVertexes.size())
    return std::to_string(fastVertexes.size()) + " vertexes, the reference's " + std::to_string(referenceVertexes.size());
  for (size_t i = 0; i < fastVertexes.size(); i++)
    if (fastVertexes[i].x != referenceVertexes[i].x || fastVertexes[i].y != referenceVertexes[i].y)
      return "vertex " + std::to_string(i) + " differs";
  return "";
}

std::vector<uint8_t> BuildRealBlockmap() {
  FILE* f = std::tmpfile();
  int32_t size = BuildBlockmap(f);
  std::vector<uint8_t> bytes = ReadBack(f);
  std::fclose(f);
  if (static_cast<int32_t>(bytes.size()) != size) bytes.clear();
  return bytes;
}
