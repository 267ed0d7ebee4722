// Printing one sheet without the window: `tagprint --print [options]`.
#pragma once
#include <QStringList>

namespace tagprint {

// True when the arguments ask for a sheet (or help, or the version) rather than the window.
bool WantsCommandLine(int argc, char** argv);

// Runs the same job as the window's Print button on the same device layer, then returns
// the process's exit code: 0 when the sheet went to the printer and its log was saved.
// Needs a QGuiApplication (or QApplication) to exist.
int RunCommandLine(const QStringList& arguments);

}  // namespace tagprint
