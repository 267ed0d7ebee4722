// The sheet written into a file instead of sent to a printer: the same job on a device whose
// page is a sheet of paper with a margin. Each file replaces its target whole or not at all.
// The formats themselves are pdf_file, svg_file and dxf_file; formats.h lists them.
#pragma once
#include <QColor>
#include <QPageLayout>
#include <QRectF>
#include <QString>
#include <functional>
#include <vector>

#include "output/atomic_file.h"
#include "sheet/printer_device.h"
#include "sheet/cell_forms.h"
#include "sheet/shapes.h"

namespace tagprint {

// Throws `text` as the error a person reads (std::runtime_error), as every device does.
[[noreturn]] void Fail(const QString& text);

class SheetFileDevice : public PrinterDevice, public SheetDestination {
 public:
  // The page: `layout`'s paper, orientation and margins; `dpi` dots per inch both ways.
  SheetFileDevice(const QString& target, const QPageLayout& layout, int dpi, const QColor& pen);
  ~SheetFileDevice() override;

  // The file of the next sheet; after a sheet, the file it went into.
  const QString& Target() const { return target_; }
  void SetTarget(const QString& target) { target_ = target; }
  // The page and pen of the next sheet.
  const QPageLayout& Layout() const { return layout_; }
  void SetLayout(const QPageLayout& layout) { layout_ = layout; }
  void SetPenColor(const QColor& pen) { pen_ = pen; }
  // Instead of replacing the target: the sheet goes into a new file in `folder` under the
  // first of name(1), name(2), ... that is free when it is done (CreateFreshFile), and Target()
  // then names it. Runs at the same time each get a file of their own.
  void WriteFreshFileIn(const QString& folder, std::function<QString(int)> name);

  int32_t PageWidth() override;
  int32_t PageHeight() override;
  int32_t DeviceCaps(Cap) override { return dpi_; }
  PagePlacement Placement() override;
  void BeginDoc() override;
  void SetPenWidth(int32_t dots) override;
  void EndDoc() override;
  // Names the file the sheet went into, whatever its format.
  std::string SheetDoneText() override;

 protected:
  // The page in dots: the paper, and the printable area's place on it.
  QRect PaperDots() const;
  QRect AreaDots() const;

  virtual void Open() = 0;
  virtual FileContents Close() = 0;  // the file's bytes, or what writes them

  QString target_;
  QString freshFolder_;
  std::function<QString(int)> freshName_;
  QPageLayout layout_;
  int dpi_;
  QColor pen_;
  int32_t penWidth_ = 1;
  bool open_ = false;
};

// What a cut file holds of one cell: the contours of a tag whose cell reaches into the
// printable area `area` (as on the printed page, see Reaches), cut to that area as the page's
// clip cuts them (see ClipContours). `cell` is in the area's dots, as the job draws it.
std::vector<Contour> CutFileContours(const std::vector<Contour>& cell, const QRectF& area);

// The printable area as the core's box type.
BoxF AreaBox(const QRectF& area);

}  // namespace tagprint
