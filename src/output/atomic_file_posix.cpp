// Output files on POSIX systems, written with the system's own calls: Qt's QSaveFile follows a
// symbolic link at the target and writes through it, and renames over whatever is there.
#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <limits>
#include <mutex>
#include <stdexcept>
#include <utility>
#include <vector>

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

// ---- scratch files and signals ----
//
// While a scratch file exists (a sheet or a log written beside its target, a document in the
// temporary folder), its path is in a fixed table that a handler for SIGINT, SIGTERM and
// SIGHUP can read without allocating or locking: the handler removes every file in it and
// then lets the signal end the process as it would have, with the usual status. A file is
// listed from the moment it is created (signals are held back meanwhile) until after it has
// been renamed into place or removed: a signal in between finds the name gone, never a
// finished file under it, since nothing else ever takes a name with this process's id.

constexpr int kTerminatingSignals[] = {SIGINT, SIGTERM, SIGHUP};

struct ScratchSlot {
  std::atomic<bool> used{false};
  char path[PATH_MAX];
};
// More scratch files than this at once go unlisted (and are then left to RemoveStale).
ScratchSlot scratchSlots[16];
std::mutex scratchClaim;

extern "C" void RemoveScratchAndEnd(int signal) {
  const int saved = errno;
  for (ScratchSlot& slot : scratchSlots)
    if (slot.used.load(std::memory_order_acquire)) ::unlink(slot.path);
  // The handler was installed for one delivery (SA_RESETHAND): the signal, blocked while
  // the handler runs, ends the process with the default action as soon as it returns.
  ::raise(signal);
  errno = saved;
}

// Installed once, before the first scratch file. A signal the process was told to ignore
// (nohup, a shell's background job) stays ignored. A file past the size limit (ulimit -f)
// is a failed write with EFBIG, reported with the file's name, rather than SIGXFSZ killing
// the process and leaving the scratch file behind.
void InstallSignalHandlers() {
  static std::once_flag once;
  std::call_once(once, [] {
    for (const int signal : kTerminatingSignals) {
      struct sigaction old {};
      if (::sigaction(signal, nullptr, &old) != 0 || old.sa_handler != SIG_DFL) continue;
      struct sigaction action {};
      action.sa_handler = RemoveScratchAndEnd;
      ::sigemptyset(&action.sa_mask);
      for (const int other : kTerminatingSignals) ::sigaddset(&action.sa_mask, other);
      action.sa_flags = SA_RESETHAND;
      ::sigaction(signal, &action, nullptr);
    }
    struct sigaction old {};
    if (::sigaction(SIGXFSZ, nullptr, &old) == 0 && old.sa_handler == SIG_DFL)
      ::signal(SIGXFSZ, SIG_IGN);
  });
}

// The terminating signals held back while a file is created and listed, so that none can
// come between the two.
class SignalsHeld {
 public:
  SignalsHeld() {
    sigset_t set;
    ::sigemptyset(&set);
    for (const int signal : kTerminatingSignals) ::sigaddset(&set, signal);
    ::pthread_sigmask(SIG_BLOCK, &set, &old_);
  }
  ~SignalsHeld() { ::pthread_sigmask(SIG_SETMASK, &old_, nullptr); }
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

 private:
  sigset_t old_;
};

// A scratch file's place in the table, given up when this is destroyed or Release()d.
class ScratchEntry {
 public:
  ScratchEntry() = default;
  ~ScratchEntry() { Release(); }
  ScratchEntry(ScratchEntry&& other) noexcept : slot_(std::exchange(other.slot_, nullptr)) {}
  ScratchEntry& operator=(ScratchEntry&& other) noexcept {
    if (this != &other) {
      Release();
      slot_ = std::exchange(other.slot_, nullptr);
    }
    return *this;
  }
  ScratchEntry(const ScratchEntry&) = delete;
  ScratchEntry& operator=(const ScratchEntry&) = delete;

  void List(const QByteArray& path) {
    Release();
    if (path.size() >= PATH_MAX) return;
    const std::lock_guard lock(scratchClaim);
    for (ScratchSlot& slot : scratchSlots) {
      if (slot.used.load(std::memory_order_relaxed)) continue;
      std::copy(path.constData(), path.constData() + path.size() + 1, slot.path);
      slot.used.store(true, std::memory_order_release);
      slot_ = &slot;
      return;
    }
  }
  // Called once the file is renamed or removed.
  void Release() {
    if (slot_ != nullptr) slot_->used.store(false, std::memory_order_release);
    slot_ = nullptr;
  }

 private:
  ScratchSlot* slot_ = nullptr;
};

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

// Where temporary files are: beside targets, hidden and named after the target
// (".NAME.tagprint-PID-XXXXXX"), or in the temporary folder ("tagprint-PID-XXXXXX").
enum class ScratchFolder { BesideTargets, Temporary };

// The process id in the name of one of our temporary files, else 0. Beside targets only the
// hidden form counts: a person's own "tagprint-2024-report" is not ours.
qlonglong TemporaryOwner(const QByteArray& name, ScratchFolder kind) {
  static const QByteArray marker = "tagprint-";
  qsizetype at = 0;
  if (kind == ScratchFolder::BesideTargets) {
    at = name.startsWith('.') ? name.lastIndexOf('.' + marker) : -1;
    if (at < 1) return 0;
    at += 1;
  } else if (!name.startsWith(marker)) {
    return 0;
  }
  const QByteArray rest = name.mid(at + marker.size());
  const qsizetype dash = rest.indexOf('-');
  if (dash < 1 || rest.size() - dash - 1 != 6) return 0;
  for (const char c : rest.mid(dash + 1))
    if (!std::isalnum(static_cast<unsigned char>(c))) return 0;
  bool ok = false;
  const qlonglong pid = rest.left(dash).toLongLong(&ok);
  return ok && pid > 0 ? pid : 0;
}

// Removes our temporary files in `folder` whose process has ended, whatever target they were
// for: a process killed between writing and renaming leaves one behind.
void RemoveStale(const QByteArray& folder, ScratchFolder kind) {
  DIR* dir = ::opendir(folder.constData());
  if (dir == nullptr) return;
  while (const dirent* entry = ::readdir(dir)) {
    const qlonglong pid = TemporaryOwner(QByteArray(entry->d_name), kind);
    if (pid == 0 || !ProcessEnded(static_cast<pid_t>(pid))) continue;
    struct stat st;
    if (::fstatat(::dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISREG(st.st_mode))
      ::unlinkat(::dirfd(dir), entry->d_name, 0);
  }
  ::closedir(dir);
}

// A new file with a temporary name in `folder`, never one that was there before.
// It stays listed for the signal handler until `listed` is released or destroyed.
struct Created {
  Fd fd;
  QByteArray path;
  ScratchEntry listed;
};
int CreateTemporary(const QByteArray& folder, const QByteArray& prefix, mode_t mode, Created& out) {
  InstallSignalHandlers();
  for (int attempt = 0; attempt < 100; ++attempt) {
    const QByteArray path = folder + '/' + TemporaryName(prefix);
    const SignalsHeld held;
    const int fd =
        ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd >= 0) {
      out.path = path;
      out.fd.Reset(fd);
      out.listed.List(path);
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
    RemoveStale(folder, ScratchFolder::BesideTargets);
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

struct DocumentScratch::Impl {
  Fd fd;                // the memory file, read back through this descriptor
  QByteArray path;      // the name the writer is given
  bool onDisk = false;  // a temporary file, removed with this object
  ScratchEntry listed;  // ... or by a terminating signal before then
};

namespace {
constexpr const char* kScratchPrefix = "tagprint-";
}

DocumentScratch::DocumentScratch(Place place) : impl_(std::make_unique<Impl>()) {
  InstallSignalHandlers();  // a memory file has a size limit too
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
  RemoveStale(folder, ScratchFolder::Temporary);
  Created file;
  if (const int error = CreateTemporary(folder, kScratchPrefix, 0600, file)) {
    throw std::runtime_error(
        QStringLiteral("Cannot create a temporary file in \"%1\". %2")
            .arg(QDir::toNativeSeparators(QDir::tempPath()), qt_error_string(error))
            .toStdString());
  }
  file.fd.Close();
  impl_->path = file.path;
  impl_->listed = std::move(file.listed);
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
