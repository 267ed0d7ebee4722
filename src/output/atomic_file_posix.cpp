// Output files on POSIX systems, written with the system's own calls: Qt's QSaveFile follows a
// symbolic link at the target and writes through it, and renames over whatever is there.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <limits>
#include <stdexcept>

#include "output/atomic_file.h"

#ifdef __linux__
#include <sys/mman.h>
#endif

namespace tagprint {

namespace {

[[noreturn]] void CannotCreate(const QString& file, const QString& reason) {
  // The system's reasons come without a full stop; the person also learns that no file of
  // that name was made or changed.
  const QString stop = reason.endsWith(QLatin1Char('.')) ? QString() : QStringLiteral(".");
  throw std::runtime_error(QStringLiteral("Cannot create file \"%1\". %2%3 Nothing was saved.")
                               .arg(QDir::toNativeSeparators(file), reason, stop)
                               .toStdString());
}
[[noreturn]] void CannotCreate(const QString& file, int error) {
  CannotCreate(file, qt_error_string(error));
}

// A link to a device or a pipe (/dev/stdout, or one planted towards a disk) is neither
// written through nor replaced, which would remove a link of the system's.
void RefuseLinkToDevice(const QString& target, const QByteArray& path, const struct stat& at) {
  struct stat pointed;
  if (S_ISLNK(at.st_mode) && ::stat(path.constData(), &pointed) == 0 && !S_ISREG(pointed.st_mode))
    CannotCreate(target, QStringLiteral("It is a link to a device, a pipe or a folder, which "
                                        "is neither written through nor replaced."));
}

// A file descriptor closed on every path out; Close reports what closing found.
class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  void Reset(int fd) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
  }
  // 0, or the error of close(): a file system may report a failed write only here.
  int Close() {
    const int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0 ? 0 : errno;
  }

 private:
  int fd_;
};

// 0 when every byte was written, else the error.
int WriteAll(int fd, const QByteArray& bytes) {
  const char* from = bytes.constData();
  qsizetype left = bytes.size();
  while (left > 0) {
    const ssize_t n = ::write(fd, from, static_cast<size_t>(left));
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) return EIO;
    from += n;
    left -= n;
  }
  return 0;
}

// Opens an existing device or pipe for writing. A pipe is opened without waiting: with no
// program reading it the open would block for ever, so that is an error at once.
int OpenExistingForWriting(const QString& target, const QByteArray& path, int flags) {
  const int fd = ::open(path.constData(), O_WRONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK | flags);
  if (fd < 0 && errno == ENXIO)
    CannotCreate(target, QStringLiteral("It is a pipe, and no program is reading %1.")
                             .arg(QDir::toNativeSeparators(target)));
  if (fd < 0) CannotCreate(target, errno);
  // The writes themselves wait for a slow reader as usual.
  const int status = ::fcntl(fd, F_GETFL);
  if (status == -1 || ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) == -1) {
    const int error = errno;
    ::close(fd);
    CannotCreate(target, error);
  }
  return fd;
}

bool ProcessEnded(pid_t pid) {
  return pid > 0 && ::kill(pid, 0) != 0 && errno == ESRCH;
}

// Temporary names are `prefix` + pid + '-' + six letters or digits: the pid tells whether
// the process that made one still runs.
QByteArray TemporaryName(const QByteArray& prefix) {
  static constexpr char letters[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  QByteArray name = prefix + QByteArray::number(::getpid()) + '-';
  for (int i = 0; i < 6; ++i) name += letters[QRandomGenerator::global()->bounded(62)];
  return name;
}

// Removes the temporary files with `prefix` in `folder` whose process has ended: a process
// killed between writing and renaming leaves one behind.
void RemoveStale(const QByteArray& folder, const QByteArray& prefix) {
  DIR* dir = ::opendir(folder.constData());
  if (dir == nullptr) return;
  while (const dirent* entry = ::readdir(dir)) {
    const QByteArray name(entry->d_name);
    if (!name.startsWith(prefix)) continue;
    const QByteArray rest = name.mid(prefix.size());
    const qsizetype dash = rest.indexOf('-');
    if (dash < 1 || rest.size() - dash - 1 != 6) continue;
    bool ok = false;
    const qlonglong pid = rest.left(dash).toLongLong(&ok);
    if (!ok || !ProcessEnded(static_cast<pid_t>(pid))) continue;
    struct stat st;
    if (::fstatat(::dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISREG(st.st_mode))
      ::unlinkat(::dirfd(dir), entry->d_name, 0);
  }
  ::closedir(dir);
}

// A new file with a temporary name in `folder`, never one that was there before.
struct Created {
  Fd fd;
  QByteArray path;
};
int CreateTemporary(const QByteArray& folder, const QByteArray& prefix, mode_t mode, Created& out) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    const QByteArray path = folder + '/' + TemporaryName(prefix);
    const int fd =
        ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd >= 0) {
      out.path = path;
      out.fd.Reset(fd);
      return 0;
    }
    if (errno != EEXIST) return errno;
  }
  return EEXIST;
}

struct Target {
  QByteArray path, folder, prefix;
  bool standardOutput = false;  // "-" or /dev/stdout: the process's own standard output
  bool systemFolder = false;    // under /dev or /proc: written as it stands, never replaced
};

bool UnderSystemFolder(const QByteArray& path) {
  for (const QByteArray& root : {QByteArray("/dev"), QByteArray("/proc")})
    if (path == root || path.startsWith(root + '/')) return true;
  return false;
}

Target Split(const QString& target) {
  Target t;
  t.path = QFile::encodeName(target);
  t.standardOutput = t.path == "-" || t.path == "/dev/stdout";
  const qsizetype slash = t.path.lastIndexOf('/');
  t.folder = slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : t.path.left(slash);
  // Hidden and named after the target, short enough for any file system's name limit.
  t.prefix = '.' + t.path.mid(slash + 1).left(160) + ".tagprint-";
  // By the name as given and by the folder as the system resolves it (a link to /dev).
  t.systemFolder = UnderSystemFolder(QFile::encodeName(QDir::cleanPath(
      QDir::isAbsolutePath(target) ? target : QDir::current().absoluteFilePath(target))));
  if (char* real = ::realpath(t.folder.constData(), nullptr)) {
    t.systemFolder |= UnderSystemFolder(QByteArray(real));
    std::free(real);
  }
  return t;
}

[[noreturn]] void NothingCreatedInSystemFolder(const QString& target) {
  CannotCreate(target, QStringLiteral("Nothing is created or replaced under /dev or /proc."));
}

// Writes into the device, pipe or file that `path` names (links followed), with nothing
// created or renamed.
void WriteInPlace(const QString& target, const QByteArray& path, const QByteArray& bytes) {
  Fd fd(OpenExistingForWriting(target, path, O_TRUNC));
  struct stat now;
  if (::fstat(fd.get(), &now) != 0) CannotCreate(target, errno);
  if (S_ISDIR(now.st_mode)) CannotCreate(target, EISDIR);
  if (const int error = WriteAll(fd.get(), bytes)) CannotCreate(target, error);
  if (const int error = fd.Close()) CannotCreate(target, error);
}

// A finished temporary file, written and flushed; removed again unless Keep() is called.
class FinishedTemporary {
 public:
  FinishedTemporary(const QString& target, const QByteArray& folder, const QByteArray& prefix,
                    const QByteArray& bytes, const struct stat* keepModeOf)
      : target_(target) {
    RemoveStale(folder, prefix);
    // A regular file keeps its permissions; a new one (or one in place of a link) gets the
    // usual ones under the umask, not those of whatever a link pointed at.
    if (const int error = CreateTemporary(folder, prefix, 0666, temp_)) CannotCreate(target, error);
    if (keepModeOf != nullptr) ::fchmod(temp_.fd.get(), keepModeOf->st_mode & 07777);
    if (const int error = WriteAll(temp_.fd.get(), bytes)) Fail(error);
    if (::fsync(temp_.fd.get()) != 0) Fail(errno);
    if (const int error = temp_.fd.Close()) Fail(error);
  }
  ~FinishedTemporary() {
    if (!kept_) ::unlink(temp_.path.constData());
  }
  FinishedTemporary(const FinishedTemporary&) = delete;
  FinishedTemporary& operator=(const FinishedTemporary&) = delete;

  const QByteArray& Path() const { return temp_.path; }
  void Keep() { kept_ = true; }
  [[noreturn]] void Fail(int error) {
    ::unlink(temp_.path.constData());
    kept_ = true;
    CannotCreate(target_, error);
  }

 private:
  QString target_;
  Created temp_;
  bool kept_ = false;
};

// The new name on disk too; the file's bytes already are, so this is only a best effort.
void SyncFolder(const QByteArray& folder) {
  Fd fd(::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.get() >= 0) ::fsync(fd.get());
}

}  // namespace

void ReplaceFile(const QString& target, const QByteArray& bytes) {
  const Target t = Split(target);
  if (t.standardOutput) {
    // The process's own standard output as it stands: a file, a pipe or a terminal.
    if (const int error = WriteAll(STDOUT_FILENO, bytes)) CannotCreate(target, error);
    return;
  }
  if (t.path.isEmpty() || t.path.endsWith('/')) CannotCreate(target, EISDIR);

  struct stat old;
  const bool exists = ::lstat(t.path.constData(), &old) == 0;
  if (exists && S_ISDIR(old.st_mode)) CannotCreate(target, EISDIR);
  if (t.systemFolder) {
    // The system's devices and links there are its own: written through, never replaced.
    if (!exists) NothingCreatedInSystemFolder(target);
    WriteInPlace(target, t.path, bytes);
    return;
  }
  if (exists) RefuseLinkToDevice(target, t.path, old);
  if (exists && !S_ISREG(old.st_mode) && !S_ISLNK(old.st_mode)) {
    // A device or a pipe takes the bytes as they come; renaming over it would remove it.
    Fd fd(OpenExistingForWriting(target, t.path, O_NOFOLLOW));
    struct stat now;
    if (::fstat(fd.get(), &now) != 0) CannotCreate(target, errno);
    if (!S_ISREG(now.st_mode)) {
      if (const int error = WriteAll(fd.get(), bytes)) CannotCreate(target, error);
      if (const int error = fd.Close()) CannotCreate(target, error);
      return;
    }
    // It became a regular file meanwhile: replace it like any other.
  }

  FinishedTemporary temp(target, t.folder, t.prefix, bytes,
                         exists && S_ISREG(old.st_mode) ? &old : nullptr);
  // rename() replaces a symbolic link at the target itself, never what it points at.
  if (::rename(temp.Path().constData(), t.path.constData()) != 0) temp.Fail(errno);
  temp.Keep();
  SyncFolder(t.folder);
}

QString CreateFreshFile(const QString& folder, const std::function<QString(int)>& name,
                        const QByteArray& bytes) {
  const QDir dir(folder);
  const QString first = dir.filePath(name(1));
  const Target t = Split(first);
  FinishedTemporary temp(first, t.folder, t.prefix, bytes, nullptr);
  for (int n = 1; n < std::numeric_limits<int>::max(); ++n) {
    const QString candidate = dir.filePath(name(n));
    const QByteArray path = QFile::encodeName(candidate);
    // The finished file takes a name only where nothing is, not even a dangling link; a run
    // that took the name first makes this one try the next.
    int error = 0;
    if (::renameat2(AT_FDCWD, temp.Path().constData(), AT_FDCWD, path.constData(),
                    RENAME_NOREPLACE) != 0)
      error = errno;
    if (error == EINVAL || error == ENOSYS) {
      // A file system without that kind of rename: a new hard link is as exclusive.
      error = ::link(temp.Path().constData(), path.constData()) == 0 ? 0 : errno;
      if (error == 0) ::unlink(temp.Path().constData());
    }
    if (error == EEXIST) continue;
    if (error != 0) temp.Fail(error);
    temp.Keep();
    SyncFolder(t.folder);
    return candidate;
  }
  temp.Fail(EEXIST);
}

void CheckReplaceable(const QString& target) {
  const Target t = Split(target);
  if (t.standardOutput) return;
  if (t.path.isEmpty() || t.path.endsWith('/')) CannotCreate(target, EISDIR);
  struct stat old;
  const bool exists = ::lstat(t.path.constData(), &old) == 0;
  if (exists && S_ISDIR(old.st_mode)) CannotCreate(target, EISDIR);
  if (t.systemFolder) {
    if (!exists) NothingCreatedInSystemFolder(target);
    return;
  }
  if (exists) {
    RefuseLinkToDevice(target, t.path, old);
    // A device or a pipe is opened only when the document is ready: opening a pipe now and
    // closing it again would end what its reader reads.
    if (!S_ISREG(old.st_mode) && !S_ISLNK(old.st_mode)) return;
  }
  Created probe;
  if (const int error = CreateTemporary(t.folder, t.prefix, 0600, probe))
    CannotCreate(target, error);
  ::unlink(probe.path.constData());
}

struct DocumentScratch::Impl {
  Fd fd;                // the memory file, read back through this descriptor
  QByteArray path;      // the name the writer is given
  bool onDisk = false;  // a temporary file, removed with this object
};

namespace {
constexpr const char* kScratchPrefix = "tagprint-";
}

DocumentScratch::DocumentScratch(Place place) : impl_(std::make_unique<Impl>()) {
#ifdef __linux__
  const int memory =
      place == Place::Anywhere ? ::memfd_create("tagprint-document", MFD_CLOEXEC) : -1;
  if (memory >= 0) {
    impl_->fd.Reset(memory);
    impl_->path = "/proc/self/fd/" + QByteArray::number(memory);
    // The writer opens it by that name, which needs /proc.
    if (::access(impl_->path.constData(), W_OK) == 0) return;
    impl_->fd.Close();
  }
#endif
  const QByteArray folder = QFile::encodeName(QDir::tempPath());
  RemoveStale(folder, kScratchPrefix);
  Created file;
  if (const int error = CreateTemporary(folder, kScratchPrefix, 0600, file)) {
    throw std::runtime_error(
        QStringLiteral("Cannot create a temporary file in \"%1\". %2")
            .arg(QDir::toNativeSeparators(QDir::tempPath()), qt_error_string(error))
            .toStdString());
  }
  file.fd.Close();
  impl_->path = file.path;
  impl_->onDisk = true;
}

DocumentScratch::~DocumentScratch() {
  if (impl_->onDisk) ::unlink(impl_->path.constData());
}

QString DocumentScratch::Path() const {
  return QFile::decodeName(impl_->path);
}

QString DocumentScratch::Folder() const {
  return impl_->onDisk ? QDir::tempPath() : QString();
}

QByteArray DocumentScratch::Contents() const {
  Fd opened(impl_->onDisk ? ::open(impl_->path.constData(), O_RDONLY | O_CLOEXEC) : -1);
  const int fd = impl_->onDisk ? opened.get() : impl_->fd.get();
  auto fail = [&](int error) {
    throw std::runtime_error(QStringLiteral("Cannot read the document back from \"%1\". %2")
                                 .arg(Path(), qt_error_string(error))
                                 .toStdString());
  };
  if (fd < 0) fail(errno);
  QByteArray bytes;
  char buffer[65536];
  for (off_t at = 0;;) {
    const ssize_t n = ::pread(fd, buffer, sizeof buffer, at);
    if (n < 0) {
      if (errno == EINTR) continue;
      fail(errno);
    }
    if (n == 0) break;
    bytes.append(buffer, n);
    at += n;
  }
  return bytes;
}

}  // namespace tagprint
