// The extended node format, written from the builder's output and read
// back for the checks. The tree's numbering is the classic writer's:
// every node after its children, the right subtree first.
#include "level/xnodes.h"

#include <cstring>

#include "level/nodes.h"
#include "wad/bytes.h"
#include "wad/swap.h"

namespace {

constexpr char Signature[4] = {'X', 'N', 'O', 'D'};
constexpr int WideSegBytes = 11, WideNodeBytes = 32;
constexpr uint32_t SubsectorBit = 0x80000000u;
// The classic entries number segs and vertexes in 16-bit signed fields.
constexpr size_t ClassicMaxSegs = 32767;
constexpr int32_t ClassicMaxVertexes = 32767;

void AppendUInt32(std::vector<uint8_t>& out, uint32_t v) { AppendInt32(out, static_cast<int32_t>(v)); }

// Every node, children before parents (right first), as the classic writer
// numbers them.
void CollectNodes(Node* node, std::vector<Node*>& order) {
  if (node->right) CollectNodes(node->right, order);
  if (node->left) CollectNodes(node->left, order);
  order.push_back(node);
}

}  // namespace

bool IsExtendedNodes(const std::vector<uint8_t>& nodes) {
  return nodes.size() >= 4 && std::memcmp(nodes.data(), Signature, 4) == 0;
}

bool ExtendedNodesNeeded() {
  return OutputSegs.size() > ClassicMaxSegs || SSectorList.size() > ClassicMaxSegs || VertexCount > ClassicMaxVertexes;
}

std::vector<uint8_t> ExtendedNodeBytes(int32_t levelVertexes) {
  RequireObjects(KindVertex);
  std::vector<uint8_t> out(Signature, Signature + 4);
  const int32_t added = VertexCount > levelVertexes ? VertexCount - levelVertexes : 0;
  out.reserve(24 + 8 * static_cast<size_t>(added) + 4 * SSectorList.size() + WideSegBytes * OutputSegs.size());
  AppendUInt32(out, static_cast<uint32_t>(levelVertexes));
  AppendUInt32(out, static_cast<uint32_t>(added));
  for (int32_t i = levelVertexes; i < VertexCount; i++) {
    AppendInt32(out, static_cast<int32_t>(static_cast<uint32_t>(VertexTable[i].x) << 16));
    AppendInt32(out, static_cast<int32_t>(static_cast<uint32_t>(VertexTable[i].y) << 16));
  }
  AppendUInt32(out, static_cast<uint32_t>(SSectorList.size()));
  for (const SSector& ss : SSectorList) AppendUInt32(out, static_cast<uint32_t>(ss.count));
  AppendUInt32(out, static_cast<uint32_t>(OutputSegs.size()));
  for (int32_t k : OutputSegs) {
    const Seg& s = SegPool[k];
    AppendUInt32(out, static_cast<uint16_t>(s.start));
    AppendUInt32(out, static_cast<uint16_t>(s.end));
    AppendInt16(out, s.linedef);
    out.push_back(static_cast<uint8_t>(s.flag));
  }
  std::vector<Node*> order;
  if (RootNode) CollectNodes(RootNode, order);
  AppendUInt32(out, static_cast<uint32_t>(order.size()));
  // Numbered in the order collected; a child's number is known before its
  // parent is written.
  for (size_t i = 0; i < order.size(); i++) order[i]->number = static_cast<int32_t>(i);
  for (const Node* n : order) {
    for (int v : {n->x, n->y, n->dx, n->dy, n->rmaxy, n->rminy, n->rminx, n->rmaxx, n->lmaxy, n->lminy, n->lminx,
                  n->lmaxx})
      AppendInt16(out, v);
    auto child = [](const Node* subtree, int32_t subsector) {
      return subtree ? static_cast<uint32_t>(subtree->number)
                     : static_cast<uint32_t>(subsector & ~SubsectorChild) | SubsectorBit;
    };
    AppendUInt32(out, child(n->right, n->rightChild));
    AppendUInt32(out, child(n->left, n->leftChild));
  }
  return out;
}

bool DecodeExtendedNodes(const std::vector<uint8_t>& bytes, ExtendedNodes* out, std::string* why) {
  *out = ExtendedNodes();
  size_t at = 4;
  auto fail = [&](const char* what) {
    *why = std::string("the extended NODES entry ") + what;
    return false;
  };
  auto count = [&](size_t each, uint32_t* n) {
    if (at + 4 > bytes.size()) return false;
    *n = static_cast<uint32_t>(LoadInt32(&bytes[at]));
    at += 4;
    return *n <= (bytes.size() - at) / each;
  };
  if (!IsExtendedNodes(bytes)) return fail("has no signature");
  uint32_t levelVertexes = 0, added = 0, n = 0;
  if (at + 4 > bytes.size()) return fail("is cut short");
  levelVertexes = static_cast<uint32_t>(LoadInt32(&bytes[at]));
  at += 4;
  if (levelVertexes > 0x7FFFFFFF) return fail("counts too many vertexes");
  out->levelVertexes = static_cast<int32_t>(levelVertexes);
  if (!count(8, &added)) return fail("is cut short in its vertexes");
  // Each table is reserved once its count is known to fit the entry: grown
  // by doubling, the tables of a large tree would take up to twice their room.
  out->addedVertexes.reserve(added);
  for (uint32_t i = 0; i < added; i++, at += 8) {
    const int32_t x = LoadInt32(&bytes[at]), y = LoadInt32(&bytes[at + 4]);
    if ((x & 0xFFFF) || (y & 0xFFFF)) out->fractions = true;
    out->addedVertexes.push_back({static_cast<int16_t>(x >> 16), static_cast<int16_t>(y >> 16)});
  }
  if (!count(4, &n)) return fail("is cut short in its subsectors");
  out->ssectors.reserve(n);
  int64_t first = 0;
  for (uint32_t i = 0; i < n; i++, at += 4) {
    const uint32_t segs = static_cast<uint32_t>(LoadInt32(&bytes[at]));
    if (segs > 0x7FFFFFFF || first + segs > 0x7FFFFFFF) return fail("counts too many segs");
    out->ssectors.push_back({static_cast<int>(segs), static_cast<int>(first)});
    first += segs;
  }
  if (!count(WideSegBytes, &n)) return fail("is cut short in its segs");
  out->segs.reserve(n);
  for (uint32_t i = 0; i < n; i++, at += WideSegBytes) {
    const uint32_t start = static_cast<uint32_t>(LoadInt32(&bytes[at])),
                   end = static_cast<uint32_t>(LoadInt32(&bytes[at + 4]));
    if (start > 0x7FFFFFFF || end > 0x7FFFFFFF) return fail("names a vertex beyond its reach");
    out->segs.push_back({static_cast<int>(start), static_cast<int>(end), 0, LoadInt16(&bytes[at + 8]) & 0xFFFF,
                         bytes[at + 10], 0});
  }
  if (!count(WideNodeBytes, &n)) return fail("is cut short in its nodes");
  out->nodes.reserve(n);
  for (uint32_t i = 0; i < n; i++, at += WideNodeBytes) {
    int f[12];
    for (int k = 0; k < 12; k++) f[k] = LoadInt16(&bytes[at + 2 * k]);
    int children[2];
    for (int k = 0; k < 2; k++) {
      const uint32_t c = static_cast<uint32_t>(LoadInt32(&bytes[at + 24 + 4 * k]));
      const uint32_t number = c & ~SubsectorBit;
      // Out of the checker's range: named as a node it cannot have.
      children[k] = number >= static_cast<uint32_t>(ExtendedSubsectorChild)
                        ? ExtendedSubsectorChild - 1
                        : static_cast<int>(number) | ((c & SubsectorBit) ? ExtendedSubsectorChild : 0);
    }
    out->nodes.push_back({f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7], f[8], f[9], f[10], f[11], children[0],
                          children[1]});
  }
  if (at != bytes.size()) return fail("holds more than its counts say");
  return true;
}

std::string ExtendedNodesNotice() {
  return "This level has too many segs or vertexes for the classic nodes: it now needs a limit-removing engine "
         "(extended nodes).";
}
