#include "qtcanvas.h"

#include <QPainterPath>
#include <QRectF>
#include <cmath>
#include <numbers>

namespace tagprint {

double QtArcAngle(double dx, double dy, double a, double b) {
  // A point on the ellipse at parametric angle t is (a cos t, -b sin t) from the centre in
  // page coordinates; the ray (dx, dy) meets it where tan t = (-dy * a) / (dx * b).
  return std::atan2(-dy * a, dx * b) * 180.0 / std::numbers::pi;
}

void QtCanvas::Attach(QPainter* painter) {
  painter_ = painter;
}

void QtCanvas::MoveTo(int32_t x, int32_t y) {
  position_ = QPointF(x, y);
}

void QtCanvas::LineTo(int32_t x, int32_t y) {
  const QPointF to(x, y);
  if (painter_ != nullptr) painter_->drawLine(position_, to);
  position_ = to;
}

void QtCanvas::Arc(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3,
                   int32_t x4, int32_t y4) {
  if (painter_ == nullptr) return;
  const QRectF box = QRectF(QPointF(x1, y1), QPointF(x2, y2)).normalized();
  const double a = box.width() / 2.0;
  const double b = box.height() / 2.0;
  const QPointF centre = box.center();
  const double start = QtArcAngle(x3 - centre.x(), y3 - centre.y(), a, b);
  const double end = QtArcAngle(x4 - centre.x(), y4 - centre.y(), a, b);
  // Counterclockwise on the page is Qt's positive direction; equal rays make a whole turn.
  double span = std::fmod(end - start, 360.0);
  if (span <= 0.0) span += 360.0;
  QPainterPath path;
  path.arcMoveTo(box, start);
  path.arcTo(box, start, span);
  painter_->drawPath(path);
}

}  // namespace tagprint
