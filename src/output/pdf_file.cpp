#include "output/pdf_file.h"

#include <QByteArrayView>
#include <QDir>
#include <QFile>
#include <QPdfWriter>
#include <QRegularExpression>
#include <algorithm>
#include <cerrno>
#include <exception>
#include <new>
#include <stdexcept>

#include "output/cannot_create.h"
#include "output/document_scratch.h"

namespace tagprint {

// The scratch file as Qt's engine writes it, opened unbuffered and written here in pieces of
// 64 KiB (the engine writes a few bytes at a time), keeping the reason of the first write
// that failed: the engine itself reports none.
class PdfScratchFile : public QFile {
 public:
  using QFile::QFile;
  // Writes what is still held; returns the reason of the first failed write, else nothing.
  const QString& Finish() {
    Pass();
    return failed_;
  }

 protected:
  qint64 writeData(const char* data, qint64 size) override {
    held_.append(data, static_cast<qsizetype>(size));
    if (held_.size() >= kPiece) Pass();
    return size;
  }

 private:
  static constexpr qsizetype kPiece = 65536;
  void Pass() {
    // A write cut short (at a file size limit, on a full disk) is tried again for the rest,
    // which then fails with the system's reason.
    for (qsizetype done = 0; failed_.isEmpty() && done < held_.size();) {
      const qint64 written = QFile::writeData(held_.constData() + done, held_.size() - done);
      if (written <= 0) failed_ = written < 0 ? errorString() : qt_error_string(EIO);
      done += std::max<qint64>(written, 0);
    }
    held_.clear();
  }

  QByteArray held_;
  QString failed_;
};

namespace {
// The target cannot be made because its scratch file could not be written: the reason, and
// where the scratch file was, since that is the disk that may be full.
[[noreturn]] void ScratchFailed(const QString& target, const QString& reason,
                                const DocumentScratch& scratch) {
  CannotCreate(target, QStringLiteral("%1 (the document is written into \"%2\" first)")
                           .arg(reason, QDir::toNativeSeparators(scratch.Folder())));
}
}  // namespace

PdfFileDevice::PdfFileDevice(const QString& target, const QPageLayout& layout, int dpi,
                             const QColor& pen)
    : SheetFileDevice(target, layout, dpi, pen) {}

PdfFileDevice::~PdfFileDevice() {
  EndQuietly();
}

void PdfFileDevice::EndQuietly() noexcept {
  canvas_.Attach(nullptr);
  if (!painter_ || !painter_->isActive()) return;
  try {
    painter_->end();
  } catch (...) {
    Abandon();
  }
}

void PdfFileDevice::Abandon() noexcept {
  // Qt's engine can throw (std::bad_alloc) while it ends a document, and is then in a state
  // nobody knows; QPainter's destructor would end it again, inside a destructor that may not
  // throw. The painter and its writer are left to the end of the process instead.
  canvas_.Attach(nullptr);
  (void)painter_.release();
  (void)writer_.release();
}

void PdfFileDevice::SetPenWidth(int32_t dots) {
  SheetFileDevice::SetPenWidth(dots);
  if (painter_ && painter_->isActive()) painter_->setPen(SheetPen(pen_, penWidth_));
}

void PdfFileDevice::NewPage() {
  if (!painter_ || !painter_->isActive()) Fail(QStringLiteral("No document is open."));
  canvas_.Attach(painter_.get());  // what the last page collected goes on it
  if (!writer_->newPage())
    Fail(QStringLiteral("Cannot add a page to \"%1\".").arg(QDir::toNativeSeparators(target_)));
}

void PdfFileDevice::Open() {
  SourceDateEpoch();  // a date that cannot be taken is said before anything is drawn
  EndQuietly();  // what an earlier sheet left open when it failed
  painter_.reset();
  writer_.reset();
  file_.reset();
  scratch_ = std::make_shared<DocumentScratch>(DocumentScratch::Place::TemporaryFolder);
  file_ = std::make_unique<PdfScratchFile>(scratch_->Path());
  if (!file_->open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
    ScratchFailed(target_, file_->errorString(), *scratch_);
  writer_ = std::make_unique<QPdfWriter>(file_.get());
  writer_->setCreator(QStringLiteral("tagprint"));
  writer_->setResolution(dpi_);
  painter_ = std::make_unique<QPainter>();
  if (!writer_->setPageLayout(layout_) || !painter_->begin(writer_.get()))
    throw std::runtime_error(QStringLiteral("Cannot create file \"%1\".")
                                 .arg(QDir::toNativeSeparators(target_))
                                 .toStdString());
  // The painter's origin is the printable area's corner; nothing lands outside the area
  // (the kinds whose columns start above the page draw a row of cells there on purpose).
  painter_->setClipRect(QRect(0, 0, PageWidth(), PageHeight()));
  painter_->setPen(SheetPen(pen_, penWidth_));
  painter_->setBrush(Qt::NoBrush);
  canvas_.SetPrintableArea(QRectF(0, 0, PageWidth(), PageHeight()));
  canvas_.Attach(painter_.get());
}

FileContents PdfFileDevice::Close() {
  canvas_.Attach(nullptr);
  bool finished = false;
  try {
    finished = painter_->end();
  } catch (...) {
    Abandon();
    throw;
  }
  painter_.reset();
  writer_.reset();
  const QString failed = file_->Finish();
  file_.reset();
  // The scratch goes once its contents are written into place, or with this call.
  const std::shared_ptr<DocumentScratch> scratch = std::move(scratch_);
  if (!failed.isEmpty())
    ScratchFailed(target_, failed, *scratch);
  const QByteArray pdf = scratch->Contents();  // mapped while `scratch` lives
  const auto unfinished = [target = target_] {
    return std::runtime_error(QStringLiteral("The PDF document for \"%1\" could not be finished.")
                                  .arg(QDir::toNativeSeparators(target))
                                  .toStdString());
  };
  // Qt's engine reports no failed write: a document that is not whole is not put in place.
  if (!finished || !IsCompletePdf(pdf)) throw unfinished();
  return FileContents([scratch, pdf, unfinished](const FileContents::Piece& piece) {
    // A piece that cannot be written is the file's error, said as its writer says it; the
    // step's own failures mean the document was not sound.
    std::exception_ptr notWritten;
    const auto guarded = [&](const char* bytes, std::size_t size) {
      if (notWritten) return;
      try {
        piece(bytes, size);
      } catch (...) {
        notWritten = std::current_exception();
      }
    };
    try {
      AskViewersNotToScale(pdf, guarded);
    } catch (const std::bad_alloc&) {
      throw;
    } catch (const PdfStepMissing&) {
      throw;
    } catch (...) {  // libqpdf's own exceptions, and whatever else it may throw
      if (!notWritten) throw unfinished();
    }
    if (notWritten) std::rethrow_exception(notWritten);
  });
}

bool IsCompletePdf(const QByteArray& bytes) {
  if (!bytes.startsWith("%PDF-")) return false;
  // The trailer ends the file: where the cross-reference table starts, then the end mark.
  static const QRegularExpression tail(QStringLiteral("startxref\\s+(\\d+)\\s+%%EOF\\s*$"));
  const qsizetype tailFrom = std::max<qsizetype>(0, bytes.size() - 64);
  const auto end = tail.match(QString::fromLatin1(bytes.mid(tailFrom)));
  if (!end.hasMatch()) return false;
  bool ok = false;
  const qsizetype xref = end.captured(1).toLongLong(&ok);
  if (!ok || xref <= 0 || xref >= bytes.size()) return false;

  // The table: "xref", "0 N", then N entries of 20 bytes each. Every object in use must
  // begin at its listed offset: a write lost in the middle moves or blanks what follows.
  static const QRegularExpression head(QStringLiteral("^xref\\s+0\\s+(\\d+)\\s*?\\n"));
  const auto table = head.match(QString::fromLatin1(bytes.mid(xref, 64)));
  if (!table.hasMatch()) return false;
  const qsizetype count = table.captured(1).toLongLong(&ok);
  qsizetype at = xref + table.capturedLength(0);
  if (!ok || count < 1 || at + count * 20 > bytes.size()) return false;
  for (qsizetype object = 0; object < count; ++object, at += 20) {
    const QByteArrayView entry(bytes.constData() + at, 20);
    if (entry[10] != ' ' || entry[16] != ' ') return false;
    if (entry[17] == 'f') continue;
    if (entry[17] != 'n') return false;
    const qsizetype offset = QByteArray::fromRawData(entry.data(), 10).toLongLong(&ok);
    if (!ok || offset >= xref) return false;
    if (offset == 0) continue;  // a number the engine took but never wrote an object for
    const QByteArray opening = QByteArray::number(object) + " 0 obj";
    if (!QByteArrayView(bytes).sliced(offset).startsWith(opening)) return false;
  }
  return true;
}

}  // namespace tagprint
