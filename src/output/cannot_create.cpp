#include "output/cannot_create.h"

#include <QDir>
#include <stdexcept>

namespace tagprint {

void CannotCreate(const QString& file, const QString& reason) {
  // The system's reasons come without a full stop; the person also learns that no file of
  // that name was made or changed.
  const QString stop = reason.endsWith(QLatin1Char('.')) ? QString() : QStringLiteral(".");
  throw std::runtime_error(QStringLiteral("Cannot create file \"%1\". %2%3 Nothing was saved.")
                               .arg(QDir::toNativeSeparators(file), reason, stop)
                               .toStdString());
}

void CannotCreate(const QString& file, int error) {
  CannotCreate(file, qt_error_string(error));
}

}  // namespace tagprint
