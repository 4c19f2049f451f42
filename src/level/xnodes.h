// The extended node format of the limit-removing engines: the whole tree
// in the NODES entry, behind the signature "XNOD", with 32-bit seg,
// subsector and node numbers, and SEGS and SSECTORS left empty. A level
// gets it only where its segs or vertexes cannot be numbered in the 16-bit
// SEGS and SSECTORS records; every other level keeps the classic entries.
//
// Layout (all little-endian): "XNOD"; the number of vertexes of VERTEXES
// the tree uses, then the number of vertexes it adds and each of those as
// two 16.16 fixed-point coordinates; the number of subsectors and each
// one's seg count (their segs follow one another in seg order); the number
// of segs and each seg as start vertex, end vertex (32 bits each), linedef
// (16 bits) and side (8 bits); the number of nodes and each node as the
// classic record with its two children widened to 32 bits, the top bit
// marking a subsector.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "level/level.h"
#include "level/records.h"

// A tree read from the extended form, in the records the checker reads.
// Seg angles and offsets are 0 (the format keeps neither: engines work
// them out from the vertexes); subsectors have their first seg worked out
// from the counts; a node's child is a node number, or a subsector number
// with ExtendedSubsectorChild set.
constexpr int ExtendedSubsectorChild = 1 << 30;
struct ExtendedNodes {
  int32_t levelVertexes = 0;          // of VERTEXES
  std::vector<Vertex> addedVertexes;  // whole units (fractions cut off)
  bool fractions = false;             // some added vertex lay between whole units
  std::vector<SegRecord> segs;
  std::vector<SubSectorRecord> ssectors;
  std::vector<NodeRecord> nodes;
};

// Whether a NODES entry holds the extended form.
bool IsExtendedNodes(const std::vector<uint8_t>& nodes);
// Reads it; false, with what is wrong, when it is cut short or its counts
// do not fit its size.
bool DecodeExtendedNodes(const std::vector<uint8_t>& bytes, ExtendedNodes* out, std::string* why);

// Whether the node builder's output (level/nodes.h) needs the extended
// form: more segs than the SSECTORS records can number, or more vertexes
// (split vertexes included) than the SEGS records.
bool ExtendedNodesNeeded();
// The builder's output as an extended NODES entry. The vertexes from
// levelVertexes on are the builder's split vertexes: they go into the
// entry, and VERTEXES holds only the level's own.
std::vector<uint8_t> ExtendedNodeBytes(int32_t levelVertexes);

// The one-line notice of a level saved with extended nodes.
std::string ExtendedNodesNotice();
