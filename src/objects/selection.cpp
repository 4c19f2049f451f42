#include "objects/selection.h"

#include "level/level.h"
#include "level/nodes.h"
#include "services/shell.h"
#include "wad/memory.h"

void SelectObject(SelectionList* list, int number) {
  if (number < 0) FatalError("BUG: SelectObject called with %d", number);
  SelectionNode* node = static_cast<SelectionNode*>(MemAlloc(sizeof(SelectionNode)));
  node->next = *list;
  node->number = static_cast<int16_t>(number);
  *list = node;
}

void UnSelectObject(SelectionList* list, int number) {
  if (number < 0) FatalError("BUG: UnSelectObject called with %d", number);
  SelectionNode** link = list;
  while (*link) {
    if ((*link)->number == number) {
      SelectionNode* gone = *link;
      *link = gone->next;
      MemFree(gone);
    } else {
      link = &(*link)->next;
    }
  }
}

bool SelectionContains(SelectionList list, int number) {
  for (; list; list = list->next)
    if (list->number == number) return true;
  return false;
}

void ClearSelectionList(SelectionList* list) {
  while (*list) {
    SelectionNode* gone = *list;
    *list = gone->next;
    MemFree(gone);
  }
}

int LastObjectNumber(int kind) {
  switch (kind) {
    case KindThing: return ThingCount - 1;
    case KindLineDef: return LineDefCount - 1;
    case KindSideDef: return SideDefCount - 1;
    case KindVertex: return VertexCount - 1;
    case KindSeg: return SegCount - 1;
    case KindSSector: return SSectorCount - 1;
    case KindSector: return SectorCount - 1;
    default: return -1;
  }
}
