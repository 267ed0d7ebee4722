// The document in a temporary file named with the process id, where the POSIX calls are not at
// hand (Windows).
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>
#include <stdexcept>

#include "output/document_scratch.h"

namespace tagprint {

struct DocumentScratch::Impl {
  QTemporaryFile file;
};

DocumentScratch::DocumentScratch(Place) : impl_(std::make_unique<Impl>()) {
  impl_->file.setFileTemplate(
      QDir::tempPath() +
      QStringLiteral("/tagprint-%1-XXXXXX").arg(QCoreApplication::applicationPid()));
  if (!impl_->file.open()) {
    throw std::runtime_error(
        QStringLiteral("Cannot create a temporary file in \"%1\". %2")
            .arg(QDir::toNativeSeparators(QDir::tempPath()), impl_->file.errorString())
            .toStdString());
  }
  // The writer opens the file by its name.
  impl_->file.close();
}

DocumentScratch::~DocumentScratch() = default;

QString DocumentScratch::Path() const {
  return impl_->file.fileName();
}

QString DocumentScratch::Folder() const {
  return QFileInfo(impl_->file.fileName()).absolutePath();
}

}  // namespace tagprint
