#include "filedevices.h"

#include <dl_dxf.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QBuffer>
#include <QPainter>
#include <QPdfWriter>
#include <QXmlStreamWriter>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <stdexcept>

#include "outputfile.h"

namespace tagprint {

namespace {

[[noreturn]] void Fail(const QString& text) {
  throw std::runtime_error(text.toStdString());
}

QPen SheetPen(const QColor& color, int32_t width) {
  // Solid with round ends and joins, as on the printer.
  return QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

}  // namespace

// ---- the page ----

SheetFileDevice::SheetFileDevice(const QString& target, const QPageLayout& layout, int dpi,
                                 const QColor& pen)
    : target_(target), layout_(layout), dpi_(dpi), pen_(pen) {}

SheetFileDevice::~SheetFileDevice() = default;

QRect SheetFileDevice::PaperDots() const {
  return layout_.fullRectPixels(dpi_);
}

QRect SheetFileDevice::AreaDots() const {
  return layout_.paintRectPixels(dpi_);
}

int32_t SheetFileDevice::PageWidth() {
  return std::max(0, AreaDots().width());
}

int32_t SheetFileDevice::PageHeight() {
  return std::max(0, AreaDots().height());
}

void SheetFileDevice::WriteFreshFileIn(const QString& folder, std::function<QString(int)> name) {
  freshFolder_ = folder;
  freshName_ = std::move(name);
  target_ = QDir(folder).filePath(freshName_(1));
}

void SheetFileDevice::BeginDoc() {
  if (open_) Fail(QStringLiteral("Printing in progress"));
  if (PageWidth() < 1 || PageHeight() < 1)
    Fail(QStringLiteral("The paper has no printable area inside its margins (%1 by %2 dots).")
             .arg(PageWidth())
             .arg(PageHeight()));
  // A folder that cannot take the file is said before anything is drawn.
  CheckReplaceable(target_);
  penWidth_ = 1;
  Open();
  open_ = true;
}

void SheetFileDevice::SetPenWidth(int32_t dots) {
  penWidth_ = dots;
}

void SheetFileDevice::EndDoc() {
  if (!open_) Fail(QStringLiteral("No document is open."));
  open_ = false;
  // Nothing has touched the target yet: it is replaced whole, or left as it was.
  if (freshName_)
    target_ = CreateFreshFile(freshFolder_, freshName_, Close());
  else
    ReplaceFile(target_, Close());
}

// ---- what cut files hold ----

namespace {

BoxF AreaBox(const QRectF& area) {
  return {area.left(), area.top(), area.right(), area.bottom()};
}

}  // namespace

std::vector<Contour> CutFileContours(const std::vector<Contour>& cell, const QRectF& area) {
  if (!Reaches(cell, area)) return {};
  return ClipContours(cell, AreaBox(area));
}

// ---- SVG ----

namespace {

// A coordinate to a thousandth of a dot, with no exponent and no trailing zeros.
QString SvgNumber(double value) {
  QString text = QString::number(value, 'f', 3);
  while (text.endsWith('0')) text.chop(1);
  if (text.endsWith('.')) text.chop(1);
  if (text == QStringLiteral("-0")) text = QStringLiteral("0");
  return text;
}

QString SvgPoint(PointF p) {
  return SvgNumber(p.x) + ',' + SvgNumber(p.y);
}

}  // namespace

QString SvgFileDevice::CellPathData(const std::vector<Contour>& cell, const QRectF& area) {
  QStringList data;
  for (const Contour& contour : CutFileContours(cell, area)) {
    // Points are compared as written: an arc's end and the next piece's start can differ
    // by a rounding error.
    QString at = SvgPoint(contour.pieces.front().from);
    data << QStringLiteral("M") + at;
    for (const Piece& p : contour.pieces) {
      // A cut file gets every joint bridged: the tag is one shape.
      if (SvgPoint(p.from) != at) data << QStringLiteral("L") + SvgPoint(p.from);
      if (!p.isArc) {
        data << QStringLiteral("L") + SvgPoint(p.to);
      } else {
        // One elliptical arc per quarter at most: never a whole ellipse, whose ends would
        // coincide, nor a choice left between the two arcs through the same ends. A positive
        // sweep runs counterclockwise on the page, which is the file's negative direction.
        const QString radii = SvgNumber((p.right - p.left) / 2.0) + ',' +
                              SvgNumber((p.bottom - p.top) / 2.0) +
                              (p.sweep > 0 ? QStringLiteral(" 0 0 0 ") : QStringLiteral(" 0 0 1 "));
        const std::vector<double> stops = ArcStops(p.start, p.sweep);
        for (size_t i = 1; i < stops.size(); ++i) {
          const PointF to = i + 1 == stops.size()
                                ? p.to
                                : EllipsePoint(p.left, p.top, p.right, p.bottom, stops[i]);
          data << QStringLiteral("A") + radii + SvgPoint(to);
        }
      }
      at = SvgPoint(p.to);
    }
    if (contour.closed) data << QStringLiteral("Z");
  }
  return data.join(' ');
}

// Writes the drawing as the cells come: a group for each pen width, a path for each cell.
class SvgFileDevice::Writer : public ShapeCanvas {
 public:
  // Starts a drawing into `buffer`, dropping whatever a drawing before left.
  void Begin(QBuffer* buffer, QPoint corner, const QRectF& area, const QColor& pen) {
    Discard();
    xml_.setDevice(buffer);
    corner_ = corner;
    area_ = area;
    pen_ = pen.name(QColor::HexRgb);
    groupOpen_ = false;
  }
  QXmlStreamWriter& Xml() { return xml_; }
  void SetPenWidth(int32_t dots) {
    Flush();
    width_ = dots;
  }
  void Finish() {
    Flush();
    if (groupOpen_) xml_.writeEndElement();
    groupOpen_ = false;
  }

 protected:
  void DrawCell(const std::vector<Contour>& contours) override {
    const QString data = CellPathData(contours, area_);
    if (data.isEmpty()) return;
    if (groupOpen_ && groupWidth_ != width_) {
      xml_.writeEndElement();
      groupOpen_ = false;
    }
    if (!groupOpen_) {
      // The printable area's corner on the paper is the drawing's origin.
      xml_.writeStartElement(QStringLiteral("g"));
      xml_.writeAttribute(QStringLiteral("transform"), QStringLiteral("translate(%1,%2)")
                                                           .arg(corner_.x())
                                                           .arg(corner_.y()));
      xml_.writeAttribute(QStringLiteral("clip-path"), QStringLiteral("url(#printable-area)"));
      xml_.writeAttribute(QStringLiteral("fill"), QStringLiteral("none"));
      xml_.writeAttribute(QStringLiteral("stroke"), pen_);
      xml_.writeAttribute(QStringLiteral("stroke-width"), QString::number(width_));
      xml_.writeAttribute(QStringLiteral("stroke-linecap"), QStringLiteral("round"));
      xml_.writeAttribute(QStringLiteral("stroke-linejoin"), QStringLiteral("round"));
      groupOpen_ = true;
      groupWidth_ = width_;
    }
    xml_.writeEmptyElement(QStringLiteral("path"));
    xml_.writeAttribute(QStringLiteral("d"), data);
  }

 private:
  QXmlStreamWriter xml_;
  QPoint corner_;  // the printable area's corner on the paper, in dots
  QRectF area_;    // the printable area in the job's dots
  QString pen_;
  int32_t width_ = 1;
  int32_t groupWidth_ = 0;
  bool groupOpen_ = false;
};

SvgFileDevice::SvgFileDevice(const QString& target, const QPageLayout& layout, int dpi,
                             const QColor& pen)
    : SheetFileDevice(target, layout, dpi, pen), writer_(std::make_unique<Writer>()) {}

SvgFileDevice::~SvgFileDevice() = default;

Canvas& SvgFileDevice::GetCanvas() {
  return *writer_;
}

void SvgFileDevice::SetPenWidth(int32_t dots) {
  SheetFileDevice::SetPenWidth(dots);
  writer_->SetPenWidth(dots);
}

void SvgFileDevice::Open() {
  buffer_ = std::make_unique<QBuffer>();
  buffer_->open(QIODevice::WriteOnly);
  const QRect paper = PaperDots();
  const QPoint corner = AreaDots().topLeft() - paper.topLeft();
  writer_->Begin(buffer_.get(), corner, QRectF(0, 0, PageWidth(), PageHeight()), pen_);
  QXmlStreamWriter& xml = writer_->Xml();
  xml.setAutoFormatting(true);
  xml.writeStartDocument();
  // The paper in inches, which a cutting program takes as exactly as the dots of the viewBox.
  const QRectF inches = layout_.fullRect(QPageLayout::Inch);
  xml.writeStartElement(QStringLiteral("svg"));
  xml.writeAttribute(QStringLiteral("width"),
                     QString::number(inches.width(), 'g', 10) + QStringLiteral("in"));
  xml.writeAttribute(QStringLiteral("height"),
                     QString::number(inches.height(), 'g', 10) + QStringLiteral("in"));
  xml.writeAttribute(QStringLiteral("viewBox"),
                     QStringLiteral("0 0 %1 %2").arg(paper.width()).arg(paper.height()));
  xml.writeDefaultNamespace(QStringLiteral("http://www.w3.org/2000/svg"));
  xml.writeAttribute(QStringLiteral("version"), QStringLiteral("1.1"));
  xml.writeTextElement(QStringLiteral("title"), QStringLiteral("Sheet of tags"));
  // The outlines are cut at the printable area's edge; the clip also trims the pen's half
  // width beyond it, so that the drawing shows what the printed page shows.
  xml.writeStartElement(QStringLiteral("defs"));
  xml.writeStartElement(QStringLiteral("clipPath"));
  xml.writeAttribute(QStringLiteral("id"), QStringLiteral("printable-area"));
  xml.writeEmptyElement(QStringLiteral("rect"));
  xml.writeAttribute(QStringLiteral("width"), QString::number(PageWidth()));
  xml.writeAttribute(QStringLiteral("height"), QString::number(PageHeight()));
  xml.writeEndElement();
  xml.writeEndElement();
  writer_->SetPenWidth(penWidth_);
}

QByteArray SvgFileDevice::Close() {
  writer_->Finish();
  QXmlStreamWriter& xml = writer_->Xml();
  xml.writeEndElement();  // svg
  xml.writeEndDocument();
  const bool failed = xml.hasError();
  xml.setDevice(nullptr);
  const QByteArray svg = buffer_->data();
  buffer_.reset();
  if (failed) Fail(QStringLiteral("The SVG drawing could not be written whole."));
  return svg;
}

// ---- DXF ----

std::vector<CutPolyline> DxfFileDevice::CellPolylines(const std::vector<Contour>& cell,
                                                     const QRectF& area, int dpi) {
  std::vector<CutPolyline> polylines;
  if (!Reaches(cell, area)) return polylines;
  const double tolerance = std::min(0.25, 0.0005 * dpi);
  std::vector<BoxF> boxes;
  for (const Contour& c : cell) boxes.push_back(Bounds(c));
  for (size_t i = 0; i < cell.size(); ++i) {
    // A contour inside another one's box is that tag's punch hole; what is cut from it
    // stays on its layer.
    bool inside = false;
    for (size_t j = 0; j < cell.size(); ++j) {
      const BoxF& a = boxes[i];
      const BoxF& b = boxes[j];
      inside |=
          j != i && a.left > b.left && a.right < b.right && a.top > b.top && a.bottom < b.bottom;
    }
    for (const Contour& piece : ClipContours({cell[i]}, AreaBox(area)))
      polylines.push_back({inside, piece.closed, Flatten(piece, tolerance)});
  }
  return polylines;
}

// Keeps what the DXF holds of every cell.
class ContourCollector : public ShapeCanvas {
 public:
  QRectF area;
  int dpi = 0;
  std::vector<CutPolyline> polylines;

  void Reset() {
    Discard();
    polylines.clear();
  }
  void Finish() { Flush(); }

 protected:
  void DrawCell(const std::vector<Contour>& contours) override {
    for (CutPolyline& p : DxfFileDevice::CellPolylines(contours, area, dpi))
      polylines.push_back(std::move(p));
  }
};

DxfFileDevice::DxfFileDevice(const QString& target, const QPageLayout& layout, int dpi,
                             const QColor& pen)
    : SheetFileDevice(target, layout, dpi, pen), collector_(std::make_unique<ContourCollector>()) {}

DxfFileDevice::~DxfFileDevice() = default;

Canvas& DxfFileDevice::GetCanvas() {
  return *collector_;
}

void DxfFileDevice::Open() {
  collector_->Reset();
  collector_->area = QRectF(0, 0, PageWidth(), PageHeight());
  collector_->dpi = dpi_;
}

namespace {

// dxflib's writer with its output in memory: the library writes only through these calls, and
// its own writer would need a file. Each group is the code right-aligned in three columns, then
// the value, a line each, as the library's file writer puts them.
class BufferDxfWriter : public DL_WriterA {
 public:
  // An empty name opens no file; nothing of the base's file is used.
  BufferDxfWriter() : DL_WriterA("", DL_VERSION_2000) {}
  const std::string& Text() const { return text_; }

  void dxfReal(int gc, double value) const override {
    char digits[512];
    std::snprintf(digits, sizeof digits, "%.16f", value);
    std::string number(digits);
    // Whatever the locale's decimal sign, a drawing has a point.
    std::replace(number.begin(), number.end(), ',', '.');
    // Trailing zeros go, but one digit stays after the point: "1.0", "0.25".
    const size_t point = number.find('.');
    if (point != std::string::npos) {
      size_t end = number.find_last_not_of('0');
      end = std::max(end, point + 1);
      number.erase(end + 1);
    }
    dxfString(gc, number);
  }
  void dxfInt(int gc, int value) const override { dxfString(gc, std::to_string(value)); }
  void dxfHex(int gc, int value) const override {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%X", static_cast<unsigned>(value));
    dxfString(gc, digits);
  }
  void dxfString(int gc, const char* value) const override {
    if (value != nullptr) dxfString(gc, std::string(value));
  }
  void dxfString(int gc, const std::string& value) const override {
    const std::string code = std::to_string(gc);
    text_.append(code.size() < 3 ? 3 - code.size() : 0, ' ');
    text_ += code;
    text_ += '\n';
    text_ += value;
    text_ += '\n';
  }

 private:
  mutable std::string text_;
};

}  // namespace

QByteArray DxfFileDevice::Close() {
  collector_->Finish();
  BufferDxfWriter writer;
  {
    DL_Dxf dxf;
    BufferDxfWriter* dw = &writer;
    dxf.writeHeader(*dw);
    dw->dxfString(9, "$INSUNITS");
    dw->dxfInt(70, 1);  // inches
    dw->dxfString(9, "$MEASUREMENT");
    dw->dxfInt(70, 0);  // imperial
    dw->sectionEnd();

    dw->sectionTables();
    dxf.writeVPort(*dw);
    dw->tableLinetypes(3);
    dxf.writeLinetype(*dw, DL_LinetypeData("BYBLOCK", "BYBLOCK", 0, 0, 0.0));
    dxf.writeLinetype(*dw, DL_LinetypeData("BYLAYER", "BYLAYER", 0, 0, 0.0));
    dxf.writeLinetype(*dw, DL_LinetypeData("CONTINUOUS", "Continuous", 0, 0, 0.0));
    dw->tableEnd();
    dw->tableLayers(3);
    const auto layer = [&](const char* name, int color) {
      dxf.writeLayer(*dw, DL_LayerData(name, 0),
                     DL_Attributes(std::string(), color, 100, "CONTINUOUS", 1.0));
    };
    layer("0", DL_Codes::black);
    layer("TAGS", DL_Codes::black);
    layer("HOLES", DL_Codes::black);
    dw->tableEnd();
    dw->tableStyle(1);
    dxf.writeStyle(*dw, DL_StyleData("standard", 0, 0.0, 1.0, 0.0, 0, 0.1, "txt", ""));
    dw->tableEnd();
    dxf.writeView(*dw);
    dxf.writeUcs(*dw);
    dw->tableAppid(1);
    dxf.writeAppid(*dw, "ACAD");
    dw->tableEnd();
    dxf.writeDimStyle(*dw, 0.1, 0.1, 0.1, 0.1, 0.1);
    dxf.writeBlockRecord(*dw);
    dw->tableEnd();
    dw->sectionEnd();

    dw->sectionBlocks();
    for (const char* block : {"*Model_Space", "*Paper_Space", "*Paper_Space0"}) {
      dxf.writeBlock(*dw, DL_BlockData(block, 0, 0.0, 0.0, 0.0));
      dxf.writeEndBlock(*dw, block);
    }
    dw->sectionEnd();

    dw->sectionEntities();
    // Dots on the page to inches on the paper, y up as a drawing has it.
    const QPoint offset = AreaDots().topLeft() - PaperDots().topLeft();
    const double paperHeight = layout_.fullRect(QPageLayout::Inch).height();
    const auto write = [&](bool holes, const char* layerName) {
      for (const CutPolyline& c : collector_->polylines) {
        if (c.hole != holes) continue;
        const std::vector<PointF>& points = c.points;
        dxf.writePolyline(*dw,
                          DL_PolylineData(static_cast<int>(points.size()), 0, 0, c.closed ? 1 : 0),
                          DL_Attributes(layerName, 256, -1, penWidth_, "BYLAYER"));
        for (const PointF p : points)
          dxf.writeVertex(*dw, DL_VertexData((offset.x() + p.x) / dpi_,
                                             paperHeight - (offset.y() + p.y) / dpi_, 0.0, 0.0));
        dxf.writePolylineEnd(*dw);
      }
    };
    write(false, "TAGS");
    write(true, "HOLES");
    dw->sectionEnd();
    dxf.writeObjects(*dw);
    dxf.writeObjectsEnd(*dw);
    dw->dxfEOF();
  }
  return QByteArray::fromStdString(writer.Text());
}

// ---- PDF ----

namespace {

// The sheet through Qt's PDF engine, as a queue prints it: the printable area clipped, each
// cell one stroked path. The document is made in memory and checked whole before it is put
// into place; no printer and no spooler is asked anything.
class PdfFileDevice : public SheetFileDevice {
 public:
  using SheetFileDevice::SheetFileDevice;
  ~PdfFileDevice() override {
    canvas_.Attach(nullptr);
    if (painter_.isActive()) painter_.end();
  }
  std::string PrinterName() override { return "PDF file"; }
  Canvas& GetCanvas() override { return canvas_; }
  void SetPenWidth(int32_t dots) override {
    SheetFileDevice::SetPenWidth(dots);
    if (painter_.isActive()) painter_.setPen(SheetPen(pen_, penWidth_));
  }

 protected:
  void Open() override {
    buffer_.setData(QByteArray());
    buffer_.open(QIODevice::WriteOnly);
    writer_ = std::make_unique<QPdfWriter>(&buffer_);
    writer_->setCreator(QStringLiteral("tagprint"));
    writer_->setResolution(dpi_);
    if (!writer_->setPageLayout(layout_) || !painter_.begin(writer_.get()))
      Fail(QStringLiteral("Cannot create file \"%1\".").arg(QDir::toNativeSeparators(target_)));
    // The painter's origin is the printable area's corner; nothing lands outside the area
    // (the kinds whose columns start above the page draw a row of cells there on purpose).
    painter_.setClipRect(QRect(0, 0, PageWidth(), PageHeight()));
    painter_.setPen(SheetPen(pen_, penWidth_));
    painter_.setBrush(Qt::NoBrush);
    canvas_.SetPrintableArea(QRectF(0, 0, PageWidth(), PageHeight()));
    canvas_.Attach(&painter_);
  }
  QByteArray Close() override {
    canvas_.Attach(nullptr);
    const bool finished = painter_.end();
    writer_.reset();
    buffer_.close();
    QByteArray pdf = buffer_.data();
    buffer_.setData(QByteArray());
    // Qt's engine reports no failed write: a document that is not whole is not put in place.
    if (!finished || !IsCompletePdf(pdf))
      Fail(QStringLiteral("The PDF document for \"%1\" could not be finished.")
               .arg(QDir::toNativeSeparators(target_)));
    return pdf;
  }

 private:
  QBuffer buffer_;
  std::unique_ptr<QPdfWriter> writer_;
  QPainter painter_;
  QtCanvas canvas_;
};

}  // namespace

SheetFileKind SheetFileKindOf(const QString& fileName) {
  if (fileName.endsWith(QStringLiteral(".svg"), Qt::CaseInsensitive)) return SheetFileKind::Svg;
  if (fileName.endsWith(QStringLiteral(".dxf"), Qt::CaseInsensitive)) return SheetFileKind::Dxf;
  return SheetFileKind::Pdf;
}

QString FreshFileName(const QString& folder, const QString& stem, const QString& suffix) {
  const QDir dir(folder);
  for (int n = 1;; ++n) {
    const QString name = dir.filePath(QStringLiteral("%1 %2.%3").arg(stem).arg(n).arg(suffix));
    if (!QFileInfo::exists(name)) return name;
  }
}

std::unique_ptr<SheetFileDevice> MakeSheetFileDevice(SheetFileKind kind, const QString& target,
                                                     const QPageLayout& layout, int dpi,
                                                     const QColor& pen) {
  switch (kind) {
    case SheetFileKind::Svg:
      return std::make_unique<SvgFileDevice>(target, layout, dpi, pen);
    case SheetFileKind::Dxf:
      return std::make_unique<DxfFileDevice>(target, layout, dpi, pen);
    case SheetFileKind::Pdf:
      break;
  }
  return std::make_unique<PdfFileDevice>(target, layout, dpi, pen);
}

}  // namespace tagprint
