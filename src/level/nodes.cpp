// PROVISIONAL: counts only, until the node builder lands.
#include "level/nodes.h"

int16_t SegCount = 0, SSectorCount = 0, NodeCount = 0;
