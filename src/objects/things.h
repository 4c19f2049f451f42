// The thing catalogue: names, map colours and radii of thing types.
#pragma once
#include <cstdint>

int ThingMapColour(int16_t type);
const char* ThingTypeName(int16_t type);
int ThingMapRadius(int16_t type);
const char* AngleCompassName(int16_t angle);
const char* ThingFlagsText(int16_t flags);
