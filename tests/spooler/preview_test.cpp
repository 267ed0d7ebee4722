// The preview on a queue shows the page the queue prints: Qt's print-preview dialog over the
// queue's own printer, painted as the window paints it, against the page that came out of the
// queue for the same sheet. A preview sends nothing to the queue and writes no log.
#include <QApplication>
#include <QDirIterator>
#include <QFile>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QTransform>

#include "output/print_sheet.h"
#include "print/preview_page.h"
#include "print/strays.h"
#include "printer/preview_device.h"
#include "printer/sheet_printer.h"
#include "spooler_fixture.h"

namespace tagprint::test {
namespace {

constexpr const char* kQueue = "uneven";

// Letter at the PPD's 300 dpi with no two margins alike: 9 points left, 4.5 top, 27 right and
// 36 bottom. The top one is 18.75 dots, so a rounding of the printable area's corner shows.
void AddUnevenQueue(PrivateSpooler& spooler) {
  const QString ppd = spooler.PpdVariant(kQueue, LetterPpdLines("\"9 36 585 787.5\""));
  spooler.AddQueue(kQueue, ppd);
}

// Every file under `folder`, however deep.
QStringList FilesIn(const QString& folder) {
  QStringList files;
  QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
  while (it.hasNext()) files << it.next();
  return files;
}

TEST_F(SpoolerTest, PreviewShowsThePageTheQueuePrints) {
  AddUnevenQueue(spooler);
  struct Case {
    const char* name;
    QPageLayout::Orientation orientation;
    int turn;  // degrees that turn the paper that came out into the page as drawn
  };
  // Landscape pages reach the paper turned a quarter counterclockwise, and every margin moves
  // to another side of the page.
  const Case cases[] = {{"portrait", QPageLayout::Portrait, 0},
                        {"landscape", QPageLayout::Landscape, 90}};
  // Curved Ends: lines and arcs, and a row of cells above the printable area that must not
  // reach the paper.
  const SheetRequest request{2};
  const QString logFile = QString::fromLatin1(FindKind(request.kind)->logFile).mid(3);
  int printed = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SheetPrinter printer;
    ASSERT_NO_THROW(printer.UseQueue(kQueue));
    printer.SetOrientation(c.orientation);
    printer.SetPenColor(Qt::darkBlue);
    PrinterMetrics metrics;
    ASSERT_NO_THROW(RefreshPrinterMetrics(printer, metrics));
    const SheetSettings settings = SettingsFor(request, metrics);
    const int dpi = metrics.DpiX;
    const size_t jobsBefore = spooler.Jobs(kQueue, true).size();

    // The preview, as the window opens and paints it.
    int paints = 0;
    QPrintPreviewDialog dialog(&printer.PreviewPrinter());
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, [&](QPrinter* page) {
      PreviewDevice device(*page, printer.PrinterName(), printer.PenColor(),
                           printer.PrintableArea());
      PrinterMetrics copy = metrics;
      HoleBox hole;
      RunSheetJob(device, copy, settings, hole);
      ++paints;
    });
    dialog.show();
    QApplication::processEvents();
    const QSize paper = printer.PreviewPrinter().pageLayout().fullRectPixels(dpi).size();
    const ShownPreview preview = RenderShownPage(dialog, paper);
    dialog.close();
    ASSERT_GE(paints, 1);
    EXPECT_EQ(preview.pages, 1);
    ASSERT_FALSE(preview.page.isNull()) << "the dialog shows no page";
    EXPECT_EQ(spooler.Jobs(kQueue, true).size(), jobsBefore) << "the preview sent a job";
    EXPECT_EQ(spooler.Pdfs(kQueue).size(), printed) << "the preview printed a page";
    EXPECT_EQ(FilesIn(driveC), QStringList()) << "the preview wrote a log";

    // The same sheet printed as Print prints it, the page that came out at the same resolution.
    HoleBox hole;
    ASSERT_NO_THROW(PrintSheet(printer, metrics, settings, hole));
    ASSERT_TRUE(QFile::remove(driveC + "/" + logFile)) << "the print wrote its log";
    const QStringList pdfs = spooler.WaitForPdfs(kQueue, ++printed);
    ASSERT_EQ(pdfs.size(), printed);
    const QImage page = Rasterise(pdfs.last(), dpi).transformed(QTransform().rotate(c.turn));
    ASSERT_EQ(page.size(), preview.page.size());

    ASSERT_GT(InkPixels(preview.page), 10000u) << "the preview shows no sheet";
    EXPECT_LE(Strays(preview.page, page), 8u) << "preview ink that the printed page lacks";
    EXPECT_LE(Strays(page, preview.page), 8u) << "printed ink that the preview lacks";
  }
}

}  // namespace
}  // namespace tagprint::test
