// Sheets printed with `tagprint --print --printer QUEUE` through a private spooler: the page
// that comes out of the queue carries the strokes the job drew, in the printable area the
// device reported, and the log tells the queue's own resolution.
#include <QFile>
#include <QProcess>
#include <cmath>
#include <utility>

#include "spooler_fixture.h"

namespace tagprint::test {
namespace {

// The PDF printer's PPD as it comes: A4 at 300 dpi, no unprintable edge of its own.
constexpr const char* kPlain = "plain300";
// Letter at 600 dpi (set through lpadmin), with an unprintable edge of a quarter inch at the
// sides and half an inch at top and bottom: a printable area of 8 by 10 inches.
constexpr const char* kEdged = "edged600";

void AddEdgedQueue(PrivateSpooler& spooler) {
  const QString ppd = spooler.PpdVariant(
      "edged", LetterPpdLines("\"18 36 594 756\"", {{"*HWMargins:", "*HWMargins: 18 36 18 36"}}));
  spooler.AddQueue(kEdged, ppd, {"-o", "Resolution=600dpi"});
}

QString LogFileOf(int kind) {
  return QString::fromLatin1(FindKind(kind)->logFile).mid(3);  // past "c:/"
}

std::string Describe(const SheetRequest& r) {
  return std::string(FindKind(r.kind)->name) + " " + std::to_string(r.width) + "x" +
         std::to_string(r.length) + (r.hole ? "" : " no hole");
}

class EveryKind : public SpoolerTest, public ::testing::WithParamInterface<int> {};

TEST_P(EveryKind, PrintsItsSheetAtTheDefaultSize) {
  SKIP_WHERE_QT_ASKS_THE_SPOOLER(
      "a CUPS queue's default resolution (it says 1200 for every queue)");
  spooler.AddQueue(kPlain);
  const SheetRequest request{GetParam()};
  const Outcome run = Print(PrintArguments(kPlain, request));
  ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
  EXPECT_TRUE(run.out.contains(QStringLiteral("Sheet sent to %1").arg(kPlain)))
      << run.out.toStdString();

  const QByteArray log = ReadLog(LogFileOf(request.kind));
  const PrinterMetrics reported = ReportedMetrics(SplitLog(log));
  EXPECT_EQ(reported.PrinterName, kPlain);
  EXPECT_EQ(reported.DpiX, 300) << "the queue's default resolution";
  // The printable area is the paper less the margins the device chose for the queue.
  const QueueLayout layout = LayoutOf(kPlain);
  EXPECT_NEAR(reported.PageWidth,
              (layout.paper.width() - layout.margins.left() - layout.margins.right()) * 300 / 72,
              1.0);
  EXPECT_NEAR(reported.PageHeight,
              (layout.paper.height() - layout.margins.top() - layout.margins.bottom()) * 300 / 72,
              1.0);

  const ExpectedSheet expected = Expect(request, reported);
  EXPECT_EQ(log, LogBytes(expected.log));
  ExpectPrintedSheet(kPlain, 0, expected, reported, 300);
}

INSTANTIATE_TEST_SUITE_P(Spooler, EveryKind, ::testing::Range(0, kKindCount), [](const auto& info) {
  std::string name = FindKind(info.param)->name;
  std::erase_if(name, [](char c) { return !std::isalnum(c); });
  return name;
});

class SizesAtTheLimits : public SpoolerTest, public ::testing::WithParamInterface<SheetRequest> {};

TEST_P(SizesAtTheLimits, PrintOnAPrinterWithAnUnprintableEdge) {
  SKIP_WHERE_QT_ASKS_THE_SPOOLER(
      "a CUPS queue's default resolution (it says 1200 for every queue)");
  AddEdgedQueue(spooler);
  const SheetRequest request = GetParam();
  const Outcome run = Print(PrintArguments(kEdged, request));
  ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();

  // The hardware margins are kept clear: 8 by 10 inches at 600 dpi remain.
  const QueueLayout layout = LayoutOf(kEdged);
  EXPECT_GE(layout.margins.left(), 18.0);
  EXPECT_GE(layout.margins.top(), 36.0);
  const QByteArray log = ReadLog(LogFileOf(request.kind));
  const PrinterMetrics reported = ReportedMetrics(SplitLog(log));
  EXPECT_EQ(reported.DpiX, 600);
  EXPECT_EQ(reported.PageWidth, 4800);
  EXPECT_EQ(reported.PageHeight, 6000);

  const ExpectedSheet expected = Expect(request, reported);
  EXPECT_EQ(log, LogBytes(expected.log));
  ExpectPrintedSheet(kEdged, 0, expected, reported, 600);
}

INSTANTIATE_TEST_SUITE_P(
    Spooler, SizesAtTheLimits,
    ::testing::Values(
        // The smallest tag: 300 by 450 dots, 10 across and 20 down, small holes.
        SheetRequest{0, kWidthMin, kLengthMin},
        // The largest: 3000 by 4800 dots fill the area exactly, one column of two rows.
        SheetRequest{1, kWidthMax, kLengthMax},
        // Long and thin, its first row above the area, where nothing may print.
        SheetRequest{2, kWidthMin, kLengthMax},
        // Wide and short, without holes.
        SheetRequest{6, kWidthMax, kLengthMin, false},
        // 54 sixteenths at 600 dpi make 2025 dots: the large hole.
        SheetRequest{9, kWidthStart, 54},
        // Scallops a few dots apart, wider than the pen bridges: every piece still printed.
        SheetRequest{6, 35, 59}, SheetRequest{6, 47, 68}),
    [](const auto& info) {
      std::string name = Describe(info.param);
      std::erase_if(name, [](char c) { return !std::isalnum(c); });
      return name;
    });

// The resolution the device takes for a queue: what the spooler reports as the queue's
// default, read from its IPP attributes, else from its PPD, else 600.
TEST_F(SpoolerTest, LogShowsTheResolutionOfTheQueue) {
  SKIP_WHERE_QT_ASKS_THE_SPOOLER(
      "a CUPS queue's default resolution (it says 1200 for every queue)");
  struct Case {
    const char* queue;
    std::vector<std::pair<QString, QString>> ppdLines;
    QStringList options;
    int dpi;
  };
  const Case cases[] = {
      {"as_shipped", {}, {}, 300},
      {"set_by_lpadmin", {}, {"-o", "Resolution=1200dpi"}, 1200},
      // A default that is none of its choices: the spooler reports nothing, the PPD says 720.
      {"ppd_only", {{"*DefaultResolution:", "*DefaultResolution: 720dpi"}}, {}, 720},
      // Nothing usable anywhere.
      {"unusable", {{"*DefaultResolution:", "*DefaultResolution: 0dpi"}}, {}, 600},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.queue);
    const QString ppd = c.ppdLines.empty() ? QString::fromLatin1(kPdfPrinterPpd)
                                           : spooler.PpdVariant(c.queue, c.ppdLines);
    spooler.AddQueue(c.queue, ppd, c.options);
    const Outcome run = Print({"--printer", c.queue});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const auto log = SplitLog(ReadLog());
    ASSERT_GE(log.size(), 4u);
    EXPECT_EQ(log[3], "dpi =" + std::to_string(c.dpi));
    // A4 less the margins, at that resolution.
    const QueueLayout layout = LayoutOf(c.queue);
    EXPECT_NEAR(
        ReportedMetrics(log).PageWidth,
        (layout.paper.width() - layout.margins.left() - layout.margins.right()) * c.dpi / 72, 1.0);
    EXPECT_EQ(spooler.WaitForPdfs(c.queue, 1).size(), 1) << "the sheet came out";
  }
}

// The queue draws with a pen two dots wide. Every straight edge of a sheet of rectangles whose
// middle lies well inside the printable area is measured across, on the page that came out of
// the queue rasterised at 8 pixels a dot: two dots are 16 pixels there, one dot would be 8.
TEST_F(SpoolerTest, QueueDrawsWithAPenTwoDotsWide) {
  // The dots are measured at the queue's own 300 dpi, which only the CUPS side can tell; the
  // pen is set by the same queue device in either shape.
  SKIP_WHERE_QT_ASKS_THE_SPOOLER(
      "a CUPS queue's default resolution (it says 1200 for every queue)");
  spooler.AddQueue(kPlain);
  const SheetRequest request{4, kWidthStart, kLengthStart, false};  // rectangles, no hole
  const Outcome run = Print(PrintArguments(kPlain, request));
  ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
  const PrinterMetrics reported = ReportedMetrics(SplitLog(ReadLog(LogFileOf(request.kind))));
  ASSERT_EQ(reported.DpiX, 300);
  const QStringList pdfs = spooler.WaitForPdfs(kPlain, 1);
  ASSERT_EQ(pdfs.size(), 1) << "no sheet came out";
  constexpr int kRasterDpi = 2400;
  const Placement where = PlaceOnPage(LayoutOf(kPlain), kRasterDpi, 300, reported);
  constexpr int kMarginDots = 20;  // an edge's middle this far inside the area is whole
  constexpr int kHalfWindow = 40;  // pixels either side of an edge's middle

  int measured = 0;
  std::string wrong;  // the edges whose stroke is not two dots across, with what they measure
  double x = 0, y = 0;
  for (const Call& c : Expect(request, reported).calls) {
    if (c.kind != Call::Move && c.kind != Call::Line) continue;  // an arc leaves the position
    const double fromX = std::exchange(x, c.v[0]), fromY = std::exchange(y, c.v[1]);
    if (c.kind != Call::Line || (fromX != x && fromY != y)) continue;
    const bool across = fromY == y;  // a horizontal edge is measured down the page
    const double midX = (fromX + x) / 2, midY = (fromY + y) / 2;
    if (std::abs(across ? fromX - x : fromY - y) < 4 * kMarginDots || midX < kMarginDots ||
        midY < kMarginDots || midX > reported.PageWidth - kMarginDots ||
        midY > reported.PageHeight - kMarginDots)
      continue;
    const std::string edge = "(" + std::to_string(int(fromX)) + ", " + std::to_string(int(fromY)) +
                             ")-(" + std::to_string(int(x)) + ", " + std::to_string(int(y)) + ")";
    // Only the window around the edge's middle is rasterised.
    const int left = qRound(where.left + midX * where.pixelsPerDotX) - kHalfWindow;
    const int top = qRound(where.top + midY * where.pixelsPerDotY) - kHalfWindow;
    const QString base = spooler.Folder() + "/edge";
    QFile::remove(base + ".pgm");
    ASSERT_EQ(QProcess::execute(
                  "pdftoppm", {"-r", QString::number(kRasterDpi), "-x", QString::number(left), "-y",
                               QString::number(top), "-W", QString::number(2 * kHalfWindow + 1),
                               "-H", QString::number(2 * kHalfWindow + 1), "-gray", "-aa", "no",
                               "-aaVector", "no", "-singlefile", pdfs.first(), base}),
              0);
    const QImage window = QImage(base + ".pgm").convertToFormat(QImage::Format_Grayscale8);
    ASSERT_EQ(window.size(), QSize(2 * kHalfWindow + 1, 2 * kHalfWindow + 1));
    // The run of ink through the window's middle, across the edge.
    const auto ink = [&](int i) {
      return qGray(across ? window.pixel(kHalfWindow, i) : window.pixel(i, kHalfWindow)) < 128;
    };
    int first = kHalfWindow, last = kHalfWindow;
    ASSERT_TRUE(ink(kHalfWindow)) << "no ink on the edge " << edge;
    while (first > 0 && ink(first - 1)) --first;
    while (last < 2 * kHalfWindow && ink(last + 1)) ++last;
    const double dots = (last - first + 1) / (across ? where.pixelsPerDotY : where.pixelsPerDotX);
    if (std::abs(dots - 2.0) > 0.4)
      wrong += "\n  " + edge + ": " + std::to_string(last - first + 1) + " pixels, " +
               QString::number(dots).toStdString() + " dots";
    ++measured;
  }
  EXPECT_GE(measured, 8) << "too few edges lie inside the printable area";
  EXPECT_EQ(wrong, "") << "strokes that are not 2 dots across";
}

}  // namespace
}  // namespace tagprint::test
