#include "sheet_match.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tagprint::test {

namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;

void AddLine(std::vector<Point>& out, Point from, Point to, double step) {
  const double length = std::hypot(to.x - from.x, to.y - from.y);
  const int n = std::max(1, static_cast<int>(std::ceil(length / step)));
  for (int i = 0; i <= n; ++i) {
    const double t = static_cast<double>(i) / n;
    out.push_back({from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t});
  }
}

// The ellipse inscribed in the box, from the ray through (x3, y3) counterclockwise on the page
// to the ray through (x4, y4). A point of the ellipse is (cx + a cos t, cy - b sin t); the ray
// at page angle theta meets it at the t with tan t = (a / b) tan theta.
void AddArc(std::vector<Point>& out, const Call& c, double step) {
  const double left = std::min(c.v[0], c.v[2]), right = std::max(c.v[0], c.v[2]);
  const double top = std::min(c.v[1], c.v[3]), bottom = std::max(c.v[1], c.v[3]);
  const double cx = (left + right) / 2, cy = (top + bottom) / 2;
  const double a = (right - left) / 2, b = (bottom - top) / 2;
  auto param = [&](double x, double y) {
    const double theta = std::atan2(-(y - cy), x - cx);  // counterclockwise on the page
    return std::atan2(a * std::sin(theta), b * std::cos(theta));
  };
  const double start = param(c.v[4], c.v[5]);
  double sweep = std::fmod(param(c.v[6], c.v[7]) - start, kTwoPi);
  if (sweep <= 1e-12) sweep += kTwoPi;  // equal rays: the whole ellipse
  const double radius = std::max({a, b, 1.0});
  const int n = std::max(4, static_cast<int>(std::ceil(sweep * radius / step)));
  for (int i = 0; i <= n; ++i) {
    const double t = start + sweep * i / n;
    out.push_back({cx + a * std::cos(t), cy - b * std::sin(t)});
  }
}

bool Ink(const QImage& page, int x, int y) {
  return x >= 0 && y >= 0 && x < page.width() && y < page.height() &&
         page.constScanLine(y)[x] < 128;
}

}  // namespace

std::vector<Point> StrokePoints(const std::vector<Call>& calls, double step) {
  std::vector<Point> out;
  Point position{0, 0};
  for (const Call& c : calls) {
    switch (c.kind) {
      case Call::Move:
        position = {static_cast<double>(c.v[0]), static_cast<double>(c.v[1])};
        break;
      case Call::Line: {
        const Point to{static_cast<double>(c.v[0]), static_cast<double>(c.v[1])};
        AddLine(out, position, to, step);
        position = to;
        break;
      }
      case Call::ArcCall:
        AddArc(out, c, step);
        break;
      default:
        break;
    }
  }
  return out;
}

PageMatch MatchPage(const QImage& image, const std::vector<Call>& calls, const Placement& where,
                    double reachDots, double bandDots) {
  const QImage page = image.convertToFormat(QImage::Format_Grayscale8);
  const double pxPerDot = std::max(where.pixelsPerDotX, where.pixelsPerDotY);
  const std::vector<Point> points = StrokePoints(calls, 0.5 / pxPerDot);
  auto toPixel = [&](Point p) {
    return Point{where.left + p.x * where.pixelsPerDotX, where.top + p.y * where.pixelsPerDotY};
  };
  PageMatch m;
  auto note = [&](const QString& what, double x, double y) {
    if (m.firstProblems.count('\n') < 8)
      m.firstProblems +=
          QStringLiteral("%1 at (%2, %3)\n").arg(what).arg(x, 0, 'f', 1).arg(y, 0, 'f', 1);
  };

  // The band of pixels near some stroke point; strokes outside the area are in it too, but
  // their ink is counted as outside below.
  const int w = page.width(), h = page.height();
  const bool clipped = where.clipRight > where.clipLeft;
  std::vector<uint8_t> band(static_cast<size_t>(w) * h, 0);
  const int bandPx = static_cast<int>(std::ceil(bandDots * pxPerDot));
  const int reachPx = static_cast<int>(std::ceil(reachDots * pxPerDot));
  for (const Point& p : points) {
    const Point q = toPixel(p);
    const int px = static_cast<int>(std::floor(q.x)), py = static_cast<int>(std::floor(q.y));
    for (int y = std::max(0, py - bandPx); y <= std::min(h - 1, py + bandPx); ++y)
      for (int x = std::max(0, px - bandPx); x <= std::min(w - 1, px + bandPx); ++x)
        band[static_cast<size_t>(y) * w + x] = 1;

    // The pen's outer half on the area's border is clipped: only points well inside must show.
    if (p.x < 1 || p.y < 1 || p.x > where.areaWidth - 1 || p.y > where.areaHeight - 1) continue;
    if (clipped && (q.x < where.clipLeft + pxPerDot || q.y < where.clipTop + pxPerDot ||
                    q.x > where.clipRight - pxPerDot || q.y > where.clipBottom - pxPerDot))
      continue;
    ++m.sampled;
    bool found = false;
    for (int y = py - reachPx; y <= py + reachPx && !found; ++y)
      for (int x = px - reachPx; x <= px + reachPx && !found; ++x) found = Ink(page, x, y);
    if (!found) {
      ++m.missing;
      note(QStringLiteral("no ink for the stroke"), p.x, p.y);
    }
  }

  // Two pixels of slack on each side: the area's edges fall between pixels, and the way to
  // the printer through PostScript rounds the clip to a tenth of a point.
  const double areaLeft = (clipped ? where.clipLeft : where.left) - 2;
  const double areaTop = (clipped ? where.clipTop : where.top) - 2;
  const double areaRight =
      (clipped ? where.clipRight : where.left + where.areaWidth * where.pixelsPerDotX) + 2;
  const double areaBottom =
      (clipped ? where.clipBottom : where.top + where.areaHeight * where.pixelsPerDotY) + 2;
  for (int y = 0; y < h; ++y) {
    const uchar* row = page.constScanLine(y);
    for (int x = 0; x < w; ++x) {
      if (row[x] >= 128) continue;
      const double dotX = (x - where.left) / where.pixelsPerDotX;
      const double dotY = (y - where.top) / where.pixelsPerDotY;
      if (x < areaLeft || y < areaTop || x + 1 > areaRight || y + 1 > areaBottom) {
        ++m.outside;
        note(QStringLiteral("ink outside the printable area"), dotX, dotY);
      } else if (!band[static_cast<size_t>(y) * w + x]) {
        ++m.strays;
        note(QStringLiteral("ink away from every stroke"), dotX, dotY);
      }
    }
  }
  return m;
}

}  // namespace tagprint::test
