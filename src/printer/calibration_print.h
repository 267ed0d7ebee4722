// The calibration sheet printed on the process's printer, as a sheet of tags is.
#pragma once
#include <QPageLayout>
#include <QRect>

#include "printer/corrections.h"
#include "printer/sheet_printer.h"
#include "sheet/calibration.h"

namespace tagprint {

// The page the calibration sheet is drawn on for a printer of this paper, printable area (on
// the paper, in dots) and resolution.
CalibrationPage CalibrationPageOf(const QPageLayout& layout, const QRect& area, int dpi);

// Prints the calibration sheet on `printer`'s queue (or PDF file), upright whatever the
// orientation chosen (which is kept for later sheets): the rulers, square and crosshairs
// through the device's canvas, their texts with the painter that canvas draws on, so that a
// queue's correction moves them all alike. Writes no log. On a queue, records in `record` the
// correction the sheet goes through (the identity for none) before it prints, so that what is
// measured on it refines that. Throws a readable text when it cannot be recorded or printed.
void PrintCalibrationSheet(SheetPrinter& printer, CorrectionStore* record);

}  // namespace tagprint
