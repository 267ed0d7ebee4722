// Output files where the POSIX calls are not at hand (Windows): Qt's QSaveFile writes beside
// the target and renames into place, and every step is checked here. Windows has no device
// files at ordinary paths and its links need rights a user rarely has.
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>
#include <stdexcept>

#include "output/atomic_file.h"
#include "output/cannot_create.h"

namespace tagprint {

namespace {
// Hands every piece of `contents` to `out`; false where one was not written whole.
bool WriteAll(QIODevice& out, const FileContents& contents) {
  bool whole = true;
  contents.WriteTo([&](const char* bytes, std::size_t size) {
    whole = whole && out.write(bytes, static_cast<qint64>(size)) == static_cast<qint64>(size);
  });
  return whole;
}
}  // namespace

void ReplaceFile(const QString& target, const FileContents& bytes) {
  QSaveFile out(target);
  // Writing straight into the target would lose the earlier file on a failure.
  out.setDirectWriteFallback(false);
  if (!out.open(QIODevice::WriteOnly)) CannotCreate(target, out.errorString());
  // The bytes sit in a buffer until flushed, and a full disk shows only then; commit() does
  // not notice a failed last flush and would put an empty file in place of the old one.
  if (!WriteAll(out, bytes) || !out.flush()) {
    const QString reason = out.errorString();
    out.cancelWriting();
    CannotCreate(target, reason);
  }
  if (!out.commit()) CannotCreate(target, out.errorString());
}

QString CreateFreshFile(const QString& folder, const std::function<QString(int)>& name,
                        const FileContents& bytes) {
  const QDir dir(folder);
  QTemporaryFile temp(dir.filePath(QStringLiteral(".tagprint-XXXXXX")));
  if (!temp.open()) CannotCreate(dir.filePath(name(1)), temp.errorString());
  if (!WriteAll(temp, bytes) || !temp.flush())
    CannotCreate(dir.filePath(name(1)), temp.errorString());
  temp.close();
  // QFile::rename never replaces a file that is there: the next name is tried.
  for (int n = 1;; ++n) {
    const QString candidate = dir.filePath(name(n));
    if (QFileInfo::exists(candidate)) continue;
    if (temp.rename(candidate)) {
      temp.setAutoRemove(false);
      return candidate;
    }
    if (!QFileInfo::exists(candidate)) CannotCreate(candidate, temp.errorString());
  }
}

bool SameFile(const QString& output, const QString& other, bool) {
  const auto resolved = [](const QString& path) {
    const QFileInfo info(path);
    const QString real = info.canonicalFilePath();
    if (!real.isEmpty()) return real;
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    return QDir::cleanPath((folder.isEmpty() ? info.absolutePath() : folder) + '/' +
                           info.fileName());
  };
  return resolved(output).compare(resolved(other), Qt::CaseInsensitive) == 0;
}

void CheckReplaceable(const QString& target) {
  const QFileInfo info(target);
  if (info.isDir()) CannotCreate(target, QStringLiteral("It is a folder."));
  QTemporaryFile probe(info.absolutePath() + QStringLiteral("/.tagprint-XXXXXX"));
  if (!probe.open()) CannotCreate(target, probe.errorString());
}

void CreateFolders(const QString& folder, int) {
  if (!QDir().mkpath(folder))
    throw std::runtime_error(QStringLiteral("Cannot create the folder \"%1\".")
                                 .arg(QDir::toNativeSeparators(folder))
                                 .toStdString());
}

QString HomeFolder() {
  return QDir::homePath();
}

}  // namespace tagprint
