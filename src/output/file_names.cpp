#include "output/file_names.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace tagprint {

QString SheetFolder() {
  QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  if (folder.isEmpty()) folder = QDir::homePath();
  QDir().mkpath(folder);
  return folder;
}

QString SheetFileName(int n, const QString& extension) {
  return n == 1 ? QStringLiteral("tagprint-sheet.%1").arg(extension)
                : QStringLiteral("tagprint-sheet-%1.%2").arg(n).arg(extension);
}

QString FreshSheetPath(const QString& folder, const QString& extension) {
  const QDir dir(folder);
  for (int n = 1;; ++n) {
    const QFileInfo file(dir.filePath(SheetFileName(n, extension)));
    if (!file.exists() && !file.isSymLink()) return file.filePath();
  }
}

}  // namespace tagprint
