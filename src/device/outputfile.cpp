#include "outputfile.h"

#include <QDir>
#include <QSaveFile>
#include <stdexcept>

namespace tagprint {

void ReplaceFile(const QString& target, const QByteArray& bytes) {
  QSaveFile out(target);
  auto fail = [&](const QString& reason) {
    throw std::runtime_error(QStringLiteral("Cannot create file \"%1\". %2")
                                 .arg(QDir::toNativeSeparators(target), reason)
                                 .toStdString());
  };
  if (!out.open(QIODevice::WriteOnly)) fail(out.errorString());
  if (out.write(bytes) != bytes.size() || !out.flush()) {
    const QString reason = out.errorString();
    out.cancelWriting();
    fail(reason);
  }
  if (!out.commit()) fail(out.errorString());
}

}  // namespace tagprint
