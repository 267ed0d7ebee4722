// Temporary files on POSIX systems, shared by everything that writes one (a sheet or a log
// beside its target, a printer's document in the temporary folder): each is listed from its
// creation until it is renamed or removed, so that a terminating signal removes it, and the
// ones left by a process that was killed are found by the process id in their names.
#pragma once
#include <sys/types.h>

#include <QByteArray>

namespace tagprint {

// A file descriptor closed on every path out; Close reports what closing found.
class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  ~Fd();
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  void Reset(int fd);
  // 0, or the error of close(): a file system may report a failed write only here.
  int Close();

 private:
  int fd_;
};

// Installs, once, the handlers that remove every listed file on SIGINT, SIGTERM and SIGHUP
// before the signal ends the process as it would have.
void InstallSignalHandlers();

struct ScratchSlot;

// A scratch file's place in the table the signal handler reads, given up when this is
// destroyed or Release()d.
class ScratchEntry {
 public:
  ScratchEntry() = default;
  ~ScratchEntry() { Release(); }
  ScratchEntry(ScratchEntry&& other) noexcept;
  ScratchEntry& operator=(ScratchEntry&& other) noexcept;
  ScratchEntry(const ScratchEntry&) = delete;
  ScratchEntry& operator=(const ScratchEntry&) = delete;

  void List(const QByteArray& path);
  // Called once the file is renamed or removed.
  void Release();

 private:
  ScratchSlot* slot_ = nullptr;
};

// Where temporary files are: beside targets, hidden and named after the target
// (".NAME.tagprint-PID-XXXXXX"), or in the temporary folder ("tagprint-PID-XXXXXX").
enum class ScratchFolder { BesideTargets, Temporary };

// Removes our temporary files in `folder` whose process has ended, whatever target they were
// for: a process killed between writing and renaming leaves one behind.
void RemoveStale(const QByteArray& folder, ScratchFolder kind);

// A new file with a temporary name in `folder`, never one that was there before.
// It stays listed for the signal handler until `listed` is released or destroyed.
struct Created {
  Fd fd;
  QByteArray path;
  ScratchEntry listed;
};
// 0, or the error that kept the file from being made. The name is `prefix` + pid + '-' + six
// letters or digits.
int CreateTemporary(const QByteArray& folder, const QByteArray& prefix, mode_t mode, Created& out);

}  // namespace tagprint
