// The window side of the program, started by main() when no --print is given.
#pragma once
#include <QApplication>

namespace tagprint {
class QtPrinterDevice;

// Creates the one window on the given printer and runs the event loop until it closes.
int RunWindow(QApplication& app, QtPrinterDevice& printer);

}  // namespace tagprint
