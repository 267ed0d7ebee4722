// The sheet as a PDF file, through Qt's PDF engine, as a queue prints it.
#pragma once
#include <QByteArray>
#include <QPainter>
#include <QString>
#include <memory>
#include <optional>
#include <stdexcept>

#include "output/atomic_file.h"
#include "output/qt_canvas.h"
#include "output/sheet_file.h"

class QPdfWriter;

namespace tagprint {

class DocumentScratch;
class PdfScratchFile;

// The name a PDF output goes by in the log and the window.
inline constexpr const char* kPdfPrinterName = "PDF file";

// The printable area clipped, each cell one stroked path. Qt's engine writes the pages into a
// scratch file in the temporary folder as they are drawn, so that a long list's sheets are
// never all in memory; the document is checked whole there, then written again into place
// asking viewers for actual size (AskViewersNotToScale). No printer and no spooler is asked
// anything.
class PdfFileDevice : public SheetFileDevice {
 public:
  PdfFileDevice(const QString& target, const QPageLayout& layout, int dpi, const QColor& pen);
  ~PdfFileDevice() override;
  std::string PrinterName() override { return kPdfPrinterName; }
  Canvas& GetCanvas() override { return canvas_; }
  void SetPenWidth(int32_t dots) override;
  // The painter of the open document, for what the canvas does not draw; else nullptr.
  QPainter* Painter() { return painter_ && painter_->isActive() ? painter_.get() : nullptr; }
  // The next page of the same file, drawn as the first: same clip, same pen.
  void NewPage() override;

 protected:
  void Open() override;
  FileContents Close() override;

 private:
  // Ends the painter where it is still active; never throws.
  void EndQuietly() noexcept;
  // Gives up the painter and writer after Qt's engine threw: see EndQuietly.
  void Abandon() noexcept;

  std::shared_ptr<DocumentScratch> scratch_;
  std::unique_ptr<PdfScratchFile> file_;  // the scratch as Qt's engine writes it
  std::unique_ptr<QPdfWriter> writer_;
  std::unique_ptr<QPainter> painter_;
  QtCanvas canvas_;
};

// `pdf` with its catalog asking viewers to print it at actual size rather than fitted to the
// paper (/ViewerPreferences << /PrintScaling /None >>), which Qt's engine cannot write: the
// document is read and written again by libqpdf, its objects and streams otherwise as they
// were, and handed to `piece` in pieces as it is written (a document of many pages is never
// whole in memory a second time). Throws std::runtime_error (or libqpdf's exceptions, all
// std::exception) where `pdf` is not a sound PDF document, std::bad_alloc where memory runs
// out, and what `piece` throws, once the rest is written.
// Built apart (pdf_viewer_preferences.cpp): the program's parts reach it through a part of its
// own that is loaded only when a PDF is written (app/pdf_preferences_loader.cpp).
void AskViewersNotToScale(const QByteArray& pdf, const FileContents::Piece& piece);
// The same, whole in memory.
inline QByteArray AskViewersNotToScale(const QByteArray& pdf) {
  QByteArray out;
  AskViewersNotToScale(pdf, [&out](const char* bytes, std::size_t size) {
    out.append(bytes, static_cast<qsizetype>(size));
  });
  return out;
}
// What AskViewersNotToScale throws where that part cannot be loaded: a PDF device passes it on
// as it is, since it says what to do.
struct PdfStepMissing : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The time a PDF says it was made at, where the reproducible-builds convention asks for one:
// SOURCE_DATE_EPOCH, a whole number of seconds since 1970-01-01 00:00 UTC. Nothing when it is
// not set (the document then carries the clock's time); throws std::runtime_error, naming it,
// where it is set to anything else.
// Inline: the PDF step's own part reads it too, and links nothing else of the files.
inline std::optional<qint64> SourceDateEpoch() {
  const QByteArray value = qgetenv("SOURCE_DATE_EPOCH");
  if (value.isEmpty()) return std::nullopt;
  bool ok = false;
  const qint64 seconds = value.toLongLong(&ok);
  // Years 1970 to 9999, which a PDF date can hold.
  if (!ok || seconds < 0 || seconds > 253402300799 || value.trimmed() != value ||
      value.startsWith('+'))
    throw std::runtime_error(
        QStringLiteral("SOURCE_DATE_EPOCH must be a whole number of seconds since 1970, not "
                       "\"%1\".")
            .arg(QString::fromLocal8Bit(value))
            .toStdString());
  return seconds;
}

// True when `bytes` is a whole PDF document as the print engines write it: the header, the
// cross-reference table where the trailer says it is, every object it lists at its offset,
// and the end-of-file mark. A document cut short or with a lost write fails.
bool IsCompletePdf(const QByteArray& bytes);

}  // namespace tagprint
