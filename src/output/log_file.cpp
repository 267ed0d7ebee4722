#include "output/log_file.h"

#include <QDir>
#include <QStringEncoder>

#include "output/atomic_file.h"

namespace tagprint {

namespace {
// The folder that stands for drive C, and the one above it that is made with it.
QString DriveCPath(QString* state = nullptr) {
#ifdef Q_OS_WIN
  Q_UNUSED(state);
  return QStringLiteral("c:/");
#else
  const QString chosen = qEnvironmentVariable("TAGPRINT_DRIVE_C");
  if (!chosen.isEmpty()) return QDir(chosen).absolutePath() + '/';
  QString above = qEnvironmentVariable("XDG_STATE_HOME");
  if (above.isEmpty()) above = HomeFolder() + QStringLiteral("/.local/state");
  if (state != nullptr) *state = above;
  return above + QStringLiteral("/tagprint/");
#endif
}
}  // namespace

QString DriveCFolder() {
#ifdef Q_OS_WIN
  return DriveCPath();
#else
  if (!qEnvironmentVariableIsEmpty("TAGPRINT_DRIVE_C")) return DriveCPath();
  QString state;
  const QString folder = DriveCPath(&state);
  // The folder stands for a drive that exists, Temp folder and all, as on a usual machine.
  // It is the user's own: nobody else may plant files or links in it. A folder that cannot
  // be made is said with the system's reason, not as a log file that is missing later.
  CreateFolders(state);
  CreateFolders(folder, 0700);
  CreateFolders(folder + QStringLiteral("Temp"), 0700);
  return folder;
#endif
}

QString MapProgramPath(const std::string& path, bool makeFolders) {
  const QString p = QString::fromStdString(path);
#ifdef Q_OS_WIN
  Q_UNUSED(makeFolders);
  return p;
#else
  if (p.startsWith(QStringLiteral("c:/"), Qt::CaseInsensitive))
    return (makeFolders ? DriveCFolder() : DriveCPath()) + p.mid(3);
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
