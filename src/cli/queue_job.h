// The command line's sheet for a printer: the one named, else the system's (with no printer
// set up, a new PDF file in the user's documents).
#pragma once
#include "cli/request.h"

namespace tagprint {

// Runs the request on the process's printer and returns the exit code, as RunFileJob does.
// Needs a QGuiApplication, as Qt's printer support does.
int RunQueueJob(const SheetRequest& request);

}  // namespace tagprint
