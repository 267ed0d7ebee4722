// A printer that draws into an image through the real Qt canvas: the expected picture of a
// sheet, made by the same job from the same geometry, to compare a printed PDF against.
#pragma once
#include <QImage>
#include <QPainter>
#include <QPen>

#include "output/qt_canvas.h"
#include "sheet/printer_metrics.h"

namespace tagprint::test {

class ImageDevice : public PrinterDevice {
 public:
  // A printable area of width x height dots, drawn `pad` pixels in from the image's edges so
  // that strokes on its borders show whole (with no pad, the image's edges clip as a page's
  // do). A `penWidth` above 0 overrides the job's 2-dot pen: a wide pen makes a tolerance
  // band. Black on white with no antialiasing, so every pixel is either black or white.
  ImageDevice(int32_t width, int32_t height, int32_t dpi, int penWidth = 0, int pad = 0)
      : image(width + 2 * pad, height + 2 * pad, QImage::Format_Grayscale8),
        width_(width),
        height_(height),
        dpi_(dpi),
        penWidth_(penWidth),
        pad_(pad) {
    image.fill(Qt::white);
  }

  QImage image;

  // The pen a printer gets: solid, round caps and joins.
  static QPen SheetPen(int width) {
    return QPen(Qt::black, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  }

  std::string PrinterName() override { return "image"; }
  int32_t PageWidth() override { return width_; }
  int32_t PageHeight() override { return height_; }
  int32_t DeviceCaps(Cap) override { return dpi_; }
  void BeginDoc() override {
    painter_.begin(&image);
    painter_.translate(pad_, pad_);
    if (penWidth_ > 0) SetPen(penWidth_);
    canvas_.Attach(&painter_);
  }
  void SetPenWidth(int32_t dots) override {
    if (penWidth_ <= 0) SetPen(dots);
  }
  Canvas& GetCanvas() override { return canvas_; }
  void EndDoc() override {
    canvas_.Attach(nullptr);
    painter_.end();
  }

 private:
  void SetPen(int width) { painter_.setPen(SheetPen(width)); }

  int32_t width_;
  int32_t height_;
  int32_t dpi_;
  int penWidth_;
  int pad_;
  QPainter painter_;
  QtCanvas canvas_;
};

}  // namespace tagprint::test
