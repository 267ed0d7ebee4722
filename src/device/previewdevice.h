// The sheet drawn on a QPrinter that someone else drives, as Qt's print preview does: the
// printer's page, printable area and resolution, the process's pen colour, the same canvas as
// a printed sheet. Nothing is sent anywhere; the painter's end finishes the page.
#pragma once
#include <QColor>
#include <QPainter>
#include <QRect>
#include <string>

#include "qtcanvas.h"
#include "sheet/prt.h"

class QPrinter;

namespace tagprint {

class PreviewDevice : public PrinterDevice {
 public:
  // `area` is where the sheet lies on the printer's page (whole paper), in dots.
  PreviewDevice(QPrinter& printer, std::string name, const QColor& pen, const QRect& area);
  ~PreviewDevice() override;

  std::string PrinterName() override { return name_; }
  int32_t PageWidth() override;
  int32_t PageHeight() override;
  int32_t DeviceCaps(Cap cap) override;
  void BeginDoc() override;
  void SetPenWidth(int32_t dots) override;
  Canvas& GetCanvas() override { return canvas_; }
  void EndDoc() override;

 private:
  QPrinter& printer_;
  std::string name_;
  QColor pen_;
  QRect area_;
  QPainter painter_;
  QtCanvas canvas_;
};

}  // namespace tagprint
