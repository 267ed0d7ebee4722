// The printer of the process, which the window and the command line print on: a queue, or
// with no printer set up, a new PDF file in the user's documents for every sheet. The device
// is picked once, on first use or when a queue or file is chosen; every sheet goes wholly to
// the device picked, and nothing switches between two documents.
#pragma once
#include <QColor>
#include <QPageLayout>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "output/papers.h"
#include "output/pdf_file.h"
#include "output/sheet_file.h"
#include "printer/queue_device.h"

class QPrinter;

namespace tagprint {

// 'The default printer "gone" (set in LPDEST) is not known to the print spooler.'
QString DefaultMissingText(const QString& queue, const QString& where);

class SheetPrinter : public PrinterDevice, public SheetDestination {
 public:
  // Asks nothing of the spooler. Until a queue or a PDF file is chosen, the first use takes
  // the system's printer (UseSystemPrinter).
  SheetPrinter();
  ~SheetPrinter() override;

  // The user's default queue, else the spooler's, else its first; with no printer set up at
  // all, PDF files in the user's documents (NoPrinterSetUp() then says so). Throws when a
  // printer is set up but its spooler cannot be reached or does not answer in time, and when
  // the user's default names a queue the spooler does not have.
  void UseSystemPrinter();
  // Sends sheets to the named queue (QueueDevice::UseQueue).
  void UseQueue(const QString& name, QueueDevice::Spooler spooler = QueueDevice::Spooler::Ask);
  // Writes sheets into a PDF file at `dpi` dots per inch instead of a queue, on this page.
  // Never touches the spooler.
  void UsePdfFile(const QString& path, int dpi, const QPageLayout& page = DefaultPage());
  // No printer is set up: every sheet goes into a new PDF file in `folder` (FreshSheetPath),
  // on DefaultPage(); NoPrinterSetUp() says so.
  void UseSheetFolder(const QString& folder);

  bool IsPdfOutput() const { return pdf_ != nullptr; }
  // Whether a queue or PDF output has been picked (no use asks the spooler until then).
  bool HasPicked() const { return pdf_ != nullptr || queue_.HasQueue(); }
  // On PDF output because the machine has no printer set up (not because one was asked for).
  bool NoPrinterSetUp() const { return !sheetFolder_.isEmpty(); }
  // That folder while there is no printer; empty when a queue or a named file takes the sheets.
  QString SheetFolder() const { return sheetFolder_; }
  // On PDF output, the file of the next sheet, and after a sheet the file it went into.
  QString PdfPath() const;

  // The paper, orientation and copies of the output in use (queue or PDF file); the
  // printable area follows the paper and orientation.
  QPageLayout PageLayout();
  void SetPaper(const QPageSize& paper);
  void SetOrientation(QPageLayout::Orientation orientation);
  int Copies();
  void SetCopies(int copies);
  // After the printer-setup dialog (QueueDevice::PrinterChanged).
  void PrinterChanged();

  // The printer object a preview dialog draws on, its page the whole paper: the queue's own,
  // or for PDF output one set to the PDF page and resolution.
  QPrinter& PreviewPrinter();
  // Where the sheet lies on the paper, in dots: the box PageWidth and PageHeight measure.
  QRect PrintableArea();

  // Corrections for queues (QueueDevice::SetCorrections); PDF output never takes one.
  void SetCorrections(CorrectionStore* store) { queue_.SetCorrections(store); }
  // The correction the next sheet is drawn with: on a queue with one stored for its paper.
  std::optional<Correction> ActiveCorrection();
  // What a correction for the queue in use is kept under; on PDF output, nothing.
  std::optional<CorrectionKey> CorrectionKeyInUse();
  // The painter of the open document, queue or PDF file; nullptr while none is open.
  QPainter* Painter();

  QColor PenColor() const { return penColor_; }
  void SetPenColor(const QColor& color);

  // Called while a document is open, so that the window can repaint and take clicks during
  // a sheet. The window installs one; the command line leaves it empty.
  void SetEventPump(std::function<void()> pump);

  // SheetDestination
  std::string SheetDoneText() override;

  // PrinterDevice: the calls of the device picked.
  std::string PrinterName() override;
  int32_t PageWidth() override;
  int32_t PageHeight() override;
  PagePlacement Placement() override;
  int32_t DeviceCaps(Cap cap) override;
  void BeginDoc() override;
  void SetPenWidth(int32_t dots) override;
  Canvas& GetCanvas() override;
  void NewPage() override;
  void EndDoc() override;

 private:
  PrinterDevice& Picked();

  QueueDevice queue_;
  std::unique_ptr<PdfFileDevice> pdf_;  // set on PDF output
  QString sheetFolder_;                 // with no printer set up, where each sheet goes
  std::unique_ptr<QPrinter> pdfPreview_;
  QColor penColor_ = Qt::black;
  std::function<void()> pump_;
};

}  // namespace tagprint
