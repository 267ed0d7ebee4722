// The printer of the process behind the PrinterDevice seam: a queue through QPrinter, or a
// PDF file through Qt's PDF engine.
#pragma once
#include <QColor>
#include <QPageLayout>
#include <QPainter>
#include <QList>
#include <QPageSize>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

#include "qtcanvas.h"
#include "sheet/prt.h"
#include "spooler.h"

class QPrinter;

namespace tagprint {

class DocumentScratch;
class SheetFileDevice;

// The canvas a job is handed, which may be before its document is open: it passes each call
// to the canvas of the document open at the time.
class CanvasOfOpenDocument : public Canvas {
 public:
  explicit CanvasOfOpenDocument(Canvas* to) : target(to) {}
  Canvas* target;
  void MoveTo(int32_t x, int32_t y) override { target->MoveTo(x, y); }
  void LineTo(int32_t x, int32_t y) override { target->LineTo(x, y); }
  void Arc(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3, int32_t x4,
           int32_t y4) override {
    target->Arc(x1, y1, x2, y2, x3, y3, x4, y4);
  }
  void EndCell() override { target->EndCell(); }
};

class QtPrinterDevice : public PrinterDevice {
 public:
  // Asks nothing of the spooler. Until a queue or a PDF file is chosen, the first use takes
  // the system's printer (UseSystemPrinter).
  QtPrinterDevice();
  ~QtPrinterDevice() override;

  // The queue side, for the printer-setup dialog. Made on first use, after the spooler has
  // answered (else it throws), as making it asks the spooler for its default printer.
  QPrinter& Printer();

  // What Qt's printer support knows of the spooler's queues, for the printer-setup dialog:
  // their names, and a queue's papers and default paper. Each asks the spooler within its time
  // limit and throws past it, as Qt's own calls would wait for a frozen spooler for minutes.
  static QStringList QueueNames();
  static QList<QPageSize> QueuePapers(const QString& queue);
  static QPageSize QueueDefaultPaper(const QString& queue);

  // The system's default queue, else its first; with no printer set up at all, PDF files in
  // the user's documents (NoPrinterSetUp() then says so). Throws when a printer is set up but
  // its spooler cannot be reached or does not answer in time.
  void UseSystemPrinter();
  // Sends sheets to the named queue. Throws when the spooler does not know it. Qt's printer
  // support, which asks the spooler with no time limit, is given the spooler's limit here and
  // in Printer(): past it they throw, and no queue is chosen until the next use.
  void UseQueue(const QString& name);
  // Writes sheets into a PDF file at `dpi` dots per inch instead of a queue, on this page.
  // Never touches the spooler.
  void UsePdfFile(const QString& path, int dpi, const QPageLayout& page = DefaultPdfPage());
  // On PDF output, the file of the next sheet; the page, the resolution and NoPrinterSetUp()
  // stay as they are.
  void SetPdfPath(const QString& path) { pdfPath_ = path; }
  // No printer is set up: every sheet goes into a new PDF file in `folder`
  // (FreshSheetPdfPath), on DefaultPdfPage(); NoPrinterSetUp() says so.
  void UseSheetFolder(const QString& folder);
  // That folder while there is no printer; empty when a queue or a named file takes the sheets.
  QString SheetFolder() const;
  // The paper, orientation and copies of the printer in use (queue or PDF file); the
  // printable area follows the paper and orientation.
  QPageLayout PageLayout();
  void SetPaper(const QPageSize& paper);
  void SetOrientation(QPageLayout::Orientation orientation);
  int Copies();
  void SetCopies(int copies);
  // Called after the printer-setup dialog may have changed printer, paper or orientation:
  // takes the resolution and the printable area that the queue declares for them.
  void PrinterChanged();

  bool IsPdfOutput() const;
  // On PDF output because the machine has no printer set up (not because one was asked for).
  bool NoPrinterSetUp() const { return noPrinter_; }
  QString PdfPath() const;
  QPageLayout PdfPage() const { return pdfPage_; }

  // The printer object a preview dialog draws on, its page the whole paper: the queue's own,
  // or for PDF output one set to the PDF page and resolution.
  QPrinter& PreviewPrinter();
  // Where the sheet lies on the paper, in dots: the box PageWidth and PageHeight measure.
  QRect PrintableArea() { return Area(); }

  // Letter with a quarter-inch margin, the printable area of a usual desktop printer, so that
  // the counts match what a printer would take (2 x 4 in tags: 2 across, not 1).
  static QPageLayout DefaultPdfPage();

  QColor PenColor() const { return penColor_; }
  void SetPenColor(const QColor& color) { penColor_ = color; }

  // Called while a document is open, so that the window can repaint and take clicks during
  // a sheet. The window installs one; the command line leaves it empty.
  void SetEventPump(std::function<void()> pump) { pump_ = std::move(pump); }

  // PrinterDevice
  std::string PrinterName() override;
  int32_t PageWidth() override;
  int32_t PageHeight() override;
  int32_t DeviceCaps(Cap cap) override;
  void BeginDoc() override;
  void SetPenWidth(int32_t dots) override;
  Canvas& GetCanvas() override { return documentCanvas_; }
  void EndDoc() override;

 private:
  enum class Output { Unchosen, Queue, Pdf };
  void ApplyPen();
  void EnsureChosen();
  void ApplyDeclaredMargins();
  QRect Area();  // the printable area in device dots, from the paper's top-left corner

  Output output_ = Output::Unchosen;
  bool noPrinter_ = false;
  std::unique_ptr<QPrinter> printer_;
  std::unique_ptr<SheetFileDevice> pdfDoc_;  // only while a PDF document is open
  std::unique_ptr<QPrinter> pdfPreview_;     // the page of a PDF output's preview
  QString pdfPath_;
  QString sheetFolder_;  // with no printer set up, where each sheet takes a fresh name
  int pdfDpi_ = 600;
  QPageLayout pdfPage_ = DefaultPdfPage();
  bool queueDeclaresPaper_ = true;
  int queueDpi_ = 0;  // what the queue reports, which may be more than can be used
  QPainter painter_;
  QtCanvas canvas_;
  CanvasOfOpenDocument documentCanvas_{&canvas_};
  QColor penColor_ = Qt::black;
  int32_t penWidth_ = 1;
  // While a queue's document is open the print engine writes into the scratch; EndDoc checks
  // it whole before it goes to the spooler.
  std::unique_ptr<DocumentScratch> scratch_;
  std::function<void()> pump_;
};

// True while a call into Qt's printer support that took longer than the spooler's time limit
// is still waiting on a thread of its own (see QtPrinterDevice): the process should then end
// with _Exit, not tear down what that thread still uses.
bool SpoolerCallsLeftRunning();

// The display name used for PDF output in the log and the window.
inline constexpr const char* kPdfPrinterName = "PDF file";

// Where the next PDF goes when the machine has no printer: a fresh file in the user's
// documents (see pdffallback.h).
QString DefaultPdfPath();

}  // namespace tagprint
