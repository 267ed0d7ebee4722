#include "output/svg_file.h"

#include <QBuffer>
#include <QXmlStreamWriter>
#include <stdexcept>

namespace tagprint {

QString SvgFileDevice::CellPathData(const std::vector<Contour>& cell, const QRectF& area) {
  return QString::fromStdString(CutPathData(cell, AreaBox(area)));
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
      xml_.writeAttribute(QStringLiteral("transform"),
                          QStringLiteral("translate(%1,%2)").arg(corner_.x()).arg(corner_.y()));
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

}  // namespace tagprint
