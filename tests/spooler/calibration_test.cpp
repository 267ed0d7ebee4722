// A correction stored for a queue and its paper moves every sheet printed on it exactly as its
// transform says, and nothing else: not another paper, not --no-correction, not a PDF file,
// not the log. The calibration sheet's crosshairs land at their stated distances.
#include <sys/stat.h>

#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTransform>
#include <array>
#include <cmath>

#include "output/print_sheet.h"
#include "printer/calibration_print.h"
#include "printer/corrections.h"
#include "printer/sheet_printer.h"
#include "printer/spooler.h"
#include "spooler_fixture.h"
#include "window/correction_dialog.h"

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
    spooler.AddQueue(kQueue, spooler.PpdVariant("uneven", LetterPpdLines("\"18 36 585 770\"")));
  }
  // The file of corrections the program keeps under Env().
  SettingsCorrectionStore Store() const {
    return SettingsCorrectionStore(config.path() + "/tagprint/corrections.ini");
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
  ASSERT_NO_THROW(Store().Save(KeyOf(kQueue), kCorrection));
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
  SettingsCorrectionStore store = Store();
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
  ASSERT_NO_THROW(Store().Save({"calibrated/card", paper, "Tray2"}, kCorrection));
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
  SettingsCorrectionStore store = Store();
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

// A file of corrections that is not a file (a pipe, which no one writes into) is never
// opened: the sheet prints at once, uncorrected, and the pipe is left where it is.
TEST_F(CalibrationTest, APipeForTheFileOfCorrectionsHoldsNothingUp) {
  SKIP_WHERE_QT_ASKS_THE_SPOOLER("a CUPS queue's default resolution");
  const QString path = config.path() + "/tagprint/corrections.ini";
  ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
  ASSERT_EQ(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
  const SheetRequest request{4};  // Rectangle
  const Outcome run = PrintIn(Env(), PrintArguments(kQueue, request), {}, 20000);
  ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
  const PrinterMetrics reported = ReportedMetrics(SplitLog(ReadLog(LogFileOf(4))));
  const QStringList pdfs = spooler.WaitForPdfs(kQueue, 1);
  ASSERT_EQ(pdfs.size(), 1);
  ExpectMatch(Rasterise(pdfs.last(), kDpi), Expect(request, reported), Plain(AreaOf(kQueue)));
  EXPECT_FALSE(QFileInfo(path).isFile());
  EXPECT_TRUE(QFileInfo(path).exists());
}

TEST_F(CalibrationTest, APdfFileNeverTakesACorrection) {
  ASSERT_NO_THROW(Store().Save(KeyOf(kQueue), kCorrection));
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
  ASSERT_NO_THROW(Store().Save(KeyOf(kQueue), kCorrection));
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

// A printer out of true: the queue moves and scales every page it prints (0.8 mm right and
// 1.2 mm up at 101.2 % across and 99.1 % down, from the paper's top-left corner). The user
// prints the check sheet, measures it roughly (to half a millimetre) and types that into the
// correction dialog; then checks again on a sheet printed through that correction and types
// what it shows to the micrometre. The second check refines the first: a third sheet has its
// crosshairs within half a dot of 1 in from the edges and its square's sides within half a dot
// of 4 in.
TEST_F(CalibrationTest, ASecondCheckRefinesTheFirstToWithinHalfADot) {
  SKIP_WHERE_QT_ASKS_THE_SPOOLER("a CUPS queue's default resolution");
  constexpr double ax = 0.8, ay = -1.2, kx = 1.012, ky = 0.991;  // mm, and per unit
  constexpr double mmPt = 72 / 25.4, h = 11 * 72.0;              // points
  {
    // PostScript's y runs up from the bottom: a point y from the top lands at ay + ky * y.
    QFile distortion(spooler.OutputFolder(kQueue) + "/distortion.ps");
    ASSERT_TRUE(distortion.open(QIODevice::WriteOnly));
    distortion.write(QString("<< /BeginPage { pop %1 %2 translate %3 %4 scale } >> setpagedevice\n")
                         .arg(ax * mmPt, 0, 'f', 6)
                         .arg(h * (1 - ky) - ay * mmPt, 0, 'f', 6)
                         .arg(kx, 0, 'f', 6)
                         .arg(ky, 0, 'f', 6)
                         .toLatin1());
  }
  constexpr double w = 8.5, hIn = 11;
  // Where one stroke crosses a line of the page (a row at `at` inches down, or a column at
  // `at` across) between `from` and `to` inches, in inches: the line alone is rasterised, at
  // 2400 dpi, so that the stroke's middle is found to about 5 micrometres.
  const auto strokeAt = [&](const QString& pdf, bool alongRow, double at, double from, double to) {
    constexpr int r = 2400;
    const auto px = [](double inches) { return static_cast<int>(std::lround(inches * r)); };
    const int x = alongRow ? px(from) : px(at), y = alongRow ? px(at) : px(from);
    const int length = px(to) - px(from);
    const QString base = spooler.Folder() + "/line";
    QFile::remove(base + ".pgm");
    EXPECT_EQ(QProcess::execute("pdftoppm",
                                {"-r", QString::number(r), "-gray", "-aa", "no", "-aaVector", "no",
                                 "-x", QString::number(x), "-y", QString::number(y), "-W",
                                 QString::number(alongRow ? length : 1), "-H",
                                 QString::number(alongRow ? 1 : length), "-singlefile", pdf, base}),
              0);
    const QImage line(base + ".pgm");
    const double centre = RunCentre(line, alongRow, 0, 0, length);
    return centre < 0 ? -1.0 : (centre + (alongRow ? x : y)) / r;
  };
  // Looked for where the queue's distortion alone puts them on the first sheet, which no
  // correction has gone through; later sheets put them close to where they belong.
  const auto guessX = [&](int sheet, double x) { return sheet == 1 ? ax / 25.4 + kx * x : x; };
  const auto guessY = [&](int sheet, double y) { return sheet == 1 ? ay / 25.4 + ky * y : y; };
  // What a check sheet shows, in micrometres, read off the page as a ruler would.
  const auto measure = [&](int sheet) {
    const Outcome run = PrintIn(Env(), {"--calibration", "--printer", kQueue});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QStringList pdfs = spooler.WaitForPdfs(kQueue, sheet);
    EXPECT_EQ(pdfs.size(), sheet);
    const QString pdf = pdfs.last();
    // A crosshair's arms, each crossed 0.2 in from the centre looked for.
    const auto cross = [&](double x, double y) {
      return Cross{strokeAt(pdf, true, y - 0.2, x - 0.45, x + 0.45),
                   strokeAt(pdf, false, x - 0.2, y - 0.45, y + 0.45)};
    };
    const Cross a = cross(guessX(sheet, 1), guessY(sheet, 1));
    const Cross b = cross(guessX(sheet, w - 1), guessY(sheet, hIn - 1));
    // The square's sides where they cross its middle row and column.
    const double left = strokeAt(pdf, true, 5.5, 2.8, 3.2);
    const double right = strokeAt(pdf, true, 5.5, 6.8, 7.2);
    const double top = strokeAt(pdf, false, 5, 3.35, 3.65);
    const double bottom = strokeAt(pdf, false, 5, 7.3, 7.7);
    for (double found : {a.x, a.y, b.x, b.y, left, right, top, bottom}) EXPECT_GE(found, 0);
    const auto um = [](double inches) { return inches * 25400; };
    return std::array<double, 6>{um(a.x),       um(a.y),          um(w - b.x),
                                 um(hIn - b.y), um(right - left), um(bottom - top)};
  };
  // Typed into the dialog of the program's window, over the program's own file.
  const CorrectionKey key = KeyOf(kQueue);
  const auto typeIn = [&](const std::array<double, 6>& lengths, double step) {
    SettingsCorrectionStore store = Store();
    CorrectionDialog dialog(store, key, 215900, 279400, kQueue);
    dialog.show();
    const QList<QLineEdit*> edits = {dialog.LeftEdit,        dialog.TopEdit,
                                     dialog.RightEdit,       dialog.BottomEdit,
                                     dialog.SquareWidthEdit, dialog.SquareHeightEdit};
    for (int i = 0; i < 6; ++i)
      edits[i]->setText(QString::number(std::round(lengths[i] / step) * step / 1000, 'f', 3) +
                        " mm");
    dialog.ButtonBox->button(QDialogButtonBox::Ok)->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted) << dialog.MessageLabel->text().toStdString();
  };
  typeIn(measure(1), 500);  // to half a millimetre
  const std::optional<Correction> first = Store().Find(key);
  ASSERT_TRUE(first.has_value());
  typeIn(measure(2), 1);  // to the micrometre
  const std::optional<Correction> second = Store().Find(key);
  ASSERT_TRUE(second.has_value());
  EXPECT_NE(second, first);

  const std::array<double, 6> last = measure(3);
  const double halfDot = 25400.0 / kDpi / 2;
  const char* names[] = {"A from the left",   "A from the top",     "B from the right",
                         "B from the bottom", "the square's width", "the square's height"};
  const double truth[] = {25400, 25400, 25400, 25400, 101600, 101600};
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(last[i], truth[i], halfDot) << names[i];
}

// Registration marks for a cutting machine are part of the printed page: a stored correction
// moves them with the tags, so that the machine, which finds the marks, cuts where the tags
// landed. Each mark's edges lie where the correction puts them, to half a dot.
TEST_F(CalibrationTest, MarksLandWhereTheCorrectionPutsThem) {
  SKIP_WHERE_QT_ASKS_THE_SPOOLER("a CUPS queue's default resolution");
  constexpr int raster = 2 * kDpi;  // half a dot is a pixel
  ASSERT_NO_THROW(Store().Save(KeyOf(kQueue), kCorrection));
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
