// The sheet drawn on a QPrinter that someone else drives, as Qt's print preview does: the
// printer's page, printable area and resolution, the process's pen colour, the same canvas as
// a printed sheet. Nothing is sent anywhere; the painter's end finishes the page.
#pragma once
#include <QColor>
#include <QPainter>
#include <QRect>
#include <string>

#include "output/qt_canvas.h"
#include "sheet/printer_metrics.h"

class QPrinter;

namespace tagprint {

// The sheet's canvas on a preview page: each tag is stroked as on paper, then once more with a
// line one screen pixel wide and without smoothing. A preview shows the page scaled down, where
// a pen of two printer dots is a fraction of a pixel, drawn pale; the extra line keeps every
// outline at least one pixel wide in its full colour. At a printer dot per pixel and more it
// lies inside the pen's own stroke.
class HairlinedCanvas : public QtCanvas {
 public:
  void AttachHairline(QPainter* painter) { hairline_ = painter; }

 protected:
  void StrokeCell(QPoint origin, const QPainterPath& path) override;

 private:
  QPainter* hairline_ = nullptr;
};

class PreviewDevice : public PrinterDevice {
 public:
  // `area` is where the sheet lies on the printer's page (whole paper), in dots.
  PreviewDevice(QPrinter& printer, std::string name, const QColor& pen, const QRect& area);
  ~PreviewDevice() override;

  std::string PrinterName() override { return name_; }
  int32_t PageWidth() override;
  int32_t PageHeight() override;
  int32_t DeviceCaps(Cap cap) override;
  PagePlacement Placement() override;
  void BeginDoc() override;
  void SetPenWidth(int32_t dots) override;
  Canvas& GetCanvas() override { return canvas_; }
  // The next page of the preview, as the queue gets it.
  void NewPage() override;
  void EndDoc() override;

 private:
  QPrinter& printer_;
  std::string name_;
  QColor pen_;
  QRect area_;
  // The page's origin and clip, from nothing.
  void SetUpPage();

  QPainter painter_;
  int32_t penWidth_ = 1;
  HairlinedCanvas canvas_;
};

}  // namespace tagprint
