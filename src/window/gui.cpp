// Placeholder until the main window lands: an empty window.
#include "gui.h"

#include <QWidget>

namespace tagprint {

int RunWindow(QApplication& app, QtPrinterDevice&) {
  QWidget window;
  window.setWindowTitle("Bramblewick, Inc. Tag Printing");
  window.resize(592, 413);
  window.show();
  return app.exec();
}

}  // namespace tagprint
