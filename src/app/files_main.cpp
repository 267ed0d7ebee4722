#include "app/files_main.h"

#include <QString>
#include <QStringList>
#include <QTextStream>
#include <new>

#include "app/arguments.h"
#include "cli/command_line.h"

int TAGPRINT_FILES_MAIN(int argc, char** argv) {
  // Qt's own options do nothing for a file; they are taken off, as the window part's
  // application object takes them off for a sheet on a printer.
  QStringList arguments;
  for (char* argument : tagprint::WithoutQtOptions(argc, argv))
    if (argument != nullptr) arguments << QString::fromLocal8Bit(argument);
  tagprint::SheetRequest request;
  if (const auto answered = tagprint::ReadCommandLine(arguments, request)) return *answered;
  // main() sends nothing else here; should it ever, the command is refused rather than run on
  // the wrong side.
  if (request.action != tagprint::SheetRequest::Action::Print || request.format == nullptr) {
    QTextStream(stderr) << tagprint::UsageLine() << Qt::endl;
    return 2;
  }
  try {
    return tagprint::RunFileJob(request);
  } catch (const std::bad_alloc&) {
    // Past the sheet's own handling: the fonts' application object, for one.
    QTextStream(stderr) << tagprint::NotEnoughMemoryText() << Qt::endl;
    return 1;
  }
}
