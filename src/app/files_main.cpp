#include "app/files_main.h"

#include <QString>
#include <QStringList>

#include "cli/command_line.h"

int tagprint_files_main(int argc, char** argv) {
  QStringList arguments;
  for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
  // A sheet for a printer and the help with Qt's options are the window side's.
  return tagprint::RunCommandLine(arguments,
                                  [](const tagprint::SheetRequest&) { return kTagprintHandOver; });
}
