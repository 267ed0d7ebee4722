// Printing one sheet without the window: `tagprint --print [options]`.
#pragma once
#include <QString>
#include <QStringList>
#include <functional>

#include "cli/request.h"
#include "sheet/printer_metrics.h"

namespace tagprint {

// Runs what the caller's side of the program cannot (a sheet for a printer, the help with Qt's
// options, which belong to the window's side) and returns the process's exit code.
using OtherSide = std::function<int(const SheetRequest&)>;

// Reads the arguments and runs the same job as the window's Print button: a file through its
// format's writer; a printer and --help-all through `otherSide`. Returns the process's exit
// code: 0 when the sheet was written or went to the printer and its log was saved, 1 when it
// failed, 2 for arguments it cannot take. Needs no application object.
int RunCommandLine(const QStringList& arguments, const OtherSide& otherSide);

// Runs a request for a file (request.format set) through its format's writer, and returns the
// exit code as RunCommandLine does. Needs no application object.
int RunFileJob(const SheetRequest& request);

// Runs a request on `device`, once the device is set up, and says where the sheet and the log
// went (or why not) on the output and error streams. `sheetFile` names the file the sheet went
// into, empty when it went to a printer. Returns the exit code.
int RunSheetRequest(PrinterDevice& device, const SheetRequest& request,
                    const std::function<QString()>& sheetFile);

}  // namespace tagprint
