// The application object and the one error handler of the window: every event handler runs
// through Handle, which shows what it throws and lets the window carry on.
#pragma once
#include <QApplication>
#include <QMessageBox>
#include <QString>
#include <exception>
#include <functional>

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

  // A modal message box of the program with a single OK button and the icon of its kind, its
  // text plain and every line of it kept on one row as long as the screen is wide enough.
  // Returns when the user has closed it.
  static void ShowBox(QMessageBox::Icon icon, const QString& text, QWidget* owner);
  // The picture of `box`'s kind, drawn sharp for the pixels of the box's screen.
  static QPixmap KindIcon(QMessageBox& box);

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
