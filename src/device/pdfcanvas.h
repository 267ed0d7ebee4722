// A sheet written as a PDF file of our own: one page, the printable area clipped, each cell's
// path stroked once. Qt's PDF writer spends about 1,100 bytes on a fixed frame (an empty
// annotation list, colour spaces and a graphics state nothing uses, its name in UTF-16, a
// creation date) and writes arc control points to nine digits; a sheet needs none of that.
// The page, the scale and the clip are the ones Qt's writer would set up for the same layout
// and resolution, and the paths are the ones the Qt canvas strokes, so the page looks the same.
#pragma once
#include <QByteArray>
#include <QColor>
#include <QPageLayout>
#include <QPainterPath>

#include "qtcanvas.h"

namespace tagprint {

class PdfCanvas : public QtCanvas {
 public:
  // Starts a page of `layout` (its paper and margins) at `dpi` dots per inch: the canvas's
  // dots count from the printable area's top-left corner and nothing shows outside it.
  void BeginPage(const QPageLayout& layout, int dpi);
  // The pen of the strokes that follow: solid, round ends and joins, `width` dots wide.
  void SetPen(const QColor& color, int32_t width);
  // Ends the page and gives the whole document.
  QByteArray Finish();

  // A number as a PDF content stream takes it: at most `decimals` places (up to 11), no
  // trailing zeros, no exponent, never "-0". The value times 10^decimals must fit in 64 bits,
  // as every coordinate of a page in 32-bit dots does at two places.
  static QByteArray Number(double value, int decimals);

 protected:
  void StrokeCell(QPoint origin, const QPainterPath& path) override;

 private:
  QPageLayout layout_;
  QByteArray content_;
  QByteArray pen_;         // the pen's operators as wanted for the next stroke
  QByteArray penSet_;      // as last written into the content
  QPainterPath lastPath_;  // the path of the cell before, and its operators
  QByteArray lastOperators_;
};

}  // namespace tagprint
