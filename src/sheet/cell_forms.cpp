#include "cell_forms.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tagprint {

namespace {

bool SameCoordinate(double a, double b) {
  // Near zero the difference counts; elsewhere it is measured against the smaller of the two.
  if (a == 0 || b == 0) return std::abs(a - b) <= 1e-12;
  return std::abs(a - b) * 1e12 <= std::min(std::abs(a), std::abs(b));
}

}  // namespace

bool SamePoint(PointF a, PointF b) {
  return SameCoordinate(a.x, b.x) && SameCoordinate(a.y, b.y);
}

std::vector<PathStep> StrokeSteps(const std::vector<Contour>& contours, double bridge,
                                  PointF origin) {
  std::vector<PathStep> steps;
  PointF at;  // the path's current position
  const auto move = [&](PointF p) {
    steps.push_back({PathVerb::Move, {}, {}, p});
    at = p;
  };
  const auto line = [&](PointF p) {
    if (SamePoint(at, p)) return;  // a line that goes nowhere is no line
    steps.push_back({PathVerb::Line, {}, {}, p});
    at = p;
  };
  const auto near = [bridge](PointF a, PointF b) {
    return std::hypot(a.x - b.x, a.y - b.y) <= bridge;
  };
  const auto shifted = [&](PointF p) { return PointF{p.x - origin.x, p.y - origin.y}; };
  for (const Contour& contour : contours) {
    const PointF start = shifted(contour.pieces.front().from);
    move(start);
    // Whether the contour has been drawn as one subpath so far: only then does closing the
    // current subpath close the contour.
    bool unbroken = true;
    for (const Piece& p : contour.pieces) {
      const PointF from = shifted(p.from);
      const bool joined = near(at, from);
      unbroken = unbroken && joined;
      if (p.isArc) {
        // The arc's start as the curves put it, and the line that bridges a joined gap to it.
        const double cx = (p.left + p.right) / 2.0 - origin.x;
        const double cy = (p.top + p.bottom) / 2.0 - origin.y;
        const double a = (p.right - p.left) / 2.0, b = (p.bottom - p.top) / 2.0;
        const auto point = [&](double t) {
          return PointF{cx + a * std::cos(t), cy - b * std::sin(t)};
        };
        const double t0 = p.start * std::numbers::pi / 180.0;
        if (!joined)
          move(point(t0));
        else if (!SamePoint(at, point(t0)))
          line(point(t0));
        const int parts = std::max(1, static_cast<int>(std::ceil(std::abs(p.sweep) / 45.0)));
        const double step = p.sweep / parts * std::numbers::pi / 180.0;
        const double handle = 4.0 / 3.0 * std::tan(step / 4);
        for (int k = 0; k < parts; ++k) {
          const double t1 = t0 + step * k, t2 = t1 + step;
          const PointF p1 = point(t1), p2 = point(t2);
          const PointF tangent1{-a * std::sin(t1), -b * std::cos(t1)};
          const PointF tangent2{-a * std::sin(t2), -b * std::cos(t2)};
          steps.push_back({PathVerb::Cubic,
                           {p1.x + handle * tangent1.x, p1.y + handle * tangent1.y},
                           {p2.x - handle * tangent2.x, p2.y - handle * tangent2.y},
                           p2});
          at = p2;
        }
      } else {
        if (!joined) move(from);
        if (!SamePoint(at, from)) line(from);
        line(shifted(p.to));
      }
    }
    // Every piece is drawn; what is left is the joint back to the start. A contour drawn as
    // one subpath is closed, so that its ends meet in a join. One broken by a wide gap has
    // its own subpath there, which closing would join to the wrong point: the bridge back is
    // a line of its own.
    if (!contour.closed || !near(at, start)) continue;
    if (unbroken) {
      steps.push_back({PathVerb::Close, {}, {}, start});
      at = start;
    } else if (!SamePoint(at, start)) {
      line(start);
    }
  }
  return steps;
}

PointF CellOrigin(const std::vector<Contour>& contours) {
  BoxF box = Bounds(contours.front());
  for (const Contour& c : contours) {
    const BoxF b = Bounds(c);
    box.left = std::min(box.left, b.left);
    box.top = std::min(box.top, b.top);
  }
  return {std::floor(box.left), std::floor(box.top)};
}

std::vector<Contour> CutContours(const std::vector<Contour>& cell, const BoxF& area) {
  if (!Reaches(cell, area)) return {};
  return ClipContours(cell, area);
}

std::string FixedText(double value, int decimals) {
  // The whole part and the fraction apart, each exact; the fraction scaled in a long double,
  // whose mantissa holds a double's times a power of ten up to 10^3 exactly (64 bits on x86,
  // 113 where it is a quad), so that only a true half rounds away from zero.
  const bool negative = std::signbit(value);
  const double magnitude = std::abs(value);
  const double whole = std::trunc(magnitude);
  long long scale = 1;
  for (int i = 0; i < decimals; ++i) scale *= 10;
  const long double scaled = static_cast<long double>(magnitude - whole) * scale;
  long long fraction = static_cast<long long>(std::floor(scaled));
  if (scaled - fraction >= 0.5L) ++fraction;
  long long integral = static_cast<long long>(whole);
  if (fraction == scale) {
    ++integral;
    fraction = 0;
  }
  std::string digits = std::to_string(fraction);
  digits.insert(0, static_cast<size_t>(decimals) - digits.size(), '0');
  while (!digits.empty() && digits.back() == '0') digits.pop_back();
  std::string text = std::to_string(integral);
  if (!digits.empty()) text += "." + digits;
  if (negative && text != "0") text.insert(0, "-");
  return text;
}

namespace {

std::string SvgPoint(PointF p) {
  return FixedText(p.x, 3) + ',' + FixedText(p.y, 3);
}

}  // namespace

std::string CutPathData(const std::vector<Contour>& cell, const BoxF& area) {
  std::string data;
  const auto add = [&](const std::string& word) {
    if (!data.empty()) data += ' ';
    data += word;
  };
  for (const Contour& contour : CutContours(cell, area)) {
    // Points are compared as written: an arc's end and the next piece's start can differ
    // by a rounding error.
    std::string at = SvgPoint(contour.pieces.front().from);
    add("M" + at);
    for (const Piece& p : contour.pieces) {
      // A cut file gets every joint bridged: the tag is one shape.
      if (SvgPoint(p.from) != at) add("L" + SvgPoint(p.from));
      if (!p.isArc) {
        add("L" + SvgPoint(p.to));
      } else {
        // One elliptical arc per quarter at most: never a whole ellipse, whose ends would
        // coincide, nor a choice left between the two arcs through the same ends. A positive
        // sweep runs counterclockwise on the page, which is the file's negative direction.
        const std::string radii = FixedText((p.right - p.left) / 2.0, 3) + ',' +
                                  FixedText((p.bottom - p.top) / 2.0, 3) +
                                  (p.sweep > 0 ? " 0 0 0 " : " 0 0 1 ");
        const std::vector<double> stops = ArcStops(p.start, p.sweep);
        for (size_t i = 1; i < stops.size(); ++i) {
          const PointF to = i + 1 == stops.size()
                                ? p.to
                                : EllipsePoint(p.left, p.top, p.right, p.bottom, stops[i]);
          add("A" + radii + SvgPoint(to));
        }
      }
      at = SvgPoint(p.to);
    }
    if (contour.closed) add("Z");
  }
  return data;
}

std::vector<bool> PunchHoleContours(const std::vector<Contour>& cell) {
  std::vector<BoxF> boxes;
  for (const Contour& c : cell) boxes.push_back(Bounds(c));
  std::vector<bool> holes(cell.size(), false);
  for (size_t i = 0; i < cell.size(); ++i)
    for (size_t j = 0; j < cell.size(); ++j) {
      const BoxF& a = boxes[i];
      const BoxF& b = boxes[j];
      if (j != i && a.left > b.left && a.right < b.right && a.top > b.top && a.bottom < b.bottom)
        holes[i] = true;
    }
  return holes;
}

std::vector<CutPolyline> CutPolylines(const std::vector<Contour>& cell, const BoxF& area,
                                      int dpi) {
  std::vector<CutPolyline> polylines;
  if (!Reaches(cell, area)) return polylines;
  const double tolerance = std::min(0.25, 0.0005 * dpi);
  // What is cut from a punch hole stays on its layer.
  const std::vector<bool> holes = PunchHoleContours(cell);
  for (size_t i = 0; i < cell.size(); ++i)
    for (const Contour& piece : ClipContours({cell[i]}, area))
      polylines.push_back({holes[i], piece.closed, Flatten(piece, tolerance)});
  return polylines;
}

}  // namespace tagprint
