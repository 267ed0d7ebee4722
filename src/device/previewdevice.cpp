/*
 * Draws a sheet through a QPainter on a borrowed QPrinter. BeginDoc opens the painter, clips it
 * and attaches the canvas, which takes the strokes until EndDoc detaches it and ends the painter.
 * SetPenWidth acts on that open painter, so it belongs between the two.
 */
#include "previewdevice.h"

#include <QPrinter>
#include <algorithm>
#include <stdexcept>

namespace tagprint {

PreviewDevice::PreviewDevice(QPrinter& printer, std::string name, const QColor& pen)
    : printer_(printer), name_(std::move(name)), pen_(pen) {}

PreviewDevice::~PreviewDevice() {
  canvas_.Attach(nullptr);
  // Still active when a job stopped before EndDoc; the painter must end while the printer exists.
  if (painter_.isActive()) painter_.end();
}

int32_t PreviewDevice::PageWidth() {
  return std::max(0, printer_.width());
}

int32_t PreviewDevice::PageHeight() {
  return std::max(0, printer_.height());
}

int32_t PreviewDevice::DeviceCaps(Cap cap) {
  return cap == Cap::LOGPIXELSX ? printer_.logicalDpiX() : printer_.logicalDpiY();
}

void PreviewDevice::BeginDoc() {
  if (painter_.isActive()) throw std::runtime_error("Printing in progress");
  if (!painter_.begin(&printer_)) throw std::runtime_error("The preview could not be drawn.");
  // As on paper: nothing lands outside the printable area.
  painter_.setClipRect(QRect(0, 0, printer_.width(), printer_.height()));
  canvas_.SetPrintableArea(QRectF(0, 0, printer_.width(), printer_.height()));
  canvas_.Attach(&painter_);
  // begin() resets the painter's pen, so colour and round ends are set anew for each document.
  SetPenWidth(1);
}

void PreviewDevice::SetPenWidth(int32_t dots) {
  painter_.setPen(QPen(pen_, dots, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  painter_.setBrush(Qt::NoBrush);
}

void PreviewDevice::EndDoc() {
  canvas_.Attach(nullptr);
  if (!painter_.end()) throw std::runtime_error("The preview could not be finished.");
}

}  // namespace tagprint
