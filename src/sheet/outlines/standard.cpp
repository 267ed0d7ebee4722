// Standard: a rectangle filling the cell, its right end's two corners cut off diagonally.
#include "area.h"
#include "outline.h"

namespace tagprint {
namespace {

class Standard final : public Outline {
 public:
  Standard(int32_t Wd, int32_t Ld) : c(15 * Wd / 100) {
    // Only a printer with more dots across than down can make the cut longer than the tag;
    // the cap keeps the top and bottom edges from running backwards.
    if (c > Ld) c = Ld;
  }

  void Draw(Canvas& cv, int32_t x0, int32_t y0, int32_t x1, int32_t y1) const override {
    cv.MoveTo(x0, y0);
    cv.LineTo(x1 - c, y0);
    cv.LineTo(x1, y0 + c);
    cv.LineTo(x1, y1 - c);
    cv.LineTo(x1 - c, y1);
    cv.LineTo(x0, y1);
    cv.LineTo(x0, y0);
  }

  // Convex: the words keep clear of all six edges.
  void DescribeArea(AreaShape& sh, int32_t x0, int32_t y0, int32_t x1, int32_t y1) const override {
    sh.Edge(x0, y0, x1 - c, y0);
    sh.Edge(x1 - c, y0, x1, y0 + c);
    sh.Edge(x1, y0 + c, x1, y1 - c);
    sh.Edge(x1, y1 - c, x1 - c, y1);
    sh.Edge(x1 - c, y1, x0, y1);
    sh.Edge(x0, y1, x0, y0);
  }

 private:
  int32_t c;  // the corner cut, both legs
};

}  // namespace

std::unique_ptr<Outline> MakeStandard(int32_t Wd, int32_t Ld) {
  return std::make_unique<Standard>(Wd, Ld);
}

}  // namespace tagprint
