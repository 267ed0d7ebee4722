// Bow Tie: the Curved Ends' two ends, with concave top and bottom edges that are quarters of
// the ellipses centred on the cells above and below.
#include "area.h"
#include "outline.h"

namespace tagprint {
namespace {

class BowTie final : public Outline {
 public:
  explicit BowTie(int32_t Wd) : Wd(Wd) {}

  void Draw(Canvas& cv, int32_t x0, int32_t y0, int32_t x1, int32_t y1) const override {
    const int32_t ov = Wd * 207 / 1000;
    cv.Arc(x0, y0 - ov, x1, y1 + ov, x0, y0 - ov, x0, y1 + ov);
    cv.Arc(x0, y0 - ov, x1, y1 + ov, x1, y1 + ov, x1, y0 - ov);
    cv.Arc(x0, y0 - Wd - ov, x1, y0 + ov, x0, y0 + ov, x1, y0 + ov);
    cv.Arc(x0, y1 - ov, x1, y1 + Wd + ov, x1, y1 - ov, x0, y1 - ov);
  }

  // Inside the ends' ellipse, and clear of the two ellipses whose arcs curve in at the top and
  // bottom (both lie wholly outside the tag, above and below it).
  void DescribeArea(AreaShape& sh, int32_t x0, int32_t y0, int32_t x1, int32_t y1) const override {
    const int32_t ov = Wd * 207 / 1000;
    sh.ConvexArc(x0, y0 - ov, x1, y1 + ov, x0, y0 - ov, x0, y1 + ov);
    sh.ConvexArc(x0, y0 - ov, x1, y1 + ov, x1, y1 + ov, x1, y0 - ov);
    sh.KeepClearOfEllipse(x0, y0 - Wd - ov, x1, y0 + ov);
    sh.KeepClearOfEllipse(x0, y1 - ov, x1, y1 + Wd + ov);
  }

 private:
  int32_t Wd;
};

}  // namespace

std::unique_ptr<Outline> MakeBowTie(int32_t Wd, int32_t) {
  return std::make_unique<BowTie>(Wd);
}

}  // namespace tagprint
