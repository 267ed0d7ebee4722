// The window side of the program, started by main() when no --print is given.
#pragma once
#include <QApplication>

#include "tag1.h"

namespace tagprint {
class SheetPrinter;

// The window's seams on this desktop: the given printer with its own setup dialog, the
// platform's colour dialog and message box, a clock-seeded generator, the executable's path.
TForm1Seams MakeDesktopSeams(SheetPrinter& printer);

// Creates the one window on the given printer and runs the event loop until it closes.
int RunWindow(QApplication& app, SheetPrinter& printer);

}  // namespace tagprint
