#include "output/scratch_files_posix.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QRandomGenerator>
#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <climits>
#include <mutex>
#include <utility>

namespace tagprint {

Fd::~Fd() {
  if (fd_ >= 0) ::close(fd_);
}

void Fd::Reset(int fd) {
  if (fd_ >= 0) ::close(fd_);
  fd_ = fd;
}

int Fd::Close() {
  const int fd = fd_;
  fd_ = -1;
  return ::close(fd) == 0 ? 0 : errno;
}

namespace {

// While a scratch file exists (a sheet or a log written beside its target, a document in the
// temporary folder), its path is in a fixed table that a handler for SIGINT, SIGTERM and
// SIGHUP can read without allocating or locking: the handler removes every file in it and
// then lets the signal end the process as it would have, with the usual status. A file is
// listed from the moment it is created (signals are held back meanwhile) until after it has
// been renamed into place or removed: a signal in between finds the name gone, never a
// finished file under it, since nothing else ever takes a name with this process's id.

constexpr int kTerminatingSignals[] = {SIGINT, SIGTERM, SIGHUP};

}  // namespace

struct ScratchSlot {
  std::atomic<bool> used{false};
  char path[PATH_MAX];
};

namespace {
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

}  // namespace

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

namespace {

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

}  // namespace

ScratchEntry::ScratchEntry(ScratchEntry&& other) noexcept
    : slot_(std::exchange(other.slot_, nullptr)) {}

ScratchEntry& ScratchEntry::operator=(ScratchEntry&& other) noexcept {
  if (this != &other) {
    Release();
    slot_ = std::exchange(other.slot_, nullptr);
  }
  return *this;
}

void ScratchEntry::List(const QByteArray& path) {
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

void ScratchEntry::Release() {
  if (slot_ != nullptr) slot_->used.store(false, std::memory_order_release);
  slot_ = nullptr;
}

namespace {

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

}  // namespace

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

}  // namespace tagprint
