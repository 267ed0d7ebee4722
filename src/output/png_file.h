// The sheet as a PNG picture, for tools that take pictures rather than documents (a cutting
// machine's own software, a print shop's upload): the paper at the file's resolution, clear
// everywhere but where something is printed.
#pragma once
#include <QImage>
#include <QPainter>
#include <QString>
#include <memory>

#include "output/qt_canvas.h"
#include "output/atomic_file.h"
#include "output/sheet_file.h"

namespace tagprint {

// Drawn by the same canvas as a printed page (fills, outlines, holes, words, marks) on a
// transparent image of the paper, the printable area clipped and placed at the margin's offset,
// and written by Qt's PNG writer with its resolution; replaced whole like every file.
class PngFileDevice : public SheetFileDevice {
 public:
  PngFileDevice(const QString& target, const QPageLayout& layout, int dpi, const QColor& pen);
  ~PngFileDevice() override;
  std::string PrinterName() override { return "PNG file"; }
  Canvas& GetCanvas() override { return canvas_; }
  void SetPenWidth(int32_t dots) override;

 protected:
  void Open() override;
  FileContents Close() override;

 private:
  QImage image_;
  std::unique_ptr<QPainter> painter_;
  QtCanvas canvas_;
};

}  // namespace tagprint
