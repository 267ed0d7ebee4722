// The application object and the one error handler of the window: every event handler runs
// through Handle, which shows what it throws and lets the window carry on.
#pragma once
#include <QApplication>
#include <QString>
#include <exception>
#include <functional>

#include "message_dialog.h"
#include "texts.h"

namespace tagprint {

class TagApplication : public QApplication {
 public:
  TagApplication(int& argc, char** argv);

  // Shows an error's text to the user. Tests replace it to see what would be shown.
  using ErrorSink = std::function<void(const QString& text)>;
  static void SetErrorSink(ErrorSink sink);
  // Shows the text the way every error is shown: a message box, unless a sink is set.
  static void ShowError(const QString& text);

  // A modal message box of the program (MessageDialog) with a single OK button. Returns when
  // the user has closed it.
  static void ShowBox(MessageDialog::Kind kind, const QString& text, QWidget* owner);

  // Runs one event handler (a click, an activation, a timer's tick, a dialog's answer) and
  // hands whatever it throws to ShowError, so that no exception unwinds through Qt's event
  // delivery, which is not written to pass one on.
  template <typename F>
  static void Handle(F&& handler) noexcept {
    try {
      handler();
    } catch (const std::exception& e) {
      ShowError(QString::fromLocal8Bit(e.what()));
    } catch (...) {
      ShowError(WindowTexts::UnexpectedError());
    }
  }
};

}  // namespace tagprint
