// The sheet as a PDF file, through Qt's PDF engine, as a queue prints it.
#pragma once
#include <QBuffer>
#include <QByteArray>
#include <QPainter>
#include <QString>
#include <memory>
#include <optional>
#include <stdexcept>

#include "output/qt_canvas.h"
#include "output/sheet_file.h"

class QPdfWriter;

namespace tagprint {

// The name a PDF output goes by in the log and the window.
inline constexpr const char* kPdfPrinterName = "PDF file";

// The printable area clipped, each cell one stroked path. The document is made in memory,
// checked whole and made to ask viewers for actual size (AskViewersNotToScale) before it is
// put into place; no printer and no spooler is asked anything.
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
  QByteArray Close() override;

 private:
  // Ends the painter where it is still active; never throws.
  void EndQuietly() noexcept;
  // Gives up the painter and writer after Qt's engine threw: see EndQuietly.
  void Abandon() noexcept;

  QBuffer buffer_;
  std::unique_ptr<QPdfWriter> writer_;
  std::unique_ptr<QPainter> painter_;
  QtCanvas canvas_;
};

// `pdf` with its catalog asking viewers to print it at actual size rather than fitted to the
// paper (/ViewerPreferences << /PrintScaling /None >>), which Qt's engine cannot write: the
// document is read and written again whole by libqpdf, its objects and streams otherwise as
// they were. Throws std::runtime_error (or libqpdf's exceptions, all std::exception) where
// `pdf` is not a sound PDF document, std::bad_alloc where memory runs out.
// Built apart (pdf_viewer_preferences.cpp): the program's parts reach it through a part of its
// own that is loaded only when a PDF is written (app/pdf_preferences_loader.cpp).
QByteArray AskViewersNotToScale(const QByteArray& pdf);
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
