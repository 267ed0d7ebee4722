// The sheet as an SVG cut file, for cutting machines: in true units, the outlines at the
// margin's offset, so that a sheet of card laid on a cutting mat lines up with the file.
#pragma once
#include <QString>
#include <memory>
#include <vector>

#include "output/atomic_file.h"
#include "output/sheet_file.h"
#include "sheet/cell_forms.h"

class QBuffer;

namespace tagprint {

// An SVG drawing written with QXmlStreamWriter: width and height in inches, a viewBox in dots
// of the paper, one path per tag (its outline and punch hole), stroked in the pen's colour and
// width with round ends and joins. What of a tag lies outside the printable area is left out.
class SvgFileDevice : public SheetFileDevice {
 public:
  SvgFileDevice(const QString& target, const QPageLayout& layout, int dpi, const QColor& pen);
  ~SvgFileDevice() override;
  std::string PrinterName() override { return "SVG file"; }
  Canvas& GetCanvas() override;
  void SetPenWidth(int32_t dots) override;

  // The path data written for one cell (CutPathData: empty when nothing of it is written),
  // in dots of the printable area.
  static QString CellPathData(const std::vector<Contour>& cell, const QRectF& area);

 protected:
  void Open() override;
  FileContents Close() override;

 private:
  class Writer;
  std::unique_ptr<QBuffer> buffer_;
  std::unique_ptr<Writer> writer_;
};

}  // namespace tagprint
