#include "printsheet.h"

#include "logfile.h"

namespace tagprint {

QString PrintSheet(PrinterDevice& device, PrinterMetrics& metrics,
                   const std::vector<std::string>& kindNames, const SheetSettings& settings,
                   HoleBox& hole) {
  const std::vector<std::string> log = RunSheetJob(device, metrics, kindNames, settings, hole);
  // The sheet has gone to the printer before the log is written: a log that cannot be saved
  // is reported, but does not take the sheet back.
  const QString file = MapProgramPath(FindKind(settings.kindIndex)->logFile);
  SaveLog(file, log);
  return file;
}

}  // namespace tagprint
