// What the scratch place holds, mapped rather than read, wherever it lives.
#include <QDir>
#include <QFile>
#include <stdexcept>

#include "output/document_scratch.h"

namespace tagprint {

// Opens the document afresh by name and keeps the QFile in mapped_, since destroying it would
// unmap the bytes; the next call's assignment does just that.
QByteArray DocumentScratch::Contents() const {
  mapped_ = std::make_unique<QFile>(Path());
  const auto fail = [this] {
    throw std::runtime_error(QStringLiteral("Cannot read the document back from \"%1\". %2")
                                 .arg(QDir::toNativeSeparators(Path()), mapped_->errorString())
                                 .toStdString());
  };
  if (!mapped_->open(QIODevice::ReadOnly)) fail();
  const qint64 size = mapped_->size();
  // Nothing written yet is no error, but a mapping of zero length would fail as one.
  if (size == 0) return QByteArray();
  const uchar* bytes = mapped_->map(0, size);
  if (bytes == nullptr) fail();
  // The array only points into the mapping and does not own it.
  return QByteArray::fromRawData(reinterpret_cast<const char*>(bytes),
                                 static_cast<qsizetype>(size));
}

}  // namespace tagprint
