// Rectangle: the border of the cell itself.
#include "area.h"
#include "outline.h"

namespace tagprint {
namespace {

class Rectangle final : public Outline {
 public:
  void Draw(Canvas& cv, int32_t x0, int32_t y0, int32_t x1, int32_t y1) const override {
    cv.MoveTo(x0, y0);
    cv.LineTo(x1, y0);
    cv.LineTo(x1, y1);
    cv.LineTo(x0, y1);
    // Ending on the starting corner lets ChainPieces close the four lines into one contour.
    cv.LineTo(x0, y0);
  }

  // Edges follow the order Draw walks, each starting where the last ended.
  void DescribeArea(AreaShape& sh, int32_t x0, int32_t y0, int32_t x1, int32_t y1) const override {
    sh.Edge(x0, y0, x1, y0);
    sh.Edge(x1, y0, x1, y1);
    sh.Edge(x1, y1, x0, y1);
    sh.Edge(x0, y1, x0, y0);
  }
};

}  // namespace

// Both sizes go unused, as the corners passed in fix the shape.
std::unique_ptr<Outline> MakeRectangle(int32_t, int32_t) {
  return std::make_unique<Rectangle>();
}

}  // namespace tagprint
