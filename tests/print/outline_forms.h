// The calls of a sheet's cells, and what an output draws for them, as plain polylines in dots,
// with a search for the nearest drawn point: for holding every output form against the calls.
#pragma once
#include <QPageLayout>
#include <QPainterPath>
#include <QString>
#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "sheet/job.h"
#include "sheet/shapes.h"

namespace tagprint::test {

using Polyline = std::vector<PointF>;

// The page the forms are drawn on: Letter with a quarter-inch margin.
inline QPageLayout LetterQuarterInch() {
  return QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait, QMarginsF(18, 18, 18, 18),
                     QPageLayout::Point);
}

// Runs a sheet on a page of the given printable area and keeps each cell's calls, as the
// pieces they draw, in the order drawn.
class CellRecorder : public PrinterDevice, public Canvas {
 public:
  CellRecorder(int32_t width, int32_t height, int32_t dpi)
      : width_(width), height_(height), dpi_(dpi) {}
  std::vector<std::vector<Piece>> cells;

  std::string PrinterName() override { return "cells"; }
  int32_t PageWidth() override { return width_; }
  int32_t PageHeight() override { return height_; }
  int32_t DeviceCaps(Cap) override { return dpi_; }
  void BeginDoc() override { cells.assign(1, {}); }
  void SetPenWidth(int32_t) override {}
  Canvas& GetCanvas() override { return *this; }
  void EndDoc() override {
    if (cells.back().empty()) cells.pop_back();
  }
  void MoveTo(int32_t x, int32_t y) override { x_ = x, y_ = y; }
  void LineTo(int32_t x, int32_t y) override {
    cells.back().push_back(LinePiece(x_, y_, x, y));
    x_ = x, y_ = y;
  }
  void Arc(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3, int32_t x4,
           int32_t y4) override {
    cells.back().push_back(ArcPiece(x1, y1, x2, y2, x3, y3, x4, y4));
  }
  void EndCell() override {
    if (!cells.back().empty()) cells.emplace_back();
  }

 private:
  int32_t width_, height_, dpi_;
  int32_t x_ = 0, y_ = 0;
};

// The cells of one sheet of `kind` at width and length positions `w` and `l`.
inline std::vector<std::vector<Piece>> SheetCells(int kind, int w, int l, int32_t dpi, bool hole) {
  const QRect area = LetterQuarterInch().paintRectPixels(dpi);
  CellRecorder device(area.width(), area.height(), dpi);
  SheetSettings settings;
  settings.kindIndex = kind;
  settings.widthPosition = static_cast<int16_t>(w);
  settings.lengthPosition = static_cast<int16_t>(l);
  settings.holeTicked = [hole] { return hole; };
  PrinterMetrics metrics;
  HoleBox box;
  RunSheetJob(device, metrics, settings, box);
  return device.cells;
}

// A call's line or arc as a polyline whose chords stray from it by at most a fiftieth of a dot.
inline Polyline CallPolyline(const Piece& p) {
  if (!p.isArc) return {p.from, p.to};
  const double r = std::max(p.right - p.left, p.bottom - p.top) / 2.0;
  const double step = r <= 0.02 ? 90.0 : 2.0 * std::acos(1.0 - 0.02 / r) * 180.0 / std::numbers::pi;
  const int n = std::max(2, static_cast<int>(std::ceil(std::abs(p.sweep) / step)));
  Polyline line;
  for (int k = 0; k <= n; ++k)
    line.push_back(EllipsePoint(p.left, p.top, p.right, p.bottom, p.start + p.sweep * k / n));
  return line;
}

// A path as Qt strokes it: its curves cut into chords a fraction of a dot long.
inline std::vector<Polyline> PathPolylines(const QPainterPath& path) {
  std::vector<Polyline> out;
  for (int i = 0; i < path.elementCount(); ++i) {
    const QPainterPath::Element e = path.elementAt(i);
    if (e.type == QPainterPath::MoveToElement) {
      out.push_back({{e.x, e.y}});
    } else if (e.type == QPainterPath::LineToElement) {
      out.back().push_back({e.x, e.y});
    } else if (e.type == QPainterPath::CurveToElement) {
      const PointF p0 = out.back().back();
      const QPainterPath::Element c2 = path.elementAt(i + 1), p3 = path.elementAt(i + 2);
      // Chords of a cubic cut into n equal steps stray from it by at most 3/4 of its larger
      // second difference over n squared: a fiftieth of a dot.
      const double bend = std::max(std::hypot(p0.x - 2 * e.x + c2.x, p0.y - 2 * e.y + c2.y),
                                   std::hypot(e.x - 2 * c2.x + p3.x, e.y - 2 * c2.y + p3.y));
      const int n = std::max(2, static_cast<int>(std::ceil(std::sqrt(0.75 * bend / 0.02))));
      for (int k = 1; k <= n; ++k) {
        const double t = double(k) / n, u = 1 - t;
        out.back().push_back(
            {u * u * u * p0.x + 3 * u * u * t * e.x + 3 * u * t * t * c2.x + t * t * t * p3.x,
             u * u * u * p0.y + 3 * u * u * t * e.y + 3 * u * t * t * c2.y + t * t * t * p3.y});
      }
      i += 2;
    }
  }
  return out;
}

// SVG path data of the commands M, L, A and Z (absolute), as polylines; an elliptical arc is
// found from its ends and flags the way an SVG renderer finds it.
inline std::vector<Polyline> SvgPolylines(const QString& data, bool* understood) {
  *understood = true;
  QString spaced;
  for (const QChar c : data) {
    if (c.isLetter())
      spaced += QStringLiteral(" %1 ").arg(c);
    else
      spaced += c == ',' ? QChar(' ') : c;
  }
  const QStringList tokens = spaced.split(' ', Qt::SkipEmptyParts);
  std::vector<Polyline> out;
  PointF at{}, start{};
  qsizetype i = 0;
  const auto number = [&] { return i < tokens.size() ? tokens[i++].toDouble() : NAN; };
  while (i < tokens.size()) {
    const QString command = tokens[i++];
    if (command == "M") {
      at = start = {number(), number()};
      out.push_back({at});
    } else if (command == "L" && !out.empty()) {
      at = {number(), number()};
      out.back().push_back(at);
    } else if (command == "Z" && !out.empty()) {
      out.back().push_back(start);
      at = start;
    } else if (command == "A" && !out.empty()) {
      double rx = std::abs(number()), ry = std::abs(number());
      number();  // rotation: the tags' ellipses are upright
      const bool large = number() != 0, sweep = number() != 0;
      const PointF to{number(), number()};
      if (rx == 0 || ry == 0) {
        out.back().push_back(to);
        at = to;
        continue;
      }
      const double x1 = (at.x - to.x) / 2, y1 = (at.y - to.y) / 2;
      const double lambda = x1 * x1 / (rx * rx) + y1 * y1 / (ry * ry);
      if (lambda > 1) rx *= std::sqrt(lambda), ry *= std::sqrt(lambda);
      const double num = rx * rx * ry * ry - rx * rx * y1 * y1 - ry * ry * x1 * x1;
      const double den = rx * rx * y1 * y1 + ry * ry * x1 * x1;
      const double coef = (large != sweep ? 1 : -1) * std::sqrt(std::max(0.0, num / den));
      const double cxp = coef * rx * y1 / ry, cyp = -coef * ry * x1 / rx;
      const double cx = cxp + (at.x + to.x) / 2, cy = cyp + (at.y + to.y) / 2;
      const double t1 = std::atan2((y1 - cyp) / ry, (x1 - cxp) / rx);
      double dt = std::atan2((-y1 - cyp) / ry, (-x1 - cxp) / rx) - t1;
      if (!sweep && dt > 0) dt -= 2 * std::numbers::pi;
      if (sweep && dt < 0) dt += 2 * std::numbers::pi;
      const double r = std::max(rx, ry);
      const double step = r <= 0.02 ? std::numbers::pi / 2 : 2.0 * std::acos(1.0 - 0.02 / r);
      const int n = std::max(2, static_cast<int>(std::ceil(std::abs(dt) / step)));
      for (int k = 1; k < n; ++k) {
        const double t = t1 + dt * k / n;
        out.back().push_back({cx + rx * std::cos(t), cy + ry * std::sin(t)});
      }
      out.back().push_back(to);
      at = to;
    } else {
      *understood = false;
      return out;
    }
  }
  return out;
}

struct Segment {
  PointF a, b;
};

inline double Distance2(const Segment& s, PointF p) {
  const double dx = s.b.x - s.a.x, dy = s.b.y - s.a.y;
  const double len2 = dx * dx + dy * dy;
  double t = len2 > 0 ? ((p.x - s.a.x) * dx + (p.y - s.a.y) * dy) / len2 : 0;
  t = std::clamp(t, 0.0, 1.0);
  const double ex = s.a.x + t * dx - p.x, ey = s.a.y + t * dy - p.y;
  return ex * ex + ey * ey;
}

// The part of segment `s` inside `box` (Liang-Barsky); false when none of it is.
inline bool ClipSegment(Segment& s, const BoxF& box) {
  const double dx = s.b.x - s.a.x, dy = s.b.y - s.a.y;
  double t0 = 0, t1 = 1;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {s.a.x - box.left, box.right - s.a.x, s.a.y - box.top, box.bottom - s.a.y};
  for (int k = 0; k < 4; ++k) {
    if (p[k] == 0) {
      if (q[k] < 0) return false;
      continue;
    }
    const double t = q[k] / p[k];
    if (p[k] < 0)
      t0 = std::max(t0, t);
    else
      t1 = std::min(t1, t);
    if (t0 > t1) return false;
  }
  const PointF a = s.a;
  s.a = {a.x + t0 * dx, a.y + t0 * dy};
  s.b = {a.x + t1 * dx, a.y + t1 * dy};
  return true;
}

// The segments of a set of polylines, bucketed on a grid, answering whether every point of a
// segment lies within `reach` of them, not samples of it.
class SegmentIndex {
 public:
  SegmentIndex(const std::vector<Polyline>& lines, double reach) : reach2_(reach * reach) {
    for (const Polyline& l : lines) {
      for (size_t i = 0; i + 1 < l.size(); ++i) segments_.push_back({l[i], l[i + 1]});
      if (l.size() == 1) segments_.push_back({l[0], l[0]});
    }
    if (segments_.empty()) return;
    left_ = top_ = INFINITY;
    double right = -INFINITY, bottom = -INFINITY;
    for (const Segment& s : segments_)
      for (PointF p : {s.a, s.b}) {
        left_ = std::min(left_, p.x - reach), right = std::max(right, p.x + reach);
        top_ = std::min(top_, p.y - reach), bottom = std::max(bottom, p.y + reach);
      }
    // A few buckets for each segment: few segments in each, and a grid that costs little
    // more to make than the segments themselves.
    bucket_ =
        std::max(1.0, std::sqrt((right - left_) * (bottom - top_) / (4.0 * segments_.size())));
    columns_ = static_cast<int>((right - left_) / bucket_) + 1;
    rows_ = static_cast<int>((bottom - top_) / bucket_) + 1;
    starts_.assign(static_cast<size_t>(columns_) * rows_ + 1, 0);
    const auto each = [&](const Segment& s, auto&& f) {
      const int c0 = Column(std::min(s.a.x, s.b.x) - reach),
                c1 = Column(std::max(s.a.x, s.b.x) + reach);
      const int r0 = Row(std::min(s.a.y, s.b.y) - reach), r1 = Row(std::max(s.a.y, s.b.y) + reach);
      for (int r = r0; r <= r1; ++r)
        for (int c = c0; c <= c1; ++c) f(r * columns_ + c);
    };
    for (const Segment& s : segments_) each(s, [&](int b) { ++starts_[b + 1]; });
    for (size_t b = 1; b < starts_.size(); ++b) starts_[b] += starts_[b - 1];
    members_.resize(starts_.back());
    std::vector<int> fill(starts_.begin(), starts_.end() - 1);
    for (size_t k = 0; k < segments_.size(); ++k)
      each(segments_[k], [&](int b) { members_[fill[b]++] = static_cast<int>(k); });
  }

  // A point of [a, b] further than reach from every segment, if there is one. Walks from a
  // to b: from each point on, the stretch of [a, b] that the furthest-reaching segment near
  // the point keeps within reach (a segment's reach is convex, so that stretch is one
  // interval), then on from its end.
  std::optional<PointF> Uncovered(PointF a, PointF b) const {
    const double dx = b.x - a.x, dy = b.y - a.y, length = std::hypot(dx, dy);
    // Where the walk makes no headway (a point at exactly the reach), it steps on by a
    // ten-thousandth of a dot and looks again.
    const double nudge = length > 0 ? 1e-4 / length : 1;
    double t = 0;
    for (;;) {
      const PointF p{a.x + t * dx, a.y + t * dy};
      double reached = -1;
      const auto reach = [&](const Segment& s) {
        if (Distance2(s, p) > reach2_) return false;
        const auto [from, to] = Within(s, a, dx, dy);
        if (from <= t + 1e-12 && to > reached) {
          reached = to;
          last_ = static_cast<size_t>(&s - segments_.data());
        }
        return reached >= 1;
      };
      // Segments are asked about in the order they are drawn: the segment that covered the
      // last stretch, or the one after or before it, mostly covers this one too.
      bool done = false;
      if (!segments_.empty())
        for (const size_t k : {last_, last_ + 1, last_ - 1})
          if (k < segments_.size() && (done = reach(segments_[k]))) break;
      if (!done) ForCandidates(p, reach);
      if (reached < t) return p;
      if (reached >= 1) return std::nullopt;
      t = reached > t + nudge ? reached : t + nudge;
      if (t > 1) t = 1;
    }
  }

 private:
  // The interval of t over which a + t (dx, dy) lies within reach of `s`; empty when from > to.
  std::pair<double, double> Within(const Segment& s, PointF a, double dx, double dy) const {
    double from = INFINITY, to = -INFINITY;
    const auto take = [&](double f, double g) {
      if (f <= g) from = std::min(from, f), to = std::max(to, g);
    };
    // The discs round the segment's two ends.
    const double dd = dx * dx + dy * dy;
    for (const PointF c : {s.a, s.b}) {
      const double ex = a.x - c.x, ey = a.y - c.y;
      const double cc = ex * ex + ey * ey - reach2_;
      if (dd == 0) {
        if (cc <= 0) take(-INFINITY, INFINITY);
        continue;
      }
      const double half = (ex * dx + ey * dy) / dd, disc = half * half - cc / dd;
      if (disc >= 0) take(-half - std::sqrt(disc), -half + std::sqrt(disc));
    }
    // The band along the segment: projection onto it within its length, distance across
    // within reach. Each is linear in t.
    const double sx = s.b.x - s.a.x, sy = s.b.y - s.a.y, ss = sx * sx + sy * sy;
    if (ss > 0) {
      double f = -INFINITY, g = INFINITY;
      const auto clamp = [&](double at0, double slope, double lo, double hi) {
        // lo <= at0 + slope t <= hi
        if (slope == 0) {
          if (at0 < lo || at0 > hi) f = INFINITY, g = -INFINITY;
          return;
        }
        double t0 = (lo - at0) / slope, t1 = (hi - at0) / slope;
        if (t0 > t1) std::swap(t0, t1);
        f = std::max(f, t0), g = std::min(g, t1);
      };
      const double ax = a.x - s.a.x, ay = a.y - s.a.y, len = std::sqrt(ss);
      clamp((ax * sx + ay * sy) / ss, (dx * sx + dy * sy) / ss, 0, 1);
      const double reach = std::sqrt(reach2_);
      clamp((ax * sy - ay * sx) / len, (dx * sy - dy * sx) / len, -reach, reach);
      take(f, g);
    }
    return {from, to};
  }

  // Calls `f` with every segment that may lie within reach of `p` until it returns true.
  template <typename F>
  void ForCandidates(PointF p, F&& f) const {
    if (segments_.empty()) return;
    const int c = Column(p.x), r = Row(p.y);
    if (c < 0 || r < 0 || c >= columns_ || r >= rows_) return;
    const int b = r * columns_ + c;
    for (int k = starts_[b]; k < starts_[b + 1]; ++k)
      if (f(segments_[members_[k]])) return;
  }
  int Column(double x) const { return static_cast<int>(std::floor((x - left_) / bucket_)); }
  int Row(double y) const { return static_cast<int>(std::floor((y - top_) / bucket_)); }

  double reach2_;
  std::vector<Segment> segments_;
  double left_ = 0, top_ = 0, bucket_ = 1;
  int columns_ = 0, rows_ = 0;
  std::vector<int> starts_, members_;
  mutable size_t last_ = 0;  // the segment that covered the last stretch asked about
};

}  // namespace tagprint::test
