// A cell's calls chained into whole shapes: every kind, over the tag sizes, makes one closed
// tag outline and one closed punch hole per cell, and the polygon of a cut file keeps the box.
#include "sheet/shapes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "sheet/job.h"
#include "sheet/kinds.h"

namespace tagprint {
namespace {

// Remembers the contours of every cell, and how many pieces went in.
class CellShapes : public ShapeCanvas {
 public:
  std::vector<std::vector<Contour>> cells;
  size_t piecesIn = 0;
  void LineTo(int32_t x, int32_t y) override {
    ++piecesIn;
    ShapeCanvas::LineTo(x, y);
  }
  void Arc(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3, int32_t x4,
           int32_t y4) override {
    ++piecesIn;
    ShapeCanvas::Arc(x1, y1, x2, y2, x3, y3, x4, y4);
  }

 protected:
  void DrawCell(const std::vector<Contour>& contours) override { cells.push_back(contours); }
};

double Gap(PointF a, PointF b) {
  return std::hypot(a.x - b.x, a.y - b.y);
}

// Each cell: the outline closed, then the hole closed, every piece used once, the outline's
// box the cell's (to the dot the outlines' own truncation allows) and the hole inside it; the
// joints no wider than the outlines leave them (Scalloped's joint below its middle scallop
// opens to Wd mod 6 dots; Curved Ends' straight edges end within 3 dots of its arcs at 600
// dpi and proportionally further, up to 11, at 2400).
TEST(ChainPieces, EveryKindMakesOneClosedTagAndOneClosedHolePerCell) {
  struct Resolution {
    int32_t dpi;
    int16_t step;  // every step-th size, to keep the sweep quick at high resolutions
    double widestJoint;
    double boxOff;  // how far the tag's box may lie from its cell (Bow Tie's truncated ov)
  };
  const Resolution resolutions[] = {
      {300, 1, 5.01, 1.01}, {600, 1, 5.01, 1.01}, {2400, 7, 11.0, 3.0}};
  std::vector<std::string> faults;
  for (const auto& res : resolutions) {
    const PrinterMetrics m{res.dpi, res.dpi, 0, 0, ""};
    for (int16_t w = kWidthMin; w <= kWidthMax; w += res.step)
      for (int16_t l = kLengthMin; l <= kLengthMax; l += res.step)
        for (const auto& kind : TagKinds()) {
          const auto [Wd, Ld] = ConvertTagSize(w, l, m);
          const auto outline = kind.makeOutline(Wd, Ld);
          CellShapes canvas;
          const int32_t x0 = 3 * Ld, y0 = 2 * Wd;  // away from the origin
          outline->Draw(canvas, x0, y0, x0 + Ld, y0 + Wd);
          DrawPunchHole(canvas, x0 + Ld, y0, Wd, Ld, true);
          canvas.EndCell();
          const std::string where = std::string(kind.name) + " " + std::to_string(w) + "x" +
                                    std::to_string(l) + " at " + std::to_string(res.dpi);
          if (faults.size() > 10) continue;
          ASSERT_EQ(canvas.cells.size(), 1u);
          const auto& contours = canvas.cells[0];
          if (contours.size() != 2 || !contours[0].closed || !contours[1].closed) {
            faults.push_back(where + ": " + std::to_string(contours.size()) + " contours");
            continue;
          }
          if (contours[0].pieces.size() + contours[1].pieces.size() != canvas.piecesIn ||
              contours[1].pieces.size() != 2)
            faults.push_back(where + ": pieces lost or mixed between tag and hole");
          for (const Contour& c : contours)
            for (size_t i = 0; i < c.pieces.size(); ++i) {
              const PointF end = c.pieces[i].to;
              const PointF next = c.pieces[(i + 1) % c.pieces.size()].from;
              if (Gap(end, next) > res.widestJoint)
                faults.push_back(where + ": joint of " + std::to_string(Gap(end, next)));
            }
          const BoxF tag = Bounds(contours[0]);
          const BoxF punch = Bounds(contours[1]);
          if (std::abs(tag.left - x0) > res.boxOff || std::abs(tag.top - y0) > res.boxOff ||
              std::abs(tag.right - (x0 + Ld)) > res.boxOff ||
              std::abs(tag.bottom - (y0 + Wd)) > res.boxOff)
            faults.push_back(where + ": the tag's box is not its cell");
          if (!(punch.left > tag.left && punch.right < tag.right && punch.top > tag.top &&
                punch.bottom < tag.bottom) &&
              Wd > 130)  // a hole 62 or 124 dots tall sticks out of very narrow tags
            faults.push_back(where + ": the hole is not inside the tag");
        }
  }
  for (const auto& f : faults) ADD_FAILURE() << f;
}

// Pieces given out of order and backwards still make one loop; pieces that do not meet make
// open contours rather than a shape with a made-up edge.
TEST(ChainPieces, TurnsPiecesRoundAndLeavesRealGapsOpen) {
  const std::vector<Piece> square = {LinePiece(0, 0, 100, 0), LinePiece(0, 100, 100, 100),
                                     LinePiece(100, 0, 100, 100), LinePiece(0, 0, 0, 100)};
  const auto loop = ChainPieces(square);
  ASSERT_EQ(loop.size(), 1u);
  EXPECT_TRUE(loop[0].closed);
  ASSERT_EQ(loop[0].pieces.size(), 4u);
  for (size_t i = 0; i < 4; ++i)
    EXPECT_LT(Gap(loop[0].pieces[i].to, loop[0].pieces[(i + 1) % 4].from), 1e-9) << i;

  const std::vector<Piece> apart = {LinePiece(0, 0, 100, 0), LinePiece(100, 50, 0, 50)};
  const auto open = ChainPieces(apart);
  ASSERT_EQ(open.size(), 2u);
  EXPECT_FALSE(open[0].closed);
  EXPECT_FALSE(open[1].closed);

  // A reversed arc walks the same points the other way round.
  const Piece quarter = ArcPiece(0, 0, 400, 100, 400, 50, 200, 0);
  const Piece back = quarter.Reversed();
  EXPECT_LT(Gap(EllipsePoint(0, 0, 400, 100, back.start), quarter.to), 1e-9);
  EXPECT_LT(Gap(EllipsePoint(0, 0, 400, 100, back.start + back.sweep), quarter.from), 1e-9);
}

// The polygon of an arc lies on the ellipse, strays from it by no more than asked, and keeps
// the extreme points, so a cut file's extents are the outline's.
TEST(Flatten, ChordsStayWithinTheToleranceAndKeepTheBox) {
  struct FlatCase {
    int32_t x1, y1, x2, y2, x3, y3, x4, y4;
    double tolerance;
  };
  const FlatCase cases[] = {
      {0, 0, 1200, 600, 0, 0, 1200, 600, 0.25},       // lower-left half of an oval
      {0, 0, 4000, 400, 10, 0, 10, 0, 0.5},           // a whole, very flat ellipse
      {100, 100, 162, 162, 100, 100, 162, 162, 0.1},  // a small punch hole's half
  };
  for (const auto& c : cases) {
    Contour contour;
    contour.pieces.push_back(ArcPiece(c.x1, c.y1, c.x2, c.y2, c.x3, c.y3, c.x4, c.y4));
    contour.closed = contour.pieces[0].sweep >= 360;
    const auto points = Flatten(contour, c.tolerance);
    ASSERT_GE(points.size(), 3u);
    const double cx = (c.x1 + c.x2) / 2.0, cy = (c.y1 + c.y2) / 2.0;
    const double a = (c.x2 - c.x1) / 2.0, b = (c.y2 - c.y1) / 2.0;
    const auto radius = [&](PointF p) { return std::hypot((p.x - cx) / a, (p.y - cy) / b); };
    BoxF box{INFINITY, INFINITY, -INFINITY, -INFINITY};
    for (size_t i = 0; i < points.size(); ++i) {
      const PointF p = points[i];
      EXPECT_NEAR(radius(p), 1.0, 1e-9) << "vertex off the ellipse";
      if (i + 1 < points.size()) {
        const PointF q = points[i + 1];
        const PointF mid{(p.x + q.x) / 2, (p.y + q.y) / 2};
        // Inside the ellipse, by (1 - r) of the larger semi-axis at most.
        EXPECT_LE((1.0 - radius(mid)) * std::max(a, b), c.tolerance + 1e-9);
      }
      box = {std::min(box.left, p.x), std::min(box.top, p.y), std::max(box.right, p.x),
             std::max(box.bottom, p.y)};
    }
    const BoxF exact = Bounds(contour);
    EXPECT_NEAR(box.left, exact.left, 1e-9);
    EXPECT_NEAR(box.top, exact.top, 1e-9);
    EXPECT_NEAR(box.right, exact.right, 1e-9);
    EXPECT_NEAR(box.bottom, exact.bottom, 1e-9);
  }
}

}  // namespace
}  // namespace tagprint
