// One tag kind's outline: its per-sheet values are worked out when it is made (once per sheet,
// before the document opens), then Draw is called for every cell of the grid.
#pragma once
#include <cstdint>
#include <memory>

#include "../canvas.h"

namespace tagprint {

class AreaShape;

class Outline {
 public:
  virtual ~Outline() = default;
  // Draws the whole outline of the cell (x0,y0)-(x1,y1). Keeps no state between cells.
  virtual void Draw(Canvas& canvas, int32_t x0, int32_t y0, int32_t x1, int32_t y1) const = 0;
  // Describes the same tag in the same cell as room for words (see area.h): the limits that
  // keep a rectangle inside it, from the same per-sheet values as Draw.
  virtual void DescribeArea(AreaShape& shape, int32_t x0, int32_t y0, int32_t x1,
                            int32_t y1) const = 0;
};

// One maker per kind, each in its own file. Wd and Ld are the tag's width and length in dots.
using OutlineMaker = std::unique_ptr<Outline> (*)(int32_t Wd, int32_t Ld);

std::unique_ptr<Outline> MakeStandard(int32_t Wd, int32_t Ld);
std::unique_ptr<Outline> MakeRoundedCorners(int32_t Wd, int32_t Ld);
std::unique_ptr<Outline> MakeCurvedEnds(int32_t Wd, int32_t Ld);
std::unique_ptr<Outline> MakeBowTie(int32_t Wd, int32_t Ld);
std::unique_ptr<Outline> MakeRectangle(int32_t Wd, int32_t Ld);
std::unique_ptr<Outline> MakeOvalCircle(int32_t Wd, int32_t Ld);
std::unique_ptr<Outline> MakeScalloped(int32_t Wd, int32_t Ld);
std::unique_ptr<Outline> MakeTriangle(int32_t Wd, int32_t Ld);
std::unique_ptr<Outline> MakeSouthwestern(int32_t Wd, int32_t Ld);
std::unique_ptr<Outline> MakeTapered(int32_t Wd, int32_t Ld);

}  // namespace tagprint
