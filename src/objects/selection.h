// Selection lists: object numbers of one kind, newest first.
#pragma once
#include <cstdint>

#include "level/level.h"

struct SelectionNode {
  SelectionNode* next;
  int16_t number;
};
using SelectionList = SelectionNode*;   // null when empty

void SelectObject(SelectionList* list, int number);
void UnSelectObject(SelectionList* list, int number);
bool SelectionContains(SelectionList list, int number);
void ClearSelectionList(SelectionList* list);
int LastObjectNumber(int kind);
