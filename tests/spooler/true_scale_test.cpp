// A tag of 2 by 4 inches comes out 2 by 4 inches, and the counts are the tags that land on the
// sheet: the printable area is the one the queue declares, and whatever the queue's own
// defaults ask for (pages per sheet, scaling) the sheet reaches the paper at true scale.
#include <QDir>
#include <QRegularExpression>
#include <QTransform>
#include <cmath>

#include "output/print_sheet.h"
#include "printer/sheet_printer.h"
#include "spooler_fixture.h"

namespace tagprint::test {
namespace {

// A paper's size and the printable area a PPD declares on it, in points, PPD style: lower
// left and upper right corners from the paper's lower left.
struct Declared {
  const char* queue;
  const char* paper;  // PPD name
  double width, height;
  double llx, lly, urx, ury;
};

QString PpdFor(PrivateSpooler& spooler, const Declared& d) {
  const QString area =
      QStringLiteral("\"%1 %2 %3 %4\"").arg(d.llx).arg(d.lly).arg(d.urx).arg(d.ury);
  std::vector<std::pair<QString, QString>> lines;
  const QString paper = QString::fromLatin1(d.paper);
  if (paper == "Letter") {
    lines = LetterPpdLines(area);
  } else {
    lines = {{"*ImageableArea A4/", "*ImageableArea A4/A4: " + area}};
  }
  return spooler.PpdVariant(QString::fromLatin1(d.queue), lines);
}

// The rows of the log that matter here.
struct LogFacts {
  int width = -1, height = -1, across = -1, down = -1;
};
LogFacts Facts(const QByteArray& log) {
  LogFacts f;
  const QString text = QString::fromLatin1(log);
  const auto area = QRegularExpression("Printable area is X =(\\d+) Y =(\\d+)").match(text);
  const auto counts = QRegularExpression("Tags Across = (\\d+) Tags Down = (\\d+)").match(text);
  if (area.hasMatch()) f = {area.captured(1).toInt(), area.captured(2).toInt(), -1, -1};
  if (counts.hasMatch()) {
    f.across = counts.captured(1).toInt();
    f.down = counts.captured(2).toInt();
  }
  return f;
}

TEST_F(SpoolerTest, PrintableAreaIsTheOneTheQueueDeclares) {
  SKIP_WHERE_QT_ASKS_THE_SPOOLER(
      "a CUPS queue's default resolution (it says 1200 for every queue)");
  constexpr int dpi = 300;  // the PPD's default
  const Declared cases[] = {
      {"a4_zero", "A4", 595, 842, 0, 0, 595, 842},
      {"a4_small", "A4", 595, 842, 6, 6, 589, 836},
      {"a4_uneven", "A4", 595, 842, 9, 36, 568, 837.5},
      {"letter_zero", "Letter", 612, 792, 0, 0, 612, 792},
      {"letter_small", "Letter", 612, 792, 6, 6, 606, 786},
      {"letter_uneven", "Letter", 612, 792, 9, 36, 585, 787.5},
  };
  for (const Declared& d : cases) {
    SCOPED_TRACE(d.queue);
    spooler.AddQueue(d.queue, PpdFor(spooler, d));
    const SheetRequest request{4};  // Rectangle: every cell's edges are straight lines
    const Outcome run = Print(PrintArguments(d.queue, request));
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();

    // The area in dots, from the declaration alone.
    const double areaWidth = (d.urx - d.llx) * dpi / 72;
    const double areaHeight = (d.ury - d.lly) * dpi / 72;
    const QByteArray log = ReadLog();
    const LogFacts facts = Facts(log);
    EXPECT_NEAR(facts.width, areaWidth, 0.5);
    EXPECT_NEAR(facts.height, areaHeight, 0.5);
    // 4-inch tags across (1200 dots), 2-inch tags down (600 dots).
    EXPECT_EQ(facts.across, std::lround(areaWidth) / 1200);
    EXPECT_EQ(facts.down, std::lround(areaHeight) / 600);
    std::cout << d.queue << ": " << log.split('\r')[2].trimmed().toStdString() << ", "
              << facts.across << " across, " << facts.down << " down\n";

    // Every stroke where the declared area puts it: the first cell's corner is the area's.
    const PrinterMetrics reported = ReportedMetrics(SplitLog(log));
    const ExpectedSheet expected = Expect(request, reported);
    EXPECT_EQ(log, LogBytes(expected.log));
    const QStringList pdfs = spooler.WaitForPdfs(d.queue, 1);
    ASSERT_EQ(pdfs.size(), 1);
    const QImage page = Rasterise(pdfs[0], dpi);
    ASSERT_FALSE(page.isNull());
    EXPECT_NEAR(page.width(), d.width * dpi / 72, 1.0);
    Placement where;
    where.left = d.llx * dpi / 72;
    where.top = (d.height - d.ury) * dpi / 72;
    where.areaWidth = reported.PageWidth;
    where.areaHeight = reported.PageHeight;
    const PageMatch m = MatchPage(page, expected.calls, where);
    EXPECT_GT(m.sampled, 1000);
    EXPECT_EQ(m.missing, 0) << m.firstProblems.toStdString();
    EXPECT_EQ(m.strays, 0) << m.firstProblems.toStdString();
    EXPECT_EQ(m.outside, 0) << m.firstProblems.toStdString();

    // Landscape: the page is turned a quarter counterclockwise on the paper, so the declared
    // bottom margin is the left one and the left margin the top. Turned back, the printed
    // page shows every stroke there.
    SheetPrinter device;
    ASSERT_NO_THROW(device.UseQueue(d.queue));
    device.SetOrientation(QPageLayout::Landscape);
    PrinterMetrics turned;
    HoleBox hole;
    ASSERT_NO_THROW(PrintSheet(device, turned, SettingsFor(request, turned), hole));
    EXPECT_NEAR(turned.PageWidth, areaHeight, 0.5);
    EXPECT_NEAR(turned.PageHeight, areaWidth, 0.5);
    const QStringList both = spooler.WaitForPdfs(d.queue, 2);
    ASSERT_EQ(both.size(), 2);
    const QImage paper = Rasterise(both[1], dpi);
    ASSERT_FALSE(paper.isNull());
    const QImage landscape = paper.transformed(QTransform().rotate(90));
    Placement across;
    across.left = d.lly * dpi / 72;
    across.top = d.llx * dpi / 72;
    across.areaWidth = turned.PageWidth;
    across.areaHeight = turned.PageHeight;
    const PageMatch t = MatchPage(landscape, Expect(request, turned).calls, across);
    EXPECT_GT(t.sampled, 1000);
    EXPECT_EQ(t.missing, 0) << t.firstProblems.toStdString();
    EXPECT_EQ(t.strays, 0) << t.firstProblems.toStdString();
    EXPECT_EQ(t.outside, 0) << t.firstProblems.toStdString();
  }
}

// Where the vertical and the horizontal strokes lie: the positions of ink along one row and
// one column of the page, each run of ink counted once at its middle.
std::vector<double> InkRuns(const QImage& page, bool alongRow, int at) {
  std::vector<double> runs;
  const int length = alongRow ? page.width() : page.height();
  int start = -1;
  for (int i = 0; i <= length; ++i) {
    const bool ink = i < length && qGray(alongRow ? page.pixel(i, at) : page.pixel(at, i)) < 128;
    if (ink && start < 0) start = i;
    if (!ink && start >= 0) {
      runs.push_back((start + i - 1) / 2.0);
      start = -1;
    }
  }
  return runs;
}

// Defaults that would put two sheets on a page at 90 %, turned: the sheet still comes out
// alone and upright, its tags 4 inches apart across and 2 inches down.
TEST_F(SpoolerTest, QueueDefaultsCannotShrinkTheSheet) {
  SKIP_WHERE_QT_ASKS_THE_SPOOLER(
      "which options a job carries: Qt's print engine sends its own, not those that hold the sheet "
      "at true scale");
  spooler.AddQueue("squeezed", kPdfPrinterPpd,
                   {"-o", "number-up-default=2", "-o", "scaling-default=90", "-o",
                    "fit-to-page-default=true", "-o", "orientation-requested-default=4"});
  const SheetRequest request{4, kWidthStart, kLengthStart, false};  // Rectangle, no holes
  const Outcome run = Print(PrintArguments("squeezed", request));
  ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
  const QStringList pdfs = spooler.WaitForPdfs("squeezed", 1);
  ASSERT_EQ(pdfs.size(), 1);
  constexpr int dpi = 300;
  const QImage page = Rasterise(pdfs[0], dpi);
  ASSERT_FALSE(page.isNull());

  // Just inside the grid's top edge and its left edge, wherever the page put them.
  int top = 0, left = 0;
  while (top < page.height() && InkRuns(page, true, top).empty()) ++top;
  while (left < page.width() && InkRuns(page, false, left).empty()) ++left;
  const std::vector<double> across = InkRuns(page, true, top + 30);
  const std::vector<double> down = InkRuns(page, false, left + 30);
  ASSERT_GE(across.size(), 2u);
  ASSERT_GE(down.size(), 3u);
  const double pitchAcross = (across[1] - across[0]) / dpi;
  const double pitchDown = (down[1] - down[0]) / dpi;
  std::cout << "tag pitch: " << pitchAcross << " in across, " << pitchDown << " in down\n";
  EXPECT_NEAR(pitchAcross, 4.0, 1.5 / dpi);
  EXPECT_NEAR(pitchDown, 2.0, 1.5 / dpi);

  const PrinterMetrics reported = ReportedMetrics(SplitLog(ReadLog()));
  ExpectPrintedSheet("squeezed", 0, Expect(request, reported), reported, dpi);
}

// A queue without a driver declares no paper at all: a quarter inch all round stays clear.
TEST_F(SpoolerTest, QueueDeclaringNoPaperKeepsAQuarterInch) {
  ASSERT_TRUE(QDir().mkpath(spooler.OutputFolder("raw")));
  ASSERT_EQ(spooler.Admin("lpadmin", {"-p", "raw", "-E", "-v",
                                      "pdffolder:" + spooler.OutputFolder("raw"), "-m", "raw"}),
            0)
      << spooler.LastAdminError().toStdString();
  SheetPrinter device;
  ASSERT_NO_THROW(device.UseQueue("raw"));
  const QSizeF paper = device.PageLayout().fullRect(QPageLayout::Point).size();
  const int dpi = device.DeviceCaps(Cap::LOGPIXELSX);
  EXPECT_NEAR(device.PageWidth(), (paper.width() - 36) * dpi / 72, 0.5);
  EXPECT_NEAR(device.PageHeight(), (paper.height() - 36) * dpi / 72, 0.5);
}

// A driver that claims an absurd resolution: refused, saying it is too high, nothing sent.
TEST_F(SpoolerTest, AbsurdResolutionIsRefusedAsTooHigh) {
  SKIP_WHERE_QT_ASKS_THE_SPOOLER(
      "a CUPS queue's default resolution (it says 1200 for every queue)");
  for (const char* dpi : {"40000000", "2147483647"}) {
    SCOPED_TRACE(dpi);
    const QString queue = QStringLiteral("dpi%1").arg(dpi);
    const QString ppd = spooler.PpdVariant(
        queue,
        {{"*DefaultResolution:", QStringLiteral("*DefaultResolution: %1dpi").arg(dpi)},
         {"*Resolution 150dpi/",
          QStringLiteral("*Resolution %1dpi/Absurd: \"<</HWResolution[%1 %1]>>setpagedevice\"")
              .arg(dpi)}});
    spooler.AddQueue(queue, ppd);
    const Outcome run = Print({"--printer", queue});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err.trimmed(),
              QStringLiteral("The printer reports %1 by %1 dots per inch, too high a resolution "
                             "to draw a tag (at most 268435). Choose another printer in Printer "
                             "Setup.")
                  .arg(dpi));
    EXPECT_TRUE(spooler.Jobs(queue, true).empty()) << "nothing was sent";
  }
}

// An area declared beyond the edges of the paper is cut to the paper, in the log, the counts
// and the device's placement, upright and turned.
TEST_F(SpoolerTest, PrintableAreaBeyondThePaperIsCutToThePaper) {
  SKIP_WHERE_QT_ASKS_THE_SPOOLER(
      "a CUPS queue's default resolution (it says 1200 for every queue)");
  constexpr int dpi = 300;
  // Corners as a PPD writes them (left bottom right top, in points), then what is left of
  // them on Letter (612 x 792 points).
  struct Beyond {
    const char* queue;
    QString declared;
    double llx, lly, urx, ury;
  };
  const Beyond cases[] = {
      {"beyond_all", "\"-36 -36 648 828\"", 0, 0, 612, 792},
      {"beyond_left_top", "\"-18 18 594 810\"", 0, 18, 594, 792},
  };
  for (const Beyond& d : cases) {
    SCOPED_TRACE(d.queue);
    spooler.AddQueue(d.queue, spooler.PpdVariant(d.queue, LetterPpdLines(d.declared)));
    const Outcome run = Print(PrintArguments(d.queue, {4}));
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const LogFacts facts = Facts(ReadLog());
    EXPECT_NEAR(facts.width, (d.urx - d.llx) * dpi / 72, 0.5);
    EXPECT_NEAR(facts.height, (d.ury - d.lly) * dpi / 72, 0.5);

    const QRect paper(0, 0, 612 * dpi / 72, 792 * dpi / 72);
    for (const auto orientation : {QPageLayout::Portrait, QPageLayout::Landscape}) {
      SheetPrinter device;
      ASSERT_NO_THROW(device.UseQueue(d.queue));
      device.SetOrientation(orientation);
      const QRect onPaper =
          orientation == QPageLayout::Portrait ? paper : QRect(0, 0, paper.height(), paper.width());
      EXPECT_TRUE(onPaper.contains(device.PrintableArea()))
          << device.PrintableArea().x() << "," << device.PrintableArea().y() << " "
          << device.PrintableArea().width() << "x" << device.PrintableArea().height();
    }
  }
}

}  // namespace
}  // namespace tagprint::test
