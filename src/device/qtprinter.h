// The printer of the process: a QPrinter behind the PrinterDevice seam.
#pragma once
#include <QColor>
#include <QPainter>
#include <QString>
#include <functional>
#include <memory>

#include "qtcanvas.h"
#include "sheet/prt.h"

class QPrinter;

namespace tagprint {

class DocumentScratch;

class QtPrinterDevice : public PrinterDevice {
 public:
  // Starts on the system's default printer; with no printer at all, on PDF output into
  // the file that DefaultPdfPath() names.
  QtPrinterDevice();
  ~QtPrinterDevice() override;

  QPrinter& Printer() { return *printer_; }

  // Sends sheets to the named queue. Throws when the spooler does not know it.
  void UseQueue(const QString& name);
  // Writes sheets into a PDF file at `dpi` dots per inch instead of a queue.
  void UsePdfFile(const QString& path, int dpi);
  // Called after the printer-setup dialog may have changed printer or paper: sets the
  // resolution that belongs to the printer now chosen.
  void PrinterChanged();

  bool IsPdfOutput() const;
  QString PdfPath() const;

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
  Canvas& GetCanvas() override { return canvas_; }
  void EndDoc() override;

 private:
  void ApplyPen();

  std::unique_ptr<QPrinter> printer_;
  QPainter painter_;
  QtCanvas canvas_;
  QColor penColor_ = Qt::black;
  int32_t penWidth_ = 1;
  // While a document is open the print engine writes into the scratch; EndDoc checks it and
  // puts it where the printer's own output was set, docTarget_ (empty for a queue).
  std::unique_ptr<DocumentScratch> scratch_;
  QString docTarget_;
  std::function<void()> pump_;
};

// The display name used for PDF output in the log and the window.
inline constexpr const char* kPdfPrinterName = "PDF file";

// Where PDF output goes when the machine has no printer: a file in the user's documents.
QString DefaultPdfPath();

// The default resolution of a CUPS queue as the spooler reports it, or 0 when it reports none.
int QueueDefaultResolution(const QString& queue);

// Empty while the print spooler answers; else why it cannot be reached, as part of a sentence
// ("the print spooler (/run/cups/cups.sock) cannot be reached").
QString SpoolerUnreachable();

}  // namespace tagprint
