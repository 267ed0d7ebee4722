// How the program puts a file in place (a sheet in any format, the log): each one replaces its
// target whole or not at all.
#pragma once
#include <QByteArray>
#include <QString>
#include <cstddef>
#include <functional>

namespace tagprint {

// What a file is made of: bytes at hand, or a writer that hands them over in pieces as it
// makes them, so that a long document is never whole in memory. A writer that throws gives
// the file up: nothing it handed over is put in place (a device or a pipe, written as the
// pieces come, has had them).
class FileContents {
 public:
  // Takes one piece; throws where it cannot be written, which the writer lets through.
  using Piece = std::function<void(const char* bytes, std::size_t size)>;
  using Writer = std::function<void(const Piece&)>;

  FileContents(const QByteArray& bytes) : bytes_(bytes) {}
  FileContents(const char* bytes) : bytes_(bytes) {}
  explicit FileContents(Writer writer) : writer_(std::move(writer)) {}

  // Hands every piece to `piece`, in order.
  void WriteTo(const Piece& piece) const {
    if (writer_)
      writer_(piece);
    else if (!bytes_.isEmpty())
      piece(bytes_.constData(), static_cast<std::size_t>(bytes_.size()));
  }

 private:
  QByteArray bytes_;
  Writer writer_;
};

// Replaces `target` with `contents`: written beside it, every write, the flush and the close
// checked, then renamed into place, so the target is either the earlier file or the new one
// whole. "-" and /dev/stdout name the process's standard output, written as it stands.
// Under /dev and /proc nothing is created or replaced: what is there is written through.
// A symbolic link at the target is replaced itself, never written through (one that
// points at a device, a pipe or a folder is refused: it is likely the system's own). A target
// that exists and is not a regular file (a device such as /dev/full, a pipe) is written
// directly, with every write checked, since nothing may be renamed over it; a pipe that no
// program reads is an error at once rather than a wait. Throws
// std::runtime_error with a message a person can read that names the file and the reason
// ("No space left on device"); no temporary file is left behind on failure. A temporary file
// left beside the target by a process that was killed is removed by the next call.
void ReplaceFile(const QString& target, const FileContents& contents);

// Writes `contents` into a new file in `folder` under the first of name(1), name(2), ... that
// nothing occupies, not even a dangling link, and returns its path. The file is written whole
// first and then takes its name only where none is: runs at the same time never take the same
// name, and a killed run leaves no file under any of them. Throws as ReplaceFile does.
QString CreateFreshFile(const QString& folder, const std::function<QString(int)>& name,
                        const FileContents& contents);

// Creates `folder` and whatever folders above it are missing, each with `mode` (under the
// umask); one that exists already is left as it is. Throws std::runtime_error naming the
// folder and the system's reason ("Permission denied", "Read-only file system") for the first
// one that cannot be made.
void CreateFolders(const QString& folder, int mode = 0777);

// The user's home folder: $HOME, else (HOME unset or empty, as under some services and
// sudo setups) the password database's entry for the user. Throws std::runtime_error when
// neither names one, rather than letting "/" stand in for it.
QString HomeFolder();

// Whether writing `output` would destroy `other`: the same file (same device and inode) or,
// where either is not there yet, the same path once its folder is resolved. The output's own
// name is taken as it stands, since a link there is replaced rather than written through;
// `other` is followed through links where `followOther` (a file that is read).
bool SameFile(const QString& output, const QString& other, bool followOther);

// Throws the error ReplaceFile would give when the target's folder cannot take a file at all
// (no such folder, no permission), so that a document is refused before it is drawn.
void CheckReplaceable(const QString& target);

}  // namespace tagprint
