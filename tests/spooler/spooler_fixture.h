// What the spooler tests share: a private spooler per test, the program run against it, the
// sheet the job should have drawn and logged, and the page that came out of a queue.
#pragma once
#include <gtest/gtest.h>

#include <QImage>
#include <QMarginsF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <string>
#include <vector>

#include "private_spooler.h"
#include "sheet/job.h"
#include "sheet_match.h"
#include "support/recorder.h"

// The program asks the spooler itself (CUPS), or through Qt's printer support alone in the
// one-program shape, as on Windows. Qt tells less; a test of what it cannot tell is skipped
// there, saying what.
#ifdef TAGPRINT_PORTABLE_SPOOLER
#define SKIP_WHERE_QT_ASKS_THE_SPOOLER(what) \
  GTEST_SKIP() << "the spooler is asked through Qt's printer support, which does not tell " what
#else
#define SKIP_WHERE_QT_ASKS_THE_SPOOLER(what) static_cast<void>(0)
#endif

namespace tagprint::test {

struct Outcome {
  int exitCode = -1;
  QString out, err;
  qint64 elapsedMs = 0;
};

struct SheetRequest {
  int kind = 0;
  int16_t width = kWidthStart;
  int16_t length = kLengthStart;
  bool hole = true;
};

inline void PrintTo(const SheetRequest& r, std::ostream* os) {
  *os << "kind " << r.kind << ", " << r.width << " by " << r.length << (r.hole ? "" : ", no hole");
}

// The settings the window hands to the job for a request, with the counts it shows.
SheetSettings SettingsFor(const SheetRequest& request, const PrinterMetrics& printer);

// The strokes and the log lines the job gives for a request on a printer with these values.
struct ExpectedSheet {
  std::vector<Call> calls;
  std::vector<std::string> log;
};
ExpectedSheet Expect(const SheetRequest& request, const PrinterMetrics& printer);

// The log file's bytes for these lines: each ended by CR LF.
QByteArray LogBytes(const std::vector<std::string>& lines);

// The PPD lines that make a queue default to Letter with this ImageableArea (as the PPD writes
// it: "left bottom right top" in points, quotes included), for PrivateSpooler::PpdVariant;
// `more` are added to them.
std::vector<std::pair<QString, QString>> LetterPpdLines(
    const QString& imageableArea, std::vector<std::pair<QString, QString>> more = {});

// The paper and margins the program's printer device chooses for a queue, in points.
struct QueueLayout {
  QSizeF paper;
  QMarginsF margins;
};
QueueLayout LayoutOf(const QString& queue);

// Where the printable area of a queue with that layout lies on a page rasterised at
// `rasterDpi`, for a device of `deviceDpi`, with the printable area the log reports.
Placement PlaceOnPage(const QueueLayout& layout, int rasterDpi, int deviceDpi,
                      const PrinterMetrics& reported);

// The printer values in lines 1, 3 and 4 of a log; zeros where a line does not parse.
PrinterMetrics ReportedMetrics(const std::vector<std::string>& log);
std::vector<std::string> SplitLog(const QByteArray& bytes);

class SpoolerTest : public ::testing::Test {
 protected:
  PrivateSpooler spooler;
  // The folder that stands for drive C, for the program and for this process, whose temporary
  // files also go into the spooler's folder while a test runs.
  QString driveC;

  void SetUp() override;
  void TearDown() override;

  // Runs `tagprint --print` with the arguments against the private spooler. `prefix` runs it
  // through another program first (e.g. unshare), with the arguments after it. A program
  // still running after `timeoutMs` is killed and the test fails.
  Outcome Print(const QStringList& arguments, const QStringList& prefix = {},
                int timeoutMs = 120000);
  // The same in an environment of the test's own (from ProgramEnvironment, changed).
  Outcome PrintIn(const QProcessEnvironment& env, const QStringList& arguments,
                  const QStringList& prefix = {}, int timeoutMs = 120000);
  // What Print runs the program in: the private spooler's environment and drive C.
  QProcessEnvironment ProgramEnvironment() const;
  QStringList PrintArguments(const QString& queue, const SheetRequest& request) const;

  QByteArray ReadLog(const QString& relative = QStringLiteral("_~Quorvel.Txt")) const;
  QImage Rasterise(const QString& pdf, int dpi);

  // Waits for the one sheet `queue` prints after `earlier` others, rasterises it at the
  // device's resolution and checks every stroke of `expected` against it.
  void ExpectPrintedSheet(const QString& queue, int earlier, const ExpectedSheet& expected,
                          const PrinterMetrics& reported, int deviceDpi);

 private:
  QByteArray savedTmpDir_;
};

}  // namespace tagprint::test
