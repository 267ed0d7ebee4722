#include "cli/queue_job.h"

#include <QDir>
#include <QTextStream>
#include <exception>

#include "cli/command_line.h"
#include "printer/sheet_printer.h"

namespace tagprint {

int RunQueueJob(const SheetRequest& request) {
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
