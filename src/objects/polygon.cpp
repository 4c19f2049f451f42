/*
 * Appends a circle's vertices through CreateObject, one per angle step.
 */
#include "objects/polygon.h"

#include <cmath>

#include "level/level.h"
#include "objects/edit.h"

void PlacePolygonVertices(int cx, int cy, int n, int r) {
  for (int i = 0; i < n; i++) {
    double a = i * 6.2832 / n;
    // With n = 4, i = 1, the tiny negative cosine offset truncates to 0.
    CreateObject(KindVertex, -1, cx + static_cast<int>(r * std::cos(a)),
                 cy + static_cast<int>(r * std::sin(a)));
  }
}
