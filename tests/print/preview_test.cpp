// The preview shows the sheet Print sends: Qt's print-preview dialog over the same printer and
// job, its page rendered offscreen, against the printed page of the same sheet.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>

#include "print/preview_page.h"
#include "print/strays.h"
#include "printer/preview_device.h"
#include "printer/sheet_printer.h"
#include "sheet/job.h"

namespace tagprint {
namespace {

constexpr int kDpi = 300;

// A plain sheet, and one with a list of names over three pages: the preview has the pages
// the printed document has, and shows the printed page, words and all.
TEST(Preview, ThePreviewPagesAreThePrintedPages) {
  int argc = 1;
  char name[] = "preview_tests";
  char* argv[] = {name, nullptr};
  QApplication app(argc, argv);
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());

  SheetWords names;  // 10 tags of 2 x 4 in a sheet of Letter
  for (int i = 1; i <= 23; ++i)
    names.tags.push_back(TagWords{{"Guest " + std::to_string(i), "Table 4"}});
  struct Case {
    const char* what;
    SheetWords words;
    int pages;
  } cases[] = {{"no words", {}, 1}, {"23 names", names, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const QString pdf = dir.filePath(QStringLiteral("printed-%1.pdf").arg(c.pages));
    SheetPrinter printer;
    printer.UsePdfFile(pdf, kDpi,
                       QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait,
                                   QMarginsF(18, 18, 18, 18), QPageLayout::Point));
    printer.SetPenColor(Qt::darkBlue);
    SheetSettings settings;
    settings.kindIndex = 6;  // Scalloped: lines and arcs
    settings.words = c.words;

    // The preview, as the window opens it.
    int paints = 0;
    QPrintPreviewDialog dialog(&printer.PreviewPrinter());
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, [&](QPrinter* page) {
      PreviewDevice device(*page, "preview", printer.PenColor(), printer.PrintableArea());
      PrinterMetrics metrics;
      HoleBox hole;
      RunSheetJob(device, metrics, settings, hole);
      ++paints;
    });
    dialog.show();
    QApplication::processEvents();
    ASSERT_GE(paints, 1);
    // The paper has the printer's size in dots.
    const QRect paper = printer.PageLayout().fullRectPixels(kDpi);
    const ShownPreview preview = RenderShownPage(dialog, paper.size());
    dialog.close();
    EXPECT_EQ(preview.pages, c.pages);
    ASSERT_FALSE(preview.page.isNull()) << "the dialog shows no page";
    const QImage& shown = preview.page;

    // The printed pages: the same job on the same printer, into its PDF. The page the dialog
    // shows is one of them.
    PrinterMetrics metrics;
    HoleBox hole;
    RunSheetJob(printer, metrics, settings, hole);
    ASSERT_EQ(QProcess::execute(
                  "pdftoppm", {"-r", QString::number(kDpi), "-gray", pdf, dir.filePath("printed")}),
              0);
    ASSERT_GT(InkPixels(shown), 10000u) << "the preview shows no sheet";
    size_t least = SIZE_MAX;
    for (int page = 1; page <= c.pages; ++page) {
      const QString raster = dir.filePath(c.pages > 1 ? QStringLiteral("printed-%1.pgm").arg(page)
                                                      : QStringLiteral("printed-1.pgm"));
      const QImage printed = QImage(raster).convertToFormat(QImage::Format_Grayscale8);
      ASSERT_EQ(printed.size(), shown.size()) << raster.toStdString();
      least = std::min(least, Strays(shown, printed) + Strays(printed, shown));
    }
    EXPECT_LE(least, 16u) << "ink of the preview and the printed page that the other lacks";
  }
}

}  // namespace
}  // namespace tagprint
