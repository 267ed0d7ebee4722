// Printing one sheet without the window: `tagprint --print [options]`.
#pragma once
#include <QString>
#include <QStringList>
#include <functional>

#include "cli/request.h"
#include "sheet/printer_metrics.h"

namespace tagprint {

// Runs a request for a printer (not a file), then returns the process's exit code. The command
// line is given one by the part of the program that prints on queues.
using QueueJob = std::function<int(const SheetRequest&)>;

// Reads the arguments and runs the same job as the window's Print button: a file through its
// format's writer, a printer through `queueJob`. Returns the process's exit code: 0 when the
// sheet was written or went to the printer and its log was saved, 1 when it failed, 2 for
// arguments it cannot take. --help-all needs an application object; the rest needs none.
int RunCommandLine(const QStringList& arguments, const QueueJob& queueJob);

// Runs a request for a file (request.format set) through its format's writer, and returns the
// exit code as RunCommandLine does. Needs no application object.
int RunFileJob(const SheetRequest& request);

// Runs a request on `device`, once the device is set up, and says where the sheet and the log
// went (or why not) on the output and error streams. `sheetFile` names the file the sheet went
// into, empty when it went to a printer. Returns the exit code.
int RunSheetRequest(PrinterDevice& device, const SheetRequest& request,
                    const std::function<QString()>& sheetFile);

}  // namespace tagprint
