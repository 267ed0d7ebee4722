// The sheet as a DXF cut file, for cutting machines: in inches, the outlines at the margin's
// offset, so that a sheet of card laid on a cutting mat lines up with the file.
#pragma once
#include <QString>
#include <memory>
#include <vector>

#include "output/atomic_file.h"
#include "output/sheet_file.h"
#include "sheet/cell_forms.h"

namespace tagprint {

class ContourCollector;

// A DXF drawing written with dxflib: every tag one closed polyline on the layer TAGS, every
// punch hole one on HOLES; arcs become chords that stray from the ellipse by at most a quarter
// of a dot and half a thousandth of an inch. A tag or hole that crosses the printable area's
// edge is cut there: what is inside is written as open polylines on the layer of what they
// were cut from, and what is outside is left out.
class DxfFileDevice : public SheetFileDevice {
 public:
  DxfFileDevice(const QString& target, const QPageLayout& layout, int dpi, const QColor& pen);
  ~DxfFileDevice() override;
  std::string PrinterName() override { return "DXF file"; }
  Canvas& GetCanvas() override;

  // The polylines written for one cell at `dpi` (CutPolylines).
  static std::vector<CutPolyline> CellPolylines(const std::vector<Contour>& cell,
                                                const QRectF& area, int dpi);

 protected:
  void Open() override;
  FileContents Close() override;

 private:
  std::unique_ptr<ContourCollector> collector_;
};

}  // namespace tagprint
