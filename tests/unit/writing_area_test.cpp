// The writing area of every kind, held against the tag as it is drawn: the cell's calls chained
// into its contour, arcs flattened finely, over every size the arrows allow at 72 and 600 dots
// per inch.
#include "sheet/writing_area.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "sheet/job.h"
#include "sheet/kinds.h"
#include "sheet/printer_metrics.h"
#include "sheet/shapes.h"

namespace tagprint {
namespace {

// The contours of the one cell drawn on it.
class CellContours : public ShapeCanvas {
 public:
  std::vector<Contour> contours;

 protected:
  void DrawCell(const std::vector<Contour>& cell) override { contours = cell; }
};

class NullCanvas : public Canvas {
 public:
  void MoveTo(int32_t, int32_t) override {}
  void LineTo(int32_t, int32_t) override {}
  void Arc(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) override {}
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
  NullCanvas none;
  const HoleBox hole = DrawPunchHole(none, t.x0 + t.Ld, t.y0, t.Wd, t.Ld, true);

  const WritingArea area =
      TagWritingArea(*t.kind, t.Wd, t.Ld, t.x0, t.y0, t.holeDrawn ? &hole : nullptr, t.margin);
  if (area.Empty()) return {};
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

// The default tag, 2 x 4 in at 600 dpi (Wd 1200, Ld 2400, margin 37), in the first cell with the
// large hole drawn (box 2025..2150 across), so every right edge but Triangle's and the curved
// ones' stops 37 dots short of the hole at 1988. Worked by hand where the outline is straight:
//  - Rectangle: the cell inset by the margin.
//  - Standard: full height; the right would be limited by the cut x - y = 2220 at
//    x <= 2220 + 37 - 37 * sqrt 2 = 2204.6, but the hole comes first.
//  - Triangle: the upper side x = 4 y; a corner (R, T) keeps 37 from it when
//    R <= 4 T - 37 sqrt 17; the area (1200 - 2 T)(4 T - 152.6 - 37) is largest at T = 323.7:
//    T 324, R 1143.
//  - Tapered: the upper side x = 6 y; R <= 6 T - 37 sqrt 37 = 6 T - 225.1, the area
//    (1200 - 2 T)(6 T - 262.1) is largest at T = 321.8: T 322, R 1706.
//  - Southwestern: step 240; at full height the corner boxes push the left to 480 + 37.
// Worked by an exact distance to the arcs where they are curved (a dot over the margin there):
// Rounded Corners' left 99 at row 52 (exact: 99 at row 63, the same bound), Curved Ends' left
// 364 at row 37, Bow Tie's top row 248 + 37 = 285 and left 129, Oval/Circle's exact optimum
// 384..2016 x 201..999 without the hole, Scalloped's left 92 at row 66 and right 1892 (the
// first scallop, a circle of 200 about (1800, 200), at row 66).
TEST(WritingArea, WorkedExamplesOfTheDefaultTag) {
  struct Case {
    const char* kind;
    WritingArea area;
  };
  const Case cases[] = {
      {"Standard", {37, 37, 1988, 1163}},      {"Rounded Corners", {130, 52, 1988, 1148}},
      {"Curved Ends", {365, 37, 1988, 1163}},  {"Bow Tie", {129, 286, 1988, 914}},
      {"Rectangle", {37, 37, 1988, 1163}},     {"Oval/Circle", {413, 188, 1987, 1012}},
      {"Scalloped", {93, 66, 1892, 1134}},     {"Triangle", {37, 324, 1143, 876}},
      {"Southwestern", {517, 37, 1883, 1163}}, {"Tapered", {37, 322, 1706, 878}},
  };
  NullCanvas none;
  const HoleBox hole = DrawPunchHole(none, 2400, 0, 1200, 2400, true);
  for (const Case& c : cases) {
    const WritingArea a = TagWritingArea(*FindKindByName(c.kind), 1200, 2400, 0, 0, &hole, 37);
    EXPECT_EQ(std::vector<int32_t>({a.Left, a.Top, a.Right, a.Bottom}),
              std::vector<int32_t>({c.area.Left, c.area.Top, c.area.Right, c.area.Bottom}))
        << c.kind;
  }
  // Without the hole the straight kinds reach their own right ends.
  const WritingArea standard =
      TagWritingArea(*FindKindByName("Standard"), 1200, 2400, 0, 0, nullptr, 37);
  EXPECT_EQ(standard.Right, 2204);
  const WritingArea oval =
      TagWritingArea(*FindKindByName("Oval/Circle"), 1200, 2400, 0, 0, nullptr, 37);
  EXPECT_EQ(std::vector<int32_t>({oval.Left, oval.Top, oval.Right, oval.Bottom}),
            std::vector<int32_t>({385, 201, 2015, 999}));
}

// A tag too small for a 6 pt line says so, naming the kind and the size; one line high is enough.
TEST(WritingArea, TooSmallForOneLineSaysWhy) {
  const TagKindInfo& triangle = *FindKindByName("Triangle");
  // At 72 dpi the hole is most of a short triangle: four rows are left beside it.
  const PrinterMetrics at72{72, 72, 0, 0, ""};
  const auto [Wd, Ld] = ConvertTagSize(8, 27, at72);
  NullCanvas none;
  const HoleBox hole = DrawPunchHole(none, Ld, 0, Wd, Ld, true);
  const WritingArea small = TagWritingArea(triangle, Wd, Ld, 0, 0, &hole, 72 / 16);
  EXPECT_EQ(small.Bottom - small.Top, 4);
  EXPECT_EQ(NoRoomForWords(triangle, 8, 27, small, 72),
            "The Triangle tag of 0.500 x 1.687 in has no room for words (6 pt at least).");

  struct Case {
    WritingArea area;
    int32_t dpi;
    bool room;
  };
  const Case cases[] = {
      {{}, 600, false},               // empty
      {{10, 10, 5, 60}, 600, false},  // no width
      {{0, 0, 100, 49}, 600, false},  // under 50 dots, 6 pt at 600 dpi
      {{0, 0, 100, 50}, 600, true},   //
      {{0, 0, 100, 5}, 72, false},    // 6 dots at 72 dpi
      {{0, 0, 100, 6}, 72, true},     //
      {{0, 0, 100, 12}, 145, false},  // 12.08 dots: not rounded down to 12
  };
  const TagKindInfo& oval = *FindKindByName("Oval/Circle");
  for (const Case& c : cases)
    EXPECT_EQ(NoRoomForWords(oval, 80, 128, c.area, c.dpi).empty(), c.room)
        << c.area.Bottom - c.area.Top << " rows at " << c.dpi;
  EXPECT_EQ(NoRoomForWords(oval, 80, 128, {}, 600),
            "The Oval/Circle tag of 5.000 x 8.000 in has no room for words (6 pt at least).");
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
