/*
 * Keeps the one error sink and shows errors through it, or in a modal box when none is set.
 */
#include "application.h"

namespace tagprint {

namespace {
// Made on first use, so it depends on no order among static objects.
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
  ShowBox(MessageDialog::Kind::Critical, text, activeWindow());
}

void TagApplication::ShowBox(MessageDialog::Kind kind, const QString& text, QWidget* owner) {
  MessageDialog box(kind, text, QDialogButtonBox::Ok, owner);
  box.exec();
}

}  // namespace tagprint
