// Which printer the program takes when none is named, and a spooler that stops answering: a
// machine with no printer set up gets PDF files; a frozen spooler ends every request in an
// error within the time limit, never in a hang; a PDF asked for never waits on the spooler.
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <chrono>
#include <climits>
#include <memory>
#include <optional>
#include <vector>

#include "output/print_sheet.h"
#include "printer/sheet_printer.h"
#include "printer/spooler.h"
#include "silent_relay.h"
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

  SheetPrinter device;
  device.UseSystemPrinter();
  EXPECT_TRUE(device.IsPdfOutput());
  EXPECT_TRUE(device.NoPrinterSetUp());
}

TEST_F(SpoolerTest, FrozenSpoolerEndsInAnErrorWithinTheLimit) {
  SKIP_WHERE_QT_ASKS_THE_SPOOLER("the spooler's address, which these messages name");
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

// The spooler stops answering at every moment of a sheet, Qt's own requests included: before
// each piece of data the program sends reaches it (a request's start, its body, the
// document), through a relay that goes silent there. Every run ends within 10 s of that
// moment, with the sheet sent before it or an error that names the spooler. The runs of a
// batch wait on their spoolers at the same time.
TEST_F(SpoolerTest, SpoolerFrozenAtAnyMomentOfASheetCostsAtMostTenSeconds) {
  SKIP_WHERE_QT_ASKS_THE_SPOOLER("the spooler's address, which these messages name");
  spooler.AddQueue("pdf");
  ASSERT_EQ(spooler.Admin("lpadmin", {"-d", "pdf"}), 0) << spooler.LastAdminError().toStdString();
  constexpr int kAtOnce = 8;
  auto start = [&](QProcess& p, const SilentRelay& relay, const QStringList& arguments) {
    QProcessEnvironment env = spooler.Environment();
    env.insert("TAGPRINT_DRIVE_C", driveC);
    env.insert("CUPS_SERVER", relay.Socket());
    p.setProcessEnvironment(env);
    p.start(TAGPRINT_BINARY, QStringList{"--print"} + arguments);
  };
  for (const QStringList& arguments : {QStringList{}, QStringList{"--printer", "pdf"}}) {
    SCOPED_TRACE(arguments.join(' ').toStdString());
    int pieces = 0;
    {
      // The pieces of a sheet whose spooler answers throughout.
      const SilentRelay relay(spooler.Folder() + "/relay.sock", spooler.Socket(), INT_MAX);
      QProcess p;
      start(p, relay, arguments);
      ASSERT_TRUE(p.waitForFinished(60000));
      ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
      pieces = relay.PiecesSeen();
    }
    ASSERT_GE(pieces, 6) << "the relay did not see the sheet's requests";
    for (int first = 1; first <= pieces; first += kAtOnce) {
      std::vector<std::unique_ptr<SilentRelay>> relays;
      std::vector<std::unique_ptr<QProcess>> runs;
      for (int at = first; at < first + kAtOnce && at <= pieces; ++at) {
        relays.push_back(std::make_unique<SilentRelay>(
            spooler.Folder() + "/relay-" + QString::number(at) + ".sock", spooler.Socket(), at));
        runs.push_back(std::make_unique<QProcess>());
        start(*runs.back(), *relays.back(), arguments);
      }
      // Each run's end, seen within a few milliseconds; one still waiting 30 s after its
      // spooler went silent is ended and counted as hung.
      using Clock = std::chrono::steady_clock;
      std::vector<std::optional<Clock::time_point>> ended(runs.size());
      const auto giveUp = Clock::now() + std::chrono::seconds(40);
      for (bool waiting = true; waiting && Clock::now() < giveUp;) {
        waiting = false;
        for (size_t i = 0; i < runs.size(); ++i) {
          if (ended[i]) continue;
          if (runs[i]->waitForFinished(5)) {
            ended[i] = Clock::now();
          } else if (relays[i]->Silent() &&
                     Clock::now() - relays[i]->SilentSince() > std::chrono::seconds(30)) {
            runs[i]->kill();
            runs[i]->waitForFinished();
          } else {
            waiting = true;
          }
        }
      }
      for (size_t i = 0; i < runs.size(); ++i) {
        QProcess& p = *runs[i];
        const SilentRelay& relay = *relays[i];
        SCOPED_TRACE("silent from piece " + std::to_string(first + i) + " of " +
                     std::to_string(pieces));
        if (!ended[i]) {
          p.kill();
          p.waitForFinished();
        }
        const QString err = QString::fromLocal8Bit(p.readAllStandardError());
        ASSERT_TRUE(ended[i]) << "still running 30 s after the spooler went silent";
        if (!relay.Silent()) {
          // This run sent fewer pieces than the first one: the sheet went through.
          EXPECT_EQ(p.exitCode(), 0) << err.toStdString();
          continue;
        }
        const auto waited =
            std::chrono::duration_cast<std::chrono::milliseconds>(*ended[i] - relay.SilentSince())
                .count();
        EXPECT_LT(waited, 10000) << err.toStdString();
        if (p.exitCode() == 0) continue;  // the sheet got through before the spooler went silent
        EXPECT_EQ(p.exitCode(), 1) << err.toStdString();
        EXPECT_TRUE(err.contains("the print spooler (" + relay.Socket() + ")"))
            << err.toStdString();
      }
    }
  }
}

// The window starts with a printer set up and its spooler stopped: the error box says so and
// the window opens without counts, rather than taking the PDF files.
TEST_F(SpoolerTest, WindowStartWithTheSpoolerStopped) {
  SKIP_WHERE_QT_ASKS_THE_SPOOLER("a stopped spooler from a machine with no printer");
  spooler.AddQueue("pdf");
  spooler.Stop();
  QStringList errors;
  TagApplication::SetErrorSink([&](const QString& text) { errors << text; });
  SheetPrinter device;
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
  SKIP_WHERE_QT_ASKS_THE_SPOOLER(
      "the spooler's address, which these messages name; and Qt's print engine hands a sheet to a "
      "frozen spooler with no limit of ours");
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
    SheetPrinter device;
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
  SheetPrinter device;
  ASSERT_NO_THROW(device.UseQueue("pdf"));
  spooler.Freeze();
  PrinterMetrics metrics;
  HoleBox hole;
  clock.restart();
  try {
    RefreshPrinterMetrics(device, metrics);
    PrintSheet(device, metrics, SettingsFor({0}, metrics), hole);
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
