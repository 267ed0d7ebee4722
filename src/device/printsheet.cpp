#include "printsheet.h"

#include <QDir>
#include <stdexcept>

#include "logfile.h"
#include "qtprinter.h"

namespace tagprint {

namespace {
// What became of the sheet, for a message about its log: the person must not print it again.
QString SheetDone(PrinterDevice& device, const PrinterMetrics& metrics) {
  const QString name = QString::fromStdString(metrics.PrinterName);
  auto* qt = dynamic_cast<QtPrinterDevice*>(&device);
  if (qt != nullptr && qt->IsPdfOutput())
    return QStringLiteral("The sheet itself has been written to \"%1\"; only its log is missing.")
        .arg(QDir::toNativeSeparators(qt->PdfPath()));
  if (qt != nullptr)
    return QStringLiteral(
               "The sheet itself has been sent to the printer \"%1\"; only its log is missing.")
        .arg(name);
  return QStringLiteral("The sheet itself is done (%1); only its log is missing.").arg(name);
}
}  // namespace

QString PrintSheet(PrinterDevice& device, PrinterMetrics& metrics,
                   const std::vector<std::string>& kindNames, const SheetSettings& settings,
                   HoleBox& hole) {
  const std::vector<std::string> log = RunSheetJob(device, metrics, kindNames, settings, hole);
  // The sheet has gone to the printer before the log is written: a log that cannot be saved
  // is reported, but does not take the sheet back.
  const QString file = MapProgramPath(FindKind(settings.kindIndex)->logFile);
  try {
    SaveLog(file, log);
  } catch (const std::runtime_error& e) {
    QString text = QString::fromLocal8Bit(e.what());
    if (!text.endsWith('.')) text += '.';
    throw std::runtime_error((text + ' ' + SheetDone(device, metrics)).toStdString());
  }
  return file;
}

}  // namespace tagprint
