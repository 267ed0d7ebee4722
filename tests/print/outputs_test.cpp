// Every output form against the outline's own calls, over every size of every kind at 72 and
// 600 dpi, with and without the punch hole. For each size the cells that cross the printable
// area's edge and one cell inside it are drawn the way each output draws them: the path Qt's
// engines stroke for PDF, queue and preview (with the print bridge; the painter clips it to the
// area), the SVG path data and the DXF polylines (cut to the area by the program). Every point
// of every piece, both ways, not samples along it:
// - what is drawn inside the area lies within half a dot of the calls (a joint's bridge
//   aside), and a cut file draws nothing outside it;
// - every point of the calls inside the area lies within half a dot of what is drawn.
#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <sstream>

#include "output/dxf_file.h"
#include "output/formats.h"
#include "output/pdf_file.h"
#include "output/qt_canvas.h"
#include "output/svg_file.h"
#include "print/outline_forms.h"
#include "sheet/kinds.h"

namespace tagprint {
namespace {

using test::Polyline;

constexpr double kHalfDot = 0.5;

bool InArea(PointF p, const BoxF& area, double slack) {
  return p.x >= area.left - slack && p.x <= area.right + slack && p.y >= area.top - slack &&
         p.y <= area.bottom + slack;
}

std::string At(const char* what, PointF p) {
  std::ostringstream s;
  s << what << " at (" << p.x << ", " << p.y << ")";
  return s.str();
}

// One form's drawing of a cell against the calls; empty when it holds, else what is wrong.
// `allowed` is the calls with the bridges the form may draw across a joint. Every point of
// every segment counts, not samples of it.
std::string Compare(const std::vector<test::Polyline>& calls, const test::SegmentIndex& allowed,
                    const std::vector<test::Polyline>& drawn, const BoxF& area, bool cutToArea) {
  // A thousandth of a dot beyond the area's edge is the edge, written to three decimals.
  const BoxF edge{area.left - 1e-3, area.top - 1e-3, area.right + 1e-3, area.bottom + 1e-3};
  for (const test::Polyline& l : drawn) {
    for (size_t i = 0; i < l.size(); ++i) {
      if (cutToArea && !InArea(l[i], area, 1e-3)) return At("drawn past the printable area", l[i]);
      test::Segment s{l[i], l[std::min(i + 1, l.size() - 1)]};
      // What the page shows of it: the painter clips the print path to the area.
      if (!test::ClipSegment(s, edge)) continue;
      if (const auto u = allowed.Uncovered(s.a, s.b)) return At("a stray line", *u);
    }
  }
  const test::SegmentIndex near(drawn, kHalfDot);
  for (const test::Polyline& l : calls)
    for (size_t i = 0; i < l.size(); ++i) {
      test::Segment s{l[i], l[std::min(i + 1, l.size() - 1)]};
      // A piece that only touches the area's edge at a point (an ellipse's lowest point on
      // the top edge) leaves nothing there to cut; the cell on the other side draws it.
      const bool point = s.a.x == s.b.x && s.a.y == s.b.y;
      if (!test::ClipSegment(s, area) || (!point && s.a.x == s.b.x && s.a.y == s.b.y)) continue;
      if (const auto u = near.Uncovered(s.a, s.b)) return At("a piece not drawn", *u);
    }
  return {};
}

struct Sizes {
  int kind;
  int dpi;
};

class EveryOutput : public ::testing::TestWithParam<Sizes> {};

TEST_P(EveryOutput, DrawsTheCallsOfEverySizeWithinHalfADot) {
  const auto [kind, dpi] = GetParam();
  const QRect page = test::LetterQuarterInch().paintRectPixels(dpi);
  const QRectF area(0, 0, page.width(), page.height());
  const BoxF box{0, 0, area.right(), area.bottom()};
  std::map<std::string, int> failing;  // form: sizes
  std::vector<std::string> examples;
  for (int w = kWidthMin; w <= kWidthMax; ++w)
    for (int l = kLengthMin; l <= kLengthMax; ++l) {
      std::map<std::string, std::string> faults;
      for (const bool hole : {true, false}) {
        const auto cells = test::SheetCells(kind, w, l, dpi, hole);
        // The first and the last cell across the area's edge, and one inside it.
        std::vector<size_t> crossing, chosen;
        for (size_t i = 0; i < cells.size(); ++i) {
          const BoxF box = Bounds(Contour{cells[i], false});
          const bool inside = box.left >= 0 && box.top >= 0 && box.right <= area.right() &&
                              box.bottom <= area.bottom();
          const bool apart =
              box.right < 0 || box.bottom < 0 || box.left > area.right() || box.top > area.bottom();
          if (inside && chosen.empty()) chosen.push_back(i);
          if (!inside && !apart) crossing.push_back(i);
        }
        for (size_t k = 0; k < crossing.size(); ++k)
          if (k == 0 || k + 1 == crossing.size()) chosen.push_back(crossing[k]);

        for (const size_t i : chosen) {
          const std::vector<Contour> contours = ChainPieces(cells[i]);
          // A cell reaching no more than a dot into the area is not drawn: the row beside it
          // draws those points.
          const bool drawnAtAll = Reaches(contours, AreaBox(area));
          std::vector<Polyline> calls;
          if (drawnAtAll)
            for (const Piece& p : cells[i]) calls.push_back(test::CallPolyline(p));
          // The joints a form may bridge: ends of two calls no further apart than it bridges.
          const BoxF ends = Bounds(Contour{cells[i], false});
          const double cutBridge =
              std::max(6.0, 0.001 * ((ends.right - ends.left) + (ends.bottom - ends.top)));
          std::vector<PointF> points;
          for (const Piece& p : cells[i]) points.insert(points.end(), {p.from, p.to});
          const auto allowed = [&](double bridge) {
            std::vector<Polyline> lines = calls;
            for (size_t a = 0; a < points.size(); ++a)
              for (size_t b = a + 1; b < points.size(); ++b) {
                const double d = std::hypot(points[a].x - points[b].x, points[a].y - points[b].y);
                if (d > 0 && d <= bridge) lines.push_back({points[a], points[b]});
              }
            return test::SegmentIndex(lines, kHalfDot);
          };

          std::vector<Polyline> qt;
          if (drawnAtAll)
            qt = test::PathPolylines(QtCanvas::PathOf(contours, QtCanvas::kPrintBridge));
          bool understood = false;
          const std::vector<Polyline> svg =
              test::SvgPolylines(SvgFileDevice::CellPathData(contours, area), &understood);
          std::vector<Polyline> dxf;
          for (const CutPolyline& c : DxfFileDevice::CellPolylines(contours, area, dpi)) {
            dxf.push_back(c.points);
            if (c.closed) dxf.back().push_back(c.points.front());
          }

          const auto record = [&](const std::string& form, const std::string& fault) {
            if (fault.empty() || faults.count(form)) return;
            faults[form] = fault + ", cell " + std::to_string(i) + (hole ? "" : ", no hole");
          };
          const test::SegmentIndex printBridged = allowed(QtCanvas::kPrintBridge);
          const test::SegmentIndex cutBridged = allowed(cutBridge);
          record("print path", Compare(calls, printBridged, qt, box, false));
          record("SVG", understood ? Compare(calls, cutBridged, svg, box, true)
                                   : std::string("path data not understood"));
          record("DXF", Compare(calls, cutBridged, dxf, box, true));
        }
      }
      for (const auto& [form, fault] : faults) {
        ++failing[form];
        if (examples.size() < 6)
          examples.push_back(form + " " + std::to_string(w) + "x" + std::to_string(l) + ": " +
                             fault);
      }
    }
  std::ostringstream report;
  for (const auto& [form, count] : failing) report << "\n  " << form << ": " << count << " sizes";
  for (const std::string& e : examples) report << "\n  e.g. " << e;
  EXPECT_TRUE(failing.empty()) << TagKinds()[kind].name << " at " << dpi
                               << " dpi, failing:" << report.str();
}

std::vector<Sizes> AllKindsAt(std::initializer_list<int> dpis) {
  std::vector<Sizes> all;
  for (const int dpi : dpis)
    for (int kind = 0; kind < kKindCount; ++kind) all.push_back({kind, dpi});
  return all;
}

INSTANTIATE_TEST_SUITE_P(AllSizes, EveryOutput, ::testing::ValuesIn(AllKindsAt({72, 600})),
                         [](const auto& info) {
                           std::string name = TagKinds()[info.param.kind].name;
                           std::erase_if(name, [](char c) { return !std::isalnum(c); });
                           return name + "_" + std::to_string(info.param.dpi) + "dpi";
                         });

}  // namespace
}  // namespace tagprint
