#include "area.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tagprint {

namespace {

__extension__ typedef __int128 Wide;

// The least whole k >= 0 with k * k >= n.
Wide CeilSqrt(Wide n) {
  if (n <= 0) return 0;
  Wide k = static_cast<Wide>(std::sqrt(static_cast<double>(n)));
  while (k > 0 && (k - 1) * (k - 1) >= n) --k;
  while (k * k < n) ++k;
  return k;
}

Wide FloorDiv(Wide a, Wide b) {  // b > 0
  Wide q = a / b;
  if (a % b != 0 && a < 0) --q;
  return q;
}

Wide CeilDiv(Wide a, Wide b) {  // b > 0
  return -FloorDiv(-a, b);
}

// A position worked out in floating point, brought into the 32-bit range before rounding.
int64_t Floor(double x) {
  return static_cast<int64_t>(std::floor(std::clamp(x, -4e9, 4e9)));
}
int64_t Ceil(double x) {
  return static_cast<int64_t>(std::ceil(std::clamp(x, -4e9, 4e9)));
}

int32_t Clamp32(Wide v) {
  return static_cast<int32_t>(std::clamp<Wide>(v, INT32_MIN, INT32_MAX));
}

// Where the disc of radius r round `c` crosses the row y, if it does.
void DiscAcross(PointF c, double r, double y, double& lo, double& hi) {
  const double dy = y - c.y;
  if (std::abs(dy) >= r) return;
  const double w = std::sqrt(r * r - dy * dy);
  lo = std::min(lo, c.x - w);
  hi = std::max(hi, c.x + w);
}

// The stretch of row y nearer than r to the segment a-b: the two discs at its ends and the
// band swept along it, whose sides are the segment moved r either way.
void CapsuleAcross(PointF a, PointF b, double r, double y, double& lo, double& hi) {
  DiscAcross(a, r, y, lo, hi);
  DiscAcross(b, r, y, lo, hi);
  const double dx = b.x - a.x, dy = b.y - a.y, len = std::hypot(dx, dy);
  if (len == 0 || dy == 0) return;  // a level segment's band lies between its discs
  const double nx = -dy / len, ny = dx / len;
  for (double s : {r, -r}) {
    const double t = (y - a.y - s * ny) / dy;
    if (t < 0 || t > 1) continue;
    const double x = a.x + s * nx + t * dx;
    lo = std::min(lo, x);
    hi = std::max(hi, x);
  }
}

}  // namespace

AreaShape::AreaShape(int32_t x0, int32_t y0, int32_t x1, int32_t y1)
    : cx2_(int64_t{x0} + x1), cy2_(int64_t{y0} + y1) {}

void AreaShape::Edge(int32_t ax, int32_t ay, int32_t bx, int32_t by) {
  const int64_t dx = int64_t{bx} - ax, dy = int64_t{by} - ay;
  if (dx == 0 && dy == 0) return;
  // The cross product of the edge with the way to the cell's middle says which side is in.
  const Wide inside = Wide{dx} * (cy2_ - 2 * int64_t{ay}) - Wide{dy} * (cx2_ - 2 * int64_t{ax});
  exact_.push_back({ax, ay, dx, dy, dx * dx + dy * dy, inside >= 0 ? 1 : -1});
}

void AreaShape::AddFloatEdge(PointF a, PointF b, double spare) {
  const double dx = b.x - a.x, dy = b.y - a.y, len = std::hypot(dx, dy);
  if (len < 1e-9) return;
  double nx = -dy / len, ny = dx / len;
  if (nx * (cx2_ / 2.0 - a.x) + ny * (cy2_ / 2.0 - a.y) < 0) {
    nx = -nx;
    ny = -ny;
  }
  floats_.push_back({a.x, a.y, nx, ny, spare});
}

void AreaShape::AddChords(const Piece& piece, std::vector<PointF>& points) const {
  // A chord over dt radians of an ellipse strays at most dt^2 / 8 times its larger semi-axis.
  const double r = std::max(piece.right - piece.left, piece.bottom - piece.top) / 2.0;
  const double step = r > 0 ? std::sqrt(8.0 * kChordStray / r) * 180.0 / std::numbers::pi : 90.0;
  const int n = std::max(1, static_cast<int>(std::ceil(std::abs(piece.sweep) / step)));
  points.push_back(piece.from);
  for (int i = 1; i < n; ++i)
    points.push_back(EllipsePoint(piece.left, piece.top, piece.right, piece.bottom,
                                  piece.start + piece.sweep * i / n));
  points.push_back(piece.to);
}

void AreaShape::ConvexArc(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3,
                          int32_t x4, int32_t y4) {
  std::vector<PointF> points;
  AddChords(ArcPiece(x1, y1, x2, y2, x3, y3, x4, y4), points);
  for (size_t i = 0; i + 1 < points.size(); ++i)
    AddFloatEdge(points[i], points[i + 1], kCurveSpare);
}

void AreaShape::ConvexOutline(std::vector<Piece> pieces) {
  for (const Contour& contour : ChainPieces(std::move(pieces))) {
    // The polygon of the contour: lines as they are, arcs as chords, and the short lines that
    // close its gaps.
    std::vector<PointF> points;
    std::vector<bool> straight;  // whether the edge from points[i] is one of the outline's lines
    std::vector<bool> gap;       // or a line closing a gap between pieces
    for (const Piece& p : contour.pieces) {
      if (!points.empty() &&
          (points.back().x != p.from.x || points.back().y != p.from.y)) {  // a gap closed
        straight.push_back(false);
        gap.push_back(true);
      } else if (!points.empty())
        points.pop_back();
      if (p.isArc) {
        const size_t first = points.size();
        AddChords(p, points);
        straight.insert(straight.end(), points.size() - first - 1, false);
        gap.insert(gap.end(), points.size() - first - 1, false);
      } else {
        points.insert(points.end(), {p.from, p.to});
        straight.push_back(true);
        gap.push_back(false);
      }
    }
    if (contour.closed) {
      if (points.back().x == points.front().x && points.back().y == points.front().y)
        points.pop_back();
      else {
        straight.push_back(false);
        gap.push_back(true);
      }
    }
    const size_t n = points.size();
    for (size_t i = 0; i < straight.size(); ++i) {
      const PointF a = points[i], b = points[(i + 1) % n];
      // An edge with the whole polygon on its inner side bounds the area as a half-plane. A
      // gap's line can turn back on the piece before it, leaving a notch; the edges beside a
      // notch are kept clear of as segments, which is exact where a half-plane would cut into
      // the tag.
      const double dx = b.x - a.x, dy = b.y - a.y;
      const double centre = dx * (cy2_ / 2.0 - a.y) - dy * (cx2_ / 2.0 - a.x);
      const double slack = 1e-9 * std::hypot(dx, dy);
      bool hull = true;
      for (const PointF q : points) {
        const double side = dx * (q.y - a.y) - dy * (q.x - a.x);
        if (centre > 0 ? side < -slack : side > slack) hull = false;
      }
      // A chord keeps the spare; a line, or a gap's line, is as drawn.
      const double spare = straight[i] || gap[i] ? 0.0 : kCurveSpare;
      if (!hull)
        segments_.push_back({a, b, spare});
      else if (straight[i])
        Edge(static_cast<int32_t>(a.x), static_cast<int32_t>(a.y), static_cast<int32_t>(b.x),
             static_cast<int32_t>(b.y));
      else
        AddFloatEdge(a, b, spare);
    }
  }
}

void AreaShape::KeepClearOfEllipse(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  ellipses_.push_back({left, top, right, bottom});
}

void AreaShape::KeepClearOfBox(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  boxes_.push_back({left, top, right, bottom});
}

void AreaShape::KeepClearOf(std::vector<Piece> pieces) {
  for (const Contour& contour : ChainPieces(std::move(pieces))) {
    std::vector<PointF> points;
    for (const Piece& p : contour.pieces) {
      if (p.isArc)
        AddChords(p, points);
      else
        points.insert(points.end(), {p.from, p.to});
    }
    // Consecutive points are chords, or the short joints between pieces.
    for (size_t i = 0; i + 1 < points.size(); ++i)
      segments_.push_back({points[i], points[i + 1], kCurveSpare});
  }
}

AreaShape::Band AreaShape::Fit(int32_t top, int32_t bottom, int32_t margin) const {
  Band band;
  const int32_t rows[2] = {top, bottom};
  const Wide m = margin;
  for (const ExactEdge& e : exact_) {
    // Inside by the margin: side * cross >= margin * length, both sides whole numbers.
    const Wide k = CeilSqrt(m * m * e.k2);
    const Wide p = -e.side * e.dy;  // the cross product's share of x
    for (int32_t y : rows) {
      const Wide q = e.side * (Wide{e.dx} * (y - e.ay) + Wide{e.dy} * e.ax);
      if (p > 0)
        band.left = std::max(band.left, Clamp32(CeilDiv(k - q, p)));
      else if (p < 0)
        band.right = std::min(band.right, Clamp32(FloorDiv(q - k, -p)));
      else if (q < k)
        band.none = true;
    }
  }
  for (const FloatEdge& e : floats_) {
    for (int32_t y : rows) {
      const double need =
          margin + e.spare + e.nx * e.px + e.ny * e.py - e.ny * y;  // nx * x >= need
      if (e.nx > 1e-12)
        band.left = std::max<int64_t>(band.left, Ceil(need / e.nx));
      else if (e.nx < -1e-12)
        band.right = std::min<int64_t>(band.right, Floor(need / e.nx));
      else if (need > 0)
        band.none = true;
    }
  }
  for (const Box& b : boxes_) {
    const int64_t gapDown =
        std::max<int64_t>({0, int64_t{b.top} - bottom, int64_t{top} - b.bottom});
    if (gapDown >= margin) continue;
    const int64_t across = static_cast<int64_t>(CeilSqrt(m * m - Wide{gapDown} * gapDown));
    band.Exclude(double(b.left - across), double(b.right + across));
  }
  for (const Segment& s : segments_) {
    const double r = margin + s.spare;
    if (std::min(s.a.y, s.b.y) - r >= bottom || std::max(s.a.y, s.b.y) + r <= top) continue;
    double lo = INFINITY, hi = -INFINITY;
    CapsuleAcross(s.a, s.b, r, top, lo, hi);
    CapsuleAcross(s.a, s.b, r, bottom, lo, hi);
    // Between the two rows the capsule reaches furthest at its ends' discs' sides.
    for (PointF c : {s.a, s.b})
      if (c.y >= top && c.y <= bottom) {
        lo = std::min(lo, c.x - r);
        hi = std::max(hi, c.x + r);
      }
    if (lo < hi) band.Exclude(lo, hi);
  }
  for (const Box& e : ellipses_) {
    // The ellipse lies above or below the band; the rows nearest it are the band's top or its
    // bottom, and the row there comes within r of the ellipse over the width of the curve
    // parallel to it at r, which is found by halving along the quarter facing the band.
    const double r = margin + kCurveSpare;
    const double a = (e.right - e.left) / 2.0, b = (e.bottom - e.top) / 2.0;
    const double cx = (e.left + e.right) / 2.0, cy = (e.top + e.bottom) / 2.0;
    const double reach = cy < top ? top - cy : cy - bottom;  // from the centre to the row
    if (reach >= b + r) continue;
    const auto parallel = [&](double t, double& x, double& y) {  // t from the side to the tip
      const double gx = std::cos(t) / a, gy = std::sin(t) / b, g = std::hypot(gx, gy);
      x = a * std::cos(t) + r * gx / g;
      y = b * std::sin(t) + r * gy / g;
    };
    double half = a + r;  // the row passes the centre's side: the whole width
    if (reach > 0) {
      double lo = 0, hi = std::numbers::pi / 2, x = 0, y = 0;
      for (int i = 0; i < 60; ++i) {
        const double t = (lo + hi) / 2;
        parallel(t, x, y);
        (y < reach ? lo : hi) = t;
      }
      parallel(lo, x, y);  // the wider side of the crossing
      half = x;
    }
    band.Exclude(cx - half, cx + half);
  }
  if (band.left > band.right) band.none = true;
  return band;
}

std::pair<int32_t, int32_t> AreaShape::Band::Widest() {
  std::pair<int32_t, int32_t> best{0, -1};
  if (none) return best;
  std::sort(outside.begin(), outside.end());
  int64_t from = left;
  const auto consider = [&](int64_t to) {
    to = std::min<int64_t>(to, right);
    if (to - from > int64_t{best.second} - best.first)
      best = {static_cast<int32_t>(from), static_cast<int32_t>(to)};
  };
  for (const auto& [lo, hi] : outside) {
    consider(Floor(lo));
    from = std::max(from, Ceil(hi));
  }
  consider(right);
  return best;
}

}  // namespace tagprint
