// The vertices of the predefined shapes: a regular polygon around a point.
#pragma once

// Appends n vertices on the circle of radius r around (cx, cy), the first
// one east of the centre, going anticlockwise. The step is 6.2832 / n
// radians, a little more than a full turn, so the points fall just short of
// the axes; each is truncated to whole units and, as every vertex the
// editor creates, rounded down to the grid of 8. The caller asks
// RoomForObjects(KindVertex, n) first.
void PlacePolygonVertices(int cx, int cy, int n, int r);
