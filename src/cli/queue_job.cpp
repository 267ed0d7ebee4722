#include "cli/queue_job.h"

#include <QDir>
#include <QTextStream>
#include <exception>

#include "cli/command_line.h"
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
  SheetPrinter printer;
  try {
    if (!request.printer.isEmpty())
      printer.UseQueue(request.printer);
    else
      printer.UseSystemPrinter();
    if (request.paper) printer.SetPaper(*request.paper);
    printer.SetPenColor(request.pen);
  } catch (const std::exception& e) {
    QTextStream(stderr) << QString::fromLocal8Bit(e.what()) << Qt::endl;
    return 1;
  }
  return RunSheetRequest(printer, request,
                         [&] { return printer.IsPdfOutput() ? printer.PdfPath() : QString(); });
}

}  // namespace tagprint
