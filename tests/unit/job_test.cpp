// The sheet job on a recording printer: log lines, document, grid walk, punch holes.
#include "sheet/job.h"

#include <gtest/gtest.h>

#include "support/recorder.h"

namespace tagprint {
namespace {

using test::A;
using test::Call;
using test::L;
using test::M;

class SheetJob : public ::testing::Test {
 protected:
  test::RecordingDevice dev;
  PrinterMetrics metrics;
  HoleBox hole;

  // Settings as the window would hand them over, with the counts it would show.
  SheetSettings Settings(int kind, int16_t w = 32, int16_t l = 64) {
    PrinterMetrics shown;
    RefreshPrinterMetrics(dev, shown);
    return MakeSheetSettings(kind, w, l, shown, [] { return true; });
  }

  std::vector<std::string> Run(const SheetSettings& s) {
    return RunSheetJob(dev, metrics, s, hole);
  }

  // Top-left corners of the cells, from the one MoveTo of every Standard cell.
  std::vector<std::pair<int32_t, int32_t>> StandardCellOrigins() const {
    std::vector<std::pair<int32_t, int32_t>> origins;
    for (const auto& c : dev.canvas.calls)
      if (c.kind == Call::Move) origins.emplace_back(c.v[0], c.v[1]);
    return origins;
  }
};

TEST_F(SheetJob, DefaultStandardSheetLogsTenLines) {
  const auto log = Run(Settings(0));
  const std::vector<std::string> expected = {
      "Test Printer",
      "Standard",
      "Printable area is X =2400 Y =3180",
      "dpi =300",
      "# of Tags Across = 2 Tags Down = 5",
      "Tag size in inches is W =2.000 L =4.000",
      "Tag size in dots is W =600 L =1200",
      "Finished drawing a column to printer.",
      "Finished drawing a column to printer.",
      "Printing done.",
  };
  EXPECT_EQ(log, expected);
}

TEST_F(SheetJob, OpensThePenAfterTheDocumentAndDrawsEveryCellWithItsHole) {
  Run(Settings(0));
  const auto& calls = dev.canvas.calls;
  ASSERT_GE(calls.size(), 2u);
  EXPECT_EQ(calls[0].kind, Call::BeginDoc);
  EXPECT_EQ(calls[1], (Call{Call::PenWidth, {2}}));
  EXPECT_EQ(calls.back().kind, Call::EndDoc);

  // First cell: the Standard outline with c = 90, then its small hole.
  const std::vector<Call> firstCell = {
      M(0, 0),
      L(1110, 0),
      L(1200, 90),
      L(1200, 510),
      L(1110, 600),
      L(0, 600),
      L(0, 0),
      A(1075, 269, 1137, 331, 1075, 269, 1137, 331),
      A(1075, 269, 1137, 331, 1137, 331, 1075, 269),
  };
  EXPECT_EQ(std::vector<Call>(calls.begin() + 2, calls.begin() + 11), firstCell);

  // Columns left to right, cells top to bottom, 2 x 5 with the edges included.
  std::vector<std::pair<int32_t, int32_t>> expected;
  for (int32_t x : {0, 1200})
    for (int32_t y : {0, 600, 1200, 1800, 2400}) expected.emplace_back(x, y);
  EXPECT_EQ(StandardCellOrigins(), expected);
  EXPECT_EQ(calls.size(), 2 + 10 * 9 + 1u);
  EXPECT_EQ(hole.Left, 2275);  // the last cell's box stays behind
  EXPECT_EQ(hole.Top, 2669);
}

TEST_F(SheetJob, KindsStartingAboveThePageDrawOneMoreCellPerColumn) {
  for (int kind : {2, 3, 5}) {
    dev.canvas.calls.clear();
    Run(Settings(kind));
    size_t holes = 0;
    int32_t firstHoleTop = 0;
    for (const auto& c : dev.canvas.calls)
      if (c.kind == Call::ArcCall && c.v[2] - c.v[0] == 62 && c.v[3] - c.v[1] == 62 &&
          c.v[4] == c.v[0]) {
        if (holes++ == 0) firstHoleTop = c.v[1];
      }
    EXPECT_EQ(holes, 2u * 6u) << "kind " << kind;      // 6 cells in each of 2 columns
    EXPECT_EQ(firstHoleTop, -600 + 300 - 31) << kind;  // the hole of the cell at y0 = -Wd
  }
  // The first column's first cell of Oval/Circle is the one above the page.
  dev.canvas.calls.clear();
  Run(Settings(5));
  EXPECT_EQ(dev.canvas.calls[2], A(0, -600, 1200, 0, 0, -600, 1200, 0));
}

TEST_F(SheetJob, TagTallerThanThePageStillLogsEveryColumn) {
  dev.height = 500;  // Wd = 600 does not fit
  const auto log = Run(Settings(0));
  ASSERT_EQ(log.size(), 10u);
  EXPECT_EQ(log[7], "Finished drawing a column to printer.");
  EXPECT_EQ(log[8], "Finished drawing a column to printer.");
  EXPECT_EQ(dev.canvas.calls.size(), 3u);  // BeginDoc, pen, EndDoc
}

TEST_F(SheetJob, TagLongerThanThePageOpensAndClosesAnEmptyDocument) {
  dev.width = 1199;
  const auto log = Run(Settings(0));
  ASSERT_EQ(log.size(), 8u);
  EXPECT_EQ(log[6], "Tag size in dots is W =600 L =1200");
  EXPECT_EQ(log[7], "Printing done.");
  EXPECT_EQ(dev.canvas.calls.size(), 3u);
}

TEST_F(SheetJob, LogCopiesTheWindowsTextsAndOnlyDpiX) {
  auto s = Settings(0);
  s.acrossText = "Tags Across = 7";  // what the window showed before the printer changed
  dev.dpiX = 600;
  dev.dpiY = 300;
  const auto log = Run(s);
  EXPECT_EQ(log[3], "dpi =600");
  EXPECT_EQ(log[4], "# of Tags Across = 7 Tags Down = 5");
  EXPECT_EQ(log[6], "Tag size in dots is W =1200 L =1200");
  EXPECT_EQ(metrics.DpiY, 300);  // the job refreshed the metrics
}

TEST_F(SheetJob, LogNamesTheKind) {
  EXPECT_EQ(Run(Settings(5))[1], "Oval/Circle");
  EXPECT_EQ(Run(Settings(7))[1], "Triangle");
}

struct HoleCase {
  int32_t Wd, Ld, x1, y0;
  HoleBox box;
};

TEST(PunchHole, BoxBySizeWithTheThresholdAt2000Dots) {
  const HoleCase cases[] = {
      {600, 1200, 1200, 0, {1075, 269, 1137, 331}},   // default size, 300 dpi
      {1200, 2400, 2400, 0, {2025, 538, 2150, 662}},  // default size, 600 dpi
      {600, 2000, 2000, 0, {1875, 269, 1937, 331}},   // exactly 2000: small
      {600, 2001, 2001, 0, {1626, 238, 1751, 362}},   // 2001: large
      {301, 1200, 1200, 0, {1075, 119, 1137, 181}},   // odd width: mid 150
      {600, 1200, 1200, -600, {1075, -331, 1137, -269}},
  };
  for (const auto& c : cases) {
    test::RecordingCanvas cv;
    const HoleBox box = DrawPunchHole(cv, c.x1, c.y0, c.Wd, c.Ld, true);
    EXPECT_EQ(std::tie(box.Left, box.Top, box.Right, box.Bottom),
              std::tie(c.box.Left, c.box.Top, c.box.Right, c.box.Bottom))
        << c.Wd << "x" << c.Ld;
    const auto [l, t, r, b] = c.box;
    EXPECT_EQ(cv.calls, (std::vector<Call>{A(l, t, r, b, l, t, r, b), A(l, t, r, b, r, b, l, t)}));
  }
}

TEST_F(SheetJob, UntickedHoleDrawsNothingButTheBoxIsStillWorkedOut) {
  auto s = Settings(4);
  int reads = 0;
  s.holeTicked = [&reads] { return ++reads == 1; };  // ticked for the first cell only
  Run(s);
  size_t arcs = 0;
  for (const auto& c : dev.canvas.calls) arcs += c.kind == Call::ArcCall;
  EXPECT_EQ(arcs, 2u);
  EXPECT_EQ(reads, 10);
  EXPECT_EQ(hole.Left, 2275);
}

TEST_F(SheetJob, FailuresPropagateAndLeaveNoLog) {
  dev.failEndDoc = true;
  EXPECT_THROW(Run(Settings(0)), std::runtime_error);

  dev.failEndDoc = false;
  dev.docOpen = true;  // an earlier sheet still open
  try {
    Run(Settings(0));
    FAIL() << "expected an error";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "Printing in progress");
  }
}

TEST_F(SheetJob, RefusesKindsOutsideTheTableAndPrintersWithTooFewDots) {
  EXPECT_THROW(Run(Settings(-1)), std::out_of_range);
  EXPECT_THROW(Run(Settings(10)), std::out_of_range);
  EXPECT_TRUE(dev.canvas.calls.empty());

  for (int32_t dpi : {0, 1}) {
    dev.dpiX = dev.dpiY = dpi;
    EXPECT_THROW(Run(Settings(0, 8, 12)), std::runtime_error) << dpi;
    EXPECT_TRUE(dev.canvas.calls.empty()) << "nothing may reach the printer";
  }
  dev.dpiX = dev.dpiY = 2;  // the least that still gives every tag a dot
  dev.width = 3;
  dev.height = 2;
  EXPECT_EQ(Run(Settings(0, 8, 12)).size(), 7u + 3u + 1u);
}

// A page longer than 5 m either way is refused, with its size, before the document opens;
// up to 5 m it is drawn. The limit holds to the dot at any resolution, and near the 32-bit
// limit too.
TEST_F(SheetJob, PageLongerThanFiveMetresIsRefusedBeforeDrawing) {
  struct Case {
    int32_t width, height, dpiX, dpiY;
    const char* says;  // nullptr: drawn
  };
  const Case cases[] = {
      {118110, 599, 600, 600, nullptr},  // 4.99999 m across: no row fits, the columns are walked
      {118111, 599, 600, 600, "is 196.851 by 0.998 inches (5000 by 25 mm)"},
      {1200, 118111, 300, 600, "is 4.000 by 196.851 inches (101 by 5000 mm)"},
      {2400, 3180, 300, 2, "is 8.000 by 1590.000 inches (203 by 40386 mm)"},
      {INT32_MAX, 599, 300, 300, "is 7158278.823 by 1.996 inches (181820282 by 50 mm)"},
      {2835000, 2835000, 1016, 1016, "is 2790.354 by 2790.354 inches (70875 by 70875 mm)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " by " + std::to_string(c.height));
    dev = {};
    dev.width = c.width;
    dev.height = c.height;
    dev.dpiX = c.dpiX;
    dev.dpiY = c.dpiY;
    if (c.says == nullptr) {
      EXPECT_EQ(Run(Settings(0, 8, 12)).back(), "Printing done.");
      continue;
    }
    try {
      Run(Settings(0, 8, 12));
      ADD_FAILURE() << "drawn";
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(std::string("The page of Test Printer ") + c.says),
                std::string::npos)
          << e.what();
    }
    EXPECT_TRUE(dev.canvas.calls.empty()) << "nothing may reach the printer";
  }
}

// Standard outline: the cut and its cap.
struct StandardCase {
  int32_t dpiX, dpiY;
  int16_t w, l;
  std::vector<Call> firstCell;
};

TEST(StandardOutline, CornerCutTruncatedAndCappedAtTheLength) {
  const StandardCase cases[] = {
      {300,
       300,
       8,
       12,  // c = 2250 div 100 = 22
       {M(0, 0), L(203, 0), L(225, 22), L(225, 128), L(203, 150), L(0, 150), L(0, 0)}},
      {600,
       300,
       80,
       12,  // 450 capped to 225: the top edge has no length
       {M(0, 0), L(0, 0), L(225, 225), L(225, 2775), L(0, 3000), L(0, 3000), L(0, 0)}},
      {300,
       300,
       80,
       12,  // c equals the length without the cap
       {M(0, 0), L(0, 0), L(225, 225), L(225, 1275), L(0, 1500), L(0, 1500), L(0, 0)}},
  };
  for (const auto& c : cases) {
    PrinterMetrics m{c.dpiX, c.dpiY, 0, 0, ""};
    const auto [Wd, Ld] = ConvertTagSize(c.w, c.l, m);
    test::RecordingCanvas cv;
    MakeStandard(Wd, Ld)->Draw(cv, 0, 0, Ld, Wd);
    EXPECT_EQ(cv.calls, c.firstCell) << c.w << "x" << c.l << " at " << c.dpiX << "x" << c.dpiY;
  }
}

TEST_F(SheetJob, StandardSecondCellAt600Dpi) {
  dev.dpiX = dev.dpiY = 600;
  dev.width = 4800;
  dev.height = 6360;
  Run(Settings(0));
  const auto& calls = dev.canvas.calls;
  // Cell 1 is 7 outline calls and 2 hole arcs after BeginDoc and the pen.
  EXPECT_EQ(calls[2 + 9], M(0, 1200));
  EXPECT_EQ(calls[2 + 9 + 1], L(2220, 1200));
  EXPECT_EQ(calls[2 + 9 + 2], L(2400, 1380));
}

TEST(TagKinds, TableOfTheTenKinds) {
  const auto& kinds = TagKinds();
  const char* expectedNames[] = {"Standard",     "Rounded Corners", "Curved Ends", "Bow Tie",
                                 "Rectangle",    "Oval/Circle",     "Scalloped",   "Triangle",
                                 "Southwestern", "Tapered"};
  for (int i = 0; i < kKindCount; ++i) {
    EXPECT_EQ(kinds[i].index, i);
    EXPECT_STREQ(kinds[i].name, expectedNames[i]);
    const bool above = i == 2 || i == 3 || i == 5;
    EXPECT_EQ(kinds[i].firstRow == FirstRow::AboveTop, above) << i;
    const bool temp = i == 2 || i == 3;
    EXPECT_STREQ(kinds[i].logFile, temp ? "c:/Temp/_~Quorvel.Txt" : "c:/_~Quorvel.Txt") << i;
  }
  EXPECT_EQ(FindKindByName("oval/circle"), &kinds[5]);
  EXPECT_EQ(FindKindByName("Hexagon"), nullptr);
  EXPECT_EQ(FindKind(-1), nullptr);
}

}  // namespace
}  // namespace tagprint
