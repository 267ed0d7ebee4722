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

TEST(Preview, ThePreviewPageIsThePrintedPage) {
  int argc = 1;
  char name[] = "preview_tests";
  char* argv[] = {name, nullptr};
  QApplication app(argc, argv);
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());

  SheetPrinter printer;
  printer.UsePdfFile(dir.filePath("printed.pdf"), kDpi,
                     QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait,
                                 QMarginsF(18, 18, 18, 18), QPageLayout::Point));
  printer.SetPenColor(Qt::darkBlue);
  SheetSettings settings;
  settings.kindIndex = 6;  // Scalloped: lines and arcs

  // The preview, as the window opens it.
  int pages = 0;
  QPrintPreviewDialog dialog(&printer.PreviewPrinter());
  QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, [&](QPrinter* page) {
    PreviewDevice device(*page, "preview", printer.PenColor(), printer.PrintableArea());
    PrinterMetrics metrics;
    HoleBox hole;
    RunSheetJob(device, metrics, settings, hole);
    ++pages;
  });
  dialog.show();
  QApplication::processEvents();
  ASSERT_GE(pages, 1);
  // The paper has the printer's size in dots.
  const QRect paper = printer.PageLayout().fullRectPixels(kDpi);
  const ShownPreview preview = RenderShownPage(dialog, paper.size());
  dialog.close();
  EXPECT_EQ(preview.pages, 1);
  ASSERT_FALSE(preview.page.isNull()) << "the dialog shows no page";
  const QImage& shown = preview.page;

  // The printed page: the same job on the same printer, into its PDF.
  PrinterMetrics metrics;
  HoleBox hole;
  RunSheetJob(printer, metrics, settings, hole);
  ASSERT_EQ(QProcess::execute("pdftoppm", {"-r", QString::number(kDpi), "-gray", "-singlefile",
                                           dir.filePath("printed.pdf"), dir.filePath("printed")}),
            0);
  const QImage printed =
      QImage(dir.filePath("printed.pgm")).convertToFormat(QImage::Format_Grayscale8);
  ASSERT_EQ(printed.size(), shown.size());

  ASSERT_GT(InkPixels(shown), 10000u) << "the preview shows no sheet";
  EXPECT_LE(Strays(shown, printed), 8u) << "preview ink that the printed page lacks";
  EXPECT_LE(Strays(printed, shown), 8u) << "printed ink that the preview lacks";
}

}  // namespace
}  // namespace tagprint
