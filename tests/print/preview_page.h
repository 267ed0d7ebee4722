// The page Qt's print-preview dialog shows, rendered offscreen as it lies in the dialog's scene.
#pragma once
#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QImage>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QSize>

namespace tagprint {

struct ShownPreview {
  int pages = 0;  // the pages the dialog lists
  QImage page;    // its first page's paper, white where nothing is drawn; null if none shows
};

// Renders the paper of the dialog's first page into an image of `paper` dots, one scene unit
// to a pixel: the dialog lays its pages out at the printer's resolution.
inline ShownPreview RenderShownPage(QPrintPreviewDialog& dialog, const QSize& paper) {
  ShownPreview shown;
  auto* widget = dialog.findChild<QPrintPreviewWidget*>();
  if (!widget) return shown;
  shown.pages = widget->pageCount();
  auto* view = widget->findChild<QGraphicsView*>();
  if (!view || !view->scene()) return shown;
  // A page is the scene's largest item; of several pages, the first is the top one.
  QGraphicsItem* pageItem = nullptr;
  for (QGraphicsItem* item : view->scene()->items()) {
    const qreal width = item->boundingRect().width();
    if (!pageItem || width > pageItem->boundingRect().width() ||
        (width == pageItem->boundingRect().width() &&
         item->sceneBoundingRect().top() < pageItem->sceneBoundingRect().top()))
      pageItem = item;
  }
  if (!pageItem || pageItem->sceneBoundingRect().width() < paper.width()) return shown;
  shown.page = QImage(paper, QImage::Format_Grayscale8);
  shown.page.fill(Qt::white);
  QPainter painter(&shown.page);
  // The paper sits at the item's origin; what lies beyond it is the page's shadow.
  const QPointF origin = pageItem->mapToScene(QPointF(0, 0));
  view->scene()->render(&painter, QRectF(QPointF(0, 0), paper), QRectF(origin, paper));
  return shown;
}

// Pixels darker than mid-grey.
inline size_t InkPixels(const QImage& image) {
  const QImage gray = image.convertToFormat(QImage::Format_Grayscale8);
  size_t ink = 0;
  for (int y = 0; y < gray.height(); ++y) {
    const uchar* row = gray.constScanLine(y);
    for (int x = 0; x < gray.width(); ++x) ink += row[x] < 128;
  }
  return ink;
}

}  // namespace tagprint
