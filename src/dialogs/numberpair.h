// The two-value dialogs: two numbers side by side, each with its own range,
// for the vertexes of a new linedef and for the sizes of the predefined
// objects and of rotating and scaling.
#pragma once
#include <cstdint>

// From and to are in/out vertex numbers, 0 to the last vertex number; true
// when the user confirmed both with Enter, false when they left with Escape.
bool AskVertexPair(int x, int y, const char* title, int16_t* from, int16_t* to);
// Two in/out values, 0..max1 and 0..max2; true on Enter, false on Escape.
// Negative x or y centre the box in that direction.
bool AskNumberPair(int x, int y, const char* label1, const char* label2, int max1, int max2,
                   int16_t* value1, int16_t* value2);
