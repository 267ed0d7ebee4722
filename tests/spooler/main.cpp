// The spooler tests run inside the program's own application object, offscreen: the printer
// device paints through Qt in this process, and one test drives the window, whose errors reach
// the application's handler as they do in the program.
#include <gtest/gtest.h>

#include <QImageReader>

#include "window/application.h"

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  tagprint::TagApplication app(argc, argv);
  // A Letter page rasterised at 600 dpi is larger than Qt reads by default.
  QImageReader::setAllocationLimit(1024);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
