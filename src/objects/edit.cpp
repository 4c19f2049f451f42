// PROVISIONAL: only what the node builder needs, appending an exact vertex.
#include "objects/edit.h"

#include "level/level.h"
#include "wad/memory.h"

int16_t DragReferenceX = 0, DragReferenceY = 0;

void CreateObject(int kind, int, int x, int y) {
  if (kind != KindVertex) return;
  VertexTable = static_cast<Vertex*>(FarRealloc(VertexTable, (VertexCount + 1) * sizeof(Vertex)));
  VertexTable[VertexCount].x = static_cast<int16_t>(x);
  VertexTable[VertexCount].y = static_cast<int16_t>(y);
  VertexCount++;
}
