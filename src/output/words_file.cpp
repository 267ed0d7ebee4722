#include "output/words_file.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <stdexcept>
#include <string>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace tagprint {

namespace {

// The list is read a piece at a time: nothing larger is asked for at once, however large the
// file says it is or a device would give.
constexpr qint64 kPiece = 64 * 1024;

}  // namespace

std::vector<TagWords> ReadWordsFile(const QString& path) {
  const std::string bytes = ReadWordsBytes(path);
  try {
    return ParseWordsList(bytes);
  } catch (const std::runtime_error& e) {
    throw std::runtime_error(QStringLiteral("The list \"%1\" cannot be used: %2")
                                 .arg(QDir::toNativeSeparators(path), QString::fromUtf8(e.what()))
                                 .toStdString());
  }
}

std::string ReadWordsBytes(const QString& path) {
  const QString shown = QDir::toNativeSeparators(path);
  const auto fail = [&](const QString& why) {
    throw std::runtime_error(
        QStringLiteral("The list \"%1\" cannot be used: %2").arg(shown, why).toStdString());
  };
  QFile file;
#ifdef Q_OS_UNIX
  // Opened without waiting: a pipe that no program writes into would hold the open for ever.
  const int fd =
      ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) fail(qt_error_string(errno) + '.');
  struct stat status;
  const int error = ::fstat(fd, &status) != 0 ? errno : S_ISDIR(status.st_mode) ? EISDIR : 0;
  if (error != 0) {
    ::close(fd);
    fail(qt_error_string(error) + '.');
  }
  std::string bytes;
  if (S_ISFIFO(status.st_mode)) {
    // A pipe with a writer that has written nothing yet has nothing to read now; one with no
    // writer at all is at its end already, and would be an empty list at best.
    char first;
    const ssize_t n = ::read(fd, &first, 1);
    if (n == 0) {
      ::close(fd);
      fail(QStringLiteral("it is a pipe, and no program is writing into it."));
    }
    if (n == 1) bytes.push_back(first);
  }
  // The reads themselves wait for a slow writer, as any program reading a pipe does.
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags == -1 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == -1) {
    const int error = errno;
    ::close(fd);
    fail(qt_error_string(error) + '.');
  }
  if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
    ::close(fd);
    fail(file.errorString() + '.');
  }
#else
  std::string bytes;
  file.setFileName(path);
  if (!file.open(QIODevice::ReadOnly)) fail(file.errorString() + '.');
#endif
  // Read to its end (a pipe gives its bytes in pieces), one byte past the limit at most, which
  // tells a file that is too large from one that just fits.
  char piece[kPiece];
  while (static_cast<qint64>(bytes.size()) <= kWordsFileLimit) {
    const qint64 want = std::min<qint64>(kPiece, kWordsFileLimit + 1 - qint64(bytes.size()));
    const qint64 n = file.read(piece, want);
    if (n < 0) fail(file.errorString() + '.');
    if (n == 0) break;
    bytes.append(piece, static_cast<size_t>(n));
  }
  if (static_cast<qint64>(bytes.size()) > kWordsFileLimit)
    fail(QStringLiteral("it is larger than %1 MiB.").arg(kWordsFileLimit / (1024 * 1024)));
  return bytes;
}

}  // namespace tagprint
