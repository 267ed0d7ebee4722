#include "output/qt_canvas.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "output/sheet_file.h"

namespace tagprint {

QPen SheetPen(const QColor& color, int32_t width) {
  return QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

QString MissingFontText(const QString& family) {
  return QStringLiteral(
             "The font family \"%1\" is not installed on this machine. Install it, "
             "or choose a family that is.")
      .arg(family);
}

void CheckFontFamily(const std::string& family) {
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr)
    throw std::runtime_error(
        "Words need the fonts of a graphical session, which this program "
        "part has not started.");
  const QString name = QString::fromStdString(family);
  if (!QFontDatabase::hasFamily(name))
    throw std::runtime_error(MissingFontText(name).toStdString());
}

namespace {
QFont UncheckedSheetFont(const TextFont& font) {
  QFont qfont(QString::fromStdString(font.family));
  qfont.setPixelSize(std::max(1, font.sizeDots));
  qfont.setHintingPreference(QFont::PreferNoHinting);
  // Outlines, never a bitmap strike of the family: the PDF embeds outlines, and a line measures
  // the same on every device.
  qfont.setStyleStrategy(QFont::PreferOutline);
  return qfont;
}
}  // namespace

QFont SheetFont(const TextFont& font) {
  CheckFontFamily(font.family);
  return UncheckedSheetFont(font);
}

QtCanvas::~QtCanvas() {
  Flush();
}

void QtCanvas::Attach(QPainter* painter) {
  Flush();
  painter_ = painter;
}

QPainterPath QtCanvas::PathOf(const std::vector<Contour>& contours, double bridge, QPoint origin) {
  QPainterPath path;
  const auto point = [](PointF p) { return QPointF(p.x, p.y); };
  for (const PathStep& step :
       StrokeSteps(contours, bridge, PointF{double(origin.x()), double(origin.y())})) {
    switch (step.verb) {
      case PathVerb::Move:
        path.moveTo(point(step.to));
        break;
      case PathVerb::Line:
        path.lineTo(point(step.to));
        break;
      case PathVerb::Cubic:
        path.cubicTo(point(step.c1), point(step.c2), point(step.to));
        break;
      case PathVerb::Close:
        path.closeSubpath();
        break;
    }
  }
  return path;
}

void QtCanvas::DrawCell(const std::vector<Contour>& contours) {
  if (area_ && !Reaches(contours, AreaBox(*area_))) return;
  // Drawn from the cell's own corner: every cell of a sheet is then the same path moved, and
  // a PDF compresses the repeats.
  const PointF corner = CellOrigin(contours);
  const QPoint origin(static_cast<int>(corner.x), static_cast<int>(corner.y));
  StrokeCell(origin, PathOf(contours, kPrintBridge, origin));
}

void QtCanvas::Mark(const RegistrationMark& mark) {
  if (painter_ == nullptr) return;
  QPolygon polygon;
  for (const DotPoint& p : mark.outline) polygon << QPoint(p.x, p.y);
  painter_->save();
  painter_->setPen(Qt::NoPen);
  painter_->setBrush(QColor(Qt::black));
  painter_->drawPolygon(polygon);
  painter_->restore();
}

void QtCanvas::StrokeCell(QPoint origin, const QPainterPath& path) {
  if (painter_ == nullptr) return;
  const QTransform page = painter_->transform();
  painter_->translate(origin);
  painter_->drawPath(path);
  painter_->setTransform(page);
}

}  // namespace tagprint

namespace tagprint {

const QFont& QtCanvas::FontFor(const TextFont& font) {
  if (!font_ || font.family != lastFont_.family || font.sizeDots != lastFont_.sizeDots) {
    if (font.family != checkedFamily_) {
      CheckFontFamily(font.family);
      checkedFamily_ = font.family;
    }
    font_ = UncheckedSheetFont(font);
    metrics_.emplace(*font_);
    lastFont_ = font;
  }
  return *font_;
}

TextExtent QtCanvas::MeasureText(const TextFont& font, std::string_view line) {
  FontFor(font);
  const QString text = QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size()));
  const double advance = text.isEmpty() ? 0.0 : metrics_->horizontalAdvance(text);
  const QRectF ink = text.isEmpty() ? QRectF() : metrics_->tightBoundingRect(text);
  TextExtent extent;
  extent.left = static_cast<int32_t>(std::floor(std::min(0.0, ink.left())));
  extent.right = static_cast<int32_t>(std::ceil(std::max(advance, ink.right())));
  extent.ascent = static_cast<int32_t>(std::ceil(std::max(metrics_->ascent(), -ink.top())));
  extent.descent = static_cast<int32_t>(std::ceil(std::max(metrics_->descent(), ink.bottom())));
  return extent;
}

void QtCanvas::Text(int32_t x, int32_t y, const TextFont& font, std::string_view line) {
  if (painter_ == nullptr) return;
  painter_->setFont(FontFor(font));
  painter_->drawText(QPointF(x, y),
                     QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size())));
}

}  // namespace tagprint
