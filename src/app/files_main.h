// A sheet written into a file from the command line (--print with --pdf, --svg, --dxf or --png),
// behind one entry point. It needs Qt's core and painting and the DXF library, but no
// application object, no widgets, no printer support and no spooler. On systems with a dynamic
// loader it is a module of its own (tagprint-files.so, found as tagprint-gui.so is), which
// main() loads for exactly those commands (see AsksForSheetFile).
#pragma once

#include "app/entry.h"

extern "C" {
// Reads the arguments once and writes the sheet, or says why not; returns the exit code.
TAGPRINT_ENTRY int TAGPRINT_FILES_MAIN(int argc, char** argv);
}
