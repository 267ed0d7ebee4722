// Where the grid lies on a sheet with registration marks for a cutting machine: the marks to
// the twentieth of a millimetre from the paper's edges, cells kept inside the marks and clear
// of their squares, refusals that name the numbers, and the job that prints marks first.
#include "sheet/layout.h"

#include <gtest/gtest.h>

#include <cmath>

#include "sheet/job.h"
#include "support/recorder.h"

namespace tagprint {
namespace {

constexpr double kMmPerInch = 25.4;

struct Paper {
  const char* name;
  double widthMm;
  double heightMm;
};
constexpr Paper kA4{"A4", 210.0, 297.0};
constexpr Paper kLetter{"Letter", 215.9, 279.4};

// A page of `paper` at `dpi` with a margin of `marginMm` all round.
struct Page {
  PrinterMetrics metrics;
  PagePlacement placement;
};
Page MakePage(const Paper& paper, int32_t dpi, double marginMm) {
  const auto dots = [&](double mm) {
    return static_cast<int32_t>(std::lround(mm * dpi / kMmPerInch));
  };
  Page page;
  page.placement = {dots(paper.widthMm), dots(paper.heightMm), dots(marginMm), dots(marginMm)};
  page.metrics = {dpi, dpi, page.placement.paperWidth - 2 * page.placement.areaLeft,
                  page.placement.paperHeight - 2 * page.placement.areaTop, "Test Printer"};
  return page;
}

struct MmPoint {
  double x;
  double y;
};

// The mark's outline on the paper, in millimetres.
std::vector<MmPoint> OnPaper(const RegistrationMark& mark, const Page& page) {
  std::vector<MmPoint> points;
  for (const DotPoint& p : mark.outline)
    points.push_back({(p.x + page.placement.areaLeft) * kMmPerInch / page.metrics.DpiX,
                      (p.y + page.placement.areaTop) * kMmPerInch / page.metrics.DpiY});
  return points;
}

// An L with its outer corner at (cx, cy) and arms running sx across and sy down, in mm: the
// outer edges first, then back along the inner ones.
std::vector<MmPoint> ExpectedCorner(double cx, double cy, int sx, int sy, double arm, double t) {
  return {{cx, cy},
          {cx + sx * arm, cy},
          {cx + sx * arm, cy + sy * t},
          {cx + sx * t, cy + sy * t},
          {cx + sx * t, cy + sy * arm},
          {cx, cy + sy * arm}};
}

struct MarksCase {
  Paper paper;
  MarksLayout layout;
  int32_t inset;  // micrometres
  int32_t length;
  int32_t thickness;
  int32_t dpi;
};

class MarksOnPaper : public ::testing::TestWithParam<MarksCase> {};

TEST_P(MarksOnPaper, LieWhereTheCuttersLookForThem) {
  const MarksCase c = GetParam();
  const Page page = MakePage(c.paper, c.dpi, 6.35);
  const MarkSettings marks{c.layout, c.inset, c.length, c.thickness};
  const SheetLayout layout = LayOutSheet(FirstRow::Top, ConvertTagSize(16, 32, page.metrics),
                                         page.metrics, page.placement, marks, 0);

  const double i = c.inset / 1000.0, a = c.length / 1000.0, t = c.thickness / 1000.0;
  const double W = c.paper.widthMm, H = c.paper.heightMm;
  std::vector<std::pair<std::string, std::vector<MmPoint>>> expected;
  if (c.layout == MarksLayout::Three)
    expected.push_back({"regmark-tl", {{i, i}, {i + 5, i}, {i + 5, i + 5}, {i, i + 5}}});
  else
    expected.push_back({"regmark-tl", ExpectedCorner(i, i, 1, 1, a, t)});
  expected.push_back({"regmark-tr", ExpectedCorner(W - i, i, -1, 1, a, t)});
  expected.push_back({"regmark-bl", ExpectedCorner(i, H - i, 1, -1, a, t)});
  if (c.layout == MarksLayout::Four)
    expected.push_back({"regmark-br", ExpectedCorner(W - i, H - i, -1, -1, a, t)});

  ASSERT_EQ(layout.marks.size(), expected.size());
  for (size_t m = 0; m < expected.size(); ++m) {
    SCOPED_TRACE(expected[m].first);
    EXPECT_EQ(layout.marks[m].id, expected[m].first);
    const std::vector<MmPoint> got = OnPaper(layout.marks[m], page);
    ASSERT_EQ(got.size(), expected[m].second.size());
    for (size_t p = 0; p < got.size(); ++p) {
      EXPECT_NEAR(got[p].x, expected[m].second[p].x, 0.05) << "vertex " << p;
      EXPECT_NEAR(got[p].y, expected[m].second[p].y, 0.05) << "vertex " << p;
    }
  }
  // The outer corners' spans a cutting program is told: on A4 with the usual inset 190 by
  // 277 mm, on Letter 195.9 by 259.4 mm.
  const std::vector<MmPoint> tr = OnPaper(layout.marks[1], page);
  const std::vector<MmPoint> bl = OnPaper(layout.marks[2], page);
  EXPECT_NEAR(tr[0].x - bl[0].x, W - 2 * i, 0.05);
  EXPECT_NEAR(bl[0].y - tr[0].y, H - 2 * i, 0.05);
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, MarksOnPaper,
    ::testing::Values(MarksCase{kA4, MarksLayout::Three, 10'000, 20'000, 500, 600},
                      MarksCase{kLetter, MarksLayout::Three, 10'000, 20'000, 500, 600},
                      MarksCase{kA4, MarksLayout::Four, 10'000, 20'000, 500, 600},
                      MarksCase{kLetter, MarksLayout::Four, 10'000, 20'000, 500, 600},
                      MarksCase{kLetter, MarksLayout::Three, 15'900, 20'000, 300, 600},
                      MarksCase{kA4, MarksLayout::Four, 15'900, 35'000, 1'000, 600},
                      MarksCase{kA4, MarksLayout::Three, 10'000, 20'000, 500, 300},
                      MarksCase{kLetter, MarksLayout::Four, 10'000, 20'000, 300, 1200}));

// Every tag lies inside the marks' rectangle and clear of every mark's square, for every kind
// at sizes from the least to one that leaves a single cell, in both layouts; and the sheet
// holds tags wherever a cell could.
TEST(MarksKeepOut, NoCellReachesAMarkOrLeavesTheRectangle) {
  const Page page = MakePage(kLetter, 600, 6.35);
  for (const MarksLayout kind : {MarksLayout::Three, MarksLayout::Four})
    for (const TagKindInfo& tagKind : TagKinds())
      for (const auto& [w, l] :
           {std::pair<int16_t, int16_t>{8, 12}, {32, 64}, {40, 100}, {80, 112}}) {
        SCOPED_TRACE(std::string(tagKind.name) + " " + std::to_string(w) + "x" + std::to_string(l));
        const MarkSettings marks{kind, 10'000, 20'000, 500};
        const TagDots tag = ConvertTagSize(w, l, page.metrics);
        const SheetLayout layout =
            LayOutSheet(tagKind.firstRow, tag, page.metrics, page.placement, marks, 0);
        EXPECT_FALSE(layout.rowAbove);
        int32_t used = 0;
        for (int32_t col = 0; col < layout.columns; ++col)
          for (int32_t row = 0; row < layout.rows; ++row) {
            if (!layout.Used(col, row, tag.Wd, tag.Ld)) continue;
            ++used;
            // The cell and the pen's reach beyond it.
            const DotRect ink{layout.CellX(col) - 1, layout.CellY(row) - 1,
                              layout.CellX(col) + tag.Ld + 1, layout.CellY(row) + tag.Wd + 1};
            EXPECT_TRUE(layout.markArea.Contains(ink));
            for (const DotRect& square : layout.keepOut) EXPECT_FALSE(square.Overlaps(ink));
          }
        EXPECT_EQ(used, layout.Tags(tag.Wd, tag.Ld));
        EXPECT_GT(used, 0);
        // Tags of half an inch by three quarters fill the room up to the marks' squares,
        // which leave the corner cells empty.
        if (w == 8) {
          EXPECT_LT(used, layout.columns * layout.rows);
        }
      }
}

// Lengths as people type them, with their units; what is not a length is nothing.
TEST(MarkLengths, AreReadWithTheirUnits) {
  struct Case {
    const char* text;
    bool bare;
    std::optional<int32_t> micrometres;
  };
  const Case cases[] = {
      {"10mm", false, 10'000},      {"10 mm", false, 10'000},    {" 0.625in ", false, 15'875},
      {"1,5 cm", false, 15'000},    {"15.9MM", false, 15'900},   {"0.3", true, 300},
      {"0.3", false, std::nullopt}, {"10 m", false, std::nullopt}, {"mm", false, std::nullopt},
      {"1.mm", false, std::nullopt}, {"-5mm", false, std::nullopt}, {"", true, std::nullopt},
      {"99999 in", false, std::nullopt}, {"0.00001 mm", false, std::nullopt},
      {"0.0004 in", false, 10},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ParseLength(c.text, c.bare), c.micrometres) << '"' << c.text << '"';
}

// Without marks or bleed the grid is the printable area filled from its corner: the counts
// the window has always shown, and a row above the page for the kinds that start there.
TEST(PlainLayout, IsThePageFilledFromItsCorner) {
  PrinterMetrics metrics{300, 300, 2400, 3180, "P"};
  for (const TagKindInfo& kind : TagKinds())
    for (const auto& [w, l] :
         {std::pair<int16_t, int16_t>{8, 12}, {32, 64}, {80, 128}, {37, 101}}) {
      const TagDots tag = ConvertTagSize(w, l, metrics);
      const SheetLayout layout = LayOutSheet(kind.firstRow, tag, metrics, {}, MarkSettings{}, 0);
      const TagCounts counts = CountTags(tag, metrics);
      EXPECT_EQ(layout.Across(), counts.Across);
      EXPECT_EQ(layout.Down(), counts.Down);
      EXPECT_EQ(layout.firstX, 0);
      EXPECT_EQ(layout.firstY, kind.firstRow == FirstRow::AboveTop ? -tag.Wd : 0);
      EXPECT_TRUE(layout.marks.empty());
    }
}

TEST(MarksRefused, WithWhatToSetInstead) {
  struct Case {
    MarkSettings marks;
    double marginMm;
    std::string message;
  };
  const std::vector<Case> cases = {
      {{MarksLayout::Three, 4'000, 20'000, 500},
       6.35,
       "The marks' inset must be from 5 mm to 30 mm; 4 mm was asked for."},
      {{MarksLayout::Four, 10'000, 41'000, 500},
       6.35,
       "The marks' arm length must be from 5 mm to 40 mm; 41 mm was asked for."},
      {{MarksLayout::Four, 10'000, 20'000, 50},
       6.35,
       "The marks' thickness must be from 0.1 mm to 2 mm; 0.05 mm was asked for."},
      // A printer that cannot print within 12.7 mm of the paper's edges.
      {{MarksLayout::Three, 10'000, 20'000, 500},
       12.7,
       "The marks for a cutting machine are 10 mm in from the paper's edges, but Test Printer "
       "prints no closer than 12.7 mm to them on this paper. Set the marks' inset to 12.7 mm "
       "or more."},
  };
  for (const Case& c : cases) {
    const Page page = MakePage(kA4, 600, c.marginMm);
    SheetSettings settings = MakeSheetSettings(0, 32, 64, page.metrics, [] { return true; });
    settings.marks = c.marks;
    try {
      LayOutSheet(TagKinds()[0], settings, page.metrics, page.placement);
      ADD_FAILURE() << "not refused: " << c.message;
    } catch (const std::runtime_error& e) {
      EXPECT_EQ(e.what(), c.message);
    }
  }
}

// The job: marks first on every page, then the cells the layout uses, the count texts of the
// grid inside the marks; a tag that leaves no cell inside the marks is refused before the
// document opens.
class MarkedSheet : public ::testing::Test {
 protected:
  MarkedSheet() {
    const Page page = MakePage(kLetter, 300, 6.35);
    dev.width = page.metrics.PageWidth;
    dev.height = page.metrics.PageHeight;
    dev.placement = page.placement;
  }
  SheetSettings Settings(int16_t w, int16_t l, MarksLayout layout) {
    PrinterMetrics shown;
    RefreshPrinterMetrics(dev, shown);
    return MakeSheetSettings(0, w, l, shown, dev.Placement(), {layout, 10'000, 20'000, 500},
                             [] { return true; });
  }
  // A printer that takes a list's pages, noting where each begins in the calls.
  struct PagedDevice : test::RecordingDevice {
    void NewPage() override { canvas.calls.push_back({test::Call::BeginDoc}); }
  } dev;
  PrinterMetrics metrics;
  HoleBox hole;
};

TEST_F(MarkedSheet, PrintsTheMarksFirstOnEveryPage) {
  SheetSettings settings = Settings(32, 64, MarksLayout::Four);
  // 2 by 4 in tags inside the marks on Letter: two would need 8 in across, the marks leave
  // 7.7 in; five down, centred clear of the marks' squares.
  EXPECT_EQ(settings.acrossText, "Tags Across = 1");
  EXPECT_EQ(settings.downText, "Tags Down = 5");
  for (int i = 0; i < 7; ++i) settings.words.tags.push_back({{"Name " + std::to_string(i)}});
  settings.words.family = "";

  const auto log = RunSheetJob(dev, metrics, settings, hole);
  EXPECT_EQ(log[4], "# of Tags Across = 1 Tags Down = 5");
  // Each page: its start, then the four marks, then the tags.
  std::vector<size_t> pageStarts;
  const auto& calls = dev.canvas.calls;
  for (size_t i = 0; i < calls.size(); ++i)
    if (calls[i].kind == test::Call::BeginDoc) pageStarts.push_back(i);
  ASSERT_EQ(pageStarts.size(), 2u) << "seven names, five to a sheet";
  for (const size_t start : pageStarts) {
    const size_t first = start + (start == 0 ? 2 : 1);  // after the pen on the first page
    for (size_t m = 0; m < 4; ++m) EXPECT_EQ(calls.at(first + m).kind, test::Call::MarkCall);
    EXPECT_EQ(calls.at(first + 4).kind, test::Call::Move);
  }
  EXPECT_EQ(dev.canvas.marks.size(), 8u);
  EXPECT_EQ(dev.canvas.texts.size(), 7u);
}

TEST_F(MarkedSheet, RefusesATagThatLeavesNoCellInsideTheMarks) {
  // 5 by 8 in inside Letter's marks with a 20 mm square in each corner: no cell is clear.
  const SheetSettings settings = Settings(80, 128, MarksLayout::Four);
  try {
    RunSheetJob(dev, metrics, settings, hole);
    ADD_FAILURE() << "not refused";
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()).rfind("No tag of 5.000 by 8.000 in fits inside the marks", 0),
              0u)
        << e.what();
  }
  EXPECT_TRUE(dev.canvas.calls.empty());
}

// A fill's bleed sets the cells apart by twice the bleed, and no tag's fill (its outline's box
// grown by the bleed) reaches another tag's outline, for every kind at a small and a large
// size, on a plain sheet and inside marks.
TEST(FilledLayout, KeepsEveryFillOffItsNeighboursOutlines) {
  const Page page = MakePage(kLetter, 300, 6.35);
  for (const TagKindInfo& kind : TagKinds())
    for (const auto& [w, l] : {std::pair<int16_t, int16_t>{8, 12}, {24, 40}})
      for (const MarksLayout marks : {MarksLayout::None, MarksLayout::Three}) {
        SheetSettings settings =
            MakeSheetSettings(kind.index, w, l, page.metrics, [] { return true; });
        settings.marks.layout = marks;
        FillSettings fill;
        fill.kind = FillKind::Colour;
        SetFill(settings, fill, page.metrics, page.placement);
        const int32_t bleed = fill.BleedDots(300);
        ASSERT_EQ(bleed, 19);  // 1/16 in at 300 dpi
        test::RecordingDevice dev;
        dev.width = page.metrics.PageWidth;
        dev.height = page.metrics.PageHeight;
        dev.placement = page.placement;
        PrinterMetrics metrics;
        HoleBox hole;
        RunSheetJob(dev, metrics, settings, hole);
        const auto& fills = dev.canvas.fills;
        ASSERT_GT(fills.size(), 1u) << kind.name;
        std::vector<BoxF> boxes;
        for (const auto& f : fills) {
          EXPECT_EQ(f.fill.bleed, bleed);
          BoxF box = Bounds(f.outline.front());
          for (const Contour& c : f.outline) {
            const BoxF b = Bounds(c);
            box = {std::min(box.left, b.left), std::min(box.top, b.top),
                   std::max(box.right, b.right), std::max(box.bottom, b.bottom)};
          }
          boxes.push_back(box);
        }
        for (size_t i = 0; i < boxes.size(); ++i)
          for (size_t j = 0; j < boxes.size(); ++j) {
            if (i == j) continue;
            const BoxF& a = boxes[i];
            const BoxF& b = boxes[j];
            const bool reaches = a.left - bleed < b.right && b.left < a.right + bleed &&
                                 a.top - bleed < b.bottom && b.top < a.bottom + bleed;
            EXPECT_FALSE(reaches) << kind.name << " " << w << "x" << l << " cells " << i << ", "
                                  << j;
          }
      }
}

// The counts are the grid's: 2 by 4 in tags at 300 dpi on Letter less 1/4 in all round fit
// 1 by 5 edge to edge, 1 by 4 with 2 x 19 dots between them.
TEST(FilledLayout, CountsTheCellsTheBleedLeaves) {
  const Page page = MakePage(kLetter, 300, 6.35);
  SheetSettings settings = MakeSheetSettings(0, 32, 64, page.metrics, [] { return true; });
  EXPECT_EQ(settings.downText, "Tags Down = 5");
  FillSettings fill;
  fill.kind = FillKind::Colour;
  SetFill(settings, fill, page.metrics, page.placement);
  EXPECT_EQ(settings.acrossText, "Tags Across = 1");
  EXPECT_EQ(settings.downText, "Tags Down = 4");
  // No bleed: the plain grid, whatever the fill.
  fill.bleed = 0;
  SetFill(settings, fill, page.metrics, page.placement);
  EXPECT_EQ(settings.downText, "Tags Down = 4") << "the texts are left as they were";
  const SheetLayout plain = LayOutSheet(TagKinds()[0], settings, page.metrics, page.placement);
  EXPECT_TRUE(plain.plain);
  EXPECT_EQ(plain.Down(), 5);
}

TEST(FilledLayout, RefusesABleedOutOfRange) {
  const Page page = MakePage(kA4, 600, 6.35);
  SheetSettings settings = MakeSheetSettings(0, 32, 64, page.metrics, [] { return true; });
  FillSettings fill;
  fill.kind = FillKind::Colour;
  fill.bleed = 3'200;
  try {
    SetFill(settings, fill, page.metrics, page.placement);
    ADD_FAILURE() << "not refused";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(),
                 "The bleed must be from 0 mm to 3.175 mm (1/8 in); 3.2 mm was asked for.");
  }
  fill.bleed = 3'175;
  EXPECT_NO_THROW(SetFill(settings, fill, page.metrics, page.placement));
}

// The job: each cell's fill comes first, with the hole's box and the bleed, before its
// outline; a picture is taken once before the document opens; the look is said once after the
// pen, only where it is not the plain one.
TEST_F(MarkedSheet, FillsEveryCellBeforeItsOutline) {
  PrinterMetrics shown;
  RefreshPrinterMetrics(dev, shown);
  SheetSettings settings = MakeSheetSettings(0, 32, 64, shown, [] { return true; });
  FillSettings fill;
  fill.kind = FillKind::Picture;
  fill.picture = "/pictures/paper.png";
  fill.outline = OutlineStyle::Faint;
  SetFill(settings, fill, shown, dev.Placement());
  RunSheetJob(dev, metrics, settings, hole);
  const auto& calls = dev.canvas.calls;
  EXPECT_EQ(dev.canvas.pictures, std::vector<std::string>{"/pictures/paper.png"});
  ASSERT_GE(calls.size(), 4u);
  EXPECT_EQ(calls[2], (test::Call{test::Call::LookCall, {1, 0, 0}}));
  size_t cells = 0;
  for (size_t i = 3; i < calls.size(); ++i) {
    if (calls[i].kind != test::Call::FillCall) continue;
    ++cells;
    ASSERT_LT(i + 1, calls.size());
    EXPECT_EQ(calls[i + 1].kind, test::Call::Move) << "the outline follows its fill";
    // The hole of the cell whose outline follows: its right edge is the outline's own.
    const auto& f = dev.canvas.fills[cells - 1];
    const BoxF box = Bounds(f.outline.front());
    const HoleBox expected =
        PunchHoleBox(static_cast<int32_t>(box.right), static_cast<int32_t>(box.top), 600, 1200);
    EXPECT_EQ(calls[i],
              (test::Call{test::Call::FillCall,
                          {expected.Left, expected.Top, expected.Right, expected.Bottom, 19}}));
    EXPECT_EQ(f.picture, "/pictures/paper.png");
    EXPECT_TRUE(f.fill.cover);
  }
  EXPECT_EQ(cells, 4u);
  // The same sheet with no fill and the plain look: no fill, look or picture at all.
  test::RecordingDevice plain;
  plain.width = dev.width;
  plain.height = dev.height;
  RunSheetJob(plain, metrics, MakeSheetSettings(0, 32, 64, shown, [] { return true; }), hole);
  for (const test::Call& call : plain.canvas.calls)
    EXPECT_TRUE(call.kind != test::Call::FillCall && call.kind != test::Call::LookCall) << call;
  EXPECT_TRUE(plain.canvas.pictures.empty());
}

}  // namespace
}  // namespace tagprint
