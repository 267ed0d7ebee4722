// The sheet canvas drawn through a QPainter, in device dots with no scaling.
#pragma once
#include <QPainter>
#include <QPointF>

#include "sheet/canvas.h"

namespace tagprint {

class QtCanvas : public Canvas {
 public:
  // The painter to draw on; nullptr detaches (drawing is then ignored).
  void Attach(QPainter* painter);

  void MoveTo(int32_t x, int32_t y) override;
  void LineTo(int32_t x, int32_t y) override;
  void Arc(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3, int32_t x4,
           int32_t y4) override;

 private:
  QPainter* painter_ = nullptr;
  QPointF position_{0, 0};
};

// Qt's arc angles are parametric (eccentric): the angle, in degrees, that Qt uses for the
// point where the ray (dx, dy) from the centre of an ellipse with semi-axes a and b meets it,
// with y growing downwards on the page. Exposed for tests.
double QtArcAngle(double dx, double dy, double a, double b);

}  // namespace tagprint
