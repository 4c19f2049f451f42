// Topological operations on vertexes and linedefs.
#pragma once
#include "objects/selection.h"

int LowestFreeTag();
void ReverseLineDefs(SelectionList list, bool swapVertexes);
void JoinLineDefsAtVertices(SelectionList list);
void FuseVertices(SelectionList* list);
bool MergeAfterMove(SelectionList* list);
void HalveLineDefs(SelectionList list);
