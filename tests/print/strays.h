// Comparing two rasters of the same sheet, allowing for a pixel of anti-aliasing either way.
#pragma once
#include <QImage>
#include <cstddef>

namespace tagprint {

// Pixels dark in `a` with no dark pixel of `b` within one pixel.
inline size_t Strays(const QImage& a, const QImage& b) {
  size_t strays = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      if (qGray(a.pixel(x, y)) >= 128) continue;
      bool near = false;
      for (int dy = -1; dy <= 1 && !near; ++dy)
        for (int dx = -1; dx <= 1 && !near; ++dx)
          near = b.valid(x + dx, y + dy) && qGray(b.pixel(x + dx, y + dy)) < 128;
      strays += !near;
    }
  return strays;
}

}  // namespace tagprint
