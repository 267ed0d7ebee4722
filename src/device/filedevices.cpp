#include "filedevices.h"

#include <dl_dxf.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSvgGenerator>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <stdexcept>

#include "outputfile.h"
#include "pdfcanvas.h"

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

// ---- SVG ----

namespace {

// The generator writes a closed contour as a line back to its first point; a cutting program
// wants it marked closed ("Z") to take it as one shape. A subpath that ends on its first point
// gets the Z in place of that last line.
QString CloseSubpaths(const QString& svg) {
  static const QRegularExpression data(QStringLiteral(R"re( d="([^"]*)")re"));
  static const QRegularExpression move(QStringLiteral(R"(^M\s*([-0-9.e]+)[ ,]([-0-9.e]+))"));
  QString out;
  qsizetype done = 0;
  auto matches = data.globalMatch(svg);
  while (matches.hasNext()) {
    const auto m = matches.next();
    QStringList subpaths;
    for (const QString& sub : m.captured(1).split('M', Qt::SkipEmptyParts)) {
      QString path = QStringLiteral("M") + sub.trimmed();
      const auto first = move.match(path);
      if (first.hasMatch()) {
        const QString start = first.captured(1) + ',' + first.captured(2);
        const QString closing = QStringLiteral(" L") + start;
        if (path.endsWith(closing)) {
          path.chop(closing.size());
          path += QStringLiteral(" Z");
        } else if (path.endsWith(start) && path.size() > first.capturedLength()) {
          path += QStringLiteral(" Z");
        }
      }
      subpaths << path;
    }
    out += svg.mid(done, m.capturedStart(1) - done) + subpaths.join(' ');
    done = m.capturedEnd(1);
  }
  return out + svg.mid(done);
}

}  // namespace

void SvgFileDevice::SetPenWidth(int32_t dots) {
  SheetFileDevice::SetPenWidth(dots);
  if (painter_.isActive()) painter_.setPen(SheetPen(pen_, penWidth_));
}

void SvgFileDevice::Open() {
  buffer_.setData(QByteArray());
  buffer_.open(QIODevice::WriteOnly);
  generator_ = std::make_unique<QSvgGenerator>();
  generator_->setOutputDevice(&buffer_);
  const QRect paper = PaperDots();
  generator_->setSize(paper.size());
  generator_->setViewBox(QRect(QPoint(0, 0), paper.size()));
  generator_->setResolution(dpi_);
  generator_->setTitle(QStringLiteral("Sheet of tags"));
  if (!painter_.begin(generator_.get()))
    Fail(QStringLiteral("Cannot create file \"%1\".").arg(QDir::toNativeSeparators(target_)));
  painter_.translate(AreaDots().topLeft() - paper.topLeft());
  painter_.setPen(SheetPen(pen_, penWidth_));
  painter_.setBrush(Qt::NoBrush);
  canvas_.SetPrintableArea(QRectF(0, 0, PageWidth(), PageHeight()));
  canvas_.SetBridge(INFINITY);  // a cut file gets every tag closed
  canvas_.SetMoveCells(false);
  canvas_.Attach(&painter_);
}

QByteArray SvgFileDevice::Close() {
  canvas_.Attach(nullptr);
  painter_.end();
  generator_.reset();
  buffer_.close();
  QByteArray svg = buffer_.data();
  // The generator gives the size in millimetres; a cutting program takes inches as exactly.
  const QRectF inches = layout_.fullRect(QPageLayout::Inch);
  static const QRegularExpression size(
      QStringLiteral(R"(<svg width="[0-9.]+mm" height="[0-9.]+mm")"));
  QString text = QString::fromUtf8(svg);
  const QString wanted = QStringLiteral(R"(<svg width="%1in" height="%2in")")
                             .arg(inches.width(), 0, 'g', 10)
                             .arg(inches.height(), 0, 'g', 10);
  if (!text.contains(size)) Fail(QStringLiteral("The SVG generator wrote no page size."));
  text.replace(size, wanted);
  return CloseSubpaths(text).toUtf8();
}

// ---- DXF ----

// Keeps every cell's contours that reach into the printable area, as the page's clip would.
class ContourCollector : public ShapeCanvas {
 public:
  QRectF area;
  std::vector<Contour> tags;
  std::vector<Contour> holes;

  void Reset() {
    Discard();
    tags.clear();
    holes.clear();
  }
  void Finish() { Flush(); }

 protected:
  void DrawCell(const std::vector<Contour>& contours) override {
    std::vector<BoxF> boxes;
    for (const Contour& c : contours) boxes.push_back(Bounds(c));
    for (size_t i = 0; i < contours.size(); ++i) {
      if (!Reaches({contours[i]}, area)) continue;
      // A contour inside another one's box is that tag's punch hole.
      bool inside = false;
      for (size_t j = 0; j < contours.size(); ++j) {
        const BoxF& a = boxes[i];
        const BoxF& b = boxes[j];
        inside |=
            j != i && a.left > b.left && a.right < b.right && a.top > b.top && a.bottom < b.bottom;
      }
      (inside ? holes : tags).push_back(contours[i]);
    }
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
    const double tolerance = std::min(0.25, 0.0005 * dpi_);
    const auto write = [&](const std::vector<Contour>& contours, const char* layerName) {
      for (const Contour& c : contours) {
        const std::vector<PointF> points = Flatten(c, tolerance);
        dxf.writePolyline(*dw,
                          DL_PolylineData(static_cast<int>(points.size()), 0, 0, c.closed ? 1 : 0),
                          DL_Attributes(layerName, 256, -1, penWidth_, "BYLAYER"));
        for (const PointF p : points)
          dxf.writeVertex(*dw, DL_VertexData((offset.x() + p.x) / dpi_,
                                             paperHeight - (offset.y() + p.y) / dpi_, 0.0, 0.0));
        dxf.writePolylineEnd(*dw);
      }
    };
    write(collector_->tags, "TAGS");
    write(collector_->holes, "HOLES");
    dw->sectionEnd();
    dxf.writeObjects(*dw);
    dxf.writeObjectsEnd(*dw);
    dw->dxfEOF();
  }
  return QByteArray::fromStdString(writer.Text());
}

// ---- PDF ----

namespace {

// The sheet as a PDF file of our own (see pdfcanvas.h), made in memory and then put into place.
class PdfFileDevice : public SheetFileDevice {
 public:
  using SheetFileDevice::SheetFileDevice;
  std::string PrinterName() override { return "PDF file"; }
  Canvas& GetCanvas() override { return canvas_; }
  void SetPenWidth(int32_t dots) override {
    SheetFileDevice::SetPenWidth(dots);
    canvas_.SetPen(pen_, penWidth_);
  }

 protected:
  void Open() override {
    canvas_.BeginPage(layout_, dpi_);
    canvas_.SetPen(pen_, penWidth_);
    canvas_.SetPrintableArea(QRectF(0, 0, PageWidth(), PageHeight()));
  }
  QByteArray Close() override { return canvas_.Finish(); }

 private:
  PdfCanvas canvas_;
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
