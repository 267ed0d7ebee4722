/*
 * Settles the folder for sheets and probes numbered names there from 1 upward until one is free;
 * the folder is created here, the file is not.
 */
#include "pdffallback.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace tagprint {

QString SheetPdfFolder() {
  QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  if (folder.isEmpty()) folder = QDir::homePath();
  QDir().mkpath(folder);
  return folder;
}

QString SheetPdfName(int n) {
  return n == 1 ? QStringLiteral("tagprint-sheet.pdf")
                : QStringLiteral("tagprint-sheet-%1.pdf").arg(n);
}

QString FreshSheetPdfPath(const QString& folder) {
  const QDir dir(folder);
  for (int n = 1;; ++n) {
    const QFileInfo file(dir.filePath(SheetPdfName(n)));
    // exists() follows links and is false for a dangling one, hence the second test.
    if (!file.exists() && !file.isSymLink()) return file.filePath();
  }
}

}  // namespace tagprint
