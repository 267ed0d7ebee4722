#include "output/log_file.h"

#include <QDir>
#include <QStringEncoder>

#include "output/atomic_file.h"

namespace tagprint {

QString DriveCFolder() {
#ifdef Q_OS_WIN
  return QStringLiteral("c:/");
#else
  const QString chosen = qEnvironmentVariable("TAGPRINT_DRIVE_C");
  if (!chosen.isEmpty()) return QDir(chosen).absolutePath() + '/';
  QString state = qEnvironmentVariable("XDG_STATE_HOME");
  if (state.isEmpty()) state = HomeFolder() + QStringLiteral("/.local/state");
  const QString folder = state + QStringLiteral("/tagprint/");
  // The folder stands for a drive that exists, Temp folder and all, as on a usual machine.
  // It is the user's own: nobody else may plant files or links in it. A folder that cannot
  // be made is said with the system's reason, not as a log file that is missing later.
  CreateFolders(state);
  CreateFolders(folder, 0700);
  CreateFolders(folder + QStringLiteral("Temp"), 0700);
  return folder;
#endif
}

QString MapProgramPath(const std::string& path) {
  const QString p = QString::fromStdString(path);
#ifdef Q_OS_WIN
  return p;
#else
  if (p.startsWith(QStringLiteral("c:/"), Qt::CaseInsensitive)) return DriveCFolder() + p.mid(3);
  return p;
#endif
}

namespace {
QByteArray ToCodePage(const QString& text) {
#ifdef Q_OS_WIN
  QStringEncoder encoder(QStringConverter::System);
  return encoder.encode(text);
#else
  // Linux has no 8-bit system code page; Latin-1 is the 8-bit set that the Windows one
  // extends. Characters outside it become '?'.
  return text.toLatin1();
#endif
}

}  // namespace

void SaveLog(const QString& file, const std::vector<std::string>& lines) {
  QByteArray bytes;
  for (const auto& line : lines) {
    bytes += ToCodePage(QString::fromStdString(line));
    bytes += "\r\n";
  }
  // Written beside the old file and renamed over it: a failure leaves the old file whole,
  // and a link planted at the log's name is replaced, never written through.
  ReplaceFile(file, bytes);
}

}  // namespace tagprint
