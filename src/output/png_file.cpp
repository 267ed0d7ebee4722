/*
 * Draws a sheet on an in-memory image of the whole paper and returns it encoded as PNG bytes. Open
 * links image, painter and canvas; Close, which needs an Open before it, detaches the canvas, ends
 * the painter and encodes.
 */
#include "output/png_file.h"

#include <QBuffer>
#include <QDir>
#include <QImageWriter>
#include <new>

namespace tagprint {

PngFileDevice::PngFileDevice(const QString& target, const QPageLayout& layout, int dpi,
                             const QColor& pen)
    : SheetFileDevice(target, layout, dpi, pen) {}

PngFileDevice::~PngFileDevice() {
  // Detaching draws what the canvas still holds, so it must precede ending the painter.
  canvas_.Attach(nullptr);
  if (painter_ && painter_->isActive()) painter_->end();
}

void PngFileDevice::SetPenWidth(int32_t dots) {
  SheetFileDevice::SetPenWidth(dots);
  // The painter keeps its own copy of the pen; with none active, the next Open applies the width.
  if (painter_ && painter_->isActive()) painter_->setPen(SheetPen(pen_, penWidth_));
}

void PngFileDevice::Open() {
  canvas_.Attach(nullptr);
  if (painter_ && painter_->isActive()) painter_->end();
  painter_.reset();
  // Frees the old pixels before the new image is allocated, so two never coexist.
  image_ = QImage();
  const QRect paper = PaperDots();
  image_ = QImage(paper.size(), QImage::Format_ARGB32_Premultiplied);
  // Qt gives a null image where the memory cannot be had.
  if (image_.isNull()) throw std::bad_alloc();
  image_.fill(Qt::transparent);
  // Dots per inch to dots per metre: 600 gives 23622.
  const int dotsPerMetre = qRound(dpi_ / 0.0254);
  image_.setDotsPerMeterX(dotsPerMetre);
  image_.setDotsPerMeterY(dotsPerMetre);
  painter_ = std::make_unique<QPainter>(&image_);
  painter_->setRenderHint(QPainter::Antialiasing, true);
  // The printable area's corner on the paper is the canvas's origin, and nothing lands
  // outside the area, as on a printed page.
  painter_->translate(AreaDots().topLeft() - paper.topLeft());
  // Read in the translated coordinates, so it must follow the translate.
  painter_->setClipRect(QRect(0, 0, PageWidth(), PageHeight()));
  painter_->setPen(SheetPen(pen_, penWidth_));
  painter_->setBrush(Qt::NoBrush);
  canvas_.SetPrintableArea(QRectF(0, 0, PageWidth(), PageHeight()));
  canvas_.Attach(painter_.get());
}

FileContents PngFileDevice::Close() {
  canvas_.Attach(nullptr);
  painter_->end();
  painter_.reset();
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, "png");
  const bool written = writer.write(image_);
  // Released before the check, so a failed write frees the pixels too.
  image_ = QImage();
  if (!written)
    Fail(QStringLiteral("The PNG picture for \"%1\" could not be made: %2.")
             .arg(QDir::toNativeSeparators(target_), writer.errorString()));
  return buffer.data();
}

}  // namespace tagprint
