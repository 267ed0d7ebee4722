// The PDF floor: QtGui with no application object, one stroked path written to a PDF file by
// QPdfWriter. Writing a sheet file cannot start and end faster than this.
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QPen>
#include <cstdio>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: floor_pdf FILE\n", stderr);
    return 2;
  }
  QPdfWriter writer(QString::fromLocal8Bit(argv[1]));
  writer.setResolution(600);
  QPainter painter(&writer);
  QPainterPath path;
  path.addRoundedRect(QRectF(0, 0, 2400, 1200), 240, 120);
  painter.setPen(QPen(Qt::black, 2));
  painter.drawPath(path);
  return painter.end() ? 0 : 1;
}
