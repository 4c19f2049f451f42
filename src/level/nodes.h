// The node builder's output, which exists only while a level is saved.
#pragma once
#include <cstdint>

extern int16_t SegCount, SSectorCount, NodeCount;
