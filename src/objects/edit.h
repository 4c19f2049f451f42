// Creating, deleting, copying, moving, rotating and scaling objects.
#pragma once
#include <cstdint>
#include "objects/selection.h"

extern int16_t DragReferenceX, DragReferenceY;

void CreateObject(int kind, int source, int x = 0, int y = 0);
void RemoveObjects(int kind, SelectionList* list);
void RemoveObject(int kind, int number);
void DuplicateObjects(int kind, SelectionList list);
bool DragObjects(int kind, SelectionList list, int x, int y, int grid);
void ObjectPosition(int kind, int number, int16_t* x, int16_t* y);
void TurnAndScaleObjects(int kind, SelectionList list, double angle, double scale);
