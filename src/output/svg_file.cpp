#include "output/svg_file.h"

#include <QBuffer>
#include <QStringList>
#include <QXmlStreamWriter>
#include <cmath>
#include <stdexcept>

namespace tagprint {

QString SvgFileDevice::CellPathData(const std::vector<Contour>& cell, const QRectF& area) {
  return QString::fromStdString(CutPathData(cell, AreaBox(area)));
}

namespace {

// Cutting programs look marks and layers up by these.
const QString kLayerNamespace = QStringLiteral("http://www.inkscape.org/namespaces/inkscape");

}  // namespace

// Writes the drawing as the cells come: a group for each pen width, a path for each cell.
// A sheet with registration marks is written whole at its end instead: the marks in a layer of
// their own, then one layer to cut, every punch hole before every outline, so that a machine
// cutting in the file's order never cuts a tag free before its hole.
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
    marks_.clear();
    holes_.clear();
    outlines_.clear();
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
    if (!marks_.empty()) WriteMarkedSheet();
  }

  void Mark(const RegistrationMark& mark) override { marks_.push_back(mark); }

 protected:
  void DrawCell(const std::vector<Contour>& contours) override {
    if (!marks_.empty()) {
      if (!Reaches(contours, AreaBox(area_))) return;
      const std::vector<bool> holes = PunchHoleContours(contours);
      for (size_t i = 0; i < contours.size(); ++i) {
        const QString data = CellPathData({contours[i]}, area_);
        if (!data.isEmpty()) (holes[i] ? holes_ : outlines_).push_back(data);
      }
      return;
    }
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
  // A layer as cutting programs know one, at the printable area's corner.
  void StartLayer(const QString& id, const QString& label) {
    xml_.writeNamespace(kLayerNamespace, QStringLiteral("inkscape"));
    xml_.writeStartElement(QStringLiteral("g"));
    xml_.writeAttribute(QStringLiteral("id"), id);
    xml_.writeAttribute(kLayerNamespace, QStringLiteral("groupmode"), QStringLiteral("layer"));
    xml_.writeAttribute(kLayerNamespace, QStringLiteral("label"), label);
    xml_.writeAttribute(QStringLiteral("transform"),
                        QStringLiteral("translate(%1,%2)").arg(corner_.x()).arg(corner_.y()));
  }

  void WriteMarkedSheet() {
    StartLayer(QStringLiteral("regmark"), QStringLiteral("Regmarks"));
    xml_.writeAttribute(QStringLiteral("fill"), QStringLiteral("#000000"));
    xml_.writeAttribute(QStringLiteral("stroke"), QStringLiteral("none"));
    for (const RegistrationMark& mark : marks_) {
      QStringList data;
      for (const DotPoint& p : mark.outline)
        data << (data.isEmpty() ? QStringLiteral("M") : QStringLiteral("L")) +
                    QStringLiteral("%1,%2").arg(p.x).arg(p.y);
      data << QStringLiteral("Z");
      xml_.writeEmptyElement(QStringLiteral("path"));
      xml_.writeAttribute(QStringLiteral("id"), QString::fromLatin1(mark.id));
      xml_.writeAttribute(QStringLiteral("d"), data.join(' '));
    }
    xml_.writeEndElement();

    // Everything to cut lies inside the marks, and so inside the printable area: no clip.
    StartLayer(QStringLiteral("cut"), QStringLiteral("Cut"));
    xml_.writeAttribute(QStringLiteral("fill"), QStringLiteral("none"));
    xml_.writeAttribute(QStringLiteral("stroke"), pen_);
    xml_.writeAttribute(QStringLiteral("stroke-width"), QString::number(width_));
    xml_.writeAttribute(QStringLiteral("stroke-linecap"), QStringLiteral("round"));
    xml_.writeAttribute(QStringLiteral("stroke-linejoin"), QStringLiteral("round"));
    for (const QStringList* paths : {&holes_, &outlines_})
      for (const QString& data : *paths) {
        xml_.writeEmptyElement(QStringLiteral("path"));
        xml_.writeAttribute(QStringLiteral("d"), data);
      }
    xml_.writeEndElement();
  }

  QXmlStreamWriter xml_;
  QPoint corner_;  // the printable area's corner on the paper, in dots
  QRectF area_;    // the printable area in the job's dots
  QString pen_;
  int32_t width_ = 1;
  int32_t groupWidth_ = 0;
  bool groupOpen_ = false;
  // A sheet with marks: the marks, and the path data of every hole and outline in order.
  std::vector<RegistrationMark> marks_;
  QStringList holes_;
  QStringList outlines_;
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

namespace {
// A number of thousandths written out exactly: 8268 is "8.268", 2480400 is "2480.4".
QString Thousandths(qint64 n) {
  QString text = QString::number(n / 1000);
  if (const qint64 part = n % 1000; part != 0) {
    QString decimals = QString::number(part).rightJustified(3, '0');
    while (decimals.endsWith('0')) decimals.chop(1);
    text += '.' + decimals;
  }
  return text;
}
}  // namespace

void SvgFileDevice::Open() {
  buffer_ = std::make_unique<QBuffer>();
  buffer_->open(QIODevice::WriteOnly);
  const QRect paper = PaperDots();
  const QPoint corner = AreaDots().topLeft() - paper.topLeft();
  writer_->Begin(buffer_.get(), corner, QRectF(0, 0, PageWidth(), PageHeight()), pen_);
  QXmlStreamWriter& xml = writer_->Xml();
  xml.setAutoFormatting(true);
  xml.writeStartDocument();
  // A cutting program scales the drawing by the declared size over the viewBox: the two must
  // agree exactly, or every cut is off by their difference (8.27 in declared for 2,479 dots of
  // A4 at 300 dpi is 0.08 % off). The paper is declared to the thousandth of an inch, and the
  // viewBox is that many inches at the file's resolution, written out exactly; the drawing is
  // in dots. (The paper's dots themselves are rounded, and would not give an exact size.)
  const QSizeF millimetres = layout_.fullRect(QPageLayout::Millimeter).size();
  const auto thousandths = [](double mm) { return std::llround(mm / 25.4 * 1000); };
  const qint64 wide = thousandths(millimetres.width()), high = thousandths(millimetres.height());
  xml.writeStartElement(QStringLiteral("svg"));
  xml.writeAttribute(QStringLiteral("width"), Thousandths(wide) + QStringLiteral("in"));
  xml.writeAttribute(QStringLiteral("height"), Thousandths(high) + QStringLiteral("in"));
  xml.writeAttribute(QStringLiteral("viewBox"), QStringLiteral("0 0 %1 %2")
                                                    .arg(Thousandths(wide * dpi_))
                                                    .arg(Thousandths(high * dpi_)));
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

FileContents SvgFileDevice::Close() {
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
