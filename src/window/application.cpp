#include "application.h"

#include <QMessageBox>

namespace tagprint {

namespace {
TagApplication::ErrorSink& Sink() {
  static TagApplication::ErrorSink sink;
  return sink;
}
}  // namespace

TagApplication::TagApplication(int& argc, char** argv) : QApplication(argc, argv) {}

QString TagApplication::BoxTitle() {
  return QStringLiteral("Bramblewick, Inc. Tag Printing");
}

void TagApplication::SetErrorSink(ErrorSink sink) {
  Sink() = std::move(sink);
}

void TagApplication::ShowError(const QString& text) {
  if (Sink()) {
    Sink()(text);
    return;
  }
  QMessageBox box(QMessageBox::Critical, BoxTitle(), text, QMessageBox::Ok, activeWindow());
  box.setTextFormat(Qt::PlainText);
  box.exec();
}

}  // namespace tagprint
