#include "app/files_main.h"

#include <QCoreApplication>
#include <QString>
#include <QStringList>
#include <QTextStream>

#include "cli/command_line.h"
#include "cli/request.h"

int tagprint_files_main(int argc, char** argv) {
  QStringList arguments;
  for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
  tagprint::SheetRequest request;
  try {
    request = tagprint::ParseRequest(arguments);
  } catch (const tagprint::UsageError& e) {
    QTextStream(stderr) << e.text << Qt::endl;
    return 2;
  }
  switch (request.action) {
    case tagprint::SheetRequest::Action::Version:
      QTextStream(stdout) << "tagprint " TAGPRINT_VERSION << Qt::endl;
      return 0;
    case tagprint::SheetRequest::Action::Help: {
      // The help's usage line names the program as it was called, which the parser takes
      // from the application object.
      QCoreApplication app(argc, argv);
      QTextStream(stdout) << tagprint::HelpText();
      return 0;
    }
    case tagprint::SheetRequest::Action::HelpAll:  // Qt's options are the window side's
      return kTagprintHandOver;
    case tagprint::SheetRequest::Action::Print:
      if (request.format != nullptr) return tagprint::RunFileJob(request);
      return kTagprintHandOver;
  }
  return kTagprintHandOver;
}
