// Levels built straight in the object arrays, for the builders' tests, and
// the real node builder's output captured as entry bytes.
#pragma once
#include <vector>

#include "level/level.h"
#include "support/reference_nodes.h"

struct ArrayLine {
  int start, end;
  int sidedef1 = 0, sidedef2 = -1;   // -1: none; any other value makes a sidedef
};

// Replaces the level in memory: the vertexes, linedefs (sidedefs numbered in
// order of appearance, all facing sector 0) and `sectors` sectors.
void SetArrayLevel(const std::vector<Vertex>& vertexes, const std::vector<ArrayLine>& lines,
                   int sectors = 1);
void ClearArrayLevel();
// Replaces the level in memory with exactly these records (for tests that
// need types, tags, flags and references a loaded level would not have).
void SetLevelTables(const std::vector<Thing>& things, const std::vector<LineDef>& linedefs,
                    const std::vector<SideDef>& sidedefs, const std::vector<Vertex>& vertexes,
                    const std::vector<Sector>& sectors);
// Sets the bounds from the vertexes, as a save does before building.
void SetBoundsFromVertexes();

std::vector<Vertex> SnapshotVertexes();
void RestoreVertexes(const std::vector<Vertex>& vertexes);

// Runs the real node builder on the level in memory and returns its SEGS,
// SSECTORS and NODES; the split vertexes stay appended, the builder's own
// output is released.
ReferenceNodes BuildRealNodes();
// The real BLOCKMAP entry, written to a scratch file and read back.
std::vector<uint8_t> BuildRealBlockmap();
