// A cell's calls joined into whole shapes: the lines and arcs an outline draws, chained end to
// end into closed contours, so that a tag can be stroked once or written as one closed shape.
#pragma once
#include <cstdint>
#include <vector>

#include "canvas.h"

namespace tagprint {

struct PointF {
  double x = 0;
  double y = 0;
};

// One call of a cell: a straight line, or an arc of the ellipse inscribed in a box.
struct Piece {
  bool isArc = false;
  PointF from;  // where the piece begins and ends as it is walked
  PointF to;
  // Arc only: the box (normalised) and the walk round its ellipse in parametric degrees,
  // counterclockwise on the page for a positive sweep, clockwise for a negative one.
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  double start = 0;
  double sweep = 0;

  Piece Reversed() const;
};

Piece LinePiece(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
// The piece that Canvas::Arc draws for these arguments.
Piece ArcPiece(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3, int32_t x4,
               int32_t y4);

// Ellipse angles are parametric (eccentric): the angle in degrees of the point where the ray
// (dx, dy) from the centre of an ellipse with semi-axes a and b meets it, y growing downwards.
double ParametricAngle(double dx, double dy, double a, double b);
// The angles at which a walk round an ellipse from `start` through `sweep` degrees begins,
// ends and crosses a multiple of 90 degrees (an extreme point of the ellipse), in the order
// walked: between two of them the walk is monotone both ways.
std::vector<double> ArcStops(double start, double sweep);
// The point of the ellipse inscribed in the box at a parametric angle in degrees.
PointF EllipsePoint(double left, double top, double right, double bottom, double degrees);

struct Contour {
  std::vector<Piece> pieces;  // each begins where the one before it ends, to the tolerance
  bool closed = false;        // the last ends where the first begins
};

// Chains the pieces of one cell into contours. From the end of a contour the piece with the
// nearest end comes next (turned round when its far end is the near one), until the contour's
// own start is nearer than any piece left, which closes it. Ends further apart than the
// tolerance are never joined: the contour stays open and the next one begins there. Integer
// truncation in the outlines leaves gaps of up to five dots (Scalloped, below its middle
// scallop) and more at high resolutions, so the tolerance grows with the cell: six dots or a
// thousandth of the pieces' box, whichever is larger.
std::vector<Contour> ChainPieces(std::vector<Piece> pieces);

// The box that holds a contour's pieces, their bulges included.
struct BoxF {
  double left = 0, top = 0, right = 0, bottom = 0;
};
BoxF Bounds(const Contour& contour);

// The contour as a polygon whose vertices lie on it: arcs are cut into chords that stray from
// the ellipse by at most `tolerance` dots, with a vertex at every extreme point of an ellipse
// that the arc passes, so the polygon's box is the contour's. A closed contour's first vertex
// is not repeated at the end.
std::vector<PointF> Flatten(const Contour& contour, double tolerance);

// True when the contours reach more than a dot into `area` (touching its edge is not enough).
bool Reaches(const std::vector<Contour>& contours, const BoxF& area);

// What of the contours lies in `box` (its edges included), as the page's clip shows it: a
// contour wholly inside is kept as it is, one wholly outside is left out, and one that
// crosses an edge is cut there into open contours, one for each run of it inside (a closed
// contour's run through its start is one piece of line). Cut lines and arcs end on the edge.
std::vector<Contour> ClipContours(const std::vector<Contour>& contours, const BoxF& box);

// A canvas that collects the calls of one cell and, at EndCell, hands them over chained into
// contours. Drawing outside a cell (a canvas used without EndCell) is handed over by Flush.
class ShapeCanvas : public Canvas {
 public:
  void MoveTo(int32_t x, int32_t y) override;
  void LineTo(int32_t x, int32_t y) override;
  void Arc(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3, int32_t x4,
           int32_t y4) override;
  void EndCell() override;

 protected:
  // Hands over what has been collected, if anything, and starts afresh.
  void Flush();
  void Discard() { pieces_.clear(); }
  virtual void DrawCell(const std::vector<Contour>& contours) = 0;

 private:
  std::vector<Piece> pieces_;
  int32_t x_ = 0;
  int32_t y_ = 0;
};

}  // namespace tagprint
