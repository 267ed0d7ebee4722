// A printer that draws into an image through the real Qt canvas: the expected picture of a
// sheet, made by the same job from the same geometry, to compare a printed PDF against.
#pragma once
#include <QImage>
#include <QPainter>

#include "device/qtcanvas.h"
#include "sheet/prt.h"

namespace tagprint::test {

class ImageDevice : public PrinterDevice {
 public:
  // A printable area of width x height dots, drawn `pad` pixels in from the image's edges so
  // that strokes on its borders show whole. `penWidth` overrides the job's 2-dot pen: a wide
  // pen makes a tolerance band. Nothing is clipped.
  ImageDevice(int32_t width, int32_t height, int32_t dpi, int penWidth, int pad)
      : image(width + 2 * pad, height + 2 * pad, QImage::Format_Grayscale8),
        width_(width),
        height_(height),
        dpi_(dpi),
        penWidth_(penWidth),
        pad_(pad) {
    image.fill(Qt::white);
  }

  QImage image;

  std::string PrinterName() override { return "image"; }
  int32_t PageWidth() override { return width_; }
  int32_t PageHeight() override { return height_; }
  int32_t DeviceCaps(Cap) override { return dpi_; }
  void BeginDoc() override {
    painter_.begin(&image);
    painter_.translate(pad_, pad_);
    painter_.setPen(QPen(Qt::black, penWidth_, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    canvas_.Attach(&painter_);
  }
  void SetPenWidth(int32_t) override {}
  Canvas& GetCanvas() override { return canvas_; }
  void EndDoc() override {
    canvas_.Attach(nullptr);
    painter_.end();
  }

 private:
  int32_t width_;
  int32_t height_;
  int32_t dpi_;
  int penWidth_;
  int pad_;
  QPainter painter_;
  QtCanvas canvas_;
};

}  // namespace tagprint::test
