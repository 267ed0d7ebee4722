#include "cli/queue_job.h"

#include <QDir>
#include <QTextStream>
#include <exception>
#include <new>

#include "cli/command_line.h"
#include "printer/calibration_print.h"
#include "printer/corrections.h"
#include "printer/sheet_printer.h"
#include "printer/spooler.h"

namespace tagprint {

int RunQueueJob(const SheetRequest& request) {
  // An instance is a set of options the user defined for a queue; one nobody defined would
  // print with the queue's own options under a name that promises others.
  if (!InstanceDefined(request.printer)) {
    QTextStream(stderr) << QStringLiteral(
                               "--printer %1: no printer options define the instance "
                               "\"%2\" of \"%3\".")
                               .arg(request.printer, request.printer.section('/', 1),
                                    request.printer.section('/', 0, 0))
                        << Qt::endl;
    return 2;
  }
  // The corrections measured on this machine's printers; the window's other settings are
  // never read here, so that a script prints the same sheet whatever the window last showed.
  SettingsCorrectionStore corrections;
  SheetPrinter printer;
  if (!request.noCorrection) printer.SetCorrections(&corrections);
  try {
    if (!request.printer.isEmpty())
      printer.UseQueue(request.printer);
    else
      printer.UseSystemPrinter();
    if (request.paper) printer.SetPaper(*request.paper);
    printer.SetPenColor(request.pen);
  } catch (const std::bad_alloc&) {
    QTextStream(stderr) << NotEnoughMemoryText() << Qt::endl;
    return 1;
  } catch (const std::exception& e) {
    QTextStream(stderr) << QString::fromLocal8Bit(e.what()) << Qt::endl;
    return 1;
  }
  if (request.calibration) {
    try {
      PrintCalibrationSheet(printer, &corrections);
    } catch (const std::bad_alloc&) {
      QTextStream(stderr) << NotEnoughMemoryText() << Qt::endl;
      return 1;
    } catch (const std::exception& e) {
      QTextStream(stderr) << QString::fromLocal8Bit(e.what()) << Qt::endl;
      return 1;
    }
    QTextStream out(stdout);
    if (printer.IsPdfOutput())
      out << "Calibration sheet written to " << QDir::toNativeSeparators(printer.PdfPath());
    else
      out << "Calibration sheet sent to " << QString::fromStdString(printer.PrinterName());
    out << Qt::endl;
    return 0;
  }
  return RunSheetRequest(printer, request,
                         [&] { return printer.IsPdfOutput() ? printer.PdfPath() : QString(); });
}

}  // namespace tagprint
