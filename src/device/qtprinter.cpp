#include "qtprinter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPageLayout>
#include <QPrintEngine>
#include <QPrinter>
#include <QPrinterInfo>
#include <QStandardPaths>
#include <algorithm>
#include <stdexcept>
#include <vector>

#include "outputfile.h"

#ifndef Q_OS_WIN
#include <cups/cups.h>
#endif

namespace tagprint {

namespace {
constexpr int kFallbackResolution = 600;

[[noreturn]] void Fail(const QString& text) {
  throw std::runtime_error(text.toStdString());
}

#ifndef Q_OS_WIN
// The options Qt's CUPS engine would have sent with the job, taken from the printer object,
// so that what the setup dialog chose still reaches the spooler.
std::vector<std::pair<QByteArray, QByteArray>> JobOptions(QPrinter& printer) {
  std::vector<std::pair<QByteArray, QByteArray>> options;
  const QPageLayout layout = printer.pageLayout();
  options.emplace_back("media", layout.pageSize().key().toLocal8Bit());
  if (printer.copyCount() > 1) {
    options.emplace_back("copies", QByteArray::number(printer.copyCount()));
    if (printer.collateCopies()) options.emplace_back("Collate", "True");
  }
  switch (printer.duplex()) {
    case QPrinter::DuplexNone:
      options.emplace_back("sides", "one-sided");
      break;
    case QPrinter::DuplexAuto:
    case QPrinter::DuplexLongSide:
      options.emplace_back("sides", "two-sided-long-edge");
      break;
    case QPrinter::DuplexShortSide:
      options.emplace_back("sides", "two-sided-short-edge");
      break;
  }
  if (layout.orientation() == QPageLayout::Landscape) options.emplace_back("landscape", "");
  // The printer-specific options of the setup dialog, as name/value pairs.
  const auto cupsOptionsKey = QPrintEngine::PrintEnginePropertyKey(0xfe00);
  const QStringList extra = printer.printEngine()->property(cupsOptionsKey).toStringList();
  for (qsizetype i = 0; i + 1 < extra.size(); i += 2)
    options.emplace_back(extra[i].toLocal8Bit(), extra[i + 1].toLocal8Bit());
  return options;
}

// Hands a finished document to the spooler and says why when it is not taken.
void SubmitToSpooler(QPrinter& printer, const QString& file) {
  auto options = JobOptions(printer);
  std::vector<cups_option_t> raw;
  for (auto& [name, value] : options) raw.push_back({name.data(), value.data()});
  // Qt names a printer instance "queue/instance"; the spooler wants the queue.
  const QByteArray queue = printer.printerName().section('/', 0, 0).toLocal8Bit();
  const int job =
      cupsPrintFile2(CUPS_HTTP_DEFAULT, queue.constData(), QFile::encodeName(file).constData(), "",
                     static_cast<int>(raw.size()), raw.data());
  if (job == 0) {
    // Taken before the spooler is asked anything else, which would replace its last error.
    QString reason = QString::fromLocal8Bit(cupsLastErrorString());
    // The sentence below ends with its own period.
    while (reason.endsWith('.')) reason.chop(1);
    const QString down = SpoolerUnreachable();
    if (!down.isEmpty()) {
      reason = down + QStringLiteral(". Start the printing service and print again");
    } else if (QPrinterInfo::printerInfo(printer.printerName()).isNull()) {
      // The library words a queue removed since it was chosen as "No such file or directory".
      reason = QStringLiteral(
          "the print spooler has no such printer any more. Choose a printer in Printer Setup");
    }
    Fail(QStringLiteral("The sheet could not be sent to the printer \"%1\": %2.")
             .arg(printer.printerName(), reason));
  }
}
#endif
}  // namespace

QString DefaultPdfPath() {
  QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  if (folder.isEmpty()) folder = QDir::homePath();
  // A fresh account may have no documents folder yet.
  QDir().mkpath(folder);
  return folder + QStringLiteral("/tagprint-sheet.pdf");
}

QtPrinterDevice::QtPrinterDevice()
    : printer_(std::make_unique<QPrinter>(QPrinter::HighResolution)) {
  printer_->setFullPage(false);
  const QPrinterInfo system = QPrinterInfo::defaultPrinter();
  if (!system.isNull()) {
    UseQueue(system.printerName());
  } else if (!QPrinterInfo::availablePrinters().isEmpty()) {
    UseQueue(QPrinterInfo::availablePrinters().first().printerName());
  } else {
    UsePdfFile(DefaultPdfPath(), kFallbackResolution);
    // Letter with a quarter-inch margin, the printable area of a usual desktop printer, so
    // that the counts match what a printer would take (2 x 4 in tags: 2 across, not 1).
    printer_->setPageLayout(QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait,
                                        QMarginsF(18, 18, 18, 18), QPageLayout::Point));
  }
}

QtPrinterDevice::~QtPrinterDevice() {
  if (painter_.isActive()) painter_.end();
}

void QtPrinterDevice::UseQueue(const QString& name) {
  const QPrinterInfo queue = QPrinterInfo::printerInfo(name);
  if (queue.isNull()) {
#ifndef Q_OS_WIN
    // With the spooler down every queue looks unknown; say what is really wrong.
    const QString down = SpoolerUnreachable();
    if (!down.isEmpty()) {
      Fail(QStringLiteral("The printer \"%1\" cannot be used: %2. Start the printing service "
                          "and try again.")
               .arg(name, down));
    }
#endif
    Fail(QStringLiteral("The printer \"%1\" is not known to the print spooler.").arg(name));
  }
  printer_->setOutputFileName(QString());
  printer_->setOutputFormat(QPrinter::NativeFormat);
  printer_->setPrinterName(name);
  // Qt keeps the paper of the printer chosen before whenever the new one has it too; a queue
  // chosen by name prints on its own default paper, as every other program prints to it.
  const QPageSize paper = queue.defaultPageSize();
  if (paper.isValid()) printer_->setPageSize(paper);
  PrinterChanged();
}

void QtPrinterDevice::UsePdfFile(const QString& path, int dpi) {
  printer_->setOutputFormat(QPrinter::PdfFormat);
  printer_->setOutputFileName(path);
  printer_->setResolution(dpi);
}

void QtPrinterDevice::PrinterChanged() {
  if (IsPdfOutput()) return;
  const int queueDpi = QueueDefaultResolution(printer_->printerName());
  printer_->setResolution(queueDpi > 0 ? queueDpi : kFallbackResolution);
}

bool QtPrinterDevice::IsPdfOutput() const {
  return printer_->outputFormat() == QPrinter::PdfFormat;
}

QString QtPrinterDevice::PdfPath() const {
  if (!IsPdfOutput()) return QString();
  return scratch_ ? docTarget_ : printer_->outputFileName();
}

std::string QtPrinterDevice::PrinterName() {
  if (IsPdfOutput()) return kPdfPrinterName;
  const QString name = printer_->printerName();
  if (name.isEmpty() || !printer_->isValid())
    Fail(QStringLiteral("There is no default printer currently selected."));
  return name.toStdString();
}

// Margins larger than the paper make Qt report a negative size: there is no area at all.
int32_t QtPrinterDevice::PageWidth() {
  return std::max(0, printer_->width());
}
int32_t QtPrinterDevice::PageHeight() {
  return std::max(0, printer_->height());
}

int32_t QtPrinterDevice::DeviceCaps(Cap cap) {
  return cap == Cap::LOGPIXELSX ? printer_->logicalDpiX() : printer_->logicalDpiY();
}

void QtPrinterDevice::BeginDoc() {
  if (painter_.isActive()) Fail(QStringLiteral("Printing in progress"));
  if (PageWidth() < 1 || PageHeight() < 1) {
    Fail(QStringLiteral("The paper of the printer \"%1\" has no printable area (%2 by %3 dots). "
                        "Choose another paper or printer in Printer Setup.")
             .arg(IsPdfOutput() ? QString::fromLatin1(kPdfPrinterName) : printer_->printerName())
             .arg(PageWidth())
             .arg(PageHeight()));
  }
  printer_->setDocName(QString());
  const bool pdf = IsPdfOutput();
  // Qt's print engines report neither a failed write nor, for a queue, whether the spooler
  // took the job. The document goes into a scratch place of ours instead, and EndDoc checks
  // it whole before it replaces the PDF file or goes to the spooler, which can then report
  // a refusal. (A scratch name never ends in .pdf, which would turn a queue into PDF output.)
#ifdef Q_OS_WIN
  const bool scratch = pdf;  // Windows printers report their own errors
#else
  const bool scratch = true;
#endif
  if (scratch) {
    docTarget_ = pdf ? printer_->outputFileName() : QString();
    // A folder that cannot take the file is said before anything is drawn.
    if (pdf) CheckReplaceable(docTarget_);
    scratch_ = std::make_unique<DocumentScratch>();
    printer_->setOutputFileName(scratch_->Path());
  }
  if (!painter_.begin(printer_.get())) {
    if (scratch_) {
      printer_->setOutputFileName(docTarget_);
      scratch_.reset();
    }
    if (pdf)
      Fail(QStringLiteral("Cannot create file \"%1\".").arg(QDir::toNativeSeparators(PdfPath())));
    Fail(QStringLiteral("The printer \"%1\" could not start a document.")
             .arg(printer_->printerName()));
  }
  // Nothing may land outside the printable area: the kinds whose columns start above the
  // page draw a row of cells there on purpose.
  painter_.setClipRect(QRect(0, 0, printer_->width(), printer_->height()));
  canvas_.SetPrintableArea(QRectF(0, 0, printer_->width(), printer_->height()));
  canvas_.Attach(&painter_);
  ApplyPen();
  if (pump_) pump_();
}

void QtPrinterDevice::SetPenWidth(int32_t dots) {
  penWidth_ = dots;
  ApplyPen();
}

void QtPrinterDevice::ApplyPen() {
  if (!painter_.isActive()) return;
  // Solid with round ends and joins, that many device dots wide whatever the scale.
  painter_.setPen(QPen(penColor_, penWidth_, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  painter_.setBrush(Qt::NoBrush);
}

void QtPrinterDevice::EndDoc() {
  if (pump_) pump_();
  canvas_.Attach(nullptr);
  const bool finished = painter_.end();
  const bool pdf = IsPdfOutput();
  const QString target = pdf ? QDir::toNativeSeparators(PdfPath()) : printer_->printerName();
  // The scratch goes whatever happens below; the printer's output is as it was before.
  const std::unique_ptr<DocumentScratch> scratch = std::move(scratch_);
  if (scratch) printer_->setOutputFileName(docTarget_);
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
  if (pdf) {
    ReplaceFile(docTarget_, document);
    return;
  }
#ifndef Q_OS_WIN
  SubmitToSpooler(*printer_, scratch->Path());
#endif
}

}  // namespace tagprint
