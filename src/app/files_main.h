// The command line's sheet written into a file (--print with --pdf, --svg or --dxf), --help and
// the refusal of arguments it cannot take, behind one entry point. It needs Qt's core and
// painting and the DXF library, but no application object, no widgets, no printer support and
// no spooler. On systems with a dynamic loader it is a module of its own (tagprint-files.so,
// found as tagprint-gui.so is), which main() loads for the command line.
#pragma once

#include "app/entry.h"

// What tagprint_files_main returns for a command that is not its own (a sheet for a printer,
// the help with Qt's options): the window and printer module runs it instead.
inline constexpr int kTagprintHandOver = -1;

extern "C" {
// Runs the command line as it was given; returns the exit code, or kTagprintHandOver.
TAGPRINT_ENTRY int tagprint_files_main(int argc, char** argv);
}
