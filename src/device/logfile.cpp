#include "logfile.h"

#include <QDir>
#include <QSaveFile>
#include <QStringEncoder>
#include <stdexcept>

namespace tagprint {

QString DriveCFolder() {
#ifdef Q_OS_WIN
  return QStringLiteral("c:/");
#else
  const QString chosen = qEnvironmentVariable("TAGPRINT_DRIVE_C");
  if (!chosen.isEmpty()) return QDir(chosen).absolutePath() + '/';
  QString state = qEnvironmentVariable("XDG_STATE_HOME");
  if (state.isEmpty()) state = QDir::homePath() + QStringLiteral("/.local/state");
  const QString folder = state + QStringLiteral("/tagprint/");
  // The folder stands for a drive that exists, Temp folder and all, as on a usual machine.
  QDir().mkpath(folder + QStringLiteral("Temp"));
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

[[noreturn]] void CannotCreate(const QString& file, const QString& reason) {
  throw std::runtime_error(QStringLiteral("Cannot create file \"%1\". %2")
                               .arg(QDir::toNativeSeparators(file), reason)
                               .toStdString());
}
}  // namespace

void SaveLog(const QString& file, const std::vector<std::string>& lines) {
  QByteArray bytes;
  for (const auto& line : lines) {
    bytes += ToCodePage(QString::fromStdString(line));
    bytes += "\r\n";
  }
  // Written beside the old file and renamed over it: a failure leaves the old file whole.
  QSaveFile out(file);
  if (!out.open(QIODevice::WriteOnly)) CannotCreate(file, out.errorString());
  // The bytes sit in a buffer until flushed, and a full disk shows only then; commit() does
  // not notice a failed last flush and would put an empty file in place of the old one.
  if (out.write(bytes) != bytes.size() || !out.flush()) {
    const QString reason = out.errorString();
    out.cancelWriting();
    CannotCreate(file, reason);
  }
  if (!out.commit()) CannotCreate(file, out.errorString());
}

}  // namespace tagprint
