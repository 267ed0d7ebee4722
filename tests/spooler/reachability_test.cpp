// Which printer the program takes when none is named, and a spooler that stops answering: a
// machine with no printer set up gets PDF files; a frozen spooler ends every request in an
// error within the time limit, never in a hang; a PDF asked for never waits on the spooler.
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QProcess>
#include <QTest>
#include <QThread>

#include "device/printsheet.h"
#include "device/qtprinter.h"
#include "device/spooler.h"
#include "spooler_fixture.h"
#include "window/application.h"
#include "window/gui.h"
#include "window/tag1.h"

namespace tagprint::test {
namespace {

constexpr int kLimitMs = kSpoolerTimeLimitSeconds * 1000;
// What a frozen spooler may cost on top of the limit: starting the program, drawing a sheet.
constexpr int kSlackMs = 6000;

// Ends this test process if an in-process step hangs, so that a hang fails the test run
// instead of blocking it.
struct Watchdog {
  explicit Watchdog(unsigned seconds) { alarm(seconds); }
  ~Watchdog() { alarm(0); }
};

TEST_F(SpoolerTest, NoQueueAtAllMeansPdfFiles) {
  // The spooler answers and has no queue: the machine has no printer set up.
  const Outcome run = Print({});
  ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
  EXPECT_TRUE(run.out.startsWith("Sheet written to " + spooler.Folder() + "/home/Documents/"))
      << run.out.toStdString();
  EXPECT_EQ(QDir(spooler.Folder() + "/home/Documents").entryList({"*.pdf"}).size(), 1);
  EXPECT_TRUE(ReadLog().startsWith("PDF file\r\nStandard\r\n"));

  QtPrinterDevice device;
  device.UseSystemPrinter();
  EXPECT_TRUE(device.IsPdfOutput());
  EXPECT_TRUE(device.NoPrinterSetUp());
}

TEST_F(SpoolerTest, FrozenSpoolerEndsInAnErrorWithinTheLimit) {
  spooler.AddQueue("pdf");
  ASSERT_EQ(spooler.Admin("lpadmin", {"-d", "pdf"}), 0) << spooler.LastAdminError().toStdString();
  spooler.Freeze();
  const QString silent = QStringLiteral("the print spooler (%1) does not answer within %2 seconds")
                             .arg(spooler.Socket())
                             .arg(kSpoolerTimeLimitSeconds);
  struct Case {
    QStringList arguments;
    int exitCode;
    QString says;
  };
  const QString pdf = spooler.Folder() + "/sheet.pdf";
  const Case cases[] = {
      {{}, 1, "A printer is set up, but " + silent + ". Start the printing service and try again."},
      {{"--printer", "pdf"},
       1,
       "The printer \"pdf\" cannot be used: " + silent +
           ". Start the printing service and try again."},
      // A PDF file asks the spooler nothing, so it does not wait for it at all.
      {{"--pdf", pdf}, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.join(' ').toStdString());
    const Outcome run = Print(c.arguments, {}, kLimitMs * 3 + kSlackMs);
    EXPECT_EQ(run.exitCode, c.exitCode) << run.err.toStdString();
    EXPECT_EQ(run.err.trimmed(), c.says);
    EXPECT_LT(run.elapsedMs, (c.exitCode == 0 ? 0 : kLimitMs) + kSlackMs);
  }
  EXPECT_TRUE(QFile::exists(pdf));
  spooler.Thaw();
}

// The spooler freezes at a moment of a sheet spread over the whole run, inside Qt's own
// requests too: every run ends within 10 s of the freeze, with the sheet sent before it froze
// or an error that names the spooler.
TEST_F(SpoolerTest, SpoolerFrozenAtAnyMomentOfASheetCostsAtMostTenSeconds) {
  spooler.AddQueue("pdf");
  ASSERT_EQ(spooler.Admin("lpadmin", {"-d", "pdf"}), 0) << spooler.LastAdminError().toStdString();
  const Outcome plain = Print({});
  ASSERT_EQ(plain.exitCode, 0) << plain.err.toStdString();
  QProcessEnvironment env = spooler.Environment();
  env.insert("TAGPRINT_DRIVE_C", driveC);
  for (const QStringList& arguments : {QStringList{}, QStringList{"--printer", "pdf"}}) {
    for (int step = 0; step < 6; ++step) {
      const qint64 delay = plain.elapsedMs * step / 6;
      SCOPED_TRACE("frozen after " + std::to_string(delay) + " ms of " +
                   std::to_string(plain.elapsedMs) + ", " + arguments.join(' ').toStdString());
      QProcess p;
      p.setProcessEnvironment(env);
      p.start(TAGPRINT_BINARY, QStringList{"--print"} + arguments);
      ASSERT_TRUE(p.waitForStarted());
      QThread::msleep(static_cast<unsigned long>(delay));
      spooler.Freeze();
      QElapsedTimer clock;
      clock.start();
      const bool finished = p.waitForFinished(30000);
      const qint64 waited = clock.elapsed();
      if (!finished) {
        p.kill();
        p.waitForFinished();
      }
      spooler.Thaw();
      ASSERT_TRUE(finished) << "still running 30 s after the freeze";
      EXPECT_LT(waited, 10000);
      const QString err = QString::fromLocal8Bit(p.readAllStandardError());
      if (p.exitCode() == 0) continue;  // the sheet got through before the freeze
      EXPECT_EQ(p.exitCode(), 1) << err.toStdString();
      EXPECT_TRUE(err.contains("the print spooler (" + spooler.Socket() + ")"))
          << err.toStdString();
    }
  }
}

// The window starts with a printer set up and its spooler stopped: the error box says so and
// the window opens without counts, rather than taking the PDF files.
TEST_F(SpoolerTest, WindowStartWithTheSpoolerStopped) {
  spooler.AddQueue("pdf");
  spooler.Stop();
  QStringList errors;
  TagApplication::SetErrorSink([&](const QString& text) { errors << text; });
  QtPrinterDevice device;
  TForm1Seams seams = MakeDesktopSeams(device);
  seams.executablePath = [] { return QStringLiteral("/opt/tagprint/tagprint"); };
  TForm1 form(seams);
  EXPECT_EQ(errors, QStringList{"A printer is set up, but the print spooler (" + spooler.Socket() +
                                ") cannot be reached. Start the printing service and try again."});
  EXPECT_EQ(form.TagsAcrossEdit->text(), "TagsAcrossEdit");
  EXPECT_FALSE(device.IsPdfOutput());
  TagApplication::SetErrorSink(nullptr);
}

// The window and the printer object in this process: a start, Printer Setup and a sheet on a
// frozen spooler each end in the error box within the limit, and the window carries on.
TEST_F(SpoolerTest, WindowOnAFrozenSpooler) {
  spooler.AddQueue("pdf");
  QStringList errors;
  TagApplication::SetErrorSink([&](const QString& text) { errors << text; });
  const QString silent = QStringLiteral("the print spooler (%1) does not answer within %2 seconds")
                             .arg(spooler.Socket())
                             .arg(kSpoolerTimeLimitSeconds);
  const Watchdog watchdog(120);
  QElapsedTimer clock;

  {
    spooler.Freeze();
    QtPrinterDevice device;
    TForm1Seams seams = MakeDesktopSeams(device);
    seams.executablePath = [] { return QStringLiteral("/opt/tagprint/tagprint"); };
    clock.start();
    TForm1 form(seams);
    EXPECT_LT(clock.elapsed(), kLimitMs + kSlackMs);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors[0],
              "A printer is set up, but " + silent + ". Start the printing service and try again.");
    EXPECT_EQ(form.TagsAcrossEdit->text(), "TagsAcrossEdit") << "the later start steps skipped";

    clock.restart();
    QTest::mouseClick(form.PrinterSetupButton, Qt::LeftButton);
    EXPECT_LT(clock.elapsed(), 2 * kLimitMs + kSlackMs);
    ASSERT_EQ(errors.size(), 2);
    EXPECT_TRUE(errors[1].contains(silent)) << errors[1].toStdString();
    spooler.Thaw();
  }

  // A sheet whose queue was chosen while the spooler answered.
  QtPrinterDevice device;
  ASSERT_NO_THROW(device.UseQueue("pdf"));
  spooler.Freeze();
  PrinterMetrics metrics;
  HoleBox hole;
  clock.restart();
  try {
    RefreshPrinterMetrics(device, metrics);
    PrintSheet(device, metrics, DefaultKindNames(), SettingsFor({0}, metrics), hole);
    ADD_FAILURE() << "the sheet was reported as sent";
  } catch (const std::exception& e) {
    EXPECT_EQ(std::string(e.what()), ("The sheet could not be sent to the printer \"pdf\": " +
                                      silent + ". Start the printing service and print again.")
                                         .toStdString());
  }
  EXPECT_LT(clock.elapsed(), kLimitMs + kSlackMs);
  spooler.Thaw();
  TagApplication::SetErrorSink(nullptr);
}

}  // namespace
}  // namespace tagprint::test
