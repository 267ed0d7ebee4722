// Southwestern: the cell's rectangle with each corner cut away as a staircase of two
// square steps.
#include "area.h"
#include "outline.h"

namespace tagprint {
namespace {

class Southwestern final : public Outline {
 public:
  Southwestern(int32_t Wd, int32_t Ld) : s(Wd / 5) {
    if (5 * s > Ld) s = Ld / 5;  // equality keeps the width's step
  }

  void Draw(Canvas& cv, int32_t x0, int32_t y0, int32_t x1, int32_t y1) const override {
    cv.MoveTo(x0 + 2 * s, y0);
    cv.LineTo(x1 - 2 * s, y0);
    cv.LineTo(x1 - 2 * s, y0 + s);
    cv.LineTo(x1 - s, y0 + s);
    cv.LineTo(x1 - s, y0 + 2 * s);
    cv.LineTo(x1, y0 + 2 * s);
    cv.LineTo(x1, y1 - 2 * s);
    cv.LineTo(x1 - s, y1 - 2 * s);
    cv.LineTo(x1 - s, y1 - s);
    cv.LineTo(x1 - 2 * s, y1 - s);
    cv.LineTo(x1 - 2 * s, y1);
    cv.LineTo(x0 + 2 * s, y1);
    cv.LineTo(x0 + 2 * s, y1 - s);
    cv.LineTo(x0 + s, y1 - s);
    cv.LineTo(x0 + s, y1 - 2 * s);
    cv.LineTo(x0, y1 - 2 * s);
    cv.LineTo(x0, y0 + 2 * s);
    cv.LineTo(x0 + s, y0 + 2 * s);
    cv.LineTo(x0 + s, y0 + s);
    cv.LineTo(x0 + 2 * s, y0 + s);
    cv.LineTo(x0 + 2 * s, y0);
  }

  // The cell less its corners' staircases: each corner's three cut-away squares are two boxes
  // that the words keep clear of, as they keep clear of the cell's borders.
  void DescribeArea(AreaShape& sh, int32_t x0, int32_t y0, int32_t x1, int32_t y1) const override {
    sh.Edge(x0, y0, x1, y0);
    sh.Edge(x1, y0, x1, y1);
    sh.Edge(x1, y1, x0, y1);
    sh.Edge(x0, y1, x0, y0);
    sh.KeepClearOfBox(x0, y0, x0 + s, y0 + 2 * s);
    sh.KeepClearOfBox(x0, y0, x0 + 2 * s, y0 + s);
    sh.KeepClearOfBox(x1 - s, y0, x1, y0 + 2 * s);
    sh.KeepClearOfBox(x1 - 2 * s, y0, x1, y0 + s);
    sh.KeepClearOfBox(x0, y1 - 2 * s, x0 + s, y1);
    sh.KeepClearOfBox(x0, y1 - s, x0 + 2 * s, y1);
    sh.KeepClearOfBox(x1 - s, y1 - 2 * s, x1, y1);
    sh.KeepClearOfBox(x1 - 2 * s, y1 - s, x1, y1);
  }

 private:
  int32_t s;  // every stair step, across and down
};

}  // namespace

std::unique_ptr<Outline> MakeSouthwestern(int32_t Wd, int32_t Ld) {
  return std::make_unique<Southwestern>(Wd, Ld);
}

}  // namespace tagprint
