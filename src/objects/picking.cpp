// PROVISIONAL: placeholder until picking lands.
#include "objects/picking.h"

bool LineDefCrossesBox(int, int, int, int, int) { return false; }
