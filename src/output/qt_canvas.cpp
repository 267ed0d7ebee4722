#include "output/qt_canvas.h"

#include <QFontDatabase>
#include <QGlyphRun>
#include <QGuiApplication>
#include <QPainterPathStroker>
#include <QRawFont>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>

#include "output/picture_file.h"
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
  if (look_.outline == OutlineStyle::None) return;
  // Drawn from the cell's own corner: every cell of a sheet is then the same path moved, and
  // a PDF compresses the repeats.
  const PointF corner = CellOrigin(contours);
  const QPoint origin(static_cast<int>(corner.x), static_cast<int>(corner.y));
  if (look_.outline == OutlineStyle::Faint && painter_ != nullptr) {
    const QPen sheetPen = painter_->pen();
    QPen faint = sheetPen;
    faint.setColor(FaintColor());
    faint.setWidth(FaintWidth(sheetPen.width()));
    painter_->setPen(faint);
    StrokeCell(origin, PathOf(contours, kPrintBridge, origin));
    painter_->setPen(sheetPen);
    return;
  }
  StrokeCell(origin, PathOf(contours, kPrintBridge, origin));
}

void QtCanvas::Look(const PrintedLook& look) {
  look_ = look;
}

void QtCanvas::TakePicture(const std::string& path) {
  if (pictures_.count(path) != 0) return;
  pictures_.emplace(path, ReadPicture(QString::fromStdString(path)));
}

void QtCanvas::Fill(const std::vector<Contour>& outline, const TagFill& fill) {
  if (painter_ == nullptr || outline.empty()) return;
  if (area_ && !Reaches(outline, AreaBox(*area_))) return;
  const QImage* picture = nullptr;
  if (!fill.picture.empty()) {
    const auto found = pictures_.find(fill.picture);
    if (found == pictures_.end()) return;  // never taken: the job takes every one first
    picture = &found->second;
  }
  const PointF corner = CellOrigin(outline);
  const QPoint origin(static_cast<int>(corner.x), static_cast<int>(corner.y));
  // A fill closes every contour: the gaps the outline's integer truncation leaves are its
  // own, not openings.
  const QPainterPath path = PathOf(outline, 1e9, origin);
  const QRectF hole = fill.hole ? QRectF(QPointF(fill.holeLeft, fill.holeTop) - origin,
                                         QPointF(fill.holeRight, fill.holeBottom) - origin)
                                : QRectF();
  if (fill.bleed != lastBleed_ || hole != lastHole_ || path != lastOutline_) {
    QPainterPath area = path;
    if (fill.bleed > 0) {
      QPainterPathStroker stroker;
      stroker.setWidth(2.0 * fill.bleed);
      stroker.setJoinStyle(Qt::RoundJoin);
      stroker.setCapStyle(Qt::RoundCap);
      area = stroker.createStroke(path).united(path);
    }
    if (fill.hole) {
      QPainterPath ellipse;
      ellipse.addEllipse(hole);
      area = area.subtracted(ellipse);
    }
    lastOutline_ = path;
    lastFillArea_ = area;
    lastBleed_ = fill.bleed;
    lastHole_ = hole;
  }
  painter_->save();
  painter_->translate(origin);
  if (picture == nullptr) {
    painter_->setPen(Qt::NoPen);
    painter_->setBrush(QColor::fromRgb(static_cast<QRgb>(fill.rgb)));
    painter_->drawPath(lastFillArea_);
  } else {
    // The picture over the outline's box grown by the bleed, its aspect kept: covering it
    // (the overhang cut off by the clip) or lying whole inside it, centred either way. The
    // whole picture is drawn every time, so that a PDF holds it once.
    const QRectF box =
        path.boundingRect().adjusted(-fill.bleed, -fill.bleed, fill.bleed, fill.bleed);
    const double sx = box.width() / picture->width();
    const double sy = box.height() / picture->height();
    const double scale = fill.cover ? std::max(sx, sy) : std::min(sx, sy);
    const QSizeF size(picture->width() * scale, picture->height() * scale);
    const QRectF target(box.center() - QPointF(size.width() / 2, size.height() / 2), size);
    painter_->setClipPath(lastFillArea_, Qt::IntersectClip);
    painter_->setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter_->drawImage(target, *picture);
  }
  painter_->restore();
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
  const QString text = QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size()));
  if (!look_.ownWordsColour) {
    painter_->drawText(QPointF(x, y), text);
    return;
  }
  const QPen sheetPen = painter_->pen();
  QPen words = sheetPen;
  words.setColor(QColor::fromRgb(static_cast<QRgb>(look_.wordsRgb)));
  painter_->setPen(words);
  painter_->drawText(QPointF(x, y), text);
  painter_->setPen(sheetPen);
}

}  // namespace tagprint

namespace tagprint {

namespace {

// Characters that draw nothing of their own (joiners, variation selectors, a soft hyphen):
// a face need not have them.
bool DrawsNothing(char32_t c) {
  return c == 0x00AD || (c >= 0x200B && c <= 0x200F) || (c >= 0x2060 && c <= 0x206F) ||
         (c >= 0xFE00 && c <= 0xFE0F) || (c >= 0xE0100 && c <= 0xE01EF) || c == 0xFEFF;
}

// What a face found for a character the family lacks: its name, or empty for none.
struct StandIn {
  bool drawn = false;
  QString face;
};

}  // namespace

std::string QtCanvas::UndrawableCharacter(const std::string& family, std::string_view line) {
  // Per family: the family's own face, and what was found for each character it lacks.
  static thread_local std::string cachedFamily;
  static thread_local QRawFont own;
  static thread_local std::map<char32_t, StandIn> found;
  static std::set<std::pair<std::string, QString>> said;
  if (family != cachedFamily) {
    CheckFontFamily(family);
    own = QRawFont::fromFont(UncheckedSheetFont({family, 100}));
    found.clear();
    cachedFamily = family;
  }
  const QString text = QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size()));
  for (const char32_t c : text.toUcs4()) {
    if (c == U' ' || DrawsNothing(c) || own.supportsCharacter(static_cast<uint>(c))) continue;
    auto at = found.find(c);
    if (at == found.end()) {
      // Laid out alone, as drawing lays it out: a face Qt puts in has it, else glyph 0 stands.
      StandIn standIn;
      QTextLayout layout(QString::fromUcs4(&c, 1), UncheckedSheetFont({family, 100}));
      layout.beginLayout();
      layout.createLine();
      layout.endLayout();
      for (const QGlyphRun& run : layout.glyphRuns()) {
        const QList<quint32> glyphs = run.glyphIndexes();
        standIn.drawn = !glyphs.isEmpty() &&
                        std::none_of(glyphs.begin(), glyphs.end(), [](quint32 g) { return g == 0; });
        standIn.face = run.rawFont().familyName();
      }
      at = found.emplace(c, standIn).first;
    }
    char code[16];
    std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
    const std::string named = "\"" + QString::fromUcs4(&c, 1).toStdString() + "\" (" + code + ")";
    if (!at->second.drawn) return named;
    // Drawn, in another face: said once, so that a face put in is never a surprise.
    if (said.emplace(family, at->second.face).second)
      std::fprintf(stderr, "%s is not in %s: it is drawn in %s.\n", named.c_str(), family.c_str(),
                   at->second.face.toLocal8Bit().constData());
  }
  return {};
}

}  // namespace tagprint
