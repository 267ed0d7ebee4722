// A print queue behind the PrinterDevice seam, through QPrinter: the sheet is drawn by Qt's
// print engine, checked whole and handed to the spooler, each request within its time limit.
#pragma once
#include <QColor>
#include <QList>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

#include "output/qt_canvas.h"
#include "output/sheet_file.h"
#include "printer/corrections.h"
#include "printer/spooler.h"
#include "sheet/printer_metrics.h"

class QPrinter;

namespace tagprint {

class DocumentScratch;

class QueueDevice : public PrinterDevice, public SheetDestination {
 public:
  // Asks nothing of the spooler; no queue is chosen until UseQueue.
  QueueDevice();
  ~QueueDevice() override;

  // The queue's printer object, which the preview draws on. Made on first
  // use, after the spooler has answered (else it throws), as making it asks the spooler for
  // its default printer.
  QPrinter& Printer();

  // What Qt's printer support knows of the spooler's queues, for the printer-setup dialog:
  // their names, and a queue's papers and default paper. Each asks the spooler within its time
  // limit and throws past it, as Qt's own calls would wait for a frozen spooler for minutes.
  static QStringList QueueNames();
  // Each paper once, however many keys the queue declares it under.
  static QList<QPageSize> QueuePapers(const QString& queue);
  // The name a paper goes by: Qt's common one for a paper it knows, else the queue's.
  static QString PaperName(const QPageSize& paper);
  // Whether the queue is paused or refuses jobs, and why, asked while the window repaints.
  static QueueState StateOf(const QString& queue);
  static QPageSize QueueDefaultPaper(const QString& queue);
  // Which queue the machine offers when none is named, asked while the window repaints.
  static SystemPrinter FindSystemQueue();
  // A printer object of Qt's that no queue is chosen for (a preview's page), made within the
  // spooler's limit, as making one asks the spooler for its default printer.
  static std::unique_ptr<QPrinter> NewPrinterObject();

  // Whether UseQueue first asks the spooler if it answers: not when the caller has just had
  // the queue's name from it (FindSystemQueue).
  enum class Spooler { Ask, JustAnswered };
  // Sends sheets to the named queue. Throws when the spooler does not know it. Qt's printer
  // support, which asks the spooler with no time limit, is given the spooler's limit here and
  // in Printer(): past it they throw, and no queue is chosen until the next UseQueue.
  void UseQueue(const QString& name, Spooler spooler = Spooler::Ask);
  bool HasQueue() const { return chosen_; }

  // The queue's paper, orientation and copies; the printable area follows the paper and
  // orientation.
  QPageLayout PageLayout();
  void SetPaper(const QPageSize& paper);
  void SetOrientation(QPageLayout::Orientation orientation);
  int Copies();
  void SetCopies(int copies);
  // Called after the printer-setup dialog may have changed printer, paper or orientation:
  // takes the resolution and the printable area that the queue declares for them.
  void PrinterChanged();
  // Where the sheet lies on the paper, in dots: the box PageWidth and PageHeight measure.
  QRect PrintableArea();

  void SetPenColor(const QColor& color) { penColor_ = color; }
  // Where the corrections measured on calibration sheets are kept; nullptr (the start) prints
  // every sheet as drawn. The store must outlive the device's use of it.
  void SetCorrections(CorrectionStore* store) { corrections_ = store; }
  // What the corrections belong to: the queue chosen, its paper and its tray or media source.
  CorrectionKey CurrentCorrectionKey();
  // The correction the next sheet is drawn with, if one is stored for the queue and paper.
  std::optional<Correction> ActiveCorrection();
  // The painter of the open document, for what the canvas does not draw (the calibration
  // sheet's texts); nullptr while no document is open.
  QPainter* Painter() { return painter_.isActive() ? &painter_ : nullptr; }
  // Called while a document is open, so that the window can repaint and take clicks during
  // a sheet. The window installs one; the command line leaves it empty.
  void SetEventPump(std::function<void()> pump) { pump_ = std::move(pump); }

  // SheetDestination: the sheet has been sent to the queue.
  std::string SheetDoneText() override;

  // PrinterDevice
  std::string PrinterName() override;
  int32_t PageWidth() override;
  PagePlacement Placement() override;
  int32_t PageHeight() override;
  int32_t DeviceCaps(Cap cap) override;
  void BeginDoc() override;
  void SetPenWidth(int32_t dots) override;
  Canvas& GetCanvas() override { return canvas_; }
  // The next page of the same job.
  void NewPage() override;
  void EndDoc() override;

 private:
  void ApplyPen();
  void ApplyDeclaredMargins();
  void ApplyCorrection(const QPoint& areaCorner);

  std::unique_ptr<QPrinter> printer_;
  bool chosen_ = false;
  QString queueName_;  // the queue as it was checked, which the sheets are sent to
  bool queueDeclaresPaper_ = true;
  int queueDpi_ = 0;  // what the queue reports, which may be more than can be used
  QPainter painter_;
  QtCanvas canvas_;
  QColor penColor_ = Qt::black;
  int32_t penWidth_ = 1;
  int pages_ = 1;  // of the document open
  // While a document is open the print engine writes into the scratch; EndDoc checks it whole
  // before it goes to the spooler.
  std::unique_ptr<DocumentScratch> scratch_;
  std::function<void()> pump_;
  CorrectionStore* corrections_ = nullptr;
};

// "The paper of the printer ... has no printable area ...": a sheet refused before anything is
// drawn, for a queue or the PDF files of a machine with no printer.
QString NoPrintableAreaText(const QString& printer, int32_t width, int32_t height);

}  // namespace tagprint
