// One sheet from start to end: the job on the printer, then its log file.
#pragma once
#include <QString>
#include <string>
#include <vector>

#include "sheet/job.h"

namespace tagprint {

// Runs the sheet job and saves its log to the kind's log file. Returns the file written.
// Errors propagate: a sheet that failed leaves no log, and a log that cannot be saved is
// reported after the sheet went to the printer, with a word that the sheet itself is done.
QString PrintSheet(PrinterDevice& device, PrinterMetrics& metrics, const SheetSettings& settings,
                   HoleBox& hole);

}  // namespace tagprint
