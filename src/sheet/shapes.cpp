#include "shapes.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tagprint {

namespace {

double Distance(PointF a, PointF b) {
  return std::hypot(a.x - b.x, a.y - b.y);
}

double Radians(double degrees) {
  return degrees * std::numbers::pi / 180.0;
}

PointF ArcPoint(const Piece& arc, double degrees) {
  return EllipsePoint(arc.left, arc.top, arc.right, arc.bottom, degrees);
}

}  // namespace

std::vector<double> ArcStops(double start, double sweep) {
  std::vector<double> stops{start};
  const double end = start + sweep;
  if (sweep > 0) {
    for (double q = std::floor(start / 90.0 + 1) * 90.0; q < end; q += 90.0) stops.push_back(q);
  } else if (sweep < 0) {
    for (double q = std::ceil(start / 90.0 - 1) * 90.0; q > end; q -= 90.0) stops.push_back(q);
  }
  stops.push_back(end);
  return stops;
}

Piece Piece::Reversed() const {
  Piece r = *this;
  std::swap(r.from, r.to);
  if (isArc) {
    r.start = start + sweep;
    r.sweep = -sweep;
  }
  return r;
}

Piece LinePiece(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  Piece p;
  p.from = {double(x0), double(y0)};
  p.to = {double(x1), double(y1)};
  return p;
}

double ParametricAngle(double dx, double dy, double a, double b) {
  // A point at parametric angle t is (a cos t, -b sin t) from the centre on the page; the ray
  // (dx, dy) meets the ellipse where tan t = (-dy * a) / (dx * b).
  return std::atan2(-dy * a, dx * b) * 180.0 / std::numbers::pi;
}

PointF EllipsePoint(double left, double top, double right, double bottom, double degrees) {
  const double t = Radians(degrees);
  return {(left + right) / 2.0 + (right - left) / 2.0 * std::cos(t),
          (top + bottom) / 2.0 - (bottom - top) / 2.0 * std::sin(t)};
}

Piece ArcPiece(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3, int32_t x4,
               int32_t y4) {
  Piece p;
  p.isArc = true;
  p.left = std::min(x1, x2);
  p.right = std::max(x1, x2);
  p.top = std::min(y1, y2);
  p.bottom = std::max(y1, y2);
  const double a = (p.right - p.left) / 2.0;
  const double b = (p.bottom - p.top) / 2.0;
  const double cx = (p.left + p.right) / 2.0;
  const double cy = (p.top + p.bottom) / 2.0;
  p.start = ParametricAngle(x3 - cx, y3 - cy, a, b);
  const double end = ParametricAngle(x4 - cx, y4 - cy, a, b);
  // Counterclockwise on the page is the positive direction; equal rays make a whole turn.
  p.sweep = std::fmod(end - p.start, 360.0);
  if (p.sweep <= 0.0) p.sweep += 360.0;
  p.from = ArcPoint(p, p.start);
  p.to = ArcPoint(p, p.start + p.sweep);
  return p;
}

std::vector<Contour> ChainPieces(std::vector<Piece> pieces) {
  std::vector<Contour> contours;
  if (pieces.empty()) return contours;
  BoxF box{pieces[0].from.x, pieces[0].from.y, pieces[0].from.x, pieces[0].from.y};
  for (const Piece& p : pieces) {
    for (PointF q : {p.from, p.to}) {
      box.left = std::min(box.left, q.x);
      box.right = std::max(box.right, q.x);
      box.top = std::min(box.top, q.y);
      box.bottom = std::max(box.bottom, q.y);
    }
  }
  const double tolerance = std::max(6.0, 0.001 * ((box.right - box.left) + (box.bottom - box.top)));

  std::vector<bool> used(pieces.size(), false);
  for (size_t first = 0; first < pieces.size(); ++first) {
    if (used[first]) continue;
    used[first] = true;
    Contour contour;
    contour.pieces.push_back(pieces[first]);
    for (;;) {
      const PointF end = contour.pieces.back().to;
      double nearest = INFINITY;
      size_t next = pieces.size();
      bool turn = false;
      for (size_t i = first + 1; i < pieces.size(); ++i) {
        if (used[i]) continue;
        const double dFrom = Distance(end, pieces[i].from);
        const double dTo = Distance(end, pieces[i].to);
        if (std::min(dFrom, dTo) < nearest) {
          nearest = std::min(dFrom, dTo);
          next = i;
          turn = dTo < dFrom;
        }
      }
      // One piece closes alone only when it is a whole ellipse; a dot is no shape.
      const bool canClose =
          contour.pieces.size() > 1 || (contour.pieces[0].isArc && contour.pieces[0].sweep >= 360);
      const double toStart = Distance(end, contour.pieces.front().from);
      if (canClose && toStart <= tolerance && toStart <= nearest) {
        contour.closed = true;
        break;
      }
      if (next == pieces.size() || nearest > tolerance) break;
      used[next] = true;
      contour.pieces.push_back(turn ? pieces[next].Reversed() : pieces[next]);
    }
    contours.push_back(std::move(contour));
  }
  return contours;
}

BoxF Bounds(const Contour& contour) {
  BoxF box{INFINITY, INFINITY, -INFINITY, -INFINITY};
  auto take = [&](PointF q) {
    box.left = std::min(box.left, q.x);
    box.right = std::max(box.right, q.x);
    box.top = std::min(box.top, q.y);
    box.bottom = std::max(box.bottom, q.y);
  };
  for (const Piece& p : contour.pieces) {
    take(p.from);
    take(p.to);
    if (p.isArc)
      for (double stop : ArcStops(p.start, p.sweep)) take(ArcPoint(p, stop));
  }
  return box;
}

std::vector<PointF> Flatten(const Contour& contour, double tolerance) {
  std::vector<PointF> points;
  const auto add = [&points](PointF q) {
    if (points.empty() || points.back().x != q.x || points.back().y != q.y) points.push_back(q);
  };
  for (const Piece& p : contour.pieces) {
    add(p.from);
    if (!p.isArc) {
      add(p.to);
      continue;
    }
    // A chord over dt radians of a circle of radius r strays r (1 - cos(dt / 2)) from it; the
    // larger semi-axis bounds the ellipse's curvature radius where it matters.
    const double r = std::max(p.right - p.left, p.bottom - p.top) / 2.0;
    const double maxStep =
        r <= tolerance ? 90.0 : 2.0 * std::acos(1.0 - tolerance / r) * 180.0 / std::numbers::pi;
    const std::vector<double> stops = ArcStops(p.start, p.sweep);
    for (size_t i = 0; i + 1 < stops.size(); ++i) {
      const double span = stops[i + 1] - stops[i];
      const int steps = std::max(1, static_cast<int>(std::ceil(std::abs(span) / maxStep)));
      const int last = (i + 2 == stops.size()) ? steps - 1 : steps;  // the arc's end is `to`
      for (int k = 1; k <= last; ++k) add(ArcPoint(p, stops[i] + span * k / steps));
    }
    // The piece's own end, where the next piece may begin a little way off: the joint is
    // then a short line, and no part of the piece is cut off.
    add(p.to);
  }
  if (!contour.pieces.empty() && !contour.closed) add(contour.pieces.back().to);
  if (contour.closed && points.size() > 1 && points.back().x == points.front().x &&
      points.back().y == points.front().y)
    points.pop_back();
  return points;
}

namespace {

bool Inside(PointF q, const BoxF& box) {
  return q.x >= box.left && q.x <= box.right && q.y >= box.top && q.y <= box.bottom;
}

// The parts of a piece inside the box, in walking order. A piece is cut where it crosses
// one of the box's edge lines; each part between two cuts is wholly on one side of every
// edge, so its middle says whether it is in.
std::vector<Piece> ClipPiece(const Piece& p, const BoxF& box) {
  std::vector<double> cuts{0.0, 1.0};  // fractions of the walk
  if (!p.isArc) {
    const double dx = p.to.x - p.from.x, dy = p.to.y - p.from.y;
    for (double edge : {box.left, box.right})
      if (dx != 0) cuts.push_back((edge - p.from.x) / dx);
    for (double edge : {box.top, box.bottom})
      if (dy != 0) cuts.push_back((edge - p.from.y) / dy);
  } else {
    // The ellipse meets x = edge where cos t = (edge - cx) / a, y = edge where
    // sin t = (cy - edge) / b; every such angle within the walk is a cut.
    const double cx = (p.left + p.right) / 2.0, cy = (p.top + p.bottom) / 2.0;
    const double a = (p.right - p.left) / 2.0, b = (p.bottom - p.top) / 2.0;
    std::vector<double> angles;
    const auto cross = [&](double c, bool cosine) {
      if (c < -1 || c > 1) return;
      const double t = (cosine ? std::acos(c) : std::asin(c)) * 180.0 / std::numbers::pi;
      if (cosine) {
        angles.push_back(t);
        angles.push_back(-t);
      } else {
        angles.push_back(t);
        angles.push_back(180.0 - t);
      }
    };
    if (a > 0)
      for (double edge : {box.left, box.right}) cross((edge - cx) / a, true);
    if (b > 0)
      for (double edge : {box.top, box.bottom}) cross((cy - edge) / b, false);
    if (p.sweep != 0) {
      for (double t : angles) {
        // Every turn of the angle that the walk passes.
        for (int k = -3; k <= 3; ++k) {
          const double f = (t + 360.0 * k - p.start) / p.sweep;
          if (f > 0 && f < 1) cuts.push_back(f);
        }
      }
    }
  }
  std::sort(cuts.begin(), cuts.end());
  const auto at = [&](double f) {
    if (p.isArc) return ArcPoint(p, p.start + p.sweep * f);
    return PointF{p.from.x + (p.to.x - p.from.x) * f, p.from.y + (p.to.y - p.from.y) * f};
  };
  std::vector<Piece> parts;
  for (size_t i = 0; i + 1 < cuts.size(); ++i) {
    const double f0 = std::clamp(cuts[i], 0.0, 1.0), f1 = std::clamp(cuts[i + 1], 0.0, 1.0);
    if (f1 <= f0 || !Inside(at((f0 + f1) / 2), box)) continue;
    if (!parts.empty() && parts.back().to.x == at(f0).x && parts.back().to.y == at(f0).y &&
        !p.isArc) {
      parts.back().to = f1 == 1.0 ? p.to : at(f1);  // a line split where it only touched
      continue;
    }
    Piece part = p;
    part.from = f0 == 0.0 ? p.from : at(f0);
    part.to = f1 == 1.0 ? p.to : at(f1);
    if (p.isArc) {
      part.start = p.start + p.sweep * f0;
      part.sweep = p.sweep * (f1 - f0);
    }
    parts.push_back(part);
  }
  return parts;
}

}  // namespace

bool Reaches(const std::vector<Contour>& contours, const BoxF& area) {
  for (const Contour& c : contours) {
    const BoxF box = Bounds(c);
    // More than a dot in: Bow Tie's corners, truncated, end a fraction of a dot past the
    // border of a cell that lies above the page, on the points the first row draws anyway.
    if (box.right > area.left + 1 && box.left < area.right - 1 && box.bottom > area.top + 1 &&
        box.top < area.bottom - 1)
      return true;
  }
  return false;
}

std::vector<Contour> ClipContours(const std::vector<Contour>& contours, const BoxF& box) {
  std::vector<Contour> out;
  for (const Contour& c : contours) {
    const BoxF b = Bounds(c);
    if (b.left >= box.left && b.right <= box.right && b.top >= box.top && b.bottom <= box.bottom) {
      out.push_back(c);
      continue;
    }
    // Runs of parts that follow on from each other without leaving the box.
    std::vector<Contour> runs;
    bool continues = false;  // the last part ended where the piece it came from ends
    bool firstRunFromStart = false;
    for (size_t i = 0; i < c.pieces.size(); ++i) {
      const Piece& p = c.pieces[i];
      std::vector<Piece> parts = ClipPiece(p, box);
      for (size_t k = 0; k < parts.size(); ++k) {
        const bool fromPieceStart = parts[k].from.x == p.from.x && parts[k].from.y == p.from.y;
        if (!(continues && k == 0 && fromPieceStart)) {
          runs.emplace_back();
          if (runs.size() == 1) firstRunFromStart = i == 0 && k == 0 && fromPieceStart;
        }
        runs.back().pieces.push_back(parts[k]);
      }
      continues = !parts.empty() && parts.back().to.x == p.to.x && parts.back().to.y == p.to.y;
    }
    // A closed contour that leaves the box and comes back through its start: the run that
    // ends the walk goes on into the one that began it.
    if (c.closed && continues && firstRunFromStart && runs.size() > 1) {
      Contour& last = runs.back();
      last.pieces.insert(last.pieces.end(), runs.front().pieces.begin(), runs.front().pieces.end());
      runs.erase(runs.begin());
    }
    for (Contour& r : runs) out.push_back(std::move(r));
  }
  return out;
}

void ShapeCanvas::MoveTo(int32_t x, int32_t y) {
  x_ = x;
  y_ = y;
}

void ShapeCanvas::LineTo(int32_t x, int32_t y) {
  pieces_.push_back(LinePiece(x_, y_, x, y));
  x_ = x;
  y_ = y;
}

void ShapeCanvas::Arc(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3,
                      int32_t x4, int32_t y4) {
  pieces_.push_back(ArcPiece(x1, y1, x2, y2, x3, y3, x4, y4));
}

void ShapeCanvas::EndCell() {
  Flush();
}

void ShapeCanvas::Flush() {
  if (pieces_.empty()) return;
  std::vector<Piece> pieces;
  pieces.swap(pieces_);
  DrawCell(ChainPieces(std::move(pieces)));
}

}  // namespace tagprint
