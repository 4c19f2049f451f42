// A small writer for synthetic WAD files: the fixtures that reach the edge
// cases real data does not have.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct FixtureLump {
  std::string name;            // up to 8 characters
  std::vector<uint8_t> data;
  int32_t start = -1;          // -1: placed by the writer; else forced (e.g. 0)
};

struct FixtureWad {
  std::string type = "PWAD";   // "IWAD" or "PWAD", or anything for bad files
  std::vector<FixtureLump> lumps;

  FixtureWad& Add(const std::string& name, std::vector<uint8_t> data = {});
  // Header, data back to back from offset 12, directory last.
  std::vector<uint8_t> Bytes() const;
  void Write(const std::string& path) const;
};

// Little-endian field writers for lump contents.
void PutInt16(std::vector<uint8_t>& out, int v);
void PutInt32(std::vector<uint8_t>& out, int32_t v);
void PutName8(std::vector<uint8_t>& out, const std::string& name);

// Lump builders for level entries.
std::vector<uint8_t> ThingsLump(const std::vector<std::vector<int>>& things);     // x y angle type flags
std::vector<uint8_t> LineDefsLump(const std::vector<std::vector<int>>& linedefs); // start end flags type tag s1 s2
std::vector<uint8_t> VertexesLump(const std::vector<std::pair<int, int>>& vertexes);
struct FixtureSideDef { int xoff = 0, yoff = 0; std::string upper = "-", lower = "-", normal = "-"; int sector = 0; };
std::vector<uint8_t> SideDefsLump(const std::vector<FixtureSideDef>& sidedefs);
struct FixtureSector { int floorh = 0, ceilh = 128; std::string floort = "FLOOR00", ceilt = "FLOOR04"; int light = 255, type = 0, tag = 0; };
std::vector<uint8_t> SectorsLump(const std::vector<FixtureSector>& sectors);

// Adds a level marker and its ten entries in the standard order; entries not
// given are empty.
void AddLevel(FixtureWad& wad, const std::string& marker,
              std::vector<uint8_t> things, std::vector<uint8_t> linedefs,
              std::vector<uint8_t> sidedefs, std::vector<uint8_t> vertexes,
              std::vector<uint8_t> sectors);

std::vector<uint8_t> ReadWholeFile(const std::string& path);
