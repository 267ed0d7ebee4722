// The sheet written into a file instead of sent to a printer: the same job on a device whose
// page is a sheet of paper with a margin. SVG and DXF are cut files for cutting machines, in
// true units, the outlines at the margin's offset so that a sheet of card laid on a cutting
// mat lines up with the file. Each file replaces its target whole or not at all.
#pragma once
#include <QColor>
#include <QPageLayout>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "qtcanvas.h"
#include "sheet/prt.h"

class QBuffer;

namespace tagprint {

class ContourCollector;

class SheetFileDevice : public PrinterDevice {
 public:
  // The page: `layout`'s paper, orientation and margins; `dpi` dots per inch both ways.
  SheetFileDevice(const QString& target, const QPageLayout& layout, int dpi, const QColor& pen);
  ~SheetFileDevice() override;

  const QString& Target() const { return target_; }
  // Instead of replacing the target: the sheet goes into a new file in `folder` under the
  // first of name(1), name(2), ... that is free when it is done (CreateFreshFile), and Target()
  // then names it. Runs at the same time each get a file of their own.
  void WriteFreshFileIn(const QString& folder, std::function<QString(int)> name);

  int32_t PageWidth() override;
  int32_t PageHeight() override;
  int32_t DeviceCaps(Cap) override { return dpi_; }
  void BeginDoc() override;
  void SetPenWidth(int32_t dots) override;
  void EndDoc() override;

 protected:
  // The page in dots: the paper, and the printable area's place on it.
  QRect PaperDots() const;
  QRect AreaDots() const;

  virtual void Open() = 0;
  virtual QByteArray Close() = 0;  // the file's bytes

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

  // The path data written for one cell (empty when nothing of it is written), in dots of
  // the printable area: every contour one subpath whose joints are bridged by lines, a
  // closed one ending in "Z"; arcs are the file's elliptical arcs.
  static QString CellPathData(const std::vector<Contour>& cell, const QRectF& area);

 protected:
  void Open() override;
  QByteArray Close() override;

 private:
  class Writer;
  std::unique_ptr<QBuffer> buffer_;
  std::unique_ptr<Writer> writer_;
};

// One polyline of a DXF drawing, in dots of the printable area.
struct CutPolyline {
  bool hole = false;  // on the layer HOLES, else TAGS
  bool closed = false;
  std::vector<PointF> points;  // a closed one's first point is not repeated
};

// A DXF drawing in inches: every tag one closed polyline on the layer TAGS, every punch hole
// one on HOLES; arcs become chords that stray from the ellipse by at most a quarter of a dot
// and half a thousandth of an inch. A tag or hole that crosses the printable area's edge is
// cut there: what is inside is written as open polylines on the layer of what they were cut
// from, and what is outside is left out.
class DxfFileDevice : public SheetFileDevice {
 public:
  DxfFileDevice(const QString& target, const QPageLayout& layout, int dpi, const QColor& pen);
  ~DxfFileDevice() override;
  std::string PrinterName() override { return "DXF file"; }
  Canvas& GetCanvas() override;

  // The polylines written for one cell at `dpi`: a contour inside another one's box is that
  // tag's punch hole.
  static std::vector<CutPolyline> CellPolylines(const std::vector<Contour>& cell,
                                                const QRectF& area, int dpi);

 protected:
  void Open() override;
  QByteArray Close() override;

 private:
  std::unique_ptr<ContourCollector> collector_;
};

enum class SheetFileKind { Pdf, Svg, Dxf };

// The kind of file a name asks for by its ending (.svg, .dxf, else PDF).
SheetFileKind SheetFileKindOf(const QString& fileName);

// A name in `folder` that no file has yet: "<stem> 1.<suffix>", "<stem> 2.<suffix>", ...
QString FreshFileName(const QString& folder, const QString& stem, const QString& suffix);

// A device that writes the sheet into `target` as `kind`.
std::unique_ptr<SheetFileDevice> MakeSheetFileDevice(SheetFileKind kind, const QString& target,
                                                     const QPageLayout& layout, int dpi,
                                                     const QColor& pen);

}  // namespace tagprint
