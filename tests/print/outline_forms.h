// The calls of a sheet's cells, and what an output draws for them, as plain polylines in dots,
// with a search for the nearest drawn point: for holding every output form against the calls.
#pragma once
#include <QPageLayout>
#include <QPainterPath>
#include <QString>
#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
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
  RunSheetJob(device, metrics, DefaultKindNames(), settings, box);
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
        out.back().push_back({u * u * u * p0.x + 3 * u * u * t * e.x + 3 * u * t * t * c2.x +
                                  t * t * t * p3.x,
                              u * u * u * p0.y + 3 * u * u * t * e.y + 3 * u * t * t * c2.y +
                                  t * t * t * p3.y});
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
    if (c.isLetter()) spaced += QStringLiteral(" %1 ").arg(c);
    else spaced += c == ',' ? QChar(' ') : c;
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

// The segments of a set of polylines, bucketed on a grid for finding what lies near a point.
class NearSegments {
 public:
  NearSegments(const std::vector<Polyline>& lines, double reach) : reach_(reach) {
    for (const Polyline& l : lines)
      for (size_t i = 0; i + 1 < l.size(); ++i) segments_.push_back({l[i], l[i + 1]});
    for (const Polyline& l : lines)
      if (l.size() == 1) segments_.push_back({l[0], l[0]});
    if (segments_.empty()) return;
    left_ = top_ = INFINITY;
    double right = -INFINITY, bottom = -INFINITY;
    for (const auto& s : segments_)
      for (PointF p : {s.a, s.b}) {
        left_ = std::min(left_, p.x - reach), right = std::max(right, p.x + reach);
        top_ = std::min(top_, p.y - reach), bottom = std::max(bottom, p.y + reach);
      }
    // Buckets as wide as a segment is long on average: a few segments in each. A grid of
    // more than a quarter million buckets takes longer to make than to search.
    double length = 0;
    for (const auto& s : segments_) length += std::hypot(s.b.x - s.a.x, s.b.y - s.a.y);
    bucket_ = std::max({2.0, length / segments_.size(),
                        std::sqrt((right - left_) * (bottom - top_) / 250000.0)});
    columns_ = static_cast<int>((right - left_) / bucket_) + 1;
    rows_ = static_cast<int>((bottom - top_) / bucket_) + 1;
    std::vector<int> count(static_cast<size_t>(columns_) * rows_ + 1, 0);
    const auto each = [&](const Segment& s, auto&& f) {
      const int c0 = Column(std::min(s.a.x, s.b.x) - reach), c1 = Column(std::max(s.a.x, s.b.x) + reach);
      const int r0 = Row(std::min(s.a.y, s.b.y) - reach), r1 = Row(std::max(s.a.y, s.b.y) + reach);
      for (int r = r0; r <= r1; ++r)
        for (int c = c0; c <= c1; ++c) f(r * columns_ + c);
    };
    for (const auto& s : segments_) each(s, [&](int b) { ++count[b + 1]; });
    for (size_t b = 1; b < count.size(); ++b) count[b] += count[b - 1];
    starts_ = count;
    members_.resize(count.back());
    for (size_t k = 0; k < segments_.size(); ++k)
      each(segments_[k], [&](int b) { members_[count[b]++] = static_cast<int>(k); });
  }

  // Whether a segment passes within `reach` of the point.
  bool Near(PointF p) const {
    if (segments_.empty()) return false;
    const int c = Column(p.x), r = Row(p.y);
    if (c < 0 || r < 0 || c >= columns_ || r >= rows_) return false;
    const int b = r * columns_ + c;
    for (int k = starts_[b]; k < starts_[b + 1]; ++k)
      if (Distance2(segments_[members_[k]], p) <= reach_ * reach_) return true;
    return false;
  }

 private:
  struct Segment {
    PointF a, b;
  };
  int Column(double x) const { return static_cast<int>(std::floor((x - left_) / bucket_)); }
  int Row(double y) const { return static_cast<int>(std::floor((y - top_) / bucket_)); }
  static double Distance2(const Segment& s, PointF p) {
    const double dx = s.b.x - s.a.x, dy = s.b.y - s.a.y;
    const double len2 = dx * dx + dy * dy;
    double t = len2 > 0 ? ((p.x - s.a.x) * dx + (p.y - s.a.y) * dy) / len2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    const double ex = s.a.x + t * dx - p.x, ey = s.a.y + t * dy - p.y;
    return ex * ex + ey * ey;
  }

  double reach_;
  std::vector<Segment> segments_;
  double left_ = 0, top_ = 0, bucket_ = 1;
  int columns_ = 0, rows_ = 0;
  std::vector<int> starts_, members_;
};

// Calls `f` with points along every polyline, no more than `step` apart, ends included.
template <typename F>
void Sample(const std::vector<Polyline>& lines, double step, F&& f) {
  for (const Polyline& l : lines) {
    f(l[0]);
    double left = step;  // how far along the next sample is
    for (size_t i = 0; i + 1 < l.size(); ++i) {
      const double length = std::hypot(l[i + 1].x - l[i].x, l[i + 1].y - l[i].y);
      double at = left;
      for (; at < length; at += step)
        f({l[i].x + (l[i + 1].x - l[i].x) * at / length, l[i].y + (l[i + 1].y - l[i].y) * at / length});
      left = at - length;
    }
    f(l.back());
  }
}

}  // namespace tagprint::test
