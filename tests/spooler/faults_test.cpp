// Printing through the spooler when something goes wrong: each fault ends in a message that
// says what happened, and nothing is lost. An earlier log stays as it was, a sheet that could
// be handed over still comes out, and the printer works again once the fault is gone.
#include <unistd.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QPageSize>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>
#include <stdexcept>

#include "output/print_sheet.h"
#include "printer/sheet_printer.h"
#include "spooler_fixture.h"

namespace tagprint::test {
namespace {

constexpr const char* kQueue = "pdf";
constexpr int kPending = 3;  // IPP job state: waiting in the queue

class SpoolerFaults : public SpoolerTest {
 protected:
  void SetUp() override {
    SpoolerTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_NO_THROW(spooler.AddQueue(kQueue));
  }

  // One sheet through the device, as the window's Print button runs it: the error's text, or
  // nothing when the sheet went to the printer and its log was saved.
  std::string PrintWith(PrinterDevice& device, const SheetRequest& request) {
    try {
      RefreshPrinterMetrics(device, metrics);
      PrintSheet(device, metrics, SettingsFor(request, metrics), hole);
      return {};
    } catch (const std::exception& e) {
      return e.what();
    }
  }

  void WriteEarlierLog(const QString& relative = QStringLiteral("_~Quorvel.Txt")) {
    QFile f(driveC + "/" + relative);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(kEarlierLog);
  }

  // The spool files the device writes for the spooler: none may be left behind.
  QStringList LeftoverSpoolFiles() const {
    return QDir(spooler.Folder() + "/tmp").entryList({"tagprint-*"}, QDir::Files);
  }

  // Root may write into any folder and mount nothing outside a mount namespace of its own:
  // there a folder is made read-only, or a file system of a few pages is mounted on it.
  // The namespace ends with the program, and the machine's mounts never change.
  static bool CanMount() {
    return geteuid() == 0 && QProcess::execute("unshare", {"-m", "true"}) == 0;
  }

  static constexpr const char* kEarlierLog = "an earlier sheet\r\nPrinting done.\r\n";
  PrinterMetrics metrics;
  HoleBox hole;
};

TEST_F(SpoolerFaults, SpoolerDownWhenTheProgramStarts) {
  SKIP_WHERE_QT_ASKS_THE_SPOOLER("a stopped spooler from a machine with no printer");
  ASSERT_EQ(spooler.Admin("lpadmin", {"-d", kQueue}), 0) << spooler.LastAdminError().toStdString();
  spooler.Stop();
  WriteEarlierLog();
  const QString down = "the print spooler (" + spooler.Socket() + ") cannot be reached";

  // The queue asked for by name cannot be reached: said so, nothing printed, nothing written.
  const Outcome named = Print({"--printer", kQueue});
  EXPECT_EQ(named.exitCode, 1);
  EXPECT_TRUE(named.err.contains(QStringLiteral("The printer \"%1\" cannot be used").arg(kQueue)))
      << named.err.toStdString();
  EXPECT_TRUE(named.err.contains(down)) << named.err.toStdString();
  EXPECT_EQ(ReadLog(), kEarlierLog);

  // With no queue named, the default queue that is set up is just as unreachable: an error,
  // not a PDF in its place.
  const Outcome unnamed = Print({});
  EXPECT_EQ(unnamed.exitCode, 1) << unnamed.out.toStdString();
  EXPECT_EQ(unnamed.err.trimmed(),
            "A printer is set up, but " + down + ". Start the printing service and try again.");
  EXPECT_FALSE(QFile::exists(spooler.Folder() + "/home/Documents"));
  EXPECT_EQ(ReadLog(), kEarlierLog);
}

TEST_F(SpoolerFaults, SpoolerGoesDownAfterTheQueueWasChosen) {
  SKIP_WHERE_QT_ASKS_THE_SPOOLER(
      "whether the spooler took the sheet: Qt's print engine hands it over and reports no refusal");
  SheetPrinter device;
  ASSERT_NO_THROW(device.UseQueue(kQueue));
  ASSERT_EQ(PrintWith(device, {0}), "");
  ASSERT_EQ(spooler.WaitForPdfs(kQueue, 1).size(), 1);
  const QByteArray earlier = ReadLog();

  spooler.Stop();
  const std::string error = PrintWith(device, {7});
  // It answered when the queue was chosen: it has stopped since.
  EXPECT_EQ(error, QStringLiteral("The sheet could not be sent to the printer \"%1\": the print "
                                  "spooler (%2) stopped answering. "
                                  "Start the printing service and print again.")
                       .arg(kQueue, spooler.Socket())
                       .toStdString());
  EXPECT_EQ(ReadLog(), earlier) << "the failed sheet wrote no log";
  EXPECT_EQ(LeftoverSpoolFiles(), QStringList());

  // Back up: the same printer object prints the next sheet.
  spooler.Start();
  EXPECT_EQ(PrintWith(device, {7}), "");
  EXPECT_EQ(spooler.WaitForPdfs(kQueue, 2).size(), 2);
  EXPECT_TRUE(ReadLog().startsWith(QByteArray(kQueue) + "\r\nTriangle\r\n"));
  EXPECT_EQ(LeftoverSpoolFiles(), QStringList());
}

TEST_F(SpoolerFaults, PausedQueueKeepsTheSheetUntilResumed) {
  ASSERT_EQ(spooler.Admin("cupsdisable", {kQueue}), 0) << spooler.LastAdminError().toStdString();
  const SheetRequest request{6};
  const Outcome run = Print(PrintArguments(kQueue, request));
  ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
  EXPECT_TRUE(run.out.contains(QStringLiteral("Sheet sent to %1").arg(kQueue)));

  // The job waits in the queue and nothing comes out.
  const auto waiting = spooler.Jobs(kQueue);
  ASSERT_EQ(waiting.size(), 1u);
  EXPECT_EQ(waiting[0].second, kPending);
  QThread::msleep(1500);
  EXPECT_TRUE(spooler.Pdfs(kQueue).isEmpty());

  ASSERT_EQ(spooler.Admin("cupsenable", {kQueue}), 0) << spooler.LastAdminError().toStdString();
  const PrinterMetrics reported = ReportedMetrics(SplitLog(ReadLog()));
  ExpectPrintedSheet(kQueue, 0, Expect(request, reported), reported, reported.DpiX);
}

// The queue chosen in Printer Setup stops taking jobs before Print is clicked.
TEST_F(SpoolerFaults, QueueThatNoLongerTakesJobs) {
  SKIP_WHERE_QT_ASKS_THE_SPOOLER(
      "whether the spooler took the sheet: Qt's print engine hands it over and reports no refusal, "
      "nor why a queue takes no jobs");
  struct Case {
    const char* what;
    QString program;
    QStringList arguments;
    const char* reason;
    QString restore;
    QStringList restoreArguments;
  };
  const Case cases[] = {
      {"removed", "lpadmin", {"-x", kQueue}, "has no such printer any more", {}, {}},
      {"rejecting jobs", "cupsreject", {kQueue}, "not accepting jobs", "cupsaccept", {kQueue}},
      // The administrator's reason is quoted: the spooler's refusal does not give it.
      {"rejecting jobs with a reason",
       "cupsreject",
       {"-r", "Out of card stock", kQueue},
       "not accepting jobs (\"Out of card stock\").",
       "cupsaccept",
       {kQueue}},
  };
  int printed = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SheetPrinter device;
    ASSERT_NO_THROW(device.UseQueue(kQueue));
    WriteEarlierLog();
    ASSERT_EQ(spooler.Admin(c.program, c.arguments), 0) << spooler.LastAdminError().toStdString();

    const std::string error = PrintWith(device, {4});
    const std::string opening = "The sheet could not be sent to the printer \"pdf\": ";
    EXPECT_EQ(error.substr(0, opening.size()), opening);
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    EXPECT_EQ(error.find(".."), std::string::npos) << error;
    EXPECT_EQ(ReadLog(), kEarlierLog);
    EXPECT_EQ(LeftoverSpoolFiles(), QStringList());

    // Once the queue takes jobs again the same printer object prints.
    if (c.restore.isEmpty())
      spooler.AddQueue(kQueue);
    else
      ASSERT_EQ(spooler.Admin(c.restore, c.restoreArguments), 0);
    EXPECT_EQ(PrintWith(device, {4}), "");
    EXPECT_EQ(spooler.WaitForPdfs(kQueue, ++printed).size(), printed);
  }
}

// The log cannot be written: the sheet has printed all the same, the message names the file,
// and an earlier log is left as it was.
enum class LogFault { MissingFolder, ReadOnlyFolder, FullDisk };

class LogFaults : public SpoolerFaults, public ::testing::WithParamInterface<LogFault> {};

TEST_P(LogFaults, SheetPrintsAndTheEarlierLogStays) {
  const QString saved = spooler.Folder() + "/saved";
  ASSERT_TRUE(QDir().mkpath(saved));
  int kind = 0;
  QString logFile = driveC + "/_~Quorvel.Txt";
  QStringList prefix;
  switch (GetParam()) {
    case LogFault::MissingFolder:
      // Curved Ends logs into Temp, which the program does not create.
      kind = 2;
      logFile = driveC + "/Temp/_~Quorvel.Txt";
      ASSERT_TRUE(QDir(driveC + "/Temp").removeRecursively());
      break;
    case LogFault::ReadOnlyFolder:
      WriteEarlierLog();
      if (geteuid() == 0) {
        if (!CanMount()) GTEST_SKIP() << "root cannot unshare a mount namespace here";
        prefix = {"unshare", "-m", "sh", "-c", "mount --bind -o ro \"$0\" \"$0\" && exec \"$@\"",
                  driveC};
      } else {
        ASSERT_TRUE(QFile::setPermissions(driveC, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
      }
      break;
    case LogFault::FullDisk:
      if (!CanMount()) GTEST_SKIP() << "a full file system needs root to mount one in a namespace";
      WriteEarlierLog();
      // The file system lives only in the namespace: what the log became is copied out.
      prefix = {"unshare",
                "-m",
                "sh",
                "-c",
                "d=\"$0\"; s=\"$1\"; shift\n"
                "cp \"$d/_~Quorvel.Txt\" \"$s/earlier\" || exit 9\n"
                "mount -t tmpfs -o size=64k tmpfs \"$d\" || exit 9\n"
                "cp \"$s/earlier\" \"$d/_~Quorvel.Txt\" && mkdir \"$d/Temp\" || exit 9\n"
                "dd if=/dev/zero of=\"$d/filler\" bs=4096 2>/dev/null\n"
                "\"$@\"; rc=$?\n"
                "cp \"$d/_~Quorvel.Txt\" \"$s/after\"; LC_ALL=C ls -A \"$d\" > \"$s/listing\"\n"
                "exit $rc",
                driveC,
                saved};
      break;
  }

  const Outcome run = Print(PrintArguments(kQueue, {kind}), prefix);
  EXPECT_EQ(run.exitCode, 1) << run.out.toStdString();
  EXPECT_TRUE(run.err.startsWith(QStringLiteral("Cannot create file \"%1\". ").arg(logFile)))
      << run.err.toStdString();
  EXPECT_TRUE(run.err.contains(
      QStringLiteral("The sheet itself has been sent to the printer \"%1\"").arg(kQueue)))
      << run.err.toStdString();
  EXPECT_EQ(spooler.WaitForPdfs(kQueue, 1).size(), 1) << "the sheet printed before the log failed";

  switch (GetParam()) {
    case LogFault::MissingFolder:
      EXPECT_FALSE(QFile::exists(driveC + "/Temp"));
      break;
    case LogFault::ReadOnlyFolder:
      QFile::setPermissions(
          driveC, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
      EXPECT_EQ(ReadLog(), kEarlierLog);
      EXPECT_EQ(QDir(driveC).entryList(QDir::Files), QStringList{"_~Quorvel.Txt"});
      break;
    case LogFault::FullDisk: {
      EXPECT_TRUE(run.err.contains("No space left on device")) << run.err.toStdString();
      QFile after(saved + "/after"), listing(saved + "/listing");
      ASSERT_TRUE(after.open(QIODevice::ReadOnly));
      EXPECT_EQ(after.readAll(), kEarlierLog);
      ASSERT_TRUE(listing.open(QIODevice::ReadOnly));
      EXPECT_EQ(listing.readAll(), "Temp\n_~Quorvel.Txt\nfiller\n") << "no half-written file left";
      break;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Spooler, LogFaults,
                         ::testing::Values(LogFault::MissingFolder, LogFault::ReadOnlyFolder,
                                           LogFault::FullDisk),
                         [](const auto& info) {
                           switch (info.param) {
                             case LogFault::MissingFolder:
                               return "MissingFolder";
                             case LogFault::ReadOnlyFolder:
                               return "ReadOnlyFolder";
                             case LogFault::FullDisk:
                               return "FullDisk";
                           }
                           return "";
                         });

// The temporary folder is full while a sheet is made for a queue: the sheet that reaches the
// queue is whole, or the program says it could not make it; never a cut document and "Sheet
// sent".
TEST_F(SpoolerFaults, FullTemporaryFolderNeverSendsACutSheet) {
  SKIP_WHERE_QT_ASKS_THE_SPOOLER(
      "whether the spooler took the sheet: Qt's print engine hands it over and reports no refusal");
  if (!CanMount()) GTEST_SKIP() << "a full file system needs root to mount one in a namespace";
  const QString tmp = spooler.Folder() + "/tmp";
  const QStringList prefix = {"unshare",
                              "-m",
                              "sh",
                              "-c",
                              "t=\"$0\"\n"
                              "mount -t tmpfs -o size=64k tmpfs \"$t\" || exit 9\n"
                              "dd if=/dev/zero of=\"$t/filler\" bs=4096 2>/dev/null\n"
                              "exec \"$@\"",
                              tmp};
  const SheetRequest request{6};
  const Outcome run = Print(PrintArguments(kQueue, request), prefix);
  if (run.exitCode == 0) {
    EXPECT_TRUE(run.out.contains(QStringLiteral("Sheet sent to %1").arg(kQueue)));
    const PrinterMetrics reported = ReportedMetrics(SplitLog(ReadLog()));
    ExpectPrintedSheet(kQueue, 0, Expect(request, reported), reported, reported.DpiX);
  } else {
    EXPECT_EQ(run.exitCode, 1) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains("could not be finished")) << run.err.toStdString();
    EXPECT_TRUE(spooler.Jobs(kQueue, true).empty()) << "nothing was sent";
  }
}

// A printer whose driver says it has one dot per inch: a tag of under an inch has no dots and
// is refused before anything reaches the queue; larger tags print, at that resolution.
TEST_F(SpoolerFaults, PrinterWithOneDotPerInch) {
  SKIP_WHERE_QT_ASKS_THE_SPOOLER(
      "a CUPS queue's default resolution (it says 1200 for every queue)");
  const QString ppd = spooler.PpdVariant(
      "one",
      {{"*DefaultResolution:", "*DefaultResolution: 1dpi"},
       {"*Resolution 150dpi/", "*Resolution 1dpi/1 DPI: \"<</HWResolution[1 1]>>setpagedevice\""}});
  spooler.AddQueue("one", ppd);
  WriteEarlierLog();

  const Outcome tiny = Print(PrintArguments("one", {0, kWidthMin, kLengthMin}));
  EXPECT_EQ(tiny.exitCode, 1);
  EXPECT_EQ(tiny.err.trimmed(),
            "The printer reports 1 by 1 dots per inch, too few to draw a tag. Choose another "
            "printer in Printer Setup.");
  EXPECT_EQ(ReadLog(), kEarlierLog);
  EXPECT_TRUE(spooler.Jobs("one", true).empty()) << "nothing was sent";

  const Outcome standard = Print(PrintArguments("one", {0}));
  EXPECT_EQ(standard.exitCode, 0) << standard.err.toStdString();
  const auto log = SplitLog(ReadLog());
  ASSERT_GE(log.size(), 7u);
  EXPECT_EQ(log[3], "dpi =1");
  EXPECT_EQ(log[6], "Tag size in dots is W =2 L =4");
  EXPECT_EQ(spooler.WaitForPdfs("one", 1).size(), 1);
}

// Margins that leave nothing of the paper: nothing can be printed, and the user is told.
TEST_F(SpoolerFaults, PaperWithNoPrintableArea) {
  const QString ppd = spooler.PpdVariant(
      "noarea", {{"*ImageableArea A4/", "*ImageableArea A4/A4: \"297 421 297 421\""}});
  spooler.AddQueue("noarea", ppd);
  WriteEarlierLog();

  SheetPrinter device;
  ASSERT_NO_THROW(device.UseQueue("noarea"));
  EXPECT_EQ(device.PageWidth(), 0);
  EXPECT_EQ(device.PageHeight(), 0);

  const Outcome run = Print({"--printer", "noarea"});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.err.trimmed(),
            "The paper of the printer \"noarea\" has no printable area (0 by 0 dots). Choose "
            "another paper or printer in Printer Setup.");
  EXPECT_EQ(ReadLog(), kEarlierLog);
  EXPECT_TRUE(spooler.Jobs("noarea", true).empty()) << "nothing was sent";
}

// A queue whose printable area is one inch square: where not one tag fits, the command line
// sends nothing, keeps the earlier log and says which of width or length does not fit.
TEST_F(SpoolerFaults, NoTagFitsOnTheQueuesPage) {
  spooler.AddQueue("inch", spooler.PpdVariant("inch", LetterPpdLines("\"270 360 342 432\"")));
  struct Case {
    SheetRequest request;
    const char* says;
  };
  const Case cases[] = {
      {{0},  // 2 by 4 inches
       "No tag fits on inch: the length (4.000 in) is more than the printable area's width "
       "(1.000 in) and the width (2.000 in) is more than the printable area's height (1.000 "
       "in). Nothing was printed."},
      {{0, 32, 12},
       "No tag fits on inch: the width (2.000 in) is more than the printable area's height "
       "(1.000 in). Nothing was printed."},
      {{0, 8, 64},
       "No tag fits on inch: the length (4.000 in) is more than the printable area's width "
       "(1.000 in). Nothing was printed."},
  };
  WriteEarlierLog();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.says);
    const Outcome run = Print(PrintArguments("inch", c.request));
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err.trimmed(), c.says);
    EXPECT_EQ(run.out, "");
  }
  EXPECT_EQ(ReadLog(), kEarlierLog);
  EXPECT_TRUE(spooler.Jobs("inch", true).empty()) << "nothing was sent";
  // A tag that fits still prints there.
  EXPECT_EQ(Print(PrintArguments("inch", {0, 8, 12})).exitCode, 0);
  EXPECT_EQ(spooler.WaitForPdfs("inch", 1).size(), 1);
}

// A page of a hundred thousand dots each way: the walk ends and the sheet comes out.
TEST_F(SpoolerFaults, PageOfAHundredThousandDots) {
  SKIP_WHERE_QT_ASKS_THE_SPOOLER(
      "a CUPS queue's default resolution (it says 1200 for every queue)");
  spooler.AddQueue("huge", kPdfPrinterPpd, {"-o", "Resolution=600dpi"});
  QueueDevice device;
  ASSERT_NO_THROW(device.UseQueue("huge"));
  device.Printer().setPageSize(QPageSize(QSizeF(12000, 12000), QPageSize::Point, "Huge"));
  ASSERT_GT(device.PageWidth(), 99000);
  ASSERT_GT(device.PageHeight(), 99000);

  ASSERT_EQ(PrintWith(device, {6}), "");
  const auto log = SplitLog(ReadLog());
  const int columns = device.PageWidth() / 2400;
  EXPECT_EQ(std::count(log.begin(), log.end(), "Finished drawing a column to printer."), columns);
  EXPECT_EQ(log.back(), "Printing done.");

  const QStringList pdfs = spooler.WaitForPdfs("huge", 1);
  ASSERT_EQ(pdfs.size(), 1);
  QProcess info;
  info.start("pdfinfo", {pdfs[0]});
  ASSERT_TRUE(info.waitForFinished(30000));
  const QString facts = QString::fromLatin1(info.readAllStandardOutput());
  const auto size = QRegularExpression("Page size: +([\\d.]+) x ([\\d.]+) pts").match(facts);
  ASSERT_TRUE(size.hasMatch()) << facts.toStdString();
  EXPECT_NEAR(size.captured(1).toDouble(), 12000, 1.0);
  EXPECT_NEAR(size.captured(2).toDouble(), 12000, 1.0);
}

// Print clicked again while the first sheet's document is open: the second click is refused
// with "Printing in progress" and the first sheet still comes out, whole and alone.
TEST_F(SpoolerFaults, PrintClickedAgainWhileASheetIsOpen) {
  SheetPrinter device;
  ASSERT_NO_THROW(device.UseQueue(kQueue));
  std::string second = "no second click";
  int pumped = 0;
  // The window's events are handled while the document is open; the click arrives there.
  device.SetEventPump([&] {
    if (pumped++ == 0) second = PrintWith(device, {9});
  });
  const SheetRequest first{1};
  ASSERT_EQ(PrintWith(device, first), "");
  EXPECT_EQ(second, "Printing in progress");

  const PrinterMetrics reported = ReportedMetrics(SplitLog(ReadLog()));
  const ExpectedSheet expected = Expect(first, reported);
  EXPECT_EQ(ReadLog(), LogBytes(expected.log)) << "the first sheet's log";
  ExpectPrintedSheet(kQueue, 0, expected, reported, reported.DpiX);
  EXPECT_EQ(spooler.Jobs(kQueue, true).size(), 1u);
}

// A driver that declares twelve thousand papers: Qt takes seconds to read them all, which is
// work of this process, not a spooler that does not answer. The sheet prints.
TEST_F(SpoolerFaults, DriverWithTwelveThousandPapers) {
  SKIP_WHERE_QT_ASKS_THE_SPOOLER(
      "how long the spooler spends on a driver of 12000 papers apart from its silence: Qt "
      "fetches the driver anew for each question, and on a busy machine the spooler's own "
      "work on it outlasts the limit");
  QString sizes, regions, areas, dimensions;
  for (int i = 0; i < 12000; ++i) {
    const QString name = QStringLiteral("Card%1/Card %1").arg(i);
    const QString points = QStringLiteral("%1 %2").arg(144 + i % 400).arg(216 + i / 400);
    const QString set =
        QStringLiteral(": \"<</PageSize[%1]/ImagingBBox null>>setpagedevice\"\n").arg(points);
    sizes += "*PageSize " + name + set;
    regions += "*PageRegion " + name + set;
    areas += "*ImageableArea " + name + ": \"0 0 " + points + "\"\n";
    dimensions += "*PaperDimension " + name + ": \"" + points + "\"\n";
  }
  const QString letter = "Letter/US Letter: ";
  const QString ppd = spooler.PpdVariant(
      "cards",
      {{"*PageSize " + letter,
        sizes + "*PageSize " + letter + "\"<</PageSize[612 792]/ImagingBBox null>>setpagedevice\""},
       {"*PageRegion " + letter, regions + "*PageRegion " + letter +
                                     "\"<</PageSize[612 792]/ImagingBBox null>>setpagedevice\""},
       {"*ImageableArea " + letter, areas + "*ImageableArea " + letter + "\"0 0 612 792\""},
       {"*PaperDimension " + letter, dimensions + "*PaperDimension " + letter + "\"612 792\""}});
  spooler.AddQueue("cards", ppd);

  const Outcome run = Print(PrintArguments("cards", {0}));
  EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
  EXPECT_EQ(spooler.WaitForPdfs("cards", 1).size(), 1);
}

}  // namespace
}  // namespace tagprint::test
