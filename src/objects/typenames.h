// Display names of object kinds, linedef and sector types and linedef flags.
#pragma once
#include <cstdint>

#include "level/level.h"

const char* ObjectKindName(int kind);
const char* ObjectKindPluralName(int kind);
const char* LineDefTypeLabel(int16_t type);
const char* LineDefTypeText(int16_t type);
const char* LineDefFlagText(int16_t flags);
const char* LineDefFlagsAbbrev(int16_t flags);
const char* SectorTypeLabel(int16_t type);
const char* SectorTypeText(int16_t type);
