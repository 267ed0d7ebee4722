// How the parts of the program that main() loads on demand show their entry points.
#pragma once

// An entry point is the one symbol a part shows of itself, and its name carries the program's
// version (tagprint_files_main_1_1_0): a part left from another version is not found in it,
// and is refused by name, rather than called with what it does not expect. Where the parts are
// linked into the program itself (Windows), it is an ordinary function.
#if defined(_WIN32)
#define TAGPRINT_ENTRY
#else
#define TAGPRINT_ENTRY __attribute__((visibility("default")))
#endif

#ifndef TAGPRINT_ENTRY_VERSION
#error "TAGPRINT_ENTRY_VERSION (1_1_0) comes from the build"
#endif
#define TAGPRINT_JOIN_(a, b) a##b
#define TAGPRINT_JOIN(a, b) TAGPRINT_JOIN_(a, b)
#define TAGPRINT_TEXT_(x) #x
#define TAGPRINT_TEXT(x) TAGPRINT_TEXT_(x)

#define TAGPRINT_FILES_MAIN TAGPRINT_JOIN(tagprint_files_main_, TAGPRINT_ENTRY_VERSION)
#define TAGPRINT_GUI_MAIN TAGPRINT_JOIN(tagprint_gui_main_, TAGPRINT_ENTRY_VERSION)
// The PDF step's part (tagprint-pdf.so), which the other parts load when they write a PDF.
#define TAGPRINT_PDF_PREFERENCES TAGPRINT_JOIN(tagprint_pdf_preferences_, TAGPRINT_ENTRY_VERSION)
