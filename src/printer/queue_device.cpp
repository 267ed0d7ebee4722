#include "printer/queue_device.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPageLayout>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTransform>
#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <vector>

#include "output/papers.h"
#include "output/pdf_file.h"
#include "output/document_scratch.h"
#include "printer/spooler_thread.h"

namespace tagprint {

namespace {
constexpr int kFallbackResolution = 600;

[[noreturn]] void SpoolerDown(const QString& queue, const QString& down);

// Every request to the spooler runs on a thread of its own while this one keeps a window
// painted. Qt's printer support asks over the library's shared connection, which has no limit
// of ours and waits for a spooler that froze for minutes; the library keeps that connection per
// thread, so such calls are given the spooler's limit here and throw past it. Our own requests
// carry their own limit and are waited for.
template <class Work>
auto WithinSpoolerLimit(const QString& queue, Work work) {
  auto result = OnSpoolerThread(std::move(work), true);
  if (!result) SpoolerDown(queue, SpoolerSilentReason());
  return std::move(*result);
}
template <class Work>
auto WhilePainting(Work work) {
  return *OnSpoolerThread(std::move(work), false);
}

// The options sent with every job. Paper, copies and orientation are what the setup dialog
// chose. The rest hold the sheet at true scale, one page per sheet, whatever the queue's own
// defaults say: a 2-up or a 90 % default would shrink every tag while the log still claims
// full size.
std::vector<std::pair<QByteArray, QByteArray>> JobOptions(QPrinter& printer, int pages) {
  std::vector<std::pair<QByteArray, QByteArray>> options;
  const QPageLayout layout = printer.pageLayout();
  options.emplace_back("media", layout.pageSize().key().toLocal8Bit());
  if (printer.copyCount() > 1) {
    options.emplace_back("copies", QByteArray::number(printer.copyCount()));
    if (printer.collateCopies()) options.emplace_back("Collate", "True");
  }
  // The page is drawn in the orientation chosen, landscape pages wider than high, and the
  // spooler turns those onto the paper a quarter counterclockwise. A queue default that
  // turns every page once more is held off.
  options.emplace_back("orientation-requested", "3");
  options.emplace_back("sides", "one-sided");
  options.emplace_back("number-up", "1");
  options.emplace_back("page-border", "none");
  options.emplace_back("fit-to-page", "false");
  options.emplace_back("fitplot", "false");
  options.emplace_back("print-scaling", "none");
  options.emplace_back("scaling", "100");
  options.emplace_back("natural-scaling", "100");
  options.emplace_back("mirror", "false");
  // Every page of the document (a list of words takes several), and no more.
  options.emplace_back("page-ranges", "1-" + QByteArray::number(std::max(1, pages)));
  options.emplace_back("page-set", "all");
  options.emplace_back("outputorder", "normal");
  options.emplace_back("booklet", "Off");
  return options;
}

// Hands a finished document to the queue that was checked, by that name, and says why when it
// is not taken.
void SubmitToSpooler(QPrinter& printer, const QString& queue, const QString& file, int pages) {
  QString reason;
  const auto options = JobOptions(printer, pages);
  const int job = WhilePainting([&] { return SubmitToQueue(queue, file, options, &reason); });
  if (job > 0) return;
  // Asked on a connection of its own, so the reason above is not replaced.
  const QueueState state =
      job < 0 ? QueueState{} : WhilePainting([&] { return AskQueueState(queue); });
  const QString down = job < 0 ? reason : state.down;
  while (reason.endsWith('.')) reason.chop(1);
  if (!down.isEmpty()) {
    reason = down + QStringLiteral(". Start the printing service and print again");
  } else if (state.known == 0) {
    // The library words a queue removed since it was chosen as "No such file or directory".
    reason = QStringLiteral(
        "the print spooler has no such printer any more. Choose a printer in Printer Setup");
  } else if (!state.accepting && !state.reason.isEmpty()) {
    // The spooler's refusal does not say why the queue takes no jobs; its administrator did.
    reason += QStringLiteral(" (\"%1\")").arg(state.reason);
  }
  while (reason.endsWith('.')) reason.chop(1);
  Fail(QStringLiteral("The sheet could not be sent to the printer \"%1\": %2.").arg(queue, reason));
}

// The queue must answer before Qt asks it anything: Qt's own requests wait for minutes.
[[noreturn]] void SpoolerDown(const QString& queue, const QString& down) {
  if (queue.isEmpty())
    Fail(QStringLiteral("The printer cannot be used: %1. Start the printing service and try "
                        "again.")
             .arg(down));
  Fail(QStringLiteral("The printer \"%1\" cannot be used: %2. Start the printing service and "
                      "try again.")
           .arg(queue, down));
}

void RequireSpooler(const QString& queue) {
  const QString down = WhilePainting(SpoolerUnreachable);
  if (!down.isEmpty()) SpoolerDown(queue, down);
}

}  // namespace

QString NoPrintableAreaText(const QString& printer, int32_t width, int32_t height) {
  return QStringLiteral(
             "The paper of the printer \"%1\" has no printable area (%2 by %3 dots). "
             "Choose another paper or printer in Printer Setup.")
      .arg(printer)
      .arg(width)
      .arg(height);
}

SystemPrinter QueueDevice::FindSystemQueue() {
  return WhilePainting(FindSystemPrinter);
}

std::unique_ptr<QPrinter> QueueDevice::NewPrinterObject() {
  return WithinSpoolerLimit(QString(),
                            [] { return std::make_unique<QPrinter>(QPrinter::HighResolution); });
}

QueueDevice::QueueDevice() = default;

QueueDevice::~QueueDevice() {
  if (painter_.isActive()) painter_.end();
}

QPrinter& QueueDevice::Printer() {
  if (!printer_) {
    RequireSpooler(QString());
    // Making it asks the spooler for its default printer.
    printer_ = NewPrinterObject();
  }
  return *printer_;
}

void QueueDevice::UseQueue(const QString& name, Spooler spooler) {
  if (spooler == Spooler::Ask) RequireSpooler(name);
  struct Chosen {
    std::unique_ptr<QPrinter> printer;
    bool known = false;
    bool declaresPaper = false;
  };
  // The printer object goes to the thread that asks Qt, and comes back with the answer. Until
  // then no printer is chosen: one that took too long is gone with its thread.
  chosen_ = false;
  Chosen chosen = WithinSpoolerLimit(name, [printer = std::move(printer_), name]() mutable {
    Chosen c;
    c.printer = std::move(printer);
    const QPrinterInfo queue = QPrinterInfo::printerInfo(name);
    c.known = !queue.isNull();
    if (!c.known) return c;
    if (c.printer) {
      c.printer->setOutputFileName(QString());
      c.printer->setOutputFormat(QPrinter::NativeFormat);
      c.printer->setPrinterName(name);
    } else {
      // The first printer object is made for this queue: one made for no queue would first
      // ask the spooler for every printer and the default one, and then be switched here.
      c.printer = std::make_unique<QPrinter>(queue, QPrinter::HighResolution);
    }
    // Qt keeps the printer it had when it cannot take the one named (removed just now): then
    // this queue is not known, and no other takes its sheets.
    c.known = c.printer->printerName() == name;
    if (!c.known) return c;
    c.declaresPaper = !queue.supportedPageSizes().isEmpty();
    // Qt keeps the paper of the printer chosen before whenever the new one has it too; a
    // queue chosen by name prints on its own default paper, as every other program prints to
    // it.
    const QPageSize paper = queue.defaultPageSize();
    if (paper.isValid()) c.printer->setPageSize(paper);
    return c;
  });
  printer_ = std::move(chosen.printer);
  if (!chosen.known) {
    // Qt cannot tell a queue it does not find from a spooler it cannot ask any more.
    const QueueState state = WhilePainting([&] { return AskQueueState(name); });
    if (state.known < 0) SpoolerDown(name, state.down);
    Fail(QStringLiteral("The printer \"%1\" is not known to the print spooler.").arg(name));
  }
  chosen_ = true;
  queueName_ = name;
  queueDeclaresPaper_ = chosen.declaresPaper;
  PrinterChanged();
}

QStringList QueueDevice::QueueNames() {
  return WithinSpoolerLimit(QString(), [] { return QPrinterInfo::availablePrinterNames(); });
}

QList<QPageSize> QueueDevice::QueuePapers(const QString& queue) {
  const QList<QPageSize> declared = WithinSpoolerLimit(
      queue, [queue] { return QPrinterInfo::printerInfo(queue).supportedPageSizes(); });
  // A queue may declare one paper under several keys (a driver's "Letter" beside a
  // driverless "na_letter_8.5x11in"): each is offered once, the first declared.
  QList<QPageSize> papers;
  for (const QPageSize& paper : declared) {
    const bool listed = std::any_of(papers.begin(), papers.end(), [&](const QPageSize& p) {
      return paper.id() != QPageSize::Custom
                 ? p.id() == paper.id()
                 : p.id() == QPageSize::Custom && p.sizePoints() == paper.sizePoints();
    });
    if (!listed) papers << paper;
  }
  return papers;
}

QString QueueDevice::PaperName(const QPageSize& paper) {
  // A paper Qt knows goes by one name whatever the queue calls it ("Letter / ANSI A", "ANSI
  // A", "US Letter"): the name it is sold under.
  switch (paper.id()) {
    case QPageSize::Custom:
      return paper.name();
    case QPageSize::Letter:
      return QStringLiteral("US Letter");
    case QPageSize::Legal:
      return QStringLiteral("US Legal");
    default:
      // Qt's name without its second one ("Ledger / ANSI B").
      return QPageSize::name(paper.id()).section(QStringLiteral(" / "), 0, 0);
  }
}

QueueState QueueDevice::StateOf(const QString& queue) {
  return WhilePainting([&] { return AskQueueState(queue); });
}

QPageSize QueueDevice::QueueDefaultPaper(const QString& queue) {
  return WithinSpoolerLimit(queue,
                            [queue] { return QPrinterInfo::printerInfo(queue).defaultPageSize(); });
}

QPageLayout QueueDevice::PageLayout() {
  return Printer().pageLayout();
}

void QueueDevice::SetOrientation(QPageLayout::Orientation orientation) {
  Printer().setPageOrientation(orientation);
  ApplyDeclaredMargins();
}

int QueueDevice::Copies() {
  return Printer().copyCount();
}

void QueueDevice::SetCopies(int copies) {
  Printer().setCopyCount(copies);
}

void QueueDevice::SetPaper(const QPageSize& paper) {
  Printer().setPageSize(paper);
  ApplyDeclaredMargins();
}

void QueueDevice::PrinterChanged() {
  if (!chosen_ || !printer_) return;
  const QString queue = queueName_;
  queueDpi_ = WhilePainting([&] { return QueueDefaultResolution(queue); });
  // A figure beyond what a sheet can be drawn at is not handed to Qt (its own arithmetic
  // would overflow); DeviceCaps reports it, and the metrics refuse it.
  const bool usable = queueDpi_ > 0 && queueDpi_ <= kDpiMax;
  printer_->setResolution(usable ? queueDpi_ : kFallbackResolution);
  if (queueDpi_ <= 0) queueDpi_ = kFallbackResolution;
  ApplyDeclaredMargins();
}

// The printable area is what the queue declares for its paper (the PPD's ImageableArea, which
// the spooler also makes from a driverless printer's media margins), zero margins included.
// Qt would keep its own 10-point default wherever the queue declares less, and checks margins
// against the paper upright even in landscape. So Qt paints the full page and keeps the
// margins only as a record; the device places and clips the printable area itself.
void QueueDevice::ApplyDeclaredMargins() {
  QPrinter& printer = *printer_;
  printer.setFullPage(true);
  const QPageLayout layout = printer.pageLayout();
  const QPageLayout::Unit units = layout.units();
  // Qt reads the margins for the paper upright.
  QMarginsF upright = layout.minimumMargins();
  if (!queueDeclaresPaper_) {
    // A queue that declares no paper at all: a quarter inch all round, as a usual desktop
    // printer keeps clear.
    upright = QPageLayout(layout.pageSize(), QPageLayout::Portrait,
                          DefaultPage().margins(QPageLayout::Point), QPageLayout::Point)
                  .margins(units);
  }
  // An area declared beyond the edges of the paper is cut to the paper: nothing prints there.
  upright = QMarginsF(std::max(0.0, upright.left()), std::max(0.0, upright.top()),
                      std::max(0.0, upright.right()), std::max(0.0, upright.bottom()));
  // Landscape turns the page a quarter counterclockwise on the paper: the upright bottom edge
  // becomes the left one, the upright left edge the top.
  const QMarginsF margins =
      layout.orientation() == QPageLayout::Landscape
          ? QMarginsF(upright.bottom(), upright.left(), upright.top(), upright.right())
          : upright;
  printer.setPageMargins(margins, units);
}

QRect QueueDevice::PrintableArea() {
  Printer();
  // From the exact margins: Qt's own paint rectangle first rounds them to whole points, which
  // can cost a dot or two (4.5 points at 300 dpi are 18.75 dots, not 21).
  const QPageLayout layout = printer_->pageLayout();
  const QRectF paper = layout.fullRect(QPageLayout::Point);
  const QMarginsF margins = layout.margins(QPageLayout::Point);
  const double dotsPerPoint = printer_->resolution() / 72.0;
  return QRect(qRound(margins.left() * dotsPerPoint), qRound(margins.top() * dotsPerPoint),
               qRound((paper.width() - margins.left() - margins.right()) * dotsPerPoint),
               qRound((paper.height() - margins.top() - margins.bottom()) * dotsPerPoint));
}

std::string QueueDevice::SheetDoneText() {
  return QStringLiteral(
             "The sheet itself has been sent to the printer \"%1\"; only its log is missing.")
      .arg(Printer().printerName())
      .toStdString();
}

std::string QueueDevice::PrinterName() {
  const QString name = Printer().printerName();
  if (name.isEmpty() || !printer_->isValid())
    Fail(QStringLiteral("There is no default printer currently selected."));
  return name.toStdString();
}

// Margins larger than the paper make Qt report a negative size: there is no area at all.
int32_t QueueDevice::PageWidth() {
  return std::max(0, PrintableArea().width());
}
int32_t QueueDevice::PageHeight() {
  return std::max(0, PrintableArea().height());
}

PagePlacement QueueDevice::Placement() {
  const QRect area = PrintableArea();
  const QRectF paper = printer_->pageLayout().fullRect(QPageLayout::Point);
  const double dotsPerPoint = printer_->resolution() / 72.0;
  return {qRound(paper.width() * dotsPerPoint), qRound(paper.height() * dotsPerPoint), area.left(),
          area.top()};
}

int32_t QueueDevice::DeviceCaps(Cap cap) {
  Printer();
  if (queueDpi_ > kDpiMax) return queueDpi_;
  return cap == Cap::LOGPIXELSX ? printer_->logicalDpiX() : printer_->logicalDpiY();
}

void QueueDevice::BeginDoc() {
  if (painter_.isActive()) Fail(QStringLiteral("Printing in progress"));
  if (PageWidth() < 1 || PageHeight() < 1)
    Fail(NoPrintableAreaText(Printer().printerName(), PageWidth(), PageHeight()));
  printer_->setDocName(QString());
  // Qt's print engines report neither a failed write nor, for a queue, whether the spooler
  // took the job. The document goes into a scratch place of ours instead, and EndDoc checks
  // it whole before it goes to the spooler, which can then report a refusal. (A scratch name
  // never ends in .pdf, which would turn a queue into PDF output.)
  // Where the spooler is not ours to ask (Windows), Qt's print engine hands the document over
  // itself and the printer's driver reports its own errors.
  if (SpoolerTakesDocuments()) {
    scratch_ = std::make_unique<DocumentScratch>();
    printer_->setOutputFileName(scratch_->Path());
  }
  if (!painter_.begin(printer_.get())) {
    if (scratch_) {
      printer_->setOutputFileName(QString());
      scratch_.reset();
    }
    Fail(QStringLiteral("The printer \"%1\" could not start a document.")
             .arg(printer_->printerName()));
  }
  // On a queue Qt paints the whole paper: the origin moves to the printable area's corner.
  const QPoint corner = PrintableArea().topLeft();
  painter_.translate(corner);
  // Nothing may land outside the printable area: the kinds whose columns start above the
  // page draw a row of cells there on purpose. The clip is kept where it was set, on the
  // paper, whatever the correction below moves.
  painter_.setClipRect(QRect(0, 0, PageWidth(), PageHeight()));
  ApplyCorrection(corner);
  canvas_.SetPrintableArea(QRectF(0, 0, PageWidth(), PageHeight()));
  canvas_.Attach(&painter_);
  ApplyPen();
  pages_ = 1;
  if (pump_) pump_();
}

CorrectionKey QueueDevice::CurrentCorrectionKey() {
  // The tray is read from the user's printer options, not asked of the spooler.
  return {queueName_, Printer().pageLayout().pageSize().key(), QueueMediaSource(queueName_)};
}

std::optional<Correction> QueueDevice::ActiveCorrection() {
  if (corrections_ == nullptr || !chosen_) return std::nullopt;
  return corrections_->Find(CurrentCorrectionKey());
}

// The correction is measured on the paper upright, from its top-left corner, and moves a
// point P of the paper to Offset + Scale * P. The painter maps the device's dots (from the
// printable area's corner) onto the paper first, then applies it. A landscape page is the
// paper turned, and takes the correction turned with it. The device's own numbers (the page,
// the resolution, the log) stay the queue's.
void QueueDevice::ApplyCorrection(const QPoint& areaCorner) {
  const std::optional<Correction> found = ActiveCorrection();
  if (!found) return;
  const QPageLayout layout = printer_->pageLayout();
  Correction c = *found;
  if (layout.orientation() == QPageLayout::Landscape) {
    const QSizeF upright = layout.pageSize().size(QPageSize::Millimeter);
    c = TurnedCorrection(c, static_cast<int32_t>(std::lround(upright.height() * 1000)));
  }
  const double dotsPerMicrometre = printer_->resolution() / double(kMicrometresPerInch);
  QTransform onPaper;
  onPaper.translate(c.OffsetX * dotsPerMicrometre, c.OffsetY * dotsPerMicrometre);
  onPaper.scale(c.ScaleX / 1e6, c.ScaleY / 1e6);
  onPaper.translate(areaCorner.x(), areaCorner.y());
  painter_.setTransform(onPaper);
}

void QueueDevice::SetPenWidth(int32_t dots) {
  penWidth_ = dots;
  ApplyPen();
}

void QueueDevice::ApplyPen() {
  if (!painter_.isActive()) return;
  painter_.setPen(SheetPen(penColor_, penWidth_));
  painter_.setBrush(Qt::NoBrush);
}

void QueueDevice::NewPage() {
  if (!painter_.isActive()) Fail(QStringLiteral("No document is open."));
  canvas_.Attach(&painter_);  // what the last page collected goes on it
  ++pages_;
  if (!printer_->newPage())
    Fail(QStringLiteral("The printer \"%1\" could not start a new page.")
             .arg(printer_->printerName()));
  if (pump_) pump_();
}

void QueueDevice::EndDoc() {
  if (pump_) pump_();
  canvas_.Attach(nullptr);
  const bool finished = painter_.end();
  const QString target = printer_->printerName();
  // The scratch goes whatever happens below; the printer's output is as it was before.
  const std::unique_ptr<DocumentScratch> scratch = std::move(scratch_);
  if (scratch) printer_->setOutputFileName(QString());
  if (!finished) Fail(QStringLiteral("The document for \"%1\" could not be finished.").arg(target));
  if (!scratch) return;

  const QByteArray document = scratch->Contents();
  if (!IsCompletePdf(document)) {
    const QString folder = scratch->Folder();
    Fail(folder.isEmpty()
             ? QStringLiteral("The document for \"%1\" could not be finished: the print engine "
                              "did not write all of it.")
                   .arg(target)
             : QStringLiteral("The document for \"%1\" could not be finished: the print engine "
                              "could not write all of it into \"%2\" (is it full?).")
                   .arg(target, QDir::toNativeSeparators(folder)));
  }
  SubmitToSpooler(*printer_, queueName_, scratch->Path(), pages_);
}

}  // namespace tagprint
