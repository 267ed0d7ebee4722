#include "application.h"

#include <QMessageBox>
#include <exception>

namespace tagprint {

namespace {
TagApplication::ErrorSink& Sink() {
  static TagApplication::ErrorSink sink;
  return sink;
}
}  // namespace

TagApplication::TagApplication(int& argc, char** argv) : QApplication(argc, argv) {}

void TagApplication::SetErrorSink(ErrorSink sink) {
  Sink() = std::move(sink);
}

void TagApplication::ShowError(const QString& text) {
  if (Sink()) {
    Sink()(text);
    return;
  }
  QMessageBox::critical(activeWindow(), applicationDisplayName(), text);
}

bool TagApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (const std::exception& e) {
    ShowError(QString::fromLocal8Bit(e.what()));
  } catch (...) {
    ShowError(QStringLiteral("An unexpected error occurred."));
  }
  return false;
}

}  // namespace tagprint
