#include "output/words_file.h"

#include <QDir>
#include <QFile>
#include <stdexcept>

namespace tagprint {

std::vector<TagWords> ReadWordsFile(const QString& path) {
  const QString shown = QDir::toNativeSeparators(path);
  const auto fail = [&](const QString& why) {
    throw std::runtime_error(
        QStringLiteral("The list \"%1\" cannot be used: %2").arg(shown, why).toStdString());
  };
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) fail(file.errorString() + '.');
  // Read to its end (a pipe gives its bytes in pieces), one byte past the limit at most, which
  // tells a file that is too large from one that just fits.
  QByteArray bytes;
  for (;;) {
    const QByteArray piece = file.read(kWordsFileLimit + 1 - bytes.size());
    if (file.error() != QFileDevice::NoError) fail(file.errorString() + '.');
    if (piece.isEmpty()) break;
    bytes += piece;
    if (bytes.size() > kWordsFileLimit) break;
  }
  if (bytes.size() > kWordsFileLimit)
    fail(QStringLiteral("it is larger than %1 MiB.").arg(kWordsFileLimit / (1024 * 1024)));
  try {
    return ParseWordsList(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
  } catch (const std::runtime_error& e) {
    fail(QString::fromUtf8(e.what()));
  }
  return {};
}

}  // namespace tagprint
