// The program's window, offscreen, printing through the private spooler: the sheet goes to the
// queue chosen in Printer Setup, on that queue's paper and at its resolution, with the window's
// settings; when the spooler has gone away since, the message says so and the window carries on.
#include <cups/cups.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include "printer/sheet_printer.h"
#include "spooler_fixture.h"
#include "window/application.h"
#include "window/gui.h"
#include "window/radiogroup.h"
#include "window/tag1.h"

namespace tagprint::test {
namespace {

void Click(QWidget* w) {
  QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
}

TEST_F(SpoolerTest, WindowPrintsToTheQueueChosenInPrinterSetup) {
  spooler.AddQueue("office");  // A4 at 300 dpi, the default printer
  spooler.AddQueue("studio", kPdfPrinterPpd, {"-o", "Resolution=600dpi", "-o", "PageSize=Letter"});
  ASSERT_EQ(spooler.Admin("lpadmin", {"-d", "office"}), 0)
      << spooler.LastAdminError().toStdString();
  QStringList errors;
  TagApplication::SetErrorSink([&](const QString& text) { errors << text; });

  // The program's printer and seams, with the user's choice in the setup dialog played by a
  // stand-in that picks the other queue.
  SheetPrinter device;
  device.SetEventPump([] { QCoreApplication::processEvents(); });
  TForm1Seams seams = MakeDesktopSeams(device);
  seams.printerSetupDialog = [&](QWidget*) { device.UseQueue("studio"); };
  seams.executablePath = [] { return QStringLiteral("/opt/tagprint/tagprint"); };
  QStringList boxes;
  seams.messageBox = [&](QWidget*, const QString& text, TForm1Seams::BoxKind) { boxes << text; };
  TForm1 form(seams);
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  EXPECT_EQ(form.Metrics.PrinterName, "office");
  EXPECT_EQ(form.Metrics.DpiX, 300);

  Click(form.PrinterSetupButton);
  EXPECT_EQ(form.Metrics.PrinterName, "studio");
  EXPECT_EQ(form.Metrics.DpiX, 600);
  // Letter less the margins at 600 dpi: two 4-inch tags across, five 2-inch ones down.
  EXPECT_EQ(form.TagsAcrossEdit->text(), "Tags Across = 2");
  EXPECT_EQ(form.TagsDownEdit->text(), "Tags Down = 5");

  Click(form.TypeRadioGroup->Item(3));  // Bow Tie
  Click(form.HoleCB1);                  // no punch holes
  Click(form.PrintButton);
  EXPECT_EQ(errors, QStringList());
  EXPECT_EQ(boxes, QStringList()) << "a sheet on paper needs no word about a file";
  EXPECT_TRUE(form.ContinueButton->isVisible()) << "the printing screen";

  const QByteArray log = ReadLog("Temp/_~Quorvel.Txt");
  const PrinterMetrics reported = ReportedMetrics(SplitLog(log));
  EXPECT_EQ(reported.PrinterName, "studio");
  EXPECT_EQ(reported.DpiX, 600);
  const ExpectedSheet expected = Expect({3, kWidthStart, kLengthStart, false}, reported);
  EXPECT_EQ(log, LogBytes(expected.log));
  ExpectPrintedSheet("studio", 0, expected, reported, 600);
  EXPECT_TRUE(spooler.Pdfs("office").isEmpty());

  // The spooler stops before the next Print: the message names it, nothing else changes.
  Click(form.ContinueButton);
  spooler.Stop();
  Click(form.PrintButton);
  ASSERT_EQ(errors.size(), 1);
  EXPECT_TRUE(
      errors[0].startsWith("The sheet could not be sent to the printer \"studio\": the "
                           "print spooler ("))
      << errors[0].toStdString();
  EXPECT_TRUE(form.ContinueButton->isVisible()) << "the window stays on the printing screen";
  EXPECT_EQ(ReadLog("Temp/_~Quorvel.Txt"), log);
  TagApplication::SetErrorSink(nullptr);
}

// A job attribute as the spooler keeps it, as text ("" when the job has none).
QString JobAttribute(int job, const char* name) {
  ipp_t* request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
  char uri[256];
  snprintf(uri, sizeof uri, "ipp://localhost/jobs/%d", job);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, uri);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr, name);
  ipp_t* response = cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/");
  QString value;
  if (ipp_attribute_t* a = ippFindAttribute(response, name, IPP_TAG_ZERO)) {
    char text[256];
    ippAttributeString(a, text, sizeof text);
    value = QString::fromUtf8(text);
  }
  ippDelete(response);
  return value;
}

// Printer Setup shows printer, paper, copies and orientation on its one page, and what the
// user picks there reaches the counts, the log and the spooler.
TEST_F(SpoolerTest, PrinterSetupOffersPrinterPaperCopiesAndOrientation) {
  spooler.AddQueue("office");  // A4 at 300 dpi, the default printer
  spooler.AddQueue("studio", kPdfPrinterPpd, {"-o", "Resolution=600dpi", "-o", "PageSize=Letter"});
  ASSERT_EQ(spooler.Admin("lpadmin", {"-d", "office"}), 0);
  QStringList errors;
  TagApplication::SetErrorSink([&](const QString& text) { errors << text; });
  SheetPrinter device;
  TForm1Seams seams = MakeDesktopSeams(device);
  seams.executablePath = [] { return QStringLiteral("/opt/tagprint/tagprint"); };
  seams.messageBox = [](QWidget*, const QString&, TForm1Seams::BoxKind) {};
  TForm1 form(seams);
  ASSERT_EQ(errors, QStringList());

  QStringList shown, papers;
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    auto* printer = dialog->findChild<QComboBox*>("PrinterBox");
    auto* paper = dialog->findChild<QComboBox*>("PaperBox");
    auto* copies = dialog->findChild<QSpinBox*>("CopiesBox");
    auto* landscape = dialog->findChild<QRadioButton*>("LandscapeButton");
    for (QWidget* w : std::initializer_list<QWidget*>{printer, paper, copies, landscape})
      if (w != nullptr && w->isVisible()) shown << w->objectName();
    if (printer == nullptr || paper == nullptr || copies == nullptr || landscape == nullptr) {
      dialog->reject();
      return;
    }
    printer->setCurrentIndex(printer->findText("studio"));
    for (int i = 0; i < paper->count(); ++i) papers << paper->itemText(i);
    paper->setCurrentIndex(paper->findText("A4"));
    copies->setValue(2);
    landscape->setChecked(true);
    dialog->accept();
  });
  QTest::mouseClick(form.PrinterSetupButton, Qt::LeftButton);
  EXPECT_EQ(errors, QStringList());
  EXPECT_EQ(shown, (QStringList{"PrinterBox", "PaperBox", "CopiesBox", "LandscapeButton"}));
  EXPECT_TRUE(papers.contains("A4") && papers.contains("US Letter"))
      << papers.join(", ").toStdString();

  // A4 turned, with no margins, at 600 dpi: 842 by 595 points.
  EXPECT_EQ(form.Metrics.PrinterName, "studio");
  EXPECT_EQ(form.Metrics.PageWidth, 7017);
  EXPECT_EQ(form.Metrics.PageHeight, 4958);
  EXPECT_EQ(form.TagsAcrossEdit->text(), "Tags Across = 2");
  EXPECT_EQ(form.TagsDownEdit->text(), "Tags Down = 4");

  QTest::mouseClick(form.PrintButton, Qt::LeftButton);
  EXPECT_EQ(errors, QStringList());
  const auto jobs = spooler.Jobs("studio", true);
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(JobAttribute(jobs[0].first, "copies"), "2");
  EXPECT_EQ(JobAttribute(jobs[0].first, "number-up"), "1");
  EXPECT_EQ(JobAttribute(jobs[0].first, "media"), "A4");
  // Both copies came out, each an A4 page upright with the turned sheet on it.
  const QStringList pdfs = spooler.WaitForPdfs("studio", 1);
  ASSERT_EQ(pdfs.size(), 1);
  QProcess info;
  info.start("pdfinfo", {pdfs[0]});
  ASSERT_TRUE(info.waitForFinished(30000));
  const QString facts = QString::fromLatin1(info.readAllStandardOutput());
  EXPECT_TRUE(facts.contains(QRegularExpression("Pages: +2\\n"))) << facts.toStdString();
  EXPECT_TRUE(facts.contains(QRegularExpression("Page size: +595 x 842 pts")))
      << facts.toStdString();
  EXPECT_TRUE(ReadLog().contains("Printable area is X =7017 Y =4958\r\n"));
  TagApplication::SetErrorSink(nullptr);
}

}  // namespace
}  // namespace tagprint::test
