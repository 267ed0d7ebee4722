// A correction stored for a queue and its paper moves every sheet printed on it exactly as its
// transform says, and nothing else: not another paper, not --no-correction, not a PDF file,
// not the log. The calibration sheet's crosshairs land at their stated distances.
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTransform>

#include "output/print_sheet.h"
#include "printer/calibration_print.h"
#include "printer/corrections.h"
#include "printer/sheet_printer.h"
#include "printer/spooler.h"
#include "spooler_fixture.h"

namespace tagprint::test {
namespace {

// Letter at the PDF printer's 300 dpi with a different unprintable edge on every side.
constexpr const char* kQueue = "calibrated";
constexpr int kDpi = 300;
// +0.05 in across, -0.03 in down; 100.8 % across, 99.5 % down.
constexpr Correction kCorrection{1270, -762, 1008000, 995000};

class CalibrationTest : public SpoolerTest {
 protected:
  QTemporaryDir config;

  void SetUp() override {
    SpoolerTest::SetUp();
    ASSERT_TRUE(config.isValid());
    // This process and the program keep their corrections in the same folder.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, config.path());
    spooler.AddQueue(kQueue, spooler.PpdVariant("uneven", LetterPpdLines("\"18 36 585 770\"")));
  }
  QProcessEnvironment Env() const {
    QProcessEnvironment env = ProgramEnvironment();
    env.insert("XDG_CONFIG_HOME", config.path());
    return env;
  }
  // What the program's device says of the queue: its correction key and printable area.
  CorrectionKey KeyOf(const QString& queue) {
    SheetPrinter device;
    device.UseQueue(queue);
    return *device.CorrectionKeyInUse();
  }
  QRect AreaOf(const QString& queue) {
    SheetPrinter device;
    device.UseQueue(queue);
    return device.PrintableArea();
  }
};

// Where the queue's printable area lies on a page rasterised at the device's resolution.
Placement Plain(const QRect& area) {
  Placement p;
  p.left = area.x();
  p.top = area.y();
  p.areaWidth = area.width();
  p.areaHeight = area.height();
  return p;
}

// The same drawing moved by the correction: a point the sheet puts at P on the paper lands at
// Offset + Scale * P. The clip stays on the queue's printable area.
Placement Corrected(const Placement& plain, const Correction& c) {
  Placement p = plain;
  const double sx = c.ScaleX / 1e6, sy = c.ScaleY / 1e6;
  p.pixelsPerDotX = sx;
  p.pixelsPerDotY = sy;
  p.left = c.OffsetX * kDpi / 25400.0 + sx * plain.left;
  p.top = c.OffsetY * kDpi / 25400.0 + sy * plain.top;
  p.clipLeft = plain.left;
  p.clipTop = plain.top;
  p.clipRight = plain.left + plain.areaWidth;
  p.clipBottom = plain.top + plain.areaHeight;
  return p;
}

QString LogFileOf(int kind) {
  return QString::fromLatin1(FindKind(kind)->logFile).mid(3);  // past "c:/"
}

// Within one pixel of the transformed stroke (the pen reaches one more), and no ink elsewhere.
void ExpectMatch(const QImage& page, const ExpectedSheet& expected, const Placement& where) {
  const PageMatch m = MatchPage(page, expected.calls, where, 1.0, 2.0);
  EXPECT_GT(m.sampled, 1000);
  EXPECT_EQ(m.missing, 0) << m.firstProblems.toStdString();
  EXPECT_EQ(m.strays, 0) << m.firstProblems.toStdString();
  EXPECT_EQ(m.outside, 0) << m.firstProblems.toStdString();
}

TEST_F(CalibrationTest, EveryKindLandsWhereTheCorrectionPutsIt) {
  SKIP_WHERE_QT_ASKS_THE_SPOOLER("a CUPS queue's default resolution");
  ASSERT_NO_THROW(SettingsCorrectionStore().Save(KeyOf(kQueue), kCorrection));
  const Placement plain = Plain(AreaOf(kQueue));
  for (int kind = 0; kind < 10; ++kind) {
    const SheetRequest request{kind};
    SCOPED_TRACE(FindKind(kind)->name);
    const Outcome run = PrintIn(Env(), PrintArguments(kQueue, request));
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // The log tells the queue's own area, as if nothing were corrected.
    const QByteArray log = ReadLog(LogFileOf(kind));
    const PrinterMetrics reported = ReportedMetrics(SplitLog(log));
    EXPECT_EQ(reported.PageWidth, plain.areaWidth);
    EXPECT_EQ(reported.PageHeight, plain.areaHeight);
    const ExpectedSheet expected = Expect(request, reported);
    EXPECT_EQ(log, LogBytes(expected.log));
    const QStringList pdfs = spooler.WaitForPdfs(kQueue, kind + 1);
    ASSERT_EQ(pdfs.size(), kind + 1);
    const QImage page = Rasterise(pdfs.last(), kDpi);
    ASSERT_FALSE(page.isNull());
    ExpectMatch(page, expected, Corrected(plain, kCorrection));
    // And the sheet did move: where it would lie uncorrected, most strokes find no ink.
    if (kind == 0) {
      const PageMatch unmoved = MatchPage(page, expected.calls, plain, 1.0, 2.0);
      EXPECT_GT(unmoved.missing, unmoved.sampled / 2);
    }
  }
}

// A landscape sheet is the page turned on the paper: the correction measured upright moves it
// on the paper as it moves an upright sheet.
TEST_F(CalibrationTest, ALandscapeSheetTakesTheCorrectionTurned) {
  SKIP_WHERE_QT_ASKS_THE_SPOOLER("a CUPS queue's default resolution");
  SettingsCorrectionStore store;
  ASSERT_NO_THROW(store.Save(KeyOf(kQueue), kCorrection));
  SheetPrinter device;
  device.SetCorrections(&store);
  ASSERT_NO_THROW(device.UseQueue(kQueue));
  device.SetOrientation(QPageLayout::Landscape);
  const QRect area = device.PrintableArea();
  const SheetRequest request{4};  // Rectangle
  PrinterMetrics turned;
  HoleBox hole;
  ASSERT_NO_THROW(PrintSheet(device, turned, SettingsFor(request, turned), hole));
  ASSERT_EQ(turned.PageWidth, area.width());
  const QStringList pdfs = spooler.WaitForPdfs(kQueue, 1);
  ASSERT_EQ(pdfs.size(), 1);
  const QImage paper = Rasterise(pdfs[0], kDpi);
  ASSERT_FALSE(paper.isNull());
  // Turned back, the page's x runs up the paper and its y across it.
  const QImage page = paper.transformed(QTransform().rotate(90));
  const Correction onPage = TurnedCorrection(kCorrection, 279400);
  ExpectMatch(page, Expect(request, turned), Corrected(Plain(area), onPage));
}

// An instance of the queue that feeds from another tray keeps a correction of its own: the
// tray its options name is part of what the correction belongs to.
TEST_F(CalibrationTest, ATrayTheQueueNamesHasItsOwnCorrection) {
  SKIP_WHERE_QT_ASKS_THE_SPOOLER("which tray a queue's options name");
  QFile options(qEnvironmentVariable("CUPS_SERVERROOT") + "/lpoptions");
  ASSERT_TRUE(options.open(QIODevice::WriteOnly | QIODevice::Append));
  options.write(
      "Dest calibrated/card InputSlot=Tray2 media=Letter\n"
      "Dest calibrated/plain media=Letter\n");
  options.close();
  EXPECT_EQ(QueueMediaSource("calibrated/card"), "Tray2");
  EXPECT_EQ(QueueMediaSource("calibrated/plain"), "");
  EXPECT_EQ(QueueMediaSource(kQueue), "");

  const QString paper = KeyOf(kQueue).paper;
  ASSERT_NO_THROW(SettingsCorrectionStore().Save({"calibrated/card", paper, "Tray2"}, kCorrection));
  const Placement plain = Plain(AreaOf(kQueue));
  const SheetRequest request{4};  // Rectangle
  const struct {
    const char* printer;
    bool corrected;
  } cases[] = {{"calibrated/card", true}, {"calibrated/plain", false}, {kQueue, false}};
  int printed = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.printer);
    const Outcome run = PrintIn(Env(), PrintArguments(c.printer, request));
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const PrinterMetrics reported = ReportedMetrics(SplitLog(ReadLog(LogFileOf(4))));
    const QStringList pdfs = spooler.WaitForPdfs(kQueue, ++printed);
    ASSERT_EQ(pdfs.size(), printed);
    ExpectMatch(Rasterise(pdfs.last(), kDpi), Expect(request, reported),
                c.corrected ? Corrected(plain, kCorrection) : plain);
  }
}

TEST_F(CalibrationTest, NothingMovesWithoutACorrectionForThatPaperOrWithNoCorrection) {
  SKIP_WHERE_QT_ASKS_THE_SPOOLER("a CUPS queue's default resolution");
  const CorrectionKey key = KeyOf(kQueue);
  SettingsCorrectionStore store;
  // Stored for another paper of the queue and for another queue only.
  ASSERT_NO_THROW(store.Save({key.queue, "A4", key.source}, kCorrection));
  ASSERT_NO_THROW(store.Save({"other", key.paper, key.source}, kCorrection));
  const Placement plain = Plain(AreaOf(kQueue));
  const SheetRequest request{4};  // Rectangle
  struct Case {
    const char* what;
    bool storeForThisPaper;
    QStringList extra;
  };
  const Case cases[] = {
      {"no correction for this paper", false, {}},
      {"--no-correction", true, {"--no-correction"}},
  };
  int printed = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.storeForThisPaper) {
      ASSERT_NO_THROW(store.Save(key, kCorrection));
    }
    const Outcome run = PrintIn(Env(), PrintArguments(kQueue, request) + c.extra);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const PrinterMetrics reported = ReportedMetrics(SplitLog(ReadLog(LogFileOf(4))));
    const QStringList pdfs = spooler.WaitForPdfs(kQueue, ++printed);
    ASSERT_EQ(pdfs.size(), printed);
    ExpectMatch(Rasterise(pdfs.last(), kDpi), Expect(request, reported), plain);
  }
}

TEST_F(CalibrationTest, APdfFileNeverTakesACorrection) {
  ASSERT_NO_THROW(SettingsCorrectionStore().Save(KeyOf(kQueue), kCorrection));
  // The same sheet written with corrections stored and with none at all.
  QProcessEnvironment none = ProgramEnvironment();
  none.insert("XDG_CONFIG_HOME", spooler.Folder() + "/no-config");
  const QString withStore = spooler.Folder() + "/with.pdf";
  const QString without = spooler.Folder() + "/without.pdf";
  ASSERT_EQ(PrintIn(Env(), {"--pdf", withStore}).exitCode, 0);
  ASSERT_EQ(PrintIn(none, {"--pdf", without}).exitCode, 0);
  const QImage a = Rasterise(withStore, kDpi);
  const QImage b = Rasterise(without, kDpi);
  ASSERT_FALSE(a.isNull());
  EXPECT_EQ(a, b);
}

// Where the one run of ink along a row (or column) of the page lies within [from, to),
// in pixels, at the run's middle; -1 when there is not exactly one.
double RunCentre(const QImage& page, bool alongRow, int at, int from, int to) {
  int first = -1, last = -1, runs = 0;
  bool inked = false;
  for (int i = from; i < to; ++i) {
    const bool ink = qGray(alongRow ? page.pixel(i, at) : page.pixel(at, i)) < 128;
    if (ink && !inked) ++runs, first = i;
    if (ink) last = i;
    inked = ink;
  }
  return runs == 1 ? (first + last + 1) / 2.0 : -1;
}

struct Cross {
  double x, y;
};
// The centre of the crosshair near (x, y) inches: its vertical arm crossed 0.2 in above the
// centre, its horizontal arm 0.2 in left of it, each looked for within 0.45 in.
Cross FindCross(const QImage& page, double x, double y, int dpi) {
  const auto px = [dpi](double inches) { return static_cast<int>(std::lround(inches * dpi)); };
  return {RunCentre(page, true, px(y - 0.2), px(x - 0.45), px(x + 0.45)),
          RunCentre(page, false, px(x - 0.2), px(y - 0.45), px(y + 0.45))};
}

TEST_F(CalibrationTest, CrosshairsLandAtTheirStatedDistances) {
  SKIP_WHERE_QT_ASKS_THE_SPOOLER("a CUPS queue's default resolution");
  constexpr int raster = 2 * kDpi;   // half a dot is a pixel
  constexpr double w = 8.5, h = 11;  // Letter, in inches
  const QStringList args{"--calibration", "--printer", kQueue};

  // Uncorrected: 1 in from each edge of the paper, whatever the unprintable edges.
  Outcome run = PrintIn(Env(), args);
  ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
  EXPECT_TRUE(run.out.contains("Calibration sheet sent to")) << run.out.toStdString();
  EXPECT_TRUE(QDir(driveC).entryList(QDir::Files).isEmpty()) << "no log for a calibration sheet";
  QStringList pdfs = spooler.WaitForPdfs(kQueue, 1);
  ASSERT_EQ(pdfs.size(), 1);
  QImage page = Rasterise(pdfs.last(), raster);
  ASSERT_FALSE(page.isNull());
  const struct { double x, y; } stated[] = {{1, 1}, {w - 1, h - 1}};
  for (const auto& s : stated) {
    const Cross c = FindCross(page, s.x, s.y, raster);
    EXPECT_NEAR(c.x, s.x * raster, 1.0) << s.x;
    EXPECT_NEAR(c.y, s.y * raster, 1.0) << s.y;
  }

  // Corrected: each lands where the correction puts it, Offset + Scale * P.
  ASSERT_NO_THROW(SettingsCorrectionStore().Save(KeyOf(kQueue), kCorrection));
  run = PrintIn(Env(), args);
  ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
  pdfs = spooler.WaitForPdfs(kQueue, 2);
  ASSERT_EQ(pdfs.size(), 2);
  page = Rasterise(pdfs.last(), raster);
  for (const auto& s : stated) {
    const double x = kCorrection.OffsetX / 25400.0 + kCorrection.ScaleX / 1e6 * s.x;
    const double y = kCorrection.OffsetY / 25400.0 + kCorrection.ScaleY / 1e6 * s.y;
    const Cross c = FindCross(page, x, y, raster);
    EXPECT_NEAR(c.x, x * raster, 1.0) << s.x;
    EXPECT_NEAR(c.y, y * raster, 1.0) << s.y;
  }
}

// Registration marks for a cutting machine are part of the printed page: a stored correction
// moves them with the tags, so that the machine, which finds the marks, cuts where the tags
// landed. Each mark's edges lie where the correction puts them, to half a dot.
TEST_F(CalibrationTest, MarksLandWhereTheCorrectionPutsThem) {
  SKIP_WHERE_QT_ASKS_THE_SPOOLER("a CUPS queue's default resolution");
  constexpr int raster = 2 * kDpi;  // half a dot is a pixel
  ASSERT_NO_THROW(SettingsCorrectionStore().Save(KeyOf(kQueue), kCorrection));
  // 20 mm in, so that the correction's 100.8 % keeps every mark on the printable area.
  const Outcome run = PrintIn(Env(), PrintArguments(kQueue, SheetRequest{}) +
                                         QStringList{"--marks", "3", "--marks-inset", "20mm"});
  ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
  const QStringList pdfs = spooler.WaitForPdfs(kQueue, 1);
  ASSERT_EQ(pdfs.size(), 1);
  const QImage page = Rasterise(pdfs.last(), raster);
  ASSERT_FALSE(page.isNull());

  // The marks on the paper in the device's dots: 20 mm is 236 dots at 300 dpi, the square's
  // 5 mm 59, the lines' 0.5 mm 6; Letter is 2550 by 3300.
  constexpr int inset = 236, side = 59, line = 6, paperW = 2550, paperH = 3300;
  const auto x = [](double dots) {
    return (kCorrection.OffsetX / 25400.0 * kDpi + kCorrection.ScaleX / 1e6 * dots) * 2;
  };
  const auto y = [](double dots) {
    return (kCorrection.OffsetY / 25400.0 * kDpi + kCorrection.ScaleY / 1e6 * dots) * 2;
  };
  const auto dark = [&](int px, int py) { return qGray(page.pixel(px, py)) < 128; };
  // The first inked pixel and the pixel past the last along a row or a column, from `from`.
  const auto across = [&](double row, double from, double to) {
    int first = -1, last = -1;
    for (int px = int(from); px < int(to); ++px)
      if (dark(px, int(row))) (first < 0 ? first : last) = px, last = px;
    return std::pair<double, double>{first, last + 1};
  };
  const auto down = [&](double column, double from, double to) {
    int first = -1, last = -1;
    for (int py = int(from); py < int(to); ++py)
      if (dark(int(column), py)) (first < 0 ? first : last) = py, last = py;
    return std::pair<double, double>{first, last + 1};
  };
  struct Edge {
    const char* what;
    double measured, expected;
  };
  const auto square = across(y(inset + side / 2.0), x(inset) - 40, x(inset + side) + 40);
  const auto squareV = down(x(inset + side / 2.0), y(inset) - 40, y(inset + side) + 40);
  // The top-right L's arm along the top, and the bottom-left L's arm up the left side.
  const auto topRight = across(y(inset + line / 2.0), x(paperW - inset - 80), x(paperW - inset) + 40);
  const auto topRightV = down(x(paperW - inset - 40), y(inset) - 40, y(inset + line) + 40);
  const auto bottomLeft = down(x(inset + line / 2.0), y(paperH - inset - 80), y(paperH - inset) + 40);
  const auto bottomLeftH = across(y(paperH - inset - 40), x(inset) - 40, x(inset + line) + 40);
  const Edge edges[] = {
      {"square's left", square.first, x(inset)},
      {"square's right", square.second, x(inset + side)},
      {"square's top", squareV.first, y(inset)},
      {"square's bottom", squareV.second, y(inset + side)},
      {"top-right L's right", topRight.second, x(paperW - inset)},
      {"top-right L's top", topRightV.first, y(inset)},
      {"bottom-left L's bottom", bottomLeft.second, y(paperH - inset)},
      {"bottom-left L's left", bottomLeftH.first, x(inset)},
  };
  for (const Edge& e : edges) EXPECT_NEAR(e.measured, e.expected, 1.0) << e.what;
}

}  // namespace
}  // namespace tagprint::test
