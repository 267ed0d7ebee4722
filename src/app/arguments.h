// The arguments as the process gets them, before anything of Qt starts: whether they are for
// the window or the command line, and what neither could take.
#pragma once
#include <QString>
#include <vector>

namespace tagprint {

// True when the arguments hold anything besides Qt's own options (-platform, -style, -reverse,
// ...), which go to the window: the program's options (--print, --pdf, --help, ...) and
// anything it does not know are for the command line, which refuses what it cannot honour,
// rather than for the window, which would ignore them.
bool WantsCommandLine(int argc, char** argv);

// True when the arguments ask for a sheet written into a file (--print with --pdf, --svg or
// --dxf, and no --help-all): the part of the program with Qt's painting and the DXF library
// runs them; anything else (the window, a sheet for a printer, --help-all and what the parser
// refuses alike) is the window part's. Reads the arguments as the option parser does, so that
// a value is never taken for an option (--printer --pdf names a queue "--pdf").
bool AsksForSheetFile(int argc, char** argv);

// Empty, or the message for an argument (or TAGPRINT_DRIVE_C) whose bytes are not valid
// UTF-8: the program works with names as text, and such a name would come out as another one.
QString UnusableArgument(int argc, char** argv);

// True when the window could not be shown: no display server for the platform that Qt would
// load (-platform, QT_QPA_PLATFORM, else X11 or Wayland), where Qt would abort.
bool WindowHasNoDisplay(int argc, char** argv);

// Empty, or the message for an option of Qt's that needs a value and has none (a last
// "-platform"), which Qt would otherwise drop without a word.
QString MissingOptionValue(int argc, char** argv);

// The arguments without Qt's own options and their values, ended by a null pointer: a sheet
// is printed offscreen, whatever they name (-platform, -display, -style, ...). They are read
// from the left as the option parser reads the program's options, so that the value of one of
// them stays, whatever it looks like: in "--words -name --pdf a.pdf", "-name" is the words.
std::vector<char*> WithoutQtOptions(int argc, char** argv);

}  // namespace tagprint
