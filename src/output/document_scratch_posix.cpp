// The document in memory where Linux offers a memory file, else in the temporary folder, listed
// like every other temporary file of the program so that a terminating signal removes it.
#include <fcntl.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <stdexcept>

#include "output/scratch_files_posix.h"
#include "output/document_scratch.h"

#ifdef __linux__
#include <sys/mman.h>
#endif

namespace tagprint {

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

}  // namespace tagprint
