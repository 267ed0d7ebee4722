// Printing one sheet without the window: `tagprint --print [options]`.
#pragma once
#include <QString>
#include <QStringList>
#include <vector>

namespace tagprint {

// True when the arguments hold any of the program's own options (--print, --pdf, --help,
// --version, ...): they are for the command line, which refuses them without --print, rather
// than for the window, which would ignore them. Qt's own options (-platform, -style, ...) go
// to the window.
bool WantsCommandLine(int argc, char** argv);

// Empty, or the message for an option of Qt's that needs a value and has none (a last
// "-platform"), which Qt would otherwise drop without a word.
QString MissingOptionValue(int argc, char** argv);

// The arguments without Qt's choice of platform (-platform NAME), ended by a null pointer:
// the command line runs on the offscreen platform whatever they name.
std::vector<char*> WithoutPlatformChoice(int argc, char** argv);

// Runs the same job as the window's Print button on the same device layer, then returns
// the process's exit code: 0 when the sheet went to the printer and its log was saved.
// Needs a QGuiApplication (or QApplication) to exist.
int RunCommandLine(const QStringList& arguments);

}  // namespace tagprint
