// The part of tagprint that needs Qt's widgets, its printer support and the spooler's library:
// the window, a sheet printed on a queue from the command line, and every other command that is
// not a sheet file (see gui_main.h). It takes the process's arguments as they came, once main()
// has refused what no part can take.
#include "app/gui_main.h"

#include <QApplication>
#include <exception>
#include <iostream>
#include <new>
#include <optional>
#include <stdexcept>
#include <vector>

#include "app/arguments.h"
#include "app/qt_messages.h"
#include "cli/command_line.h"
#include "cli/queue_job.h"
#include "cli/request.h"
#include "printer/sheet_printer.h"
#include "printer/spooler_thread.h"
#include "window/application.h"
#include "window/gui.h"
#include "window/last_sheet.h"

namespace {

// --reset: the window opens on a first start's sheet from now on. The printer's scale
// corrections are kept: they are measurements of the hardware, with their own way back.
int ForgetRememberedSheet() {
  QString why;
  try {
    why = tagprint::SettingsFileMemory(tagprint::SettingsFileMemory::DefaultPath()).Forget();
  } catch (const std::runtime_error& e) {
    why = QString::fromLocal8Bit(e.what());
  }
  if (!why.isEmpty()) {
    std::cerr << why.toLocal8Bit().constData() << std::endl;
    return 1;
  }
  std::cout << "The window's remembered sheet is forgotten: it opens afresh." << std::endl;
  return 0;
}

// The command line on the window's side: a sheet for a printer, --reset, --help, --help-all and
// what the parser refuses.
int RunCommandLine(int argc, char** argv) {
  // Printing never needs a screen, whatever the environment or the arguments name (a display
  // that is not there, a platform that does not exist): the command line always runs on the
  // offscreen platform, and Qt's own options do nothing for it.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  // The application object gets the program's name alone: it would take what looks like one
  // of its own options off the arguments, the value of one of the program's among them.
  QStringList arguments;
  for (char* argument : tagprint::WithoutQtOptions(argc, argv))
    if (argument != nullptr) arguments << QString::fromLocal8Bit(argument);
  int count = 1;
  char* program[] = {argv[0], nullptr};
  QGuiApplication app(count, program);
  QGuiApplication::setApplicationName(QStringLiteral("tagprint"));
  tagprint::SheetRequest request;
  int result = 0;
  try {
    if (const auto answered = tagprint::ReadCommandLine(arguments, request))
      result = *answered;
    else if (request.action == tagprint::SheetRequest::Action::Reset)
      result = ForgetRememberedSheet();
    else if (request.action == tagprint::SheetRequest::Action::HelpAll)
      tagprint::ShowHelpWithQtOptions(arguments);  // lists Qt's options too, and ends the process
    else if (request.format != nullptr)
      result = tagprint::RunFileJob(request);
    else
      result = tagprint::RunQueueJob(request);
  } catch (const std::bad_alloc&) {
    std::cerr << tagprint::NotEnoughMemoryText().toLocal8Bit().constData() << std::endl;
    result = 1;
  }
  return tagprint::LeaveProcess(result);
}

}  // namespace

int TAGPRINT_GUI_MAIN(int argc, char** argv) {
  tagprint::QuietenRuntimeFolderNotice();
  if (tagprint::WantsCommandLine(argc, argv)) return RunCommandLine(argc, argv);
  // Qt would abort without a word a person can act on.
  if (tagprint::WindowHasNoDisplay(argc, argv)) {
    std::cerr << "no display: use --print to print from a script" << std::endl;
    return 2;
  }
  std::optional<tagprint::DisplayOpening> opening(std::in_place);
  tagprint::TagApplication app(argc, argv);
  opening.reset();
  QApplication::setApplicationName(QStringLiteral("tagprint"));
  QApplication::setApplicationVersion(QStringLiteral(TAGPRINT_VERSION));
  // Lets the desktop match the window to its menu entry and icon.
  QGuiApplication::setDesktopFileName(QStringLiteral(TAGPRINT_APP_ID));
  int result = 1;
  try {
    tagprint::SheetPrinter printer;
    result = tagprint::RunWindow(app, printer);
  } catch (const std::exception& e) {
    tagprint::TagApplication::ShowError(QString::fromLocal8Bit(e.what()));
  }
  // Closing the window ends the program at once. The printer is gone with its scope, every
  // file was complete when its sheet ended and nothing is saved at the end, so the teardown
  // of the application object (platform connection, font database, plugins) is skipped: it
  // can hold the process after the window has gone.
  tagprint::EndProcess(result);
}
