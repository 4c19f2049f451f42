// The builder's output as records: the tree numbered children first, the
// segs in the order their subsectors list them, and the counters the editor
// shows while it builds.
#include <cstdio>
#include <vector>

#include "level/level.h"
#include "level/nodes.h"
#include "level/records.h"
#include "services/notices.h"
#include "wad/bytes.h"
#include "wad/memory.h"
#include "wad/utilities.h"

static int32_t ProgressBaseVertexCount = 0;

// The records of the tree below `node`, children first, numbered on from
// NodeCount.
static void AppendNodes(std::vector<uint8_t>& bytes, Node* node) {
  if (node->right) {
    AppendNodes(bytes, node->right);
    node->rightChild = node->right->number;
  }
  if (node->left) {
    AppendNodes(bytes, node->left);
    node->leftChild = node->left->number;
  }
  // The classic record marks a subsector with 0x8000 (it is written only
  // while every number fits in 15 bits).
  auto classic = [](int32_t child) { return child & SubsectorChild ? (child & 0x7FFF) | 0x8000 : child; };
  bytes.resize(bytes.size() + NodeRecordSize);
  EncodeNode({node->x, node->y, node->dx, node->dy, node->rmaxy, node->rminy, node->rminx, node->rmaxx, node->lmaxy,
              node->lminy, node->lminx, node->lmaxx, classic(node->rightChild), classic(node->leftChild)},
             &bytes[bytes.size() - NodeRecordSize]);
  node->number = NodeCount;
  NodeCount++;
}

// One write for the whole tree: a stream call per record cost more than
// encoding them.
void WriteNodes(FILE* out, Node* node) {
  std::vector<uint8_t> bytes;
  AppendNodes(bytes, node);
  PutBytes(out, bytes.data(), static_cast<int32_t>(bytes.size()));
}

std::vector<uint8_t> NodeTreeBytes() {
  NodeCount = 0;
  std::vector<uint8_t> bytes;
  if (RootNode) AppendNodes(bytes, RootNode);
  return bytes;
}

void FreeNodes(Node* node) {
  if (!node) return;
  FreeNodes(node->right);
  FreeNodes(node->left);
  MemFree(node);
}

void ShowNodeBuilderProgress(int kind) {
  if (kind == KindSideDef) ProgressBaseVertexCount = VertexCount;
  if (!CountersShown()) return;   // nobody to show them to (a rebuild without the editor)
  char line1[40], line2[40];
  switch (kind) {
    case KindVertex:
      std::snprintf(line1, sizeof line1, "Number of Vertices: %d", VertexCount);
      ShowCounters(0, line1, nullptr);
      break;
    case KindSideDef:
      std::snprintf(line1, sizeof line1, "Number of SideDefs: %d", SideDefCount);
      ShowCounters(30, line1, nullptr);
      break;
    case KindSSector: {
      std::snprintf(line1, sizeof line1, "Number of Segs:     %d", SegCount);
      std::snprintf(line2, sizeof line2, "Number of SSectors: %d", SSectorCount);
      int total = SideDefCount + VertexCount - ProgressBaseVertexCount;
      ShowCounters(60, line1, line2, total > 0 ? static_cast<float>(SegCount) / total : 1.0f);
      break;
    }
    default:
      break;
  }
}

std::vector<uint8_t> SegBytes() {
  std::vector<uint8_t> bytes(OutputSegs.size() * SegRecordSize);
  for (size_t i = 0; i < OutputSegs.size(); i++) {
    const Seg& s = SegPool[OutputSegs[i]];
    EncodeSeg({s.start, s.end, s.angle, s.linedef, s.flag, s.offset}, &bytes[i * SegRecordSize]);
  }
  return bytes;
}

std::vector<uint8_t> SSectorBytes() {
  std::vector<uint8_t> bytes(SSectorList.size() * SubSectorRecordSize);
  for (size_t i = 0; i < SSectorList.size(); i++)
    EncodeSubSector({SSectorList[i].count, SSectorList[i].first}, &bytes[i * SubSectorRecordSize]);
  return bytes;
}

static int32_t WriteAll(FILE* out, const std::vector<uint8_t>& bytes) {
  if (!bytes.empty()) PutBytes(out, bytes.data(), static_cast<int32_t>(bytes.size()));
  return static_cast<int32_t>(bytes.size());
}

int32_t WriteSegs(FILE* out) { return WriteAll(out, SegBytes()); }
int32_t WriteSSectors(FILE* out) { return WriteAll(out, SSectorBytes()); }

