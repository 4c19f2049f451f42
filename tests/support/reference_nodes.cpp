#include "support/reference_nodes.h"

#include <cmath>
#include <cstdlib>

#include "level/geometry.h"
#include "level/level.h"
#include "objects/edit.h"
#include "objects/picking.h"
#include "services/settings.h"

namespace {

struct RSeg {
  RSeg* next;
  int16_t start, end, angle, linedef, flag, offset;
};
struct RList {
  RSeg* head = nullptr;
  RSeg* tail = nullptr;
};
struct RSSector {
  int16_t count, first;
};
struct RNode {
  int16_t x, y, dx, dy;
  int16_t rminy, rmaxy, rminx, rmaxx, lminy, lmaxy, lminx, lmaxx;
  int16_t rchild, lchild;
  RNode* right;
  RNode* left;
  int16_t number;
};

RList Output;
int16_t FirstSplitVertex;   // the vertexes from here on are split vertexes
int16_t SegTotal, SSectorTotal, NodeTotal;
std::vector<RSSector> SSectors;
std::vector<RSeg*> AllSegs;

void Append(RList& list, RSeg* seg) {
  seg->next = nullptr;
  if (list.tail) list.tail->next = seg; else list.head = seg;
  list.tail = seg;
}

RSeg* NewSeg() {
  RSeg* s = new RSeg{};
  AllSegs.push_back(s);
  return s;
}

// 1 right, -1 left, 0 on the line.
int PointSide(int x0, int y0, int dx, int dy, int x, int y) {
  long long a = static_cast<long long>(dy) * (x - x0);
  long long b = static_cast<long long>(dx) * (y - y0);
  return a > b ? 1 : a < b ? -1 : 0;
}

// The side rule: 1 right, -1 left.
int SegSide(int x0, int y0, int dx, int dy, RSeg* t) {
  const Vertex& s = VertexTable[t->start];
  const Vertex& e = VertexTable[t->end];
  int a = PointSide(x0, y0, dx, dy, s.x, s.y);
  if (a != 0) return a;
  int b = PointSide(x0, y0, dx, dy, e.x, e.y);
  if (b != 0) return b;
  bool agrees = ((e.x - s.x > 0) == (dx > 0)) && ((e.y - s.y > 0) == (dy > 0));
  return agrees ? 1 : -1;
}

// A's and B's difference for a point: its side times the distance from
// the line, scaled by the line's length.
long long SideValue(int x0, int y0, int dx, int dy, int x, int y) {
  return static_cast<long long>(dy) * (x - x0) - static_cast<long long>(dx) * (y - y0);
}

// A seg whose ends lie on opposite sides and which is not cut: the side of
// the end farther from the line, of its start when both are as far.
int FartherSide(int x0, int y0, int dx, int dy, RSeg* t) {
  long long a = SideValue(x0, y0, dx, dy, VertexTable[t->start].x, VertexTable[t->start].y);
  long long b = SideValue(x0, y0, dx, dy, VertexTable[t->end].x, VertexTable[t->end].y);
  long long farther = std::llabs(b) > std::llabs(a) ? b : a;
  return farther > 0 ? 1 : -1;
}

// Which end points of t are split vertexes lying closer than sqrt(2) units
// to the line through s (where the rounding of a split point can put
// them): bit 0 the start, bit 1 the end; |side value| / length < sqrt(2),
// exactly.
int SplitEndsNearLine(RSeg* s, RSeg* t) {
  int x0 = VertexTable[s->start].x, y0 = VertexTable[s->start].y;
  long long dx = VertexTable[s->end].x - x0, dy = VertexTable[s->end].y - y0;
  auto near = [&](int16_t v) {
    if (v < FirstSplitVertex) return false;
    long long f = SideValue(x0, y0, static_cast<int>(dx), static_cast<int>(dy), VertexTable[v].x, VertexTable[v].y);
    return static_cast<__int128>(f) * f < 2 * static_cast<__int128>(dx * dx + dy * dy);
  };
  return (near(t->start) ? 1 : 0) | (near(t->end) ? 2 : 0);
}

// Refused within 7 units of an end point of t, the seg being cut.
bool RoundedCrossing(RSeg* s, RSeg* t, int16_t* px, int16_t* py) {
  double sx = VertexTable[s->start].x, sy = VertexTable[s->start].y;
  double sdx = VertexTable[s->end].x - sx, sdy = VertexTable[s->end].y - sy;
  double tx = VertexTable[t->start].x, ty = VertexTable[t->start].y;
  double tdx = VertexTable[t->end].x - tx, tdy = VertexTable[t->end].y - ty;
  double d = sdy * tdx - sdx * tdy;
  if (d == 0) return false;
  double c1 = sy * sdx - sx * sdy;
  double c2 = ty * tdx - tx * tdy;
  int x = static_cast<int>((sdx * c2 - tdx * c1) / d);
  int y = static_cast<int>((sdy * c2 - tdy * c1) / d);
  bool nearEnd = false;
  for (int16_t v : {t->start, t->end})
    if (std::abs(x - VertexTable[v].x) <= 7 && std::abs(y - VertexTable[v].y) <= 7) nearEnd = true;
  if (nearEnd) {
    // Cut all the same when the seg would reach more than 10 units across
    // the line at its nearer end.
    long long a = std::llabs(SideValue(static_cast<int>(sx), static_cast<int>(sy), static_cast<int>(sdx),
                                       static_cast<int>(sdy), VertexTable[t->start].x, VertexTable[t->start].y));
    long long b = std::llabs(SideValue(static_cast<int>(sx), static_cast<int>(sy), static_cast<int>(sdx),
                                       static_cast<int>(sdy), VertexTable[t->end].x, VertexTable[t->end].y));
    __int128 nearer = a < b ? a : b;
    if (nearer * nearer <= 100 * static_cast<__int128>(sdx * sdx + sdy * sdy)) return false;
  }
  *px = static_cast<int16_t>(x);
  *py = static_cast<int16_t>(y);
  return true;
}

// Refused besides when a split vertex at an end of t lies within rounding
// distance of the line.
bool SplitPoint(RSeg* s, RSeg* t, int16_t* px, int16_t* py) {
  return RoundedCrossing(s, t, px, py) && SplitEndsNearLine(s, t) == 0;
}

// A seg reaching across the line of s that is not cut: when only a split
// vertex near the line refused the cut, the side of its other end (of its
// farther end if both are such); else the side of its farther end.
int UncutSide(RSeg* s, RSeg* t) {
  int x0 = VertexTable[s->start].x, y0 = VertexTable[s->start].y;
  int dx = VertexTable[s->end].x - x0, dy = VertexTable[s->end].y - y0;
  int16_t x, y;
  int near = RoundedCrossing(s, t, &x, &y) ? SplitEndsNearLine(s, t) : 0;
  if (near == 1) return PointSide(x0, y0, dx, dy, VertexTable[t->end].x, VertexTable[t->end].y);
  if (near == 2) return PointSide(x0, y0, dx, dy, VertexTable[t->start].x, VertexTable[t->start].y);
  return FartherSide(x0, y0, dx, dy, t);
}

RSeg* ChoosePartition(RList list) {
  int best = 32767;
  RSeg* chosen = nullptr;
  for (RSeg* s = list.head; s; s = s->next) {
    int x0 = VertexTable[s->start].x, y0 = VertexTable[s->start].y;
    int dx = VertexTable[s->end].x - x0, dy = VertexTable[s->end].y - y0;
    if (dx == 0 && dy == 0) continue;   // a seg of length 0 has no line
    int splits = (dx != 0 && dy != 0) ? 1 : 0;
    int right = 0, left = 0;
    for (RSeg* t = list.head; t; t = t->next) {
      if (t == s) {
        right++;
      } else {
        int a = PointSide(x0, y0, dx, dy, VertexTable[t->start].x, VertexTable[t->start].y);
        int b = PointSide(x0, y0, dx, dy, VertexTable[t->end].x, VertexTable[t->end].y);
        int16_t x, y;
        bool straddles = a != 0 && b != 0 && a != b;
        if (straddles && SplitPoint(s, t, &x, &y)) {
          right++;
          left++;
          splits++;
        } else {
          int side = straddles ? UncutSide(s, t) : SegSide(x0, y0, dx, dy, t);
          (side > 0 ? right : left)++;
        }
      }
      int score = (right > left ? right : left) + splitfactor * splits;
      if (score > best) break;
    }
    if (right > 0 && left > 0) {
      int score = (right > left ? right : left) + splitfactor * splits;
      if (score < best) {
        best = score;
        chosen = s;
      }
    }
  }
  return chosen;
}

int16_t MakeSubsector(RList list) {
  SSectorTotal++;
  RSSector ss{0, SegTotal};
  for (RSeg* s = list.head; s;) {
    RSeg* next = s->next;
    Append(Output, s);
    SegTotal++;
    s = next;
  }
  ss.count = static_cast<int16_t>(SegTotal - ss.first);
  SSectors.push_back(ss);
  return static_cast<int16_t>(SSectorTotal - 1);
}

void Bounds(RList list, int16_t* minx, int16_t* maxx, int16_t* miny, int16_t* maxy) {
  *maxx = *maxy = -32767;
  *minx = *miny = 32767;
  for (RSeg* s = list.head; s; s = s->next) {
    for (int16_t v : {s->start, s->end}) {
      if (VertexTable[v].x < *minx) *minx = VertexTable[v].x;
      if (VertexTable[v].x > *maxx) *maxx = VertexTable[v].x;
      if (VertexTable[v].y < *miny) *miny = VertexTable[v].y;
      if (VertexTable[v].y > *maxy) *maxy = VertexTable[v].y;
    }
  }
}

bool CreateNodes(RNode** nodeOut, int16_t* childOut, RList list) {
  RNode* node = new RNode{};
  RSeg* p = ChoosePartition(list);
  if (!p) {
    delete node;
    *nodeOut = nullptr;
    *childOut = static_cast<int16_t>(MakeSubsector(list) | 0x8000);
    return false;
  }
  node->x = VertexTable[p->start].x;
  node->y = VertexTable[p->start].y;
  int dx = VertexTable[p->end].x - node->x, dy = VertexTable[p->end].y - node->y;
  node->dx = static_cast<int16_t>(dx);
  node->dy = static_cast<int16_t>(dy);
  RList right, left;
  for (RSeg* t = list.head; t;) {
    RSeg* next = t->next;
    int startSide = PointSide(node->x, node->y, dx, dy, VertexTable[t->start].x, VertexTable[t->start].y);
    int endSide = PointSide(node->x, node->y, dx, dy, VertexTable[t->end].x, VertexTable[t->end].y);
    int16_t x, y;
    if (startSide == 0 || endSide == 0 || startSide == endSide) {
      Append(SegSide(node->x, node->y, dx, dy, t) > 0 ? right : left, t);
    } else if (!SplitPoint(p, t, &x, &y)) {
      Append(UncutSide(p, t) > 0 ? right : left, t);
    } else {
      Append(startSide > 0 ? right : left, t);
      int sx = VertexTable[t->start].x, sy = VertexTable[t->start].y;
      CreateObject(KindVertex, -2, x, y);
      RSeg* piece = NewSeg();
      piece->start = static_cast<int16_t>(VertexCount - 1);
      piece->end = t->end;
      piece->angle = t->angle;
      piece->linedef = t->linedef;
      piece->flag = t->flag;
      piece->offset = static_cast<int16_t>(t->offset + VectorLength(x - sx, y - sy));
      t->end = static_cast<int16_t>(VertexCount - 1);
      Append(startSide > 0 ? left : right, piece);
    }
    t = next;
  }
  if (!right.head || !left.head) std::abort();
  Bounds(right, &node->rminx, &node->rmaxx, &node->rminy, &node->rmaxy);
  CreateNodes(&node->right, &node->rchild, right);
  Bounds(left, &node->lminx, &node->lmaxx, &node->lminy, &node->lmaxy);
  CreateNodes(&node->left, &node->lchild, left);
  *nodeOut = node;
  *childOut = 0;
  return true;
}

void Put16(std::vector<uint8_t>& out, int v) {
  out.push_back(static_cast<uint8_t>(v & 0xFF));
  out.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
}

void WriteNodes(std::vector<uint8_t>& out, RNode* node) {
  if (node->right) {
    WriteNodes(out, node->right);
    node->rchild = node->right->number;
  }
  if (node->left) {
    WriteNodes(out, node->left);
    node->lchild = node->left->number;
  }
  for (int v : {node->x, node->y, node->dx, node->dy, node->rmaxy, node->rminy, node->rminx,
                node->rmaxx, node->lmaxy, node->lminy, node->lminx, node->lmaxx, node->rchild,
                node->lchild})
    Put16(out, v);
  node->number = NodeTotal++;
}

void Free(RNode* node) {
  if (!node) return;
  Free(node->right);
  Free(node->left);
  delete node;
}

}  // namespace

ReferenceNodes BuildReferenceNodes() {
  Output = RList{};
  SegTotal = SSectorTotal = NodeTotal = 0;
  SSectors.clear();
  FirstSplitVertex = VertexCount;
  RList initial;
  for (int16_t i = 0; i < LineDefCount; i++) {
    const LineDef& ld = LineDefTable[i];
    const Vertex& s = VertexTable[ld.start];
    const Vertex& e = VertexTable[ld.end];
    if (ld.sidedef1 != -1) {
      RSeg* seg = NewSeg();
      *seg = {nullptr, ld.start, ld.end, DirectionAngle(e.x - s.x, e.y - s.y), i, 0, 0};
      Append(initial, seg);
    }
    if (ld.sidedef2 != -1) {
      RSeg* seg = NewSeg();
      *seg = {nullptr, ld.end, ld.start, DirectionAngle(s.x - e.x, s.y - e.y), i, 1, 0};
      Append(initial, seg);
    }
  }
  ReferenceNodes result;
  RNode* root = nullptr;
  int16_t child = 0;
  if (initial.head) result.oneSubsector = !CreateNodes(&root, &child, initial);
  for (RSeg* s = Output.head; s; s = s->next)
    for (int v : {s->start, s->end, s->angle, s->linedef, s->flag, s->offset}) Put16(result.segs, v);
  for (const RSSector& ss : SSectors) {
    Put16(result.ssectors, ss.count);
    Put16(result.ssectors, ss.first);
  }
  if (root) WriteNodes(result.nodes, root);
  Free(root);
  for (RSeg* s : AllSegs) delete s;
  AllSegs.clear();
  return result;
}

std::vector<uint8_t> BuildReferenceBlockmap() {
  std::vector<uint8_t> out;
  int ox = (BoundsMinX / 8) * 8 - 64;
  int oy = (BoundsMinY / 8) * 8 - 64;
  int columns = BoundsMaxX / 128 - ox / 128 + 2;
  int rows = BoundsMaxY / 128 - oy / 128 + 2;
  Put16(out, ox);
  Put16(out, oy);
  Put16(out, columns);
  Put16(out, rows);
  std::vector<int> table(columns * rows);
  std::vector<uint8_t> lists;
  int w = columns * rows + 4;
  for (int r = 0; r < rows; r++) {
    for (int c = 0; c < columns; c++) {
      table[r * columns + c] = w;
      Put16(lists, 0);
      w++;
      int x0 = ox + 128 * c, y0 = oy + 128 * r;
      for (int k = 0; k < LineDefCount; k++) {
        if (LineDefCrossesBox(k, x0, y0, x0 + 127, y0 + 127)) {
          Put16(lists, k);
          w++;
        }
      }
      Put16(lists, -1);
      w++;
    }
  }
  for (int t : table) Put16(out, t);
  out.insert(out.end(), lists.begin(), lists.end());
  return out;
}
