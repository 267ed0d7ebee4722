#include "output/file_names.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include "output/atomic_file.h"

namespace tagprint {

QString DocumentsFolder() {
  // Qt takes the folder from $HOME, and from "/" where HOME is not set.
  QString folder;
  if (!qEnvironmentVariableIsEmpty("HOME"))
    folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  else
    folder = HomeFolder() + QStringLiteral("/Documents");
  if (folder.isEmpty()) folder = HomeFolder();
  return folder;
}

QString SheetFolder() {
  const QString folder = DocumentsFolder();
  CreateFolders(folder);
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
