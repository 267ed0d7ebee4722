/*
 * Stands in for one printing target, either a print queue or a PDF device, and forwards the
 * sheet's calls to the one picked. A PDF device wins over the queue while it exists; with neither,
 * the first call that needs a target asks the system for its printer, which may throw. The pick is
 * looked up again on every forwarded call, so it must not change between BeginDoc and EndDoc. The
 * pen colour and the event pump are also kept here, for PDF devices made later.
 */
#include "printer/sheet_printer.h"

#include <QDir>
#include <QPrinter>
#include <stdexcept>

#include "output/file_names.h"

namespace tagprint {

namespace {
// The resolution of the PDF files of a machine with no printer.
constexpr int kSheetFolderResolution = 600;
const QString kPdf = QStringLiteral("pdf");
}  // namespace

QString DefaultMissingText(const QString& queue, const QString& where) {
  return QStringLiteral(
             "The default printer \"%1\" (set in %2) is not known to the print "
             "spooler.")
      .arg(queue, QDir::toNativeSeparators(where));
}

SheetPrinter::SheetPrinter() = default;
SheetPrinter::~SheetPrinter() = default;

// The PDF device is tested twice because UseSystemPrinter may settle on a folder of PDF files
// instead of a queue.
PrinterDevice& SheetPrinter::Picked() {
  if (pdf_) return *pdf_;
  if (!queue_.HasQueue()) UseSystemPrinter();
  if (pdf_) return *pdf_;
  return queue_;
}

// Ends with a target picked or throws. After a throw nothing is picked, so the next call that
// needs a target asks the system again.
void SheetPrinter::UseSystemPrinter() {
  const SystemPrinter system = QueueDevice::FindSystemQueue();
  switch (system.state) {
    case SystemPrinter::State::Queue:
      UseQueue(system.queue, QueueDevice::Spooler::JustAnswered);
      return;
    case SystemPrinter::State::NoPrinterSetUp:
      UseSheetFolder(tagprint::SheetFolder());
      return;
    case SystemPrinter::State::Unreachable:
      throw std::runtime_error(QStringLiteral("A printer is set up, but %1. Start the printing "
                                              "service and try again.")
                                   .arg(system.reason)
                                   .toStdString());
    case SystemPrinter::State::DefaultMissing:
      throw std::runtime_error(DefaultMissingText(system.queue, system.reason).toStdString());
    // The name splits at its first slash: "lab/draft" gives the instance "draft" of the queue
    // "lab".
    case SystemPrinter::State::InstanceMissing:
      throw std::runtime_error(
          QStringLiteral("The default printer \"%1\" (set in %2): no printer options define "
                         "the instance \"%3\" of \"%4\".")
              .arg(system.queue, QDir::toNativeSeparators(system.reason),
                   system.queue.section('/', 1), system.queue.section('/', 0, 0))
              .toStdString());
  }
}

void SheetPrinter::UseQueue(const QString& name, QueueDevice::Spooler spooler) {
  // Until the queue has answered nothing is picked: a queue that is not known, or a spooler
  // that does not answer, leaves the next use to pick again.
  pdf_.reset();
  sheetFolder_.clear();
  queue_.UseQueue(name, spooler);
}

// A queue chosen earlier stays chosen underneath, but is not used while the PDF device exists.
void SheetPrinter::UsePdfFile(const QString& path, int dpi, const QPageLayout& page) {
  pdf_ = std::make_unique<PdfFileDevice>(path, page, dpi, penColor_);
  sheetFolder_.clear();
}

void SheetPrinter::UseSheetFolder(const QString& folder) {
  UsePdfFile(QString(), kSheetFolderResolution);
  // The name is taken when the sheet is done, as files may come and go meanwhile and another
  // run may take the first free name.
  pdf_->WriteFreshFileIn(folder, [](int n) { return SheetFileName(n, kPdf); });
  pdf_->SetTarget(FreshSheetPath(folder, kPdf));  // the name it would take now
  // Set last, because UsePdfFile clears it.
  sheetFolder_ = folder;
}

QString SheetPrinter::PdfPath() const {
  return pdf_ ? pdf_->Target() : QString();
}

QPageLayout SheetPrinter::PageLayout() {
  // Called for its effect: the pick decides whether there is a PDF device to test on the next
  // line.
  Picked();
  return pdf_ ? pdf_->Layout() : queue_.PageLayout();
}

void SheetPrinter::SetPaper(const QPageSize& paper) {
  Picked();
  if (!pdf_) return queue_.SetPaper(paper);
  // The layout is changed in a copy and handed back whole, so the orientation and the other
  // settings stay with the device.
  QPageLayout page = pdf_->Layout();
  page.setPageSize(paper);
  pdf_->SetLayout(page);
}

void SheetPrinter::SetOrientation(QPageLayout::Orientation orientation) {
  Picked();
  if (!pdf_) return queue_.SetOrientation(orientation);
  QPageLayout page = pdf_->Layout();
  page.setOrientation(orientation);
  pdf_->SetLayout(page);
}

// A PDF file counts as one copy, and SetCopies leaves it at that.
int SheetPrinter::Copies() {
  Picked();
  return pdf_ ? 1 : queue_.Copies();
}

void SheetPrinter::SetCopies(int copies) {
  Picked();
  if (!pdf_) queue_.SetCopies(copies);
}

// Picks nothing: with no queue chosen, the queue device returns at once.
void SheetPrinter::PrinterChanged() {
  if (!pdf_) queue_.PrinterChanged();
}

QPrinter& SheetPrinter::PreviewPrinter() {
  Picked();
  if (!pdf_) return queue_.Printer();
  // The preview's printer object is made once, as making it asks the spooler, and is set up again
  // on every call because the layout or the PDF device may have changed.
  if (!pdfPreview_) {
    pdfPreview_ = QueueDevice::NewPrinterObject();
    pdfPreview_->setOutputFormat(QPrinter::PdfFormat);
  }
  pdfPreview_->setPageLayout(pdf_->Layout());
  // After the layout, which brings its own mode: the page is the whole paper.
  pdfPreview_->setFullPage(true);
  // The preview then counts in the same dots as the PDF device, so positions computed for one fit
  // the other.
  pdfPreview_->setResolution(pdf_->DeviceCaps(Cap::LOGPIXELSX));
  return *pdfPreview_;
}

QRect SheetPrinter::PrintableArea() {
  Picked();
  if (!pdf_) return queue_.PrintableArea();
  return pdf_->Layout().paintRectPixels(pdf_->DeviceCaps(Cap::LOGPIXELSX));
}

// Does not pick a printer, unlike CorrectionKeyInUse, so it asks nothing of the spooler and gives
// no correction while nothing is chosen.
std::optional<Correction> SheetPrinter::ActiveCorrection() {
  if (pdf_ || !queue_.HasQueue()) return std::nullopt;
  return queue_.ActiveCorrection();
}

std::optional<CorrectionKey> SheetPrinter::CorrectionKeyInUse() {
  Picked();
  if (pdf_) return std::nullopt;
  return queue_.CurrentCorrectionKey();
}

QPainter* SheetPrinter::Painter() {
  if (pdf_) return pdf_->Painter();
  return queue_.Painter();
}

void SheetPrinter::SetPenColor(const QColor& color) {
  penColor_ = color;
  queue_.SetPenColor(color);
  if (pdf_) pdf_->SetPenColor(color);
}

void SheetPrinter::SetEventPump(std::function<void()> pump) {
  // Copied before the original is moved into the queue device; the copy serves PDF sheets.
  pump_ = pump;
  queue_.SetEventPump(std::move(pump));
}

std::string SheetPrinter::SheetDoneText() {
  if (pdf_) return pdf_->SheetDoneText();
  return queue_.SheetDoneText();
}

std::string SheetPrinter::PrinterName() {
  return Picked().PrinterName();
}

int32_t SheetPrinter::PageWidth() {
  return Picked().PageWidth();
}

int32_t SheetPrinter::PageHeight() {
  return Picked().PageHeight();
}

PagePlacement SheetPrinter::Placement() {
  return Picked().Placement();
}

int32_t SheetPrinter::DeviceCaps(Cap cap) {
  return Picked().DeviceCaps(cap);
}

void SheetPrinter::BeginDoc() {
  PrinterDevice& device = Picked();
  // The queue device makes this check in its own BeginDoc.
  if (pdf_ && (pdf_->PageWidth() < 1 || pdf_->PageHeight() < 1))
    throw std::runtime_error(NoPrintableAreaText(QString::fromLatin1(kPdfPrinterName),
                                                 pdf_->PageWidth(), pdf_->PageHeight())
                                 .toStdString());
  device.BeginDoc();
  // The queue pumps events itself while it works.
  if (pdf_ && pump_) pump_();
}

void SheetPrinter::SetPenWidth(int32_t dots) {
  Picked().SetPenWidth(dots);
}

Canvas& SheetPrinter::GetCanvas() {
  return Picked().GetCanvas();
}

void SheetPrinter::NewPage() {
  Picked().NewPage();
  if (pdf_ && pump_) pump_();
}

void SheetPrinter::EndDoc() {
  // Pending events are handled while the document is still open, before the device finishes it.
  if (pdf_ && pump_) pump_();
  Picked().EndDoc();
}

}  // namespace tagprint
