// Triangle: base on the cell's left border, apex at the middle of its right border.
#include "area.h"
#include "outline.h"

namespace tagprint {
namespace {

class Triangle final : public Outline {
 public:
  explicit Triangle(int32_t Wd) : Wd(Wd) {}

  void Draw(Canvas& cv, int32_t x0, int32_t y0, int32_t x1, int32_t y1) const override {
    const int32_t mid = y0 + Wd / 2;  // an odd width puts the apex a dot nearer the top
    cv.MoveTo(x0, y0);
    cv.LineTo(x1, mid);
    cv.LineTo(x0, y1);
    cv.LineTo(x0, y0);
  }

  void DescribeArea(AreaShape& sh, int32_t x0, int32_t y0, int32_t x1, int32_t y1) const override {
    const int32_t mid = y0 + Wd / 2;
    sh.Edge(x0, y0, x1, mid);
    sh.Edge(x1, mid, x0, y1);
    sh.Edge(x0, y1, x0, y0);
  }

 private:
  int32_t Wd;
};

}  // namespace

std::unique_ptr<Outline> MakeTriangle(int32_t Wd, int32_t) {
  return std::make_unique<Triangle>(Wd);
}

}  // namespace tagprint
