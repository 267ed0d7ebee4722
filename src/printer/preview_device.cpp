#include "printer/preview_device.h"

#include <QPrinter>
#include <algorithm>
#include <stdexcept>

namespace tagprint {

void HairlinedCanvas::StrokeCell(QPoint origin, const QPainterPath& path) {
  QtCanvas::StrokeCell(origin, path);
  if (hairline_ == nullptr) return;
  hairline_->save();
  QPen pen = hairline_->pen();
  pen.setWidth(1);
  pen.setCosmetic(true);
  hairline_->setPen(pen);
  hairline_->setRenderHint(QPainter::Antialiasing, false);
  hairline_->translate(origin);
  hairline_->drawPath(path);
  hairline_->restore();
}

PreviewDevice::PreviewDevice(QPrinter& printer, std::string name, const QColor& pen,
                             const QRect& area)
    : printer_(printer), name_(std::move(name)), pen_(pen), area_(area) {}

PreviewDevice::~PreviewDevice() {
  canvas_.Attach(nullptr);
  canvas_.AttachHairline(nullptr);
  if (painter_.isActive()) painter_.end();
}

int32_t PreviewDevice::PageWidth() {
  return std::max(0, area_.width());
}

int32_t PreviewDevice::PageHeight() {
  return std::max(0, area_.height());
}

int32_t PreviewDevice::DeviceCaps(Cap cap) {
  return cap == Cap::LOGPIXELSX ? printer_.logicalDpiX() : printer_.logicalDpiY();
}

PagePlacement PreviewDevice::Placement() {
  const QRect paper = printer_.pageLayout().fullRectPixels(printer_.resolution());
  return {paper.width(), paper.height(), area_.left(), area_.top()};
}

void PreviewDevice::BeginDoc() {
  if (painter_.isActive()) throw std::runtime_error("Printing in progress");
  if (!painter_.begin(&printer_)) throw std::runtime_error("The preview could not be drawn.");
  SetUpPage();
  canvas_.SetPrintableArea(QRectF(0, 0, PageWidth(), PageHeight()));
  canvas_.Attach(&painter_);
  canvas_.AttachHairline(&painter_);
  SetPenWidth(1);
}

void PreviewDevice::SetUpPage() {
  // As on paper: the origin at the printable area's corner, and nothing lands outside it.
  painter_.resetTransform();
  painter_.setClipping(false);
  painter_.translate(area_.topLeft());
  painter_.setClipRect(QRect(0, 0, PageWidth(), PageHeight()));
}

void PreviewDevice::SetPenWidth(int32_t dots) {
  penWidth_ = dots;
  painter_.setPen(SheetPen(pen_, dots));
  painter_.setBrush(Qt::NoBrush);
}

void PreviewDevice::NewPage() {
  if (!painter_.isActive()) throw std::runtime_error("No document is open.");
  canvas_.Attach(&painter_);  // what the last page collected goes on it
  if (!printer_.newPage()) throw std::runtime_error("The preview could not add a page.");
  // Qt's preview records each page with a painter of its own, which knows nothing of the
  // place, clip and pen set on the first: they are set again from nothing, so that the
  // painter hands every one of them on.
  painter_.setPen(Qt::NoPen);
  SetUpPage();
  SetPenWidth(penWidth_);
}

void PreviewDevice::EndDoc() {
  canvas_.Attach(nullptr);
  canvas_.AttachHairline(nullptr);
  if (!painter_.end()) throw std::runtime_error("The preview could not be finished.");
}

}  // namespace tagprint
