// Drawing sectors: a chain of points becomes vertexes and linedefs, and a
// closed shape (or a line across a sector from wall to wall) becomes a new
// sector. Points on existing vertexes reuse them; points on existing
// linedefs, and the places where a drawn line crosses one, split them.
#pragma once
#include <string>
#include <vector>

struct DrawPoint {
  int x, y;
  bool operator==(const DrawPoint&) const = default;
};

// A point lies "on" a linedef within this many map units.
constexpr double OnLineTolerance = 1.0;

// The existing vertex at the point, or -1.
int VertexAt(int x, int y);
// The linedef the point lies on (not at its ends), or -1.
int LineDefThrough(int x, int y);

// Whether an open chain ends here as a line across a sector: it starts and
// (now) ends on existing vertexes or linedefs, and its last piece runs
// through a sector, not along a wall or through the void.
bool DrawingEndsAcrossSector(const std::vector<DrawPoint>& points);

struct DrawingResult {
  bool done = false;            // the level was changed
  int newSector = -1;           // the sector made, or -1
  int newLineDefs = 0;          // linedefs added (pieces of split ones not counted)
  std::string problem;          // why nothing was done
};

// Builds the drawing. closed: the last point joins the first (at least
// three points). A closed shape in the void becomes a sector with the
// default heights and flats and one-sided walls; inside a sector it becomes
// a sector with that one's properties, walled off by two-sided lines, and
// what of the outer sector lay inside the shape goes to the new one. An
// open chain must run across a sector from wall to wall: it splits the
// sector, the part on its right becoming the new one. Nothing changes when
// the drawing cannot be made.
DrawingResult FinishDrawing(const std::vector<DrawPoint>& points, bool closed);
