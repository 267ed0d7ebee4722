// Scalloped: rounded corners at the left end, a right end of five scallops stepping out to
// the cell's right border at mid-height and back again.
#include "area.h"
#include "outline.h"

namespace tagprint {
namespace {

class Scalloped final : public Outline {
 public:
  Scalloped(int32_t Wd, int32_t Ld) : rx(Ld / 10), ry(Wd / 10), sy(Wd / 6), sx(sy) {
    // On a short tag, three circular scallops would take more than a third of the length:
    // they are narrowed to a ninth of it instead.
    if (Ld / 3 < 3 * sy) sx = Ld / 9;
  }

  void Draw(Canvas& cv, int32_t x0, int32_t y0, int32_t x1, int32_t y1) const override {
    cv.Arc(x0, y0, x0 + 2 * rx, y0 + 2 * ry, x0 + rx, y0, x0, y0 + ry);
    // Scallops 1 to 3 are placed from the top, 5 and 4 from the bottom, 5 drawn first.
    cv.Arc(x1 - 4 * sx, y0, x1 - 2 * sx, y0 + 2 * sy, x1 - 2 * sx, y0 + sy, x1 - 3 * sx, y0);
    cv.Arc(x1 - 3 * sx, y0 + sy, x1 - sx, y0 + 3 * sy, x1 - sx, y0 + 2 * sy, x1 - 2 * sx, y0 + sy);
    cv.Arc(x1 - 2 * sx, y0 + 2 * sy, x1, y0 + 4 * sy, x1 - sx, y0 + 4 * sy, x1 - sx, y0 + 2 * sy);
    cv.Arc(x1 - 4 * sx, y1 - 2 * sy, x1 - 2 * sx, y1, x1 - 3 * sx, y1, x1 - 2 * sx, y1 - sy);
    cv.Arc(x1 - 3 * sx, y1 - 3 * sy, x1 - sx, y1 - sy, x1 - 2 * sx, y1 - sy, x1 - sx, y1 - 2 * sy);
    cv.Arc(x0, y1 - 2 * ry, x0 + 2 * rx, y1, x0, y1 - ry, x0 + rx, y1);
    cv.MoveTo(x0 + rx, y0);
    cv.LineTo(x1 - 3 * sx, y0);
    cv.MoveTo(x1 - 3 * sx, y1);
    cv.LineTo(x0 + rx, y1);
    cv.MoveTo(x0, y1 - ry);
    cv.LineTo(x0, y0 + ry);
  }

  // The left end is convex (its corners and the cell's borders); the scallops step in and out,
  // so the words keep clear of them point by point.
  void DescribeArea(AreaShape& sh, int32_t x0, int32_t y0, int32_t x1, int32_t y1) const override {
    sh.ConvexArc(x0, y0, x0 + 2 * rx, y0 + 2 * ry, x0 + rx, y0, x0, y0 + ry);
    sh.ConvexArc(x0, y1 - 2 * ry, x0 + 2 * rx, y1, x0, y1 - ry, x0 + rx, y1);
    sh.Edge(x0, y0, x1, y0);
    sh.Edge(x1, y0, x1, y1);
    sh.Edge(x1, y1, x0, y1);
    sh.Edge(x0, y1, x0, y0);
    // The scallops as drawn, the first turned to start at the top edge's end, so that they
    // chain from there round to the bottom edge's.
    sh.KeepClearOf({
        ArcPiece(x1 - 4 * sx, y0, x1 - 2 * sx, y0 + 2 * sy, x1 - 2 * sx, y0 + sy, x1 - 3 * sx, y0)
            .Reversed(),
        ArcPiece(x1 - 3 * sx, y0 + sy, x1 - sx, y0 + 3 * sy, x1 - sx, y0 + 2 * sy, x1 - 2 * sx,
                 y0 + sy),
        ArcPiece(x1 - 2 * sx, y0 + 2 * sy, x1, y0 + 4 * sy, x1 - sx, y0 + 4 * sy, x1 - sx,
                 y0 + 2 * sy),
        ArcPiece(x1 - 4 * sx, y1 - 2 * sy, x1 - 2 * sx, y1, x1 - 3 * sx, y1, x1 - 2 * sx, y1 - sy),
        ArcPiece(x1 - 3 * sx, y1 - 3 * sy, x1 - sx, y1 - sy, x1 - 2 * sx, y1 - sy, x1 - sx,
                 y1 - 2 * sy),
    });
  }

 private:
  int32_t rx;  // left corners' semi-axes
  int32_t ry;
  int32_t sy;  // scallops' semi-axes
  int32_t sx;
};

}  // namespace

std::unique_ptr<Outline> MakeScalloped(int32_t Wd, int32_t Ld) {
  return std::make_unique<Scalloped>(Wd, Ld);
}

}  // namespace tagprint
