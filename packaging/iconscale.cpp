// Build-time helper: writes the program's picture scaled to one icon size.
//   iconscale SOURCE.png SIZE TARGET.png
#include <QImage>
#include <QSaveFile>
#include <QString>
#include <cstdio>

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: iconscale SOURCE.png SIZE TARGET.png\n");
    return 2;
  }
  const QImage source(QString::fromLocal8Bit(argv[1]));
  if (source.isNull()) {
    std::fprintf(stderr, "iconscale: cannot read %s\n", argv[1]);
    return 1;
  }
  bool ok = false;
  const int size = QString::fromLocal8Bit(argv[2]).toInt(&ok);
  if (!ok || size < 1) {
    std::fprintf(stderr, "iconscale: bad size %s\n", argv[2]);
    return 2;
  }
  // Icons are square; a picture of another shape keeps its proportions inside the square.
  QImage scaled = source.convertToFormat(QImage::Format_ARGB32)
                      .scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  QImage icon(size, size, QImage::Format_ARGB32);
  icon.fill(Qt::transparent);
  for (int y = 0; y < scaled.height(); ++y)
    for (int x = 0; x < scaled.width(); ++x)
      icon.setPixel(x + (size - scaled.width()) / 2, y + (size - scaled.height()) / 2,
                    scaled.pixel(x, y));
  // Written beside the target and renamed into place, so a failed run leaves no half icon.
  QSaveFile target(QString::fromLocal8Bit(argv[3]));
  if (!target.open(QIODevice::WriteOnly) || !icon.save(&target, "PNG") || !target.commit()) {
    std::fprintf(stderr, "iconscale: cannot write %s\n", argv[3]);
    return 1;
  }
  return 0;
}
