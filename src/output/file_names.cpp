#include "output/file_names.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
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

QString SettingsFile(const QString& name) {
#ifdef Q_OS_WIN
  // Where QSettings keeps a user's INI file.
  return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("tagprint"),
                   QFileInfo(name).completeBaseName())
      .fileName();
#else
  // As QSettings places it, without the QSettings object, which reads the file when made.
  QString folder = qEnvironmentVariable("XDG_CONFIG_HOME");
  if (!QDir::isAbsolutePath(folder)) folder = HomeFolder() + QStringLiteral("/.config");
  return folder + QStringLiteral("/tagprint/") + name;
#endif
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
