// Tapered: full width at the left end, narrowing to about a third at the right end.
#include "area.h"
#include "outline.h"

namespace tagprint {
namespace {

class Tapered final : public Outline {
 public:
  explicit Tapered(int32_t Wd) : taper(Wd / 3) {}

  void Draw(Canvas& cv, int32_t x0, int32_t y0, int32_t x1, int32_t y1) const override {
    cv.MoveTo(x0, y0);
    cv.LineTo(x1, y0 + taper);
    cv.LineTo(x1, y1 - taper);
    cv.LineTo(x0, y1);
    cv.LineTo(x0, y0);
  }

  void DescribeArea(AreaShape& sh, int32_t x0, int32_t y0, int32_t x1, int32_t y1) const override {
    sh.Edge(x0, y0, x1, y0 + taper);
    sh.Edge(x1, y0 + taper, x1, y1 - taper);
    sh.Edge(x1, y1 - taper, x0, y1);
    sh.Edge(x0, y1, x0, y0);
  }

 private:
  int32_t taper;  // how far the right end is set in from top and bottom
};

}  // namespace

std::unique_ptr<Outline> MakeTapered(int32_t Wd, int32_t) {
  return std::make_unique<Tapered>(Wd);
}

}  // namespace tagprint
