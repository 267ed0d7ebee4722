// Rounded Corners: the cell's rectangle with each corner rounded by a quarter ellipse.
#include "area.h"
#include "outline.h"

namespace tagprint {
namespace {

class RoundedCorners final : public Outline {
 public:
  // The radii follow each side separately: a tenth of the length across, of the width down.
  RoundedCorners(int32_t Wd, int32_t Ld) : rx(Ld / 10), ry(Wd / 10) {}

  void Draw(Canvas& cv, int32_t x0, int32_t y0, int32_t x1, int32_t y1) const override {
    cv.Arc(x0, y0, x0 + 2 * rx, y0 + 2 * ry, x0 + rx, y0, x0, y0 + ry);
    cv.Arc(x1 - 2 * rx, y0, x1, y0 + 2 * ry, x1, y0 + ry, x1 - rx, y0);
    cv.Arc(x0, y1 - 2 * ry, x0 + 2 * rx, y1, x0, y1 - ry, x0 + rx, y1);
    cv.Arc(x1 - 2 * rx, y1 - 2 * ry, x1, y1, x1 - rx, y1, x1, y1 - ry);
    cv.MoveTo(x0 + rx, y0);
    cv.LineTo(x1 - rx, y0);
    cv.MoveTo(x1, y0 + ry);
    cv.LineTo(x1, y1 - ry);
    cv.MoveTo(x1 - rx, y1);
    cv.LineTo(x0 + rx, y1);
    cv.MoveTo(x0, y1 - ry);
    cv.LineTo(x0, y0 + ry);
  }

  // Convex: the four corners' arcs and the cell's four borders, which the edges lie on.
  void DescribeArea(AreaShape& sh, int32_t x0, int32_t y0, int32_t x1, int32_t y1) const override {
    sh.ConvexArc(x0, y0, x0 + 2 * rx, y0 + 2 * ry, x0 + rx, y0, x0, y0 + ry);
    sh.ConvexArc(x1 - 2 * rx, y0, x1, y0 + 2 * ry, x1, y0 + ry, x1 - rx, y0);
    sh.ConvexArc(x0, y1 - 2 * ry, x0 + 2 * rx, y1, x0, y1 - ry, x0 + rx, y1);
    sh.ConvexArc(x1 - 2 * rx, y1 - 2 * ry, x1, y1, x1 - rx, y1, x1, y1 - ry);
    sh.Edge(x0, y0, x1, y0);
    sh.Edge(x1, y0, x1, y1);
    sh.Edge(x1, y1, x0, y1);
    sh.Edge(x0, y1, x0, y0);
  }

 private:
  int32_t rx;
  int32_t ry;
};

}  // namespace

std::unique_ptr<Outline> MakeRoundedCorners(int32_t Wd, int32_t Ld) {
  return std::make_unique<RoundedCorners>(Wd, Ld);
}

}  // namespace tagprint
