// The floor of the window's start-up: a bare QWidget of the window's client size (592 by 413
// pixels), with a title, shown and left to the event loop.
#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QWidget window;
  window.setWindowTitle(QStringLiteral("floor"));
  window.setFixedSize(592, 413);
  window.show();
  return app.exec();
}
