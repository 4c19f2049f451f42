// PROVISIONAL: every thing unknown.
#include "objects/things.h"

int ThingMapColour(int16_t) { return 7; }
int ThingMapRadius(int16_t) { return 16; }
