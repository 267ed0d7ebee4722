// The preview shows the sheet Print sends: Qt's print-preview dialog over the same printer and
// job, its page rendered offscreen, against the printed page of the same sheet.
#include <gtest/gtest.h>

#include <QApplication>
#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QImage>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>

#include "device/previewdevice.h"
#include "device/qtprinter.h"
#include "print/strays.h"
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

  QtPrinterDevice printer;
  printer.UsePdfFile(dir.filePath("printed.pdf"), kDpi,
                     QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait,
                                 QMarginsF(18, 18, 18, 18), QPageLayout::Point));
  printer.SetPenColor(Qt::darkBlue);
  SheetSettings settings;
  settings.kindIndex = 6;  // Scalloped: lines and arcs
  const auto names = DefaultKindNames();

  // The preview, as the window opens it.
  int pages = 0;
  QPrintPreviewDialog dialog(&printer.PreviewPrinter());
  QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, [&](QPrinter* page) {
    PreviewDevice device(*page, "preview", printer.PenColor(), printer.PrintableArea());
    PrinterMetrics metrics;
    HoleBox hole;
    RunSheetJob(device, metrics, names, settings, hole);
    ++pages;
  });
  dialog.show();
  QApplication::processEvents();
  ASSERT_GE(pages, 1);
  auto* widget = dialog.findChild<QPrintPreviewWidget*>();
  ASSERT_NE(widget, nullptr);
  EXPECT_EQ(widget->pageCount(), 1);
  auto* view = widget->findChild<QGraphicsView*>();
  ASSERT_NE(view, nullptr);
  // The page is the scene's largest item; its paper has the printer's size in dots.
  const QRect paper = printer.PageLayout().fullRectPixels(kDpi);
  QGraphicsItem* pageItem = nullptr;
  for (QGraphicsItem* item : view->scene()->items())
    if (!pageItem || item->boundingRect().width() > pageItem->boundingRect().width())
      pageItem = item;
  ASSERT_NE(pageItem, nullptr);
  const QRectF bounds = pageItem->sceneBoundingRect();
  ASSERT_GE(bounds.width(), paper.width());
  QImage shown(paper.size(), QImage::Format_Grayscale8);
  shown.fill(Qt::white);
  {
    QPainter painter(&shown);
    // The paper sits at the item's origin; what lies beyond it is the page's shadow.
    const QPointF origin = pageItem->mapToScene(QPointF(0, 0));
    view->scene()->render(&painter, QRectF(QPointF(0, 0), paper.size()),
                          QRectF(origin, paper.size()));
  }
  dialog.close();

  // The printed page: the same job on the same printer, into its PDF.
  PrinterMetrics metrics;
  HoleBox hole;
  RunSheetJob(printer, metrics, names, settings, hole);
  ASSERT_EQ(QProcess::execute("pdftoppm", {"-r", QString::number(kDpi), "-gray", "-singlefile",
                                           dir.filePath("printed.pdf"), dir.filePath("printed")}),
            0);
  const QImage printed =
      QImage(dir.filePath("printed.pgm")).convertToFormat(QImage::Format_Grayscale8);
  ASSERT_EQ(printed.size(), shown.size());

  size_t ink = 0;
  for (int y = 0; y < shown.height(); ++y)
    for (int x = 0; x < shown.width(); ++x) ink += qGray(shown.pixel(x, y)) < 128;
  ASSERT_GT(ink, 10000u) << "the preview shows no sheet";
  EXPECT_LE(Strays(shown, printed), 8u) << "preview ink that the printed page lacks";
  EXPECT_LE(Strays(printed, shown), 8u) << "printed ink that the preview lacks";
}

}  // namespace
}  // namespace tagprint
