// Output files on POSIX systems, written with the system's own calls: Qt's QSaveFile follows a
// symbolic link at the target and writes through it, and renames over whatever is there.
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <limits>
#include <stdexcept>
#include <vector>

#include "output/atomic_file.h"
#include "output/cannot_create.h"
#include "output/scratch_files_posix.h"

namespace tagprint {

namespace {

// A link to a device or a pipe (/dev/stdout, or one planted towards a disk) is neither
// written through nor replaced, which would remove a link of the system's.
void RefuseLinkToDevice(const QString& target, const QByteArray& path, const struct stat& at) {
  struct stat pointed;
  if (S_ISLNK(at.st_mode) && ::stat(path.constData(), &pointed) == 0 && !S_ISREG(pointed.st_mode))
    CannotCreate(target, QStringLiteral("It is a link to a device, a pipe or a folder, which "
                                        "is neither written through nor replaced."));
}

// What a piece that could not be written throws, with the system's error.
struct WriteFailed {
  int error;
};

// 0 when every byte was written, else the error. What the contents' writer throws for
// another reason is let through.
int WriteAll(int fd, const FileContents& contents) {
  try {
    contents.WriteTo([fd](const char* from, std::size_t left) {
      while (left > 0) {
        const ssize_t n = ::write(fd, from, left);
        if (n < 0) {
          if (errno == EINTR) continue;
          throw WriteFailed{errno};
        }
        if (n == 0) throw WriteFailed{EIO};
        from += n;
        left -= static_cast<std::size_t>(n);
      }
    });
  } catch (const WriteFailed& failed) {
    return failed.error;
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

// A target and what stands at its name now.
struct CheckedTarget {
  Target t;
  bool exists = false;
  struct stat old {};
};

// The checks that refuse a target whatever is written into it: a folder, a name ending in
// '/', a new file under /dev or /proc, a link to a device. Standard output is taken as it is.
// Writing a sheet and checking its target before the sheet is drawn both start here, so that
// neither takes what the other refuses.
CheckedTarget CheckTarget(const QString& target) {
  CheckedTarget c{Split(target)};
  if (c.t.standardOutput) return c;
  if (c.t.path.isEmpty() || c.t.path.endsWith('/')) CannotCreate(target, EISDIR);
  c.exists = ::lstat(c.t.path.constData(), &c.old) == 0;
  if (c.exists && S_ISDIR(c.old.st_mode)) CannotCreate(target, EISDIR);
  if (c.t.systemFolder) {
    if (!c.exists) NothingCreatedInSystemFolder(target);
    return c;
  }
  if (c.exists) RefuseLinkToDevice(target, c.t.path, c.old);
  return c;
}

// Writes into the device, pipe or file that `path` names (links followed), with nothing
// created or renamed.
void WriteInPlace(const QString& target, const QByteArray& path, const FileContents& bytes) {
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
                    const FileContents& bytes, const struct stat* keepModeOf)
      : target_(target) {
    RemoveStale(folder, ScratchFolder::BesideTargets);
    // A regular file keeps its permissions; a new one (or one in place of a link) gets the
    // usual ones under the umask, not those of whatever a link pointed at.
    if (const int error = CreateTemporary(folder, prefix, 0666, temp_)) CannotCreate(target, error);
    if (keepModeOf != nullptr) ::fchmod(temp_.fd.get(), keepModeOf->st_mode & 07777);
    int error = 0;
    try {
      error = WriteAll(temp_.fd.get(), bytes);
    } catch (...) {  // the writer gave the file up
      ::unlink(temp_.path.constData());
      throw;
    }
    if (error != 0) Fail(error);
    if (::fsync(temp_.fd.get()) != 0) Fail(errno);
    if (const int closed = temp_.fd.Close()) Fail(closed);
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

void ReplaceFile(const QString& target, const FileContents& bytes) {
  InstallSignalHandlers();  // also for what is written in place: a size limit is an error
  const CheckedTarget checked = CheckTarget(target);
  const Target& t = checked.t;
  const bool exists = checked.exists;
  const struct stat& old = checked.old;
  if (t.standardOutput) {
    // The process's own standard output as it stands: a file, a pipe or a terminal.
    if (const int error = WriteAll(STDOUT_FILENO, bytes)) CannotCreate(target, error);
    return;
  }
  if (t.systemFolder) {
    // The system's devices and links there are its own: written through, never replaced.
    WriteInPlace(target, t.path, bytes);
    return;
  }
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
                        const FileContents& bytes) {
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

void CreateFolders(const QString& folder, int mode) {
  const QByteArray path = QFile::encodeName(QDir::cleanPath(folder));
  // From the top down, so that the message names the first folder that cannot be made and
  // the system's own reason for it, not a missing file further down.
  for (qsizetype end = path.indexOf('/', 1);; end = path.indexOf('/', end + 1)) {
    const QByteArray step = end < 0 ? path : path.left(end);
    if (!step.isEmpty() && ::mkdir(step.constData(), static_cast<mode_t>(mode)) != 0) {
      const int error = errno;
      struct stat st;
      if (error != EEXIST || ::stat(step.constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        throw std::runtime_error(
            QStringLiteral("Cannot create the folder \"%1\". %2")
                .arg(QFile::decodeName(step), qt_error_string(error == EEXIST ? ENOTDIR : error))
                .toStdString());
    }
    if (end < 0) return;
  }
}

QString HomeFolder() {
  const QByteArray home = qgetenv("HOME");
  if (!home.isEmpty()) return QFile::decodeName(home);
  const uid_t uid = ::geteuid();
  long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
  struct passwd entry;
  struct passwd* found = nullptr;
  int error;
  while ((error = ::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found)) == ERANGE &&
         buffer.size() < (1u << 20))
    buffer.resize(buffer.size() * 2);
  if (found != nullptr && found->pw_dir != nullptr && found->pw_dir[0] == '/')
    return QFile::decodeName(found->pw_dir);
  throw std::runtime_error(
      QStringLiteral("Cannot find your home folder: HOME is not set and "
                     "user %1 has no home in the password database%2.")
          .arg(uid)
          .arg(error != 0 ? QStringLiteral(" (%1)").arg(qt_error_string(error)) : QString())
          .toStdString());
}

bool SameFile(const QString& output, const QString& other, bool followOther) {
  const QByteArray a = QFile::encodeName(output), b = QFile::encodeName(other);
  struct stat atA, atB;
  const bool hasA = ::lstat(a.constData(), &atA) == 0;
  const bool hasB = (followOther ? ::stat(b.constData(), &atB) : ::lstat(b.constData(), &atB)) == 0;
  if (hasA && hasB) return atA.st_dev == atB.st_dev && atA.st_ino == atB.st_ino;
  // A name that is not there yet: its folder as the system resolves it, and the name in it.
  const auto resolved = [](const QString& path) {
    const QFileInfo info(QDir::current().absoluteFilePath(path));
    const QString folder = info.absolutePath();
    QString real = folder;
    if (char* found = ::realpath(QFile::encodeName(folder).constData(), nullptr)) {
      real = QFile::decodeName(found);
      std::free(found);
    }
    return QDir::cleanPath(real + '/' + info.fileName());
  };
  return resolved(output) == resolved(other);
}

void CheckReplaceable(const QString& target) {
  const CheckedTarget checked = CheckTarget(target);
  const Target& t = checked.t;
  if (t.standardOutput || t.systemFolder) return;
  // A device or a pipe is opened only when the document is ready: opening a pipe now and
  // closing it again would end what its reader reads.
  if (checked.exists && !S_ISREG(checked.old.st_mode) && !S_ISLNK(checked.old.st_mode)) return;
  Created probe;
  if (const int error = CreateTemporary(t.folder, t.prefix, 0600, probe))
    CannotCreate(target, error);
  ::unlink(probe.path.constData());
}

}  // namespace tagprint
