#include "output/picture_file.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QRegularExpression>
#include <QSvgRenderer>
#include <stdexcept>

namespace tagprint {

namespace {

[[noreturn]] void Refuse(const QString& path, const QString& why) {
  throw std::runtime_error(QStringLiteral("The picture \"%1\" %2")
                               .arg(QDir::toNativeSeparators(path), why)
                               .toStdString());
}

bool LooksLikeSvg(const QByteArray& bytes) {
  // Past a byte order mark and white space, an SVG is XML: it opens with '<'.
  qsizetype i = bytes.startsWith("\xEF\xBB\xBF") ? 3 : 0;
  while (i < bytes.size() && QByteArrayView(" \t\r\n").contains(bytes[i])) ++i;
  return i < bytes.size() && bytes[i] == '<' &&
         bytes.left(4096).toLower().contains(QByteArrayView("<svg"));
}

// What of an SVG would reach outside it: a script, an entity (a file or a flood of text), or a
// reference to anything but its own elements and data it carries. Empty when nothing would.
QString OutsideReference(const QString& svg) {
  static const QRegularExpression script(QStringLiteral("<\\s*script\\b"),
                                         QRegularExpression::CaseInsensitiveOption);
  if (script.match(svg).hasMatch()) return QStringLiteral("a script");
  static const QRegularExpression entity(QStringLiteral("<!ENTITY\\b"),
                                         QRegularExpression::CaseInsensitiveOption);
  if (entity.match(svg).hasMatch()) return QStringLiteral("an entity");
  static const QRegularExpression href(QStringLiteral("\\bhref\\s*=\\s*(\"([^\"]*)\"|'([^']*)')"),
                                       QRegularExpression::CaseInsensitiveOption);
  for (auto it = href.globalMatch(svg); it.hasNext();) {
    const auto match = it.next();
    const QString target = (match.captured(2) + match.captured(3)).trimmed();
    if (!target.startsWith('#') && !target.startsWith(QLatin1String("data:"), Qt::CaseInsensitive))
      return QStringLiteral("the file \"%1\"").arg(target.left(200));
  }
  static const QRegularExpression url(QStringLiteral("url\\s*\\(\\s*['\"]?\\s*([^)'\"\\s]*)"),
                                      QRegularExpression::CaseInsensitiveOption);
  for (auto it = url.globalMatch(svg); it.hasNext();) {
    const QString target = it.next().captured(1);
    if (!target.startsWith('#')) return QStringLiteral("the file \"%1\"").arg(target.left(200));
  }
  static const QRegularExpression import(QStringLiteral("@import\\b"),
                                         QRegularExpression::CaseInsensitiveOption);
  if (import.match(svg).hasMatch()) return QStringLiteral("a style sheet");
  return {};
}

QImage DrawSvg(const QString& path, const QByteArray& bytes) {
  const QString text = QString::fromUtf8(bytes);
  if (const QString outside = OutsideReference(text); !outside.isEmpty())
    Refuse(path, QStringLiteral("names %1, which would be read from outside the picture: it is "
                                "not used. Save the picture with everything in it.")
                     .arg(outside));
  QSvgRenderer renderer;
  if (!renderer.load(bytes) || !renderer.isValid())
    Refuse(path, QStringLiteral("is not an SVG drawing that can be read."));
  QSizeF size = renderer.viewBoxF().size();
  if (!(size.width() > 0 && size.height() > 0)) size = renderer.defaultSize();
  if (!(size.width() > 0 && size.height() > 0)) Refuse(path, QStringLiteral("has no size."));
  const double scale = kSvgPictureSide / std::max(size.width(), size.height());
  const QSize pixels(std::max(1, qRound(size.width() * scale)),
                     std::max(1, qRound(size.height() * scale)));
  QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
  if (image.isNull()) Refuse(path, QStringLiteral("is too large to draw."));
  image.fill(Qt::transparent);
  QPainter painter(&image);
  renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(pixels)));
  painter.end();
  return image;
}

}  // namespace

QImage ReadPicture(const QString& path) {
  const QFileInfo info(path);
  if (!info.exists()) Refuse(path, QStringLiteral("does not exist."));
  if (info.isDir()) Refuse(path, QStringLiteral("is a folder, not a picture."));
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    Refuse(path, QStringLiteral("cannot be read: %1.").arg(file.errorString()));
  // Read once, at most one byte past the limit: a file that grows meanwhile is no surprise.
  const QByteArray bytes = file.read(kPictureBytesLimit + 1);
  if (file.error() != QFileDevice::NoError)
    Refuse(path, QStringLiteral("cannot be read: %1.").arg(file.errorString()));
  if (bytes.isEmpty()) Refuse(path, QStringLiteral("is empty."));
  if (bytes.size() > kPictureBytesLimit)
    Refuse(path, QStringLiteral("is larger than %1 MB, more than a picture for tags needs.")
                     .arg(kPictureBytesLimit / (1024 * 1024)));
  if (bytes.startsWith("\x1F\x8B"))
    Refuse(path, QStringLiteral("is compressed: save it as a plain PNG, JPEG or SVG."));
  if (LooksLikeSvg(bytes)) return DrawSvg(path, bytes);

  QBuffer buffer;
  buffer.setData(bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  reader.setDecideFormatFromContent(true);
  const QByteArray format = reader.format();
  if (format != "png" && format != "jpeg" && format != "jpg")
    Refuse(path, QStringLiteral("is not a PNG, JPEG or SVG picture."));
  // The size the file declares, before anything is decoded: a few bytes can declare a picture
  // of gigabytes.
  const QSize size = reader.size();
  if (!size.isValid() || size.isEmpty())
    Refuse(path, QStringLiteral("is not a picture that can be read: it declares no size."));
  if (int64_t{size.width()} * size.height() > kPicturePixelsLimit)
    Refuse(path, QStringLiteral("is %1 by %2 pixels, more than the %3 million a picture may have.")
                     .arg(size.width())
                     .arg(size.height())
                     .arg(kPicturePixelsLimit / 1'000'000));
  // Decoded as four bytes a pixel at most, with room to spare.
  reader.setAllocationLimit(static_cast<int>(kPicturePixelsLimit * 4 / (1024 * 1024) + 16));
  // A JPEG cut short decodes without an error, its missing part grey: it must end in its
  // end-of-image marker.
  if (format != "png" && !bytes.right(16).contains(QByteArrayView("\xFF\xD9")))
    Refuse(path, QStringLiteral("is cut short: the file ends before the picture does."));
  QImage image = reader.read();
  if (image.isNull())
    Refuse(path, QStringLiteral("cannot be read as a picture (%1): the file may be cut short or "
                                "damaged.")
                     .arg(reader.errorString()));
  return image;
}

}  // namespace tagprint
