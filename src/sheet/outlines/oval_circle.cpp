// Oval/Circle: the ellipse inscribed in the cell, drawn as two halves split along the
// cell's diagonal, the way the punch hole is drawn.
#include "area.h"
#include "outline.h"

namespace tagprint {
namespace {

class OvalCircle final : public Outline {
 public:
  void Draw(Canvas& cv, int32_t x0, int32_t y0, int32_t x1, int32_t y1) const override {
    cv.Arc(x0, y0, x1, y1, x0, y0, x1, y1);
    cv.Arc(x0, y0, x1, y1, x1, y1, x0, y0);
  }

  void DescribeArea(AreaShape& sh, int32_t x0, int32_t y0, int32_t x1, int32_t y1) const override {
    sh.ConvexArc(x0, y0, x1, y1, x0, y0, x1, y1);
    sh.ConvexArc(x0, y0, x1, y1, x1, y1, x0, y0);
  }
};

}  // namespace

std::unique_ptr<Outline> MakeOvalCircle(int32_t, int32_t) {
  return std::make_unique<OvalCircle>();
}

}  // namespace tagprint
