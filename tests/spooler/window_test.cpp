// The program's window, offscreen, printing through the private spooler: the sheet goes to the
// queue chosen in Printer Setup, on that queue's paper and at its resolution, with the window's
// settings; when the spooler has gone away since, the message says so and the window carries on.
#include <QCheckBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "device/qtprinter.h"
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
  QtPrinterDevice device;
  device.SetEventPump([] { QCoreApplication::processEvents(); });
  TForm1Seams seams = MakeDesktopSeams(device);
  seams.printerSetupDialog = [&](QWidget*) { device.UseQueue("studio"); };
  seams.executablePath = [] { return QStringLiteral("/opt/tagprint/tagprint"); };
  QStringList boxes;
  seams.messageBox = [&](QWidget*, const QString& text) { boxes << text; };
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
  // (Qt warns that the click was not accepted: its handler ended in the error.)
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

}  // namespace
}  // namespace tagprint::test
