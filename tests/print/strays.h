// Comparing two rasters of the same sheet, allowing for a pixel of anti-aliasing either way.
#pragma once
#include <QImage>
#include <cstddef>

namespace tagprint {

// Pixels dark in `a` with no dark pixel of `b` within one pixel.
inline size_t Strays(const QImage& a, const QImage& b) {
  const QImage ga = a.convertToFormat(QImage::Format_Grayscale8);
  const QImage gb = b.convertToFormat(QImage::Format_Grayscale8);
  const auto dark = [&gb](int x, int y) { return gb.valid(x, y) && gb.constScanLine(y)[x] < 128; };
  size_t strays = 0;
  for (int y = 0; y < ga.height(); ++y) {
    const uchar* row = ga.constScanLine(y);
    for (int x = 0; x < ga.width(); ++x) {
      if (row[x] >= 128) continue;
      bool near = false;
      for (int dy = -1; dy <= 1 && !near; ++dy)
        for (int dx = -1; dx <= 1 && !near; ++dx) near = dark(x + dx, y + dy);
      strays += !near;
    }
  }
  return strays;
}

}  // namespace tagprint
