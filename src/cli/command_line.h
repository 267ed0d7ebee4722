// Printing one sheet without the window: `tagprint --print [options]`.
#pragma once
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "cli/request.h"
#include "sheet/printer_device.h"

namespace tagprint {

// What a run that ran out of memory says, whatever it was doing.
QString NotEnoughMemoryText();

// Reads the arguments once and answers what needs no sheet: a refusal (exit code 2, with the
// usage line), --help and --version. Returns that exit code, or nothing with `request` filled
// in for the caller's part of the program to run (a sheet; --help-all, whose list of Qt's
// options needs the window part's application object; --reset, which forgets what the window
// remembers). Needs no application object.
std::optional<int> ReadCommandLine(const QStringList& arguments, SheetRequest& request);

// Runs a request for a file (request.format set) through its format's writer, and returns the
// exit code: 0 when the sheet was written and its log was saved, 1 when it failed. Needs no
// application object.
int RunFileJob(const SheetRequest& request);

// Runs a request on `device`, once the device is set up, and says where the sheet and the log
// went (or why not) on the output and error streams. `sheetFile` names the file the sheet went
// into, empty when it went to a printer. Returns the exit code.
int RunSheetRequest(PrinterDevice& device, const SheetRequest& request,
                    const std::function<QString()>& sheetFile);

}  // namespace tagprint
