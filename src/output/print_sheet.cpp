#include "output/print_sheet.h"

#include <stdexcept>

#include "output/log_file.h"
#include "sheet/printer_device.h"

namespace tagprint {

namespace {
// What became of the sheet, for a message about its log: the person must not print it again.
QString SheetDone(PrinterDevice& device, const PrinterMetrics& metrics) {
  if (auto* destination = dynamic_cast<SheetDestination*>(&device))
    return QString::fromStdString(destination->SheetDoneText());
  return QStringLiteral("The sheet itself is done (%1); only its log is missing.")
      .arg(QString::fromStdString(metrics.PrinterName));
}
}  // namespace

QString PrintSheet(PrinterDevice& device, PrinterMetrics& metrics, const SheetSettings& settings,
                   HoleBox& hole) {
  const TagKindInfo& kind = SelectedKind(settings.kindIndex);
  const std::vector<std::string> log = RunSheetJob(device, metrics, kind, settings, hole);
  // The sheet has gone to the printer before the log is written: a log that cannot be saved
  // is reported, but does not take the sheet back.
  QString file = QString::fromStdString(kind.logFile);
  try {
    file = MapProgramPath(kind.logFile);  // makes the log's folder, which can fail too
    SaveLog(file, log);
  } catch (const std::runtime_error& e) {
    QString text = QString::fromLocal8Bit(e.what());
    if (!text.endsWith('.')) text += '.';
    throw std::runtime_error((text + ' ' + SheetDone(device, metrics)).toStdString());
  }
  return file;
}

}  // namespace tagprint
