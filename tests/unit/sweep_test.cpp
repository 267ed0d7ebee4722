// Properties of every outline over every tag size the arrows allow (width 8..80, length
// 12..128 sixteenths) at 300x300, 600x600 and 360x180 dots per inch: one cell per size and kind,
// since an outline depends only on its cell and the tag size.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <numbers>
#include <span>
#include <string>
#include <vector>

#include "sheet/job.h"
#include "sheet/kinds.h"
#include "sheet/printer_metrics.h"
#include "support/recorder.h"

namespace tagprint {
namespace {

using test::Call;

constexpr double kPi = std::numbers::pi;

struct Resolution {
  int32_t dpiX, dpiY;
};
constexpr Resolution kAllResolutions[] = {{300, 300}, {600, 600}, {360, 180}};
constexpr Resolution kSquareResolutions[] = {{300, 300}, {600, 600}};

struct Size {
  Resolution res;
  int16_t w, l;  // arrow positions, sixteenths
  int32_t Wd, Ld;
};

template <class F>
void ForEverySize(std::span<const Resolution> resolutions, F&& f) {
  for (const Resolution res : resolutions) {
    const PrinterMetrics m{res.dpiX, res.dpiY, 0, 0, ""};
    for (int16_t w = kWidthMin; w <= kWidthMax; ++w)
      for (int16_t l = kLengthMin; l <= kLengthMax; ++l) {
        const auto [Wd, Ld] = ConvertTagSize(w, l, m);
        f(Size{res, w, l, Wd, Ld});
      }
  }
}

std::string Describe(const Size& s) {
  return std::to_string(s.w) + "x" + std::to_string(s.l) + " at " + std::to_string(s.res.dpiX) +
         "x" + std::to_string(s.res.dpiY) + " dpi (Wd " + std::to_string(s.Wd) + ", Ld " +
         std::to_string(s.Ld) + ")";
}

// One cell's outline and, separately, its punch hole, as recorded on the canvas.
struct DrawnCell {
  std::vector<Call> outline;
  std::vector<Call> hole;
};

DrawnCell DrawCell(const Outline& outline, const Size& s, int32_t x0, int32_t y0) {
  test::RecordingCanvas cv;
  outline.Draw(cv, x0, y0, x0 + s.Ld, y0 + s.Wd);
  DrawnCell cell;
  cell.outline = std::move(cv.calls);
  cv.calls.clear();
  DrawPunchHole(cv, x0 + s.Ld, y0, s.Wd, s.Ld, true);
  cell.hole = std::move(cv.calls);
  return cell;
}

struct Point {
  double x, y;
};

// The point of a MoveTo or LineTo.
Point At(const Call& c) {
  return {static_cast<double>(c.v[0]), static_cast<double>(c.v[1])};
}

double Distance(Point p, Point q) {
  return std::hypot(p.x - q.x, p.y - q.y);
}

// An Arc call as it is drawn: the ellipse inscribed in the box, from the point where the start
// ray meets it counterclockwise as seen on the page (y down) to where the end ray meets it.
// Angles are parametric and measured with y up; equal rays make a whole turn.
struct ArcPath {
  double cx, cy, a, b;
  double start, span;  // radians; span in (0, 2 pi]

  Point At(double t) const { return {cx + a * std::cos(t), cy - b * std::sin(t)}; }
  Point Begin() const { return At(start); }
  Point End() const { return At(start + span); }
  bool Whole() const { return span >= 2 * kPi; }
};

ArcPath ToArcPath(const Call& c) {
  const auto& v = c.v;
  ArcPath p;
  p.cx = (static_cast<double>(v[0]) + v[2]) / 2;
  p.cy = (static_cast<double>(v[1]) + v[3]) / 2;
  p.a = std::abs(static_cast<double>(v[2]) - v[0]) / 2;
  p.b = std::abs(static_cast<double>(v[3]) - v[1]) / 2;
  const auto angle = [&p](int32_t x, int32_t y) {
    return std::atan2(-(y - p.cy) * p.a, (x - p.cx) * p.b);
  };
  p.start = angle(v[4], v[5]);
  p.span = angle(v[6], v[7]) - p.start;
  if (p.span <= 0) p.span += 2 * kPi;
  return p;
}

// Points along the arc no more than about `step` dots apart, both ends included.
std::vector<Point> Sample(const ArcPath& p, double step) {
  const double length = p.span * std::max(p.a, p.b);
  const int n = std::max(8, static_cast<int>(std::ceil(length / step)));
  std::vector<Point> points;
  points.reserve(static_cast<size_t>(n) + 1);
  for (int i = 0; i <= n; ++i) points.push_back(p.At(p.start + p.span * i / n));
  return points;
}

struct Extent {
  double left, top, right, bottom;
};

// The arc's exact bounding box: its ends and whichever of the ellipse's four axis points lie
// on it.
Extent ExtentOf(const ArcPath& p) {
  const Point b = p.Begin(), e = p.End();
  Extent x{std::min(b.x, e.x), std::min(b.y, e.y), std::max(b.x, e.x), std::max(b.y, e.y)};
  for (int k = -4; k <= 8; ++k) {
    const double t = k * kPi / 2;
    if (t < p.start || t > p.start + p.span) continue;
    const Point q = p.At(t);
    x = {std::min(x.left, q.x), std::min(x.top, q.y), std::max(x.right, q.x),
         std::max(x.bottom, q.y)};
  }
  return x;
}

TEST(ArcSampling, FollowsThePageCounterclockwiseFromStartRayToEndRay) {
  // The punch hole's first half: from the top-left corner's ray to the bottom-right one's,
  // through the left and bottom points.
  const ArcPath lowerLeft = ToArcPath(test::A(0, 0, 400, 100, 0, 0, 400, 100));
  const Extent e = ExtentOf(lowerLeft);
  EXPECT_NEAR(e.left, 0, 1e-9);
  EXPECT_NEAR(e.bottom, 100, 1e-9);
  EXPECT_GT(e.top, 14);  // the corner ray meets the ellipse at 1/sqrt 2 of each semi-axis
  EXPECT_LT(e.right, 342);
  EXPECT_NEAR(lowerLeft.span, kPi, 1e-12);

  const ArcPath topQuarter = ToArcPath(test::A(0, 0, 400, 100, 400, 0, 0, 0));
  EXPECT_NEAR(ExtentOf(topQuarter).top, 0, 1e-9);
  EXPECT_GT(ExtentOf(topQuarter).bottom, 14);
  EXPECT_NEAR(topQuarter.span, kPi / 2, 1e-12);

  const ArcPath whole = ToArcPath(test::A(0, 0, 400, 100, 400, 50, 400, 50));
  EXPECT_TRUE(whole.Whole());
}

// Every line and arc of a cell, its punch hole included, lies inside the cell: lines exactly,
// arcs to within a dot. The Curved Ends and Bow Tie boxes reach beyond the cell; their arcs
// must not.
TEST(OutlineSweep, EveryLineAndArcStaysInsideItsCell) {
  size_t cells = 0;
  double worst = 0;
  std::string worstWhere;
  std::vector<std::string> lineFaults;
  ForEverySize(kAllResolutions, [&](const Size& s) {
    for (const auto& kind : TagKinds()) {
      const auto outline = kind.makeOutline(s.Wd, s.Ld);
      const DrawnCell cell = DrawCell(*outline, s, 0, 0);
      ++cells;
      int32_t px = 0, py = 0;
      const auto inside = [&s](int32_t x, int32_t y) {
        return x >= 0 && x <= s.Ld && y >= 0 && y <= s.Wd;
      };
      for (const auto* calls : {&cell.outline, &cell.hole})
        for (const Call& c : *calls) {
          if (c.kind == Call::Line && !(inside(px, py) && inside(c.v[0], c.v[1])) &&
              lineFaults.size() < 10)
            lineFaults.push_back(std::string(kind.name) + " " + Describe(s));
          if (c.kind == Call::Move || c.kind == Call::Line) {
            px = c.v[0];
            py = c.v[1];
          }
          if (c.kind != Call::ArcCall) continue;
          const Extent e = ExtentOf(ToArcPath(c));
          const double over = std::max({-e.left, -e.top, e.right - s.Ld, e.bottom - s.Wd});
          if (over > worst) {
            worst = over;
            worstWhere = std::string(kind.name) + " " + Describe(s);
          }
        }
    }
  });
  EXPECT_EQ(lineFaults, std::vector<std::string>{});
  EXPECT_LE(worst, 1.0) << worstWhere;
  EXPECT_EQ(cells, 3u * 73u * 117u * 10u);
  std::printf("[ sweep    ] %zu cells; largest arc overshoot %.4f dots (%s)\n", cells, worst,
              worstWhere.c_str());
}

// The outline of a cell anywhere is the outline at the origin moved there, coordinate for
// coordinate, with the sums taken in 64 bits: no intermediate value wraps, even for a cell
// 2^30 dots from the origin.
TEST(OutlineSweep, CellsFarFromTheOriginAreTheSameCellMoved) {
  struct Origin {
    int64_t x, y;
  };
  size_t mismatches = 0;
  std::string first;
  ForEverySize(kAllResolutions, [&](const Size& s) {
    const Origin origins[] = {{3 * int64_t{s.Ld}, -int64_t{s.Wd}},
                              {int64_t{1} << 30, -(int64_t{1} << 30)},
                              {-(int64_t{1} << 30), int64_t{1} << 30}};
    for (const auto& kind : TagKinds()) {
      const auto outline = kind.makeOutline(s.Wd, s.Ld);
      const DrawnCell home = DrawCell(*outline, s, 0, 0);
      for (const Origin o : origins) {
        const DrawnCell moved =
            DrawCell(*outline, s, static_cast<int32_t>(o.x), static_cast<int32_t>(o.y));
        bool same = moved.outline.size() == home.outline.size();
        for (size_t i = 0; same && i < home.outline.size(); ++i) {
          same = moved.outline[i].kind == home.outline[i].kind;
          const size_t n = home.outline[i].kind == Call::ArcCall ? 8 : 2;
          for (size_t k = 0; same && k < n; ++k)
            same = int64_t{moved.outline[i].v[k]} ==
                   int64_t{home.outline[i].v[k]} + (k % 2 == 0 ? o.x : o.y);
        }
        if (!same && mismatches++ == 0)
          first = std::string(kind.name) + " " + Describe(s) + " at " + std::to_string(o.x) + ", " +
                  std::to_string(o.y);
      }
    }
  });
  EXPECT_EQ(mismatches, 0u) << "first: " << first;
}

// The pieces of an outline and the largest distance from the end of one piece to the nearest
// end of another: 0 for an outline that closes exactly.
double WidestJoint(const std::vector<Call>& calls) {
  std::vector<std::pair<Point, Point>> pieces;
  Point pos{0, 0};
  for (const Call& c : calls) {
    if (c.kind == Call::Move) pos = At(c);
    if (c.kind == Call::Line) {
      pieces.emplace_back(pos, At(c));
      pos = At(c);
    }
    if (c.kind == Call::ArcCall) {
      const ArcPath p = ToArcPath(c);
      if (!p.Whole()) pieces.emplace_back(p.Begin(), p.End());
    }
  }
  double widest = 0;
  for (size_t i = 0; i < pieces.size(); ++i)
    for (const Point e : {pieces[i].first, pieces[i].second}) {
      double nearest = INFINITY;
      for (size_t j = 0; j < pieces.size(); ++j)
        if (j != i)
          nearest =
              std::min({nearest, Distance(e, pieces[j].first), Distance(e, pieces[j].second)});
      widest = std::max(widest, nearest);
    }
  return widest;
}

// Outlines made only of lines are one path that ends on its first point. Outlines with arcs
// close where their pieces meet: exactly for Rounded Corners and Oval/Circle; for Curved Ends
// within 3 dots, as the straight edges' inset (0.147 Ld) only approximates where the arcs end
// (0.1464 Ld); for Bow Tie within 2, as each arc end lies within about a dot of the cell's
// border and ov's truncation moves the two ends of a joint apart; and Scalloped with its one
// gap below the middle scallop, Wd mod 6 dots.
TEST(OutlineSweep, OutlinesCloseOnThemselves) {
  struct Closure {
    bool path;     // one MoveTo, then LineTo only
    double joint;  // the widest joint allowed, dots
  };
  const Closure closures[kKindCount] = {
      {true, 0},     {false, 1e-6},     {false, 3.0}, {false, 2.0}, {true, 0},
      {false, 1e-6}, {false, 5 + 1e-6}, {true, 0},    {true, 0},    {true, 0},
  };
  double widest[kKindCount] = {};
  std::vector<std::string> faults;
  const auto fault = [&faults](const std::string& what) {
    if (faults.size() < 10) faults.push_back(what);
  };
  ForEverySize(kAllResolutions, [&](const Size& s) {
    for (const auto& kind : TagKinds()) {
      const auto outline = kind.makeOutline(s.Wd, s.Ld);
      const std::vector<Call> calls = DrawCell(*outline, s, 0, 0).outline;
      const Closure rule = closures[kind.index];
      const std::string where = std::string(kind.name) + " " + Describe(s);
      if (rule.path) {
        const bool onePath = calls.size() >= 4 && calls.front().kind == Call::Move &&
                             std::all_of(calls.begin() + 1, calls.end(),
                                         [](const Call& c) { return c.kind == Call::Line; }) &&
                             calls.back().v == calls.front().v;
        if (!onePath) fault(where + ": not one closed path");
        continue;
      }
      const double joint = WidestJoint(calls);
      widest[kind.index] = std::max(widest[kind.index], joint);
      if (joint > rule.joint) fault(where + ": joint " + std::to_string(joint));
      if (kind.index == 6 && std::abs(joint - s.Wd % 6) > 1e-6)
        fault(where + ": scallop gap " + std::to_string(joint));
    }
  });
  EXPECT_EQ(faults, std::vector<std::string>{});
  std::printf(
      "[ sweep    ] widest joints: rounded %.2g, curved ends %.3f, bow tie %.3f, "
      "oval %.2g, scalloped %.3f dots\n",
      widest[1], widest[2], widest[3], widest[5], widest[6]);
}

// The region an outline encloses, as straight segments: lines as drawn, arcs cut into chords of
// about four dots, and any open joint bridged to its nearest loose end. Only the edges that reach
// into `window` are kept: those are the ones that can bound a point in it or cross a ray from it
// to the right.
struct Region {
  std::vector<std::pair<Point, Point>> edges;

  Region(const std::vector<Call>& calls, const Extent& window) : window_(window) {
    std::vector<Point> ends;
    Point pos{0, 0};
    for (const Call& c : calls) {
      if (c.kind == Call::Move) pos = At(c);
      if (c.kind == Call::Line) {
        Keep(pos, At(c));
        ends.push_back(pos);
        ends.push_back(At(c));
        pos = At(c);
      }
      if (c.kind == Call::ArcCall) {
        const ArcPath arc = ToArcPath(c);
        ends.push_back(arc.Begin());
        ends.push_back(arc.End());
        const Extent e = ExtentOf(arc);
        if (e.bottom < window.top || e.top > window.bottom || e.right < window.left) continue;
        const auto points = Sample(arc, 4.0);
        for (size_t i = 1; i < points.size(); ++i) Keep(points[i - 1], points[i]);
      }
    }
    // A loose end is one that no other piece's end meets.
    std::vector<Point> loose;
    for (size_t i = 0; i < ends.size(); ++i) {
      bool met = false;
      for (size_t j = 0; j < ends.size() && !met; ++j)
        met = j / 2 != i / 2 && Distance(ends[i], ends[j]) < 1e-6;
      if (!met) loose.push_back(ends[i]);
    }
    while (loose.size() >= 2) {
      size_t best = 1;
      for (size_t j = 2; j < loose.size(); ++j)
        if (Distance(loose[0], loose[j]) < Distance(loose[0], loose[best])) best = j;
      Keep(loose[0], loose[best]);
      loose.erase(loose.begin() + static_cast<ptrdiff_t>(best));
      loose.erase(loose.begin());
    }
  }

  // Inside by the even-odd rule, with the distance to the nearest kept edge: positive inside.
  double Clearance(Point p) const {
    bool in = false;
    double nearest = INFINITY;
    for (const auto& [a, b] : edges) {
      if ((a.y > p.y) != (b.y > p.y) && a.x + (p.y - a.y) / (b.y - a.y) * (b.x - a.x) > p.x)
        in = !in;
      const double dx = b.x - a.x, dy = b.y - a.y;
      const double len2 = dx * dx + dy * dy;
      const double t =
          len2 > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / len2, 0.0, 1.0) : 0.0;
      nearest = std::min(nearest, Distance(p, {a.x + t * dx, a.y + t * dy}));
    }
    return in ? nearest : -nearest;
  }

 private:
  void Keep(Point a, Point b) {
    if (std::max(a.y, b.y) < window_.top || std::min(a.y, b.y) > window_.bottom ||
        std::max(a.x, b.x) < window_.left)
      return;
    edges.emplace_back(a, b);
  }

  Extent window_;
};

// At 300 and 600 dots per inch the punch hole of a Scalloped or Southwestern tag lies wholly
// inside the outline, for every size.
TEST(OutlineSweep, PunchHoleLiesInsideScallopedAndSouthwestern) {
  std::vector<std::string> outside;
  double least = INFINITY;
  std::string leastWhere;
  size_t cells = 0;
  ForEverySize(kSquareResolutions, [&](const Size& s) {
    for (const int index : {6, 8}) {
      const auto& kind = TagKinds()[index];
      const auto outline = kind.makeOutline(s.Wd, s.Ld);
      const DrawnCell cell = DrawCell(*outline, s, 0, 0);
      ++cells;
      // The hole's box widened by a margin: clearances below it are exact.
      const Call& box = cell.hole.front();
      constexpr double kMargin = 32;
      const Region region(cell.outline,
                          {box.v[0] - kMargin, box.v[1] - kMargin, INFINITY, box.v[3] + kMargin});
      double clearance = INFINITY;
      for (const Call& half : cell.hole)
        for (const Point p : Sample(ToArcPath(half), 2.0))
          clearance = std::min(clearance, region.Clearance(p));
      if (clearance < least) {
        least = clearance;
        leastWhere = std::string(kind.name) + " " + Describe(s);
      }
      if (clearance < 0) outside.push_back(std::string(kind.name) + " " + Describe(s));
    }
  });
  EXPECT_EQ(outside, std::vector<std::string>{});
  std::printf("[ sweep    ] %zu holes; least clearance %.3f dots (%s)\n", cells, least,
              leastWhere.c_str());
}

}  // namespace
}  // namespace tagprint
