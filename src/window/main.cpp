// tagprint: prints sheets of tag outlines. With --print it prints one sheet and exits;
// otherwise it opens its window.
#include <QApplication>
#include <cstdlib>
#include <exception>
#include <iostream>

#include "application.h"
#include "commandline.h"
#include "device/qtprinter.h"
#include "gui.h"

int main(int argc, char** argv) {
  if (tagprint::WantsCommandLine(argc, argv)) {
    // Printing needs no screen: run on one when there is none, e.g. from a script or a job.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("tagprint"));
    return tagprint::RunCommandLine(QGuiApplication::arguments());
  }
  tagprint::TagApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("tagprint"));
  QApplication::setApplicationVersion(QStringLiteral(TAGPRINT_VERSION));
  // Lets the desktop match the window to its menu entry and icon.
  QGuiApplication::setDesktopFileName(QStringLiteral(TAGPRINT_APP_ID));
  try {
    tagprint::QtPrinterDevice printer;
    return tagprint::RunWindow(app, printer);
  } catch (const std::exception& e) {
    tagprint::TagApplication::ShowError(QString::fromLocal8Bit(e.what()));
    return 1;
  }
}
