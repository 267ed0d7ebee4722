// The window and printing on queues, behind one entry point. On systems with a dynamic loader
// it is a module of its own (tagprint-gui.so, beside the program in the build folder and in
// the program's library folder once installed), which main() loads for every command that is
// not a sheet written into a file: the window, a sheet for a printer, --help, --help-all and
// the arguments the parser refuses. A sheet file and --version never load the widgets, the
// printer support or the spooler's library.
#pragma once

#include "app/entry.h"

extern "C" {
// Runs the program as it was started, window or command line; returns the exit code. The
// window ends the process itself when it closes.
TAGPRINT_ENTRY int TAGPRINT_GUI_MAIN(int argc, char** argv);
}
