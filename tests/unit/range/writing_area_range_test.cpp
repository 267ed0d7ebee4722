// The writing area of every kind, held against the tag as it is drawn: the cell's calls chained
// into its contour, arcs flattened finely, over every size the arrows allow at 72 and 600 dots
// per inch. A program of its own: it takes a while, and the core's quick tests stay quick.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "sheet/job.h"
#include "sheet/kinds.h"
#include "sheet/printer_metrics.h"
#include "sheet/shapes.h"
#include "sheet/writing_area.h"

namespace tagprint {
namespace {

// The contours of the one cell drawn on it.
class CellContours : public ShapeCanvas {
 public:
  std::vector<Contour> contours;

 protected:
  void DrawCell(const std::vector<Contour>& cell) override { contours = cell; }
};

// How far the test's chords stray from their arcs, and how far a chord of Flatten may stray at
// that tolerance (it measures on the circle of the larger semi-axis; the ellipse strays a
// little less than that, never more than a hundredth more).
constexpr double kTestChord = 0.05;
constexpr double kChordAllowance = kTestChord * 1.01;

// One edge of the drawn tag as a polygon: straight where the outline draws a line or closes a
// gap between pieces, a chord where it cuts an arc.
struct PolyEdge {
  PointF a, b;
  bool chord;
};

std::vector<PolyEdge> TagPolygon(const Contour& contour) {
  std::vector<PolyEdge> edges;
  const auto& ps = contour.pieces;
  for (size_t i = 0; i < ps.size(); ++i) {
    if (ps[i].isArc) {
      Contour one;
      one.pieces = {ps[i]};
      const std::vector<PointF> points = Flatten(one, kTestChord);
      for (size_t j = 0; j + 1 < points.size(); ++j)
        edges.push_back({points[j], points[j + 1], true});
    } else {
      edges.push_back({ps[i].from, ps[i].to, false});
    }
    const PointF next = ps[(i + 1) % ps.size()].from;
    if (next.x != ps[i].to.x || next.y != ps[i].to.y) edges.push_back({ps[i].to, next, false});
  }
  return edges;
}

struct Rect {
  double left, top, right, bottom;
};

double PointToRect(PointF p, const Rect& r) {
  const double dx = std::max({r.left - p.x, 0.0, p.x - r.right});
  const double dy = std::max({r.top - p.y, 0.0, p.y - r.bottom});
  return std::hypot(dx, dy);
}

double PointToSegment(PointF p, PointF a, PointF b) {
  const double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
  const double t =
      len2 == 0 ? 0 : std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / len2, 0.0, 1.0);
  return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

bool SegmentsCross(PointF a, PointF b, PointF c, PointF d) {
  const auto side = [](PointF p, PointF q, PointF r) {
    const double v = (q.x - p.x) * (r.y - p.y) - (q.y - p.y) * (r.x - p.x);
    return (v > 0) - (v < 0);
  };
  const int c1 = side(a, b, c), c2 = side(a, b, d);
  if (c1 == 0 && c2 == 0)  // on one line: they meet only where their spans overlap
    return std::max(std::min(a.x, b.x), std::min(c.x, d.x)) <=
               std::min(std::max(a.x, b.x), std::max(c.x, d.x)) &&
           std::max(std::min(a.y, b.y), std::min(c.y, d.y)) <=
               std::min(std::max(a.y, b.y), std::max(c.y, d.y));
  return c1 * c2 <= 0 && side(c, d, a) * side(c, d, b) <= 0;
}

// The distance between a rectangle and a segment: nought when they meet.
double RectToSegment(const Rect& r, PointF a, PointF b) {
  const PointF corners[4] = {
      {r.left, r.top}, {r.right, r.top}, {r.right, r.bottom}, {r.left, r.bottom}};
  if (PointToRect(a, r) == 0 || PointToRect(b, r) == 0) return 0;
  for (int i = 0; i < 4; ++i)
    if (SegmentsCross(a, b, corners[i], corners[(i + 1) % 4])) return 0;
  double d = std::min(PointToRect(a, r), PointToRect(b, r));
  for (PointF c : corners) d = std::min(d, PointToSegment(c, a, b));
  return d;
}

bool InsidePolygon(PointF p, const std::vector<PolyEdge>& edges) {
  bool in = false;
  for (const PolyEdge& e : edges)
    if ((e.a.y > p.y) != (e.b.y > p.y) &&
        p.x < e.a.x + (p.y - e.a.y) * (e.b.x - e.a.x) / (e.b.y - e.a.y))
      in = !in;
  return in;
}

// The nearest the rectangle comes to the tag's straight edges and to its chords, and whether
// it lies inside the tag at all.
struct Clearance {
  bool inside = false;
  double straight = INFINITY;
  double chords = INFINITY;
};

Clearance ClearanceOf(const Rect& r, const std::vector<PolyEdge>& edges) {
  Clearance c;
  c.inside = InsidePolygon({(r.left + r.right) / 2, (r.top + r.bottom) / 2}, edges);
  for (const PolyEdge& e : edges) {
    const double d = RectToSegment(r, e.a, e.b);
    (e.chord ? c.chords : c.straight) = std::min(e.chord ? c.chords : c.straight, d);
  }
  return c;
}

double RectToBox(const Rect& r, const HoleBox& h) {
  const double dx = std::max({h.Left - r.right, 0.0, r.left - h.Right});
  const double dy = std::max({h.Top - r.bottom, 0.0, r.top - h.Bottom});
  return std::hypot(dx, dy);
}

struct Tag {
  const TagKindInfo* kind;
  int32_t Wd, Ld, x0, y0, margin;
  bool holeDrawn;
  std::string Describe() const {
    return std::string(kind->name) + " Wd " + std::to_string(Wd) + " Ld " + std::to_string(Ld) +
           " margin " + std::to_string(margin) + (holeDrawn ? " with hole" : " without hole");
  }
};

// Checks one tag's area; returns what is wrong with it, or nothing.
std::string CheckArea(const Tag& t) {
  CellContours cv;
  const auto outline = t.kind->makeOutline(t.Wd, t.Ld);
  outline->Draw(cv, t.x0, t.y0, t.x0 + t.Ld, t.y0 + t.Wd);
  cv.EndCell();
  if (cv.contours.size() != 1 || !cv.contours[0].closed) return "the tag is not one closed contour";
  const std::vector<PolyEdge> edges = TagPolygon(cv.contours[0]);
  const HoleBox hole = PunchHoleBox(t.x0 + t.Ld, t.y0, t.Wd, t.Ld);

  const WritingArea area =
      TagWritingArea(*t.kind, t.Wd, t.Ld, t.x0, t.y0, t.holeDrawn ? &hole : nullptr, t.margin);
  // Every size the arrows allow leaves some room, even at 72 dpi beside the hole.
  if (area.Empty()) return "no area at all";
  if (area.Top + area.Bottom != 2 * t.y0 + t.Wd) return "not centred on the middle line";
  const double m = t.margin;
  // Inside, for sure: the straight edges exactly, the chords with the room the arcs may bulge
  // past them, towards the area where they bend inwards.
  const auto holds = [&](const Rect& r, double chordNeed) {
    const Clearance c = ClearanceOf(r, edges);
    return c.inside && c.straight >= m - 1e-9 && c.chords >= chordNeed &&
           (!t.holeDrawn || RectToBox(r, hole) >= m);
  };
  const Rect r{double(area.Left), double(area.Top), double(area.Right), double(area.Bottom)};
  if (!holds(r, m + kChordAllowance)) return "the area reaches nearer the outline than the margin";
  // And the largest: one dot more in any direction it may grow breaks a condition, where an
  // arc gets a dot's grace (the area keeps a little over the margin from curves).
  const Rect grown[] = {{r.left - 1, r.top, r.right, r.bottom},
                        {r.left, r.top, r.right + 1, r.bottom},
                        {r.left, r.top - 1, r.right, r.bottom + 1}};
  for (const Rect& g : grown)
    if (holds(g, m + 1 + kChordAllowance)) {
      const Clearance c = ClearanceOf(g, edges);
      return "the area can grow by a dot to " + std::to_string(g.left) + " " +
             std::to_string(g.top) + " " + std::to_string(g.right) + " " +
             std::to_string(g.bottom) + " (clear of lines by " + std::to_string(c.straight) +
             ", of arcs by " + std::to_string(c.chords) + ")";
    }
  return {};
}

// Every kind, every width and length the arrows allow, at 72 and 600 dots per inch, with the
// hole drawn and not; the cell away from the page's corner so that no origin is assumed.
TEST(WritingArea, InsideTheDrawnTagAndClearOfTheHoleAtEverySize) {
  std::vector<std::string> faults;
  for (int32_t dpi : {72, 600}) {
    const PrinterMetrics metrics{dpi, dpi, 0, 0, ""};
    for (int16_t w = kWidthMin; w <= kWidthMax; ++w)
      for (int16_t l = kLengthMin; l <= kLengthMax; ++l)
        for (const auto& kind : TagKinds()) {
          const auto [Wd, Ld] = ConvertTagSize(w, l, metrics);
          // Both with and without the hole, alternately by size, to keep the sweep quick.
          const Tag tag{&kind, Wd, Ld, 3 * Ld, 2 * Wd, dpi / 16, (w + l) % 2 == 0};
          const std::string fault = CheckArea(tag);
          if (!fault.empty()) faults.push_back(tag.Describe() + ": " + fault);
        }
  }
  EXPECT_TRUE(faults.empty()) << faults.size() << " tags, the first of them:\n"
                              << [&] {
                                   std::string first;
                                   for (size_t i = 0; i < faults.size() && i < 20; ++i)
                                     first += faults[i] + "\n";
                                   return first;
                                 }();
}

}  // namespace
}  // namespace tagprint
