// Every output form against the outline's own calls, over every size of every kind at 72 and
// 600 dpi, with and without the punch hole. For each size the cells that cross the printable
// area's edge and one cell inside it are drawn the way each output draws them: the path Qt's
// engines stroke for PDF, queue and preview (with the print bridge; the painter clips it to the
// area), the SVG path data and the DXF polylines (cut to the area by the program). Along every
// piece, both ways:
// - what is drawn inside the area lies within half a dot of the calls (a joint's bridge
//   aside), and a cut file draws nothing outside it;
// - every point of the calls inside the area lies within half a dot of what is drawn.
#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <sstream>

#include "device/filedevices.h"
#include "device/qtcanvas.h"
#include "print/outline_forms.h"
#include "sheet/kinds.h"

namespace tagprint {
namespace {

using test::Polyline;

constexpr double kHalfDot = 0.5;
// Samples along a piece every dot at 72 dpi, every 150th of an inch at 600: a missing or
// stray stretch that long shows. (Every dot at 600 dpi would take the test past a minute.)
double StepAt(int dpi) {
  return std::max(1.0, dpi / 150.0);
}

bool InArea(PointF p, const QRectF& area, double slack = 0) {
  return p.x >= area.left() - slack && p.x <= area.right() + slack && p.y >= area.top() - slack &&
         p.y <= area.bottom() + slack;
}

std::string At(const char* what, PointF p) {
  std::ostringstream s;
  s << what << " at (" << p.x << ", " << p.y << ")";
  return s.str();
}

// One form's drawing of a cell against the calls; empty when it holds, else what is wrong.
// `allowed` is the calls with the bridges the form may draw across a joint.
std::string Compare(const std::vector<Polyline>& calls, const test::NearSegments& allowed,
                    const std::vector<Polyline>& drawn, const QRectF& area, bool cutToArea,
                    double step) {
  std::string fault;
  test::Sample(drawn, step, [&](PointF p) {
    if (!fault.empty()) return;
    if (!InArea(p, area, 1e-3)) {
      if (cutToArea) fault = At("drawn past the printable area", p);
      return;
    }
    if (!allowed.Near(p)) fault = At("a stray line", p);
  });
  if (!fault.empty()) return fault;
  const test::NearSegments near(drawn, kHalfDot);
  test::Sample(calls, step, [&](PointF p) {
    if (fault.empty() && InArea(p, area) && !near.Near(p)) fault = At("a piece not drawn", p);
  });
  return fault;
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
  std::map<std::string, int> failing;  // form: sizes
  std::vector<std::string> examples;
  // Every size at 72 dpi. At 600 dpi, where a cell has eight times the dots, every fourth
  // width and eighth length, the largest included: the whole range there would take minutes.
  const int strideW = dpi > 72 ? 4 : 1, strideL = dpi > 72 ? 8 : 1;
  const auto next = [](int v, int stride, int max) { return v < max && v + stride > max ? max : v + stride; };
  for (int w = kWidthMin; w <= kWidthMax; w = next(w, strideW, kWidthMax))
    for (int l = kLengthMin; l <= kLengthMax; l = next(l, strideL, kLengthMax)) {
      std::map<std::string, std::string> faults;
      for (const bool hole : {true, false}) {
        const auto cells = test::SheetCells(kind, w, l, dpi, hole);
        // The first and the last cell across the area's edge, and one inside it.
        std::vector<size_t> crossing, chosen;
        for (size_t i = 0; i < cells.size(); ++i) {
          const BoxF box = Bounds(Contour{cells[i], false});
          const bool inside = box.left >= 0 && box.top >= 0 && box.right <= area.right() &&
                              box.bottom <= area.bottom();
          const bool apart = box.right < 0 || box.bottom < 0 || box.left > area.right() ||
                             box.top > area.bottom();
          if (inside && chosen.empty()) chosen.push_back(i);
          if (!inside && !apart) crossing.push_back(i);
        }
        for (size_t k = 0; k < crossing.size(); ++k)
          if (k == 0 || k + 1 == crossing.size()) chosen.push_back(crossing[k]);

        for (const size_t i : chosen) {
          const std::vector<Contour> contours = ChainPieces(cells[i]);
          // A cell reaching no more than a dot into the area is not drawn: the row beside it
          // draws those points.
          const bool drawnAtAll = Reaches(contours, area);
          std::vector<Polyline> calls;
          if (drawnAtAll)
            for (const Piece& p : cells[i]) calls.push_back(test::CallPolyline(p));
          // The joints a form may bridge: ends of two calls no further apart than it bridges.
          const BoxF ends = Bounds(Contour{cells[i], false});
          const double cutBridge =
              std::max(6.0, 0.001 * ((ends.right - ends.left) + (ends.bottom - ends.top)));
          const auto allowed = [&](double bridge) {
            std::vector<Polyline> lines = calls;
            std::vector<PointF> points;
            for (const Piece& p : cells[i]) points.insert(points.end(), {p.from, p.to});
            for (size_t a = 0; a < points.size(); ++a)
              for (size_t b = a + 1; b < points.size(); ++b)
                if (std::hypot(points[a].x - points[b].x, points[a].y - points[b].y) <= bridge)
                  lines.push_back({points[a], points[b]});
            return test::NearSegments(lines, kHalfDot);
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
          const test::NearSegments printBridged = allowed(QtCanvas::kPrintBridge);
          const test::NearSegments cutBridged = allowed(cutBridge);
          const double step = StepAt(dpi);
          record("print path", Compare(calls, printBridged, qt, area, false, step));
          record("SVG", understood ? Compare(calls, cutBridged, svg, area, true, step)
                                   : std::string("path data not understood"));
          record("DXF", Compare(calls, cutBridged, dxf, area, true, step));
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
  EXPECT_TRUE(failing.empty()) << TagKinds()[kind].name << " at " << dpi << " dpi, failing:"
                               << report.str();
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
