// Curved Ends: straight top and bottom edges and two convex ends, both arcs of one ellipse
// as wide as the cell and about sqrt(2) times as tall.
#include "area.h"
#include "outline.h"

namespace tagprint {
namespace {

class CurvedEnds final : public Outline {
 public:
  CurvedEnds(int32_t Wd, int32_t Ld) : Wd(Wd), Ld(Ld) {}

  void Draw(Canvas& cv, int32_t x0, int32_t y0, int32_t x1, int32_t y1) const override {
    // (sqrt 2 - 1) / 2 and a little over (1 - 1/sqrt 2) / 2, product first.
    const int32_t ov = Wd * 207 / 1000;
    const int32_t inset = Ld * 147 / 1000;
    cv.Arc(x0, y0 - ov, x1, y1 + ov, x0, y0 - ov, x0, y1 + ov);
    cv.Arc(x0, y0 - ov, x1, y1 + ov, x1, y1 + ov, x1, y0 - ov);
    cv.MoveTo(x0 + inset, y0);
    cv.LineTo(x1 - inset, y0);
    cv.MoveTo(x0 + inset, y1);
    cv.LineTo(x1 - inset, y1);
  }

  // Convex, but the ends' arcs stop up to a few dots short of the straight edges: the outline
  // is taken whole, so that those gaps are closed by short lines as the drawn tag closes them.
  void DescribeArea(AreaShape& sh, int32_t x0, int32_t y0, int32_t x1, int32_t y1) const override {
    const int32_t ov = Wd * 207 / 1000;
    const int32_t inset = Ld * 147 / 1000;
    sh.ConvexOutline({ArcPiece(x0, y0 - ov, x1, y1 + ov, x0, y0 - ov, x0, y1 + ov),
                      ArcPiece(x0, y0 - ov, x1, y1 + ov, x1, y1 + ov, x1, y0 - ov),
                      LinePiece(x0 + inset, y0, x1 - inset, y0),
                      LinePiece(x0 + inset, y1, x1 - inset, y1)});
  }

 private:
  int32_t Wd;
  int32_t Ld;
};

}  // namespace

std::unique_ptr<Outline> MakeCurvedEnds(int32_t Wd, int32_t Ld) {
  return std::make_unique<CurvedEnds>(Wd, Ld);
}

}  // namespace tagprint
