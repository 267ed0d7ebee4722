/*
 * Runs the tagprint program against a private spooler and compares its log and printed page with
 * the same job run in this process on a recording device. SetUp starts the spooler and points the
 * environment at its folder, which has to happen before anything prints or asks for a layout. A
 * test then prints, reads the printer's metrics back from the log, feeds them to Expect, and hands
 * the result to ExpectPrintedSheet, which rasterises the PDF and matches it against the recorded
 * strokes.
 */
#include "spooler_fixture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPageLayout>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>

#include "printer/sheet_printer.h"

namespace tagprint::test {

// The hole choice is captured by value, so the settings do not depend on the request staying
// alive.
SheetSettings SettingsFor(const SheetRequest& request, const PrinterMetrics& printer) {
  return MakeSheetSettings(request.kind, request.width, request.length, printer,
                           [hole = request.hole] { return hole; });
}

// The recording device takes on the metrics the program logged, so a wrong printable area or
// resolution would enter both sides of the comparison. Tests therefore check those numbers
// separately, against the queue's layout.
ExpectedSheet Expect(const SheetRequest& request, const PrinterMetrics& printer) {
  RecordingDevice device;
  device.name = printer.PrinterName;
  device.width = printer.PageWidth;
  device.height = printer.PageHeight;
  device.dpiX = printer.DpiX;
  device.dpiY = printer.DpiY;
  PrinterMetrics metrics;
  const SheetSettings settings = SettingsFor(request, printer);
  HoleBox box;
  ExpectedSheet expected;
  expected.log = RunSheetJob(device, metrics, settings, box);
  expected.calls = std::move(device.canvas.calls);
  return expected;
}

// The last line gets its CR LF too, so the result can be compared byte for byte with the whole log
// file.
QByteArray LogBytes(const std::vector<std::string>& lines) {
  QByteArray bytes;
  for (const auto& line : lines) bytes += QByteArray::fromStdString(line) + "\r\n";
  return bytes;
}

// The empty piece after the final newline is dropped, but a blank CR LF line still holds its CR
// and stays as an empty string: "a\r\n\r\nb\r\n" gives "a", "", "b". Line numbers thus hold for
// ReportedMetrics, which reads by index.
std::vector<std::string> SplitLog(const QByteArray& bytes) {
  std::vector<std::string> lines;
  for (const QByteArray& line : bytes.split('\n'))
    if (!line.isEmpty()) lines.push_back(line.chopped(line.endsWith('\r') ? 1 : 0).toStdString());
  return lines;
}

PrinterMetrics ReportedMetrics(const std::vector<std::string>& log) {
  PrinterMetrics m;
  if (log.size() < 4) return m;
  m.PrinterName = log[0];
  static const QRegularExpression area("^Printable area is X =(-?\\d+) Y =(-?\\d+)$");
  static const QRegularExpression dpi("^dpi =(-?\\d+)$");
  const auto a = area.match(QString::fromStdString(log[2]));
  const auto d = dpi.match(QString::fromStdString(log[3]));
  if (a.hasMatch()) {
    m.PageWidth = a.captured(1).toInt();
    m.PageHeight = a.captured(2).toInt();
  }
  if (d.hasMatch()) m.DpiX = m.DpiY = d.captured(1).toInt();
  return m;
}

// The imageable area is appended as given, so the caller supplies the quotes. It is left, bottom,
// right and top in points: "18 36 594 756" leaves 576 by 720 points, which is 8 by 10 inches.
std::vector<std::pair<QString, QString>> LetterPpdLines(
    const QString& imageableArea, std::vector<std::pair<QString, QString>> more) {
  more.insert(more.begin(),
              {{"*DefaultPageSize:", "*DefaultPageSize: Letter"},
               {"*DefaultPageRegion:", "*DefaultPageRegion: Letter"},
               {"*DefaultImageableArea:", "*DefaultImageableArea: Letter"},
               {"*DefaultPaperDimension:", "*DefaultPaperDimension: Letter"},
               {"*ImageableArea Letter/", "*ImageableArea Letter/US Letter: " + imageableArea}});
  return more;
}

// Asks a queue device in this process, not the program's run, which is why SetUp changes this
// process's environment as well. Sizes and margins are in points, 72 to the inch.
QueueLayout LayoutOf(const QString& queue) {
  QueueDevice device;
  device.UseQueue(queue);
  const QPageLayout layout = device.PageLayout();
  return {layout.fullRect(QPageLayout::Point).size(), layout.margins(QPageLayout::Point)};
}

// A 2400 dpi raster of a 300 dpi device has 8 pixels per dot; a margin of 18 points at 600 dpi
// starts the area at pixel 150. The clip fields stay empty, so the clip is the area itself.
Placement PlaceOnPage(const QueueLayout& layout, int rasterDpi, int deviceDpi,
                      const PrinterMetrics& reported) {
  Placement p;
  p.pixelsPerDotX = p.pixelsPerDotY = static_cast<double>(rasterDpi) / deviceDpi;
  p.left = layout.margins.left() * rasterDpi / 72.0;
  p.top = layout.margins.top() * rasterDpi / 72.0;
  p.areaWidth = reported.PageWidth;
  p.areaHeight = reported.PageHeight;
  return p;
}

void SpoolerTest::SetUp() {
  ASSERT_NO_THROW(spooler.Start());
  driveC = spooler.Folder() + "/c";
  ASSERT_TRUE(QDir().mkpath(driveC + "/Temp"));
  // The same for the printer device in this process as for the program.
  savedTmpDir_ = qgetenv("TMPDIR");
  qputenv("TAGPRINT_DRIVE_C", QFile::encodeName(driveC));
  qputenv("TMPDIR", QFile::encodeName(spooler.Folder() + "/tmp"));
}

void SpoolerTest::TearDown() {
  qunsetenv("TAGPRINT_DRIVE_C");
  // A null value means TMPDIR was not set before; restoring it as an empty string would leave it
  // set.
  if (savedTmpDir_.isNull())
    qunsetenv("TMPDIR");
  else
    qputenv("TMPDIR", savedTmpDir_);
  if (HasFailure()) std::cerr << "cupsd error log:\n" << spooler.ErrorLogTail().toStdString();
}

QProcessEnvironment SpoolerTest::ProgramEnvironment() const {
  QProcessEnvironment env = spooler.Environment();
  env.insert("TAGPRINT_DRIVE_C", driveC);
  return env;
}

Outcome SpoolerTest::Print(const QStringList& arguments, const QStringList& prefix, int timeoutMs) {
  return PrintIn(ProgramEnvironment(), arguments, prefix, timeoutMs);
}

// A prefix runs the program under another command: its first word is started, and its remaining
// words come before the program and its arguments.
Outcome SpoolerTest::PrintIn(const QProcessEnvironment& env, const QStringList& arguments,
                             const QStringList& prefix, int timeoutMs) {
  QProcess p;
  QElapsedTimer clock;
  clock.start();
  p.setProcessEnvironment(env);
  const QStringList program = QStringList{TAGPRINT_BINARY, "--print"} + arguments;
  if (prefix.isEmpty())
    p.start(program.first(), program.mid(1));
  else
    p.start(prefix.first(), prefix.mid(1) + program);
  if (!p.waitForFinished(timeoutMs)) {
    p.kill();
    // Waits for the killed process to end, so that its status and remaining output can be
    // collected below.
    p.waitForFinished();
    ADD_FAILURE() << "the program did not finish within " << timeoutMs << " ms";
  }
  // A crash or a kill gives -1, so it cannot pass for a normal exit with code 0.
  return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
          QString::fromLocal8Bit(p.readAllStandardOutput()),
          QString::fromLocal8Bit(p.readAllStandardError()), clock.elapsed()};
}

QStringList SpoolerTest::PrintArguments(const QString& queue, const SheetRequest& r) const {
  QStringList args{"--printer", queue,
                   "--kind",    QString::number(r.kind),
                   "--width",   QString::number(r.width),
                   "--length",  QString::number(r.length)};
  if (!r.hole) args << "--no-hole";
  return args;
}

// The path is relative to the drive folder, without "c:/". A log that cannot be opened reads as
// empty, which SplitLog turns into no lines.
QByteArray SpoolerTest::ReadLog(const QString& relative) const {
  QFile f(driveC + "/" + relative);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QImage SpoolerTest::Rasterise(const QString& pdf, int dpi) {
  const QString base = spooler.Folder() + "/raster";
  // Without this, a failed pdftoppm run would leave the previous page to be loaded as if it were
  // the new one.
  QFile::remove(base + ".pgm");
  // No anti-aliasing: a pixel is inked or not, and a 2-dot pen stays dark.
  const int rc = QProcess::execute("pdftoppm", {"-r", QString::number(dpi), "-gray", "-aa", "no",
                                                "-aaVector", "no", "-singlefile", pdf, base});
  EXPECT_EQ(rc, 0) << "pdftoppm " << pdf.toStdString();
  return QImage(base + ".pgm");
}

void SpoolerTest::ExpectPrintedSheet(const QString& queue, int earlier,
                                     const ExpectedSheet& expected, const PrinterMetrics& reported,
                                     int deviceDpi) {
  // `earlier` is the number of sheets the queue has already put out; the newest PDF is the one
  // compared.
  const QStringList pdfs = spooler.WaitForPdfs(queue, earlier + 1);
  ASSERT_EQ(pdfs.size(), earlier + 1) << "no sheet came out of " << queue.toStdString();
  const QueueLayout layout = LayoutOf(queue);
  // Rasterising at the device's own resolution makes one pixel one dot. Letter paper, 612 by 792
  // points, comes to 5100 by 6600 pixels at 600 dpi.
  const QImage page = Rasterise(pdfs.last(), deviceDpi);
  ASSERT_FALSE(page.isNull());
  // The page is the paper of the queue, not scaled on its way through the filters.
  EXPECT_NEAR(page.width(), layout.paper.width() * deviceDpi / 72.0, 1.0);
  EXPECT_NEAR(page.height(), layout.paper.height() * deviceDpi / 72.0, 1.0);

  const PageMatch m =
      MatchPage(page, expected.calls, PlaceOnPage(layout, deviceDpi, deviceDpi, reported));
  // With hardly any points sampled, the check for missing ink would pass without having compared
  // anything.
  EXPECT_GT(m.sampled, 1000) << "too little of the sheet lies on the page to compare";
  EXPECT_EQ(m.missing, 0) << "of " << m.sampled << " stroke points\n"
                          << m.firstProblems.toStdString();
  EXPECT_EQ(m.strays, 0) << m.firstProblems.toStdString();
  EXPECT_EQ(m.outside, 0) << m.firstProblems.toStdString();
}

}  // namespace tagprint::test
