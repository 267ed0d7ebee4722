#include "pdfcanvas.h"

#include <QtGlobal>
#include <algorithm>
#include <charconv>
#include <cmath>

namespace tagprint {

namespace {

// A hundredth of a dot: far below what a printer or a renderer can show, and two digits where
// Qt writes nine.
constexpr int kPathDecimals = 2;

QByteArray Point(const QPointF& p) {
  return PdfCanvas::Number(p.x(), kPathDecimals) + ' ' + PdfCanvas::Number(p.y(), kPathDecimals);
}

// The path as PDF path operators. A subpath that ends on its first point is closed with "h"
// in place of the line back, so its ends meet in a join; a line to where the pen already is
// adds nothing to a subpath and is left out.
QByteArray PathOperators(const QPainterPath& path) {
  QByteArray out;
  // Points are compared as written: arcTo's line to an arc's start ends a rounding error
  // away from where the pen is.
  QByteArray start, at;
  int subpathStart = 0, subpathEnd = 0;
  for (int i = 0; i < path.elementCount(); ++i) {
    const QPainterPath::Element e = path.elementAt(i);
    switch (e.type) {
      case QPainterPath::MoveToElement: {
        start = at = Point(e);
        out += at + " m\n";
        // The subpath's last element, to know whether its final line only closes it.
        subpathStart = i;
        subpathEnd = i + 1;
        while (subpathEnd < path.elementCount() &&
               path.elementAt(subpathEnd).type != QPainterPath::MoveToElement)
          ++subpathEnd;
        --subpathEnd;
        break;
      }
      case QPainterPath::LineToElement: {
        const QByteArray to = Point(e);
        const bool last = i == subpathEnd;
        if (last && to == start && i - subpathStart > 1) {
          out += "h\n";
        } else if (to != at || last) {
          out += to + " l\n";
          if (last && to == start) out += "h\n";
        }
        at = to;
        break;
      }
      case QPainterPath::CurveToElement: {
        const QByteArray to = Point(path.elementAt(i + 2));
        out += Point(e) + ' ' + Point(path.elementAt(i + 1)) + ' ' + to + " c\n";
        if (i + 2 == subpathEnd && to == start) out += "h\n";
        at = to;
        i += 2;
        break;
      }
      case QPainterPath::CurveToDataElement:
        break;  // taken with its curve
    }
  }
  return out;
}

bool SamePoints(const QPainterPath& a, const QPainterPath& b) {
  if (a.elementCount() != b.elementCount()) return false;
  for (int i = 0; i < a.elementCount(); ++i) {
    const QPainterPath::Element ea = a.elementAt(i), eb = b.elementAt(i);
    if (ea.type != eb.type || ea.x != eb.x || ea.y != eb.y) return false;
  }
  return true;
}

}  // namespace

QByteArray PdfCanvas::Number(double value, int decimals) {
  static constexpr long long kScale[] = {1,         10,         100,         1000,
                                         10000,     100000,     1000000,     10000000,
                                         100000000, 1000000000, 10000000000, 100000000000};
  decimals = std::clamp(decimals, 0, 11);
  // Whole units and places as integers: far quicker than printf, and exact.
  const long long scaled = std::llround(value * static_cast<double>(kScale[decimals]));
  const unsigned long long magnitude = scaled < 0 ? 0ull - static_cast<unsigned long long>(scaled)
                                                  : static_cast<unsigned long long>(scaled);
  unsigned long long whole = magnitude / kScale[decimals];
  unsigned long long places = magnitude % kScale[decimals];
  char text[48];
  char* end = text;
  if (scaled < 0) *end++ = '-';
  end = std::to_chars(end, text + sizeof text, whole).ptr;
  if (places != 0) {
    int digits = decimals;
    while (places % 10 == 0) {
      places /= 10;
      --digits;
    }
    *end++ = '.';
    char fraction[24];
    const char* fractionEnd = std::to_chars(fraction, fraction + sizeof fraction, places).ptr;
    for (auto n = fractionEnd - fraction; n < digits; ++n) *end++ = '0';
    for (const char* f = fraction; f != fractionEnd; ++f) *end++ = *f;
  }
  return QByteArray(text, end - text);
}

void PdfCanvas::BeginPage(const QPageLayout& layout, int dpi) {
  Discard();
  layout_ = layout;
  content_.clear();
  lastPath_.clear();
  lastOperators_.clear();
  pen_.clear();
  penSet_.clear();
  // From dots, y down from the printable area's top-left corner, to points, y up from the
  // paper's bottom-left: the same transformation as Qt's PDF writer.
  const double scale = 72.0 / dpi;
  const QRect paper = layout.fullRectPoints();
  const QRect area = layout.paintRectPixels(dpi);
  const QByteArray s = Number(scale, 9);
  content_ += "q\n" + s + " 0 0 -" + s + ' ' + Number(area.left() * scale, 6) + ' ' +
              Number(paper.height() - area.top() * scale, 6) + " cm\n";
  content_ += "0 0 " + QByteArray::number(area.width()) + ' ' + QByteArray::number(area.height()) +
              " re W n\n";
}

void PdfCanvas::SetPen(const QColor& color, int32_t width) {
  const QColor rgb = color.toRgb();
  pen_ = QByteArray::number(width) + " w 1 J 1 j " + Number(rgb.redF(), 3) + ' ' +
         Number(rgb.greenF(), 3) + ' ' + Number(rgb.blueF(), 3) + " RG\n";
}

void PdfCanvas::StrokeCell(QPoint origin, const QPainterPath& path) {
  if (path.isEmpty()) return;
  if (pen_ != penSet_) {
    content_ += pen_;
    penSet_ = pen_;
  }
  // Every cell is the same path from its own corner, so the compressed page repeats it; the
  // operators of the cell before are taken again when its path is the same, point for point.
  if (!SamePoints(path, lastPath_)) {
    lastPath_ = path;
    lastOperators_ = PathOperators(path);
  }
  if (origin.isNull())
    content_ += lastOperators_ + "S\n";
  else
    content_ += "q 1 0 0 1 " + QByteArray::number(origin.x()) + ' ' +
                QByteArray::number(origin.y()) + " cm\n" + lastOperators_ + "S Q\n";
}

QByteArray PdfCanvas::Finish() {
  Flush();
  content_ += "Q\n";
  // zlib's format, which FlateDecode reads: qCompress puts the length in four bytes before it.
  const QByteArray stream = qCompress(content_, 6).mid(4);
  content_.clear();

  const QRect paper = layout_.fullRectPoints();
  const QByteArray objects[] = {
      "<</Type/Catalog/Pages 2 0 R>>",
      "<</Type/Pages/Kids[3 0 R]/Count 1>>",
      "<</Type/Page/Parent 2 0 R/MediaBox[0 0 " + QByteArray::number(paper.width()) + ' ' +
          QByteArray::number(paper.height()) + "]/Resources<<>>/Contents 4 0 R>>",
      "<</Length " + QByteArray::number(stream.size()) + "/Filter/FlateDecode>>\nstream\n" +
          stream + "\nendstream",
      "<</Producer(tagprint)>>",
  };
  // The binary comment tells a transfer program the file is not text.
  QByteArray pdf = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
  QByteArray xref = "xref\n0 6\n0000000000 65535 f \n";
  int number = 1;
  for (const QByteArray& object : objects) {
    xref += QByteArray::number(pdf.size()).rightJustified(10, '0') + " 00000 n \n";
    pdf += QByteArray::number(number++) + " 0 obj\n" + object + "\nendobj\n";
  }
  const qsizetype xrefAt = pdf.size();
  pdf += xref + "trailer\n<</Size 6/Root 1 0 R/Info 5 0 R>>\nstartxref\n" +
         QByteArray::number(xrefAt) + "\n%%EOF\n";
  return pdf;
}

}  // namespace tagprint
