// A cell's contours in the forms the outputs draw: the stroked path of a printed page (moves,
// lines and cubic curves), the path data of an SVG cut file, and the polylines of a DXF one.
// The desktop's files and the web page's draw from these same forms.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "shapes.h"

namespace tagprint {

// ---- printed pages ----

enum class PathVerb : uint8_t { Move, Line, Cubic, Close };

// One step of a stroked path: `to` for a move, a line or a curve's end (with its two control
// points `c1` and `c2`); a close joins the subpath back to its start.
struct PathStep {
  PathVerb verb = PathVerb::Move;
  PointF c1;
  PointF c2;
  PointF to;
};

// Whether two points are the same as a painter's path takes them: equal to a millionth of a
// millionth of their size (or of a unit near zero).
bool SamePoint(PointF a, PointF b);

// A printed sheet bridges only the gaps that the pen covers anyway.
inline constexpr double kPrintBridge = 1.5;

// The path that strokes a cell's contours: lines and arcs as drawn. Where a piece begins up to
// `bridge` dots from the end of the one before, a line joins them; a wider gap is left open, as
// the outline drew it. A closed contour whose ends are that close is closed. Arcs are cubic
// curves, one per eighth of a turn at most: one per quarter strays from a large ellipse by more
// than half a dot (2,300 dots at 600 dpi), an eighth by a hundredth of one. The steps are given
// relative to `origin`.
std::vector<PathStep> StrokeSteps(const std::vector<Contour>& contours, double bridge,
                                  PointF origin = {});

// The corner a cell is drawn from: the whole dot at or above and left of all its contours.
// Every cell of a sheet is then the same path moved, which a PDF compresses.
PointF CellOrigin(const std::vector<Contour>& contours);

// ---- cut files ----

// What a cut file holds of one cell: the contours of a tag whose cell reaches into the
// printable area `area` (as on the printed page, see Reaches), cut to that area as the page's
// clip cuts them (see ClipContours).
std::vector<Contour> CutContours(const std::vector<Contour>& cell, const BoxF& area);

// Which of a cell's contours is its punch hole: one that lies inside another one's box.
std::vector<bool> PunchHoleContours(const std::vector<Contour>& cell);

// `value` rounded to `decimals` places (half away from zero, from its exact binary value), with
// no exponent, no trailing zeros and no sign on zero, whatever the locale: "12.5", "0", "-3.125".
std::string FixedText(double value, int decimals);

// The SVG path data of one cell (empty when nothing of it is in `area`), in dots of the
// printable area: every contour one subpath whose joints are bridged by lines, a closed one
// ending in "Z"; arcs are the file's elliptical arcs, one per quarter at most. Coordinates to a
// thousandth of a dot.
std::string CutPathData(const std::vector<Contour>& cell, const BoxF& area);

// One polyline of a DXF drawing, in dots of the printable area.
struct CutPolyline {
  bool hole = false;  // on the layer HOLES, else TAGS
  bool closed = false;
  std::vector<PointF> points;  // a closed one's first point is not repeated
};

// The polylines of one cell at `dpi`: arcs become chords that stray from the ellipse by at most
// a quarter of a dot and half a thousandth of an inch; each punch hole (PunchHoleContours) is
// marked as one. A tag or hole that crosses the area's edge is cut there: what is inside
// becomes open polylines of what it was cut from, and what is outside is left out.
std::vector<CutPolyline> CutPolylines(const std::vector<Contour>& cell, const BoxF& area, int dpi);

}  // namespace tagprint
