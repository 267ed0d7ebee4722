// The window and printing on queues, behind one entry point. On systems with a dynamic loader
// it is built as a module of its own (tagprint-gui.so, under lib/tagprint beside the program's
// bin folder), which main() loads only when the window or a queue is wanted: a sheet written
// into a file, --version and --help then never load the widgets, the printer support or the
// spooler's library.
#pragma once

// The entry points are what a module shows of itself.
#ifndef TAGPRINT_ENTRY
#if defined(_WIN32)
#define TAGPRINT_ENTRY
#else
#define TAGPRINT_ENTRY __attribute__((visibility("default")))
#endif
#endif

extern "C" {
// Runs the program as it was started, window or command line; returns the exit code. The
// window ends the process itself when it closes.
TAGPRINT_ENTRY int tagprint_gui_main(int argc, char** argv);
}
