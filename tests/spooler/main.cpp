// The spooler tests run with an application object, offscreen: the printer device paints
// through Qt in this process, and one test drives the window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImageReader>

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  // A Letter page rasterised at 600 dpi is larger than Qt reads by default.
  QImageReader::setAllocationLimit(1024);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
